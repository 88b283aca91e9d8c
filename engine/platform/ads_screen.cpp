/*
 * Builds the test ad's interface and keeps its text, progress bar and close button in step with
 * the countdown. buildTestAdScreen() lays out the canvas, stores references to the parts that
 * change and fills them once through show(), which the service then calls with the time left. A
 * press on the button goes through a named handler to the service, which decides whether the ad
 * ends.
 */
#include "engine/platform/ads_screen.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/ui_kit.h"

namespace sky {

namespace {
// The card's art is 900 x 1500 reference pixels; its pieces are placed in fractions of it.
constexpr Vec2 kCard{900, 1500};
Vec2 inCard(float x, float y) { return {x / kCard.x, y / kCard.y}; }
}  // namespace

void TestAdScreen::describeHandlers(Describer& d) {
  // The button's onClick names this handler by the same string, so both must change together.
  d.handler("Close", [this] { Close(); });
}

void TestAdScreen::Close() {
  if (ads) ads->closePressed();
}

void TestAdScreen::show(double remaining, double total, bool rewarded) {
  // Rounded up, so 4.2 s reads as 5 and the closing text appears only when no time is left.
  const int seconds = int(std::ceil(remaining));
  std::string line;
  if (rewarded)
    line = seconds > 0 ? "Reward in " + std::to_string(seconds) + " s\nClosing it now skips the reward"
                       : "Reward earned!\nClose the ad to collect it";
  else
    line = seconds > 0 ? "You can close this ad in " + std::to_string(seconds) + " s"
                       : "You can close the ad now";
  if (GameObject* o = countdown.get())
    if (Text* t = o->get<Text>()) t->text = line;
  // With 2 of 5 seconds left the bar stands at 0.6; a total of 0 would divide by zero, so it reads
  // as full.
  if (GameObject* o = progress.get())
    if (Slider* s = o->get<Slider>()) s->setValue(total > 0 ? float(1.0 - remaining / total) : 1.0f);
  // Mirrors closePressed(), which ignores a press on an unrewarded ad with time left.
  if (GameObject* o = closeButton.get()) o->setActive(rewarded || remaining <= 0);
}

TestAdScreen& buildTestAdScreen(Engine& engine, SpriteLibrary& sprites, LocalAds& ads,
                                const AdPlacement& placement) {
  UiKit kit(sprites);
  TestAdScreen* screen = nullptr;
  // The lambda must have run by the time batch() returns, as `screen` is dereferenced below.
  engine.batch([&] {
    Canvas& canvas = kit.canvas(engine.world(), "TestAd", TestAdScreen::kSortOrder);
    GameObject& root = canvas.gameObject();
    root.keepAcrossLoads();
    kit.veil(root, "Backdrop", 1);
    Image& card = kit.icon(root, "Card", "ui_ad_test", {0.5f, 0.5f}, kCard);
    card.blocksTouches = true;
    GameObject& c = card.gameObject();
    kit.text(c, "Title", "TEST AD", inCard(190, 1330), inCard(710, 1470), ui::kTitleText, ui::kTextLight);
    kit.text(c, "Kind", placement.rewarded ? "Rewarded video" : "Interstitial", inCard(60, 1190),
             inCard(840, 1260));
    kit.text(c, "Placement", "placement \xE2\x80\x9C" + placement.name + "\xE2\x80\x9D", inCard(60, 1135),
             inCard(840, 1190), 36);
    kit.text(c, "Note", "Stand-in ad of the local ad service\nNo network, nothing tracked", inCard(60, 440),
             inCard(840, 560), 36);
    Text& countdown = kit.text(c, "Countdown", "", inCard(40, 290), inCard(860, 420), 44);
    Slider& bar = kit.progressBar(c, "Progress", inCard(100, 200), inCard(800, 256));
    Button& close = kit.iconButton(c, "Close", "ui_icon_close", {}, {1, 1}, ButtonKind::Danger);
    close.gameObject().get<RectTransform>()->place({1, 1}, {ui::kIconButton, ui::kIconButton}, {0.5f, 0.5f},
                                                   {-30, -30});
    screen = &root.add<TestAdScreen>();
    close.onClick = {ObjectRef(root), "Close"};
    screen->ads = &ads;
    screen->countdown = ObjectRef(countdown.gameObject());
    screen->progress = ObjectRef(bar.gameObject());
    screen->closeButton = ObjectRef(close.gameObject());
    // Needs the references set above; without this call the countdown text would stay empty until
    // the service's next frame work.
    screen->show(placement.seconds, placement.seconds, placement.rewarded);
  });
  return *screen;
}

}  // namespace sky
