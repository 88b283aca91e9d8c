/*
 * Carries out what the menu's buttons and the Escape key ask for: panels, purchases, scene loads
 * and small displays. A purchase runs through three classes: C_ShopOffer leaves its buy handler in
 * C_ConfirmBox and calls the ask handler, and the box's Accept later makes the purchase, or
 * C_TooDear answers when the box stayed closed. C_ShopDoor passes its wish across a scene load in
 * a static flag. The display classes poll the store or the shop every frame, so a change needs no
 * call to them.
 */
#include "game/menus/menu_buttons.h"

#include <algorithm>
#include <cmath>

#include "engine/render/rect_transform.h"
#include "game/common/keys.h"
#include "game/menus/s_m_shop_manager.h"
#include "game/menus/scene_flow.h"
#include "game/menus/texts.h"

namespace sky {

FieldValue describeValue(const HandlerBinding& binding) {
  return FieldValue::listOf({FieldValue::of(binding.target), FieldValue::of(binding.handler)});
}

namespace {
void checkBinding(const Behaviour& b, const HandlerBinding& binding, const char* field,
                  std::vector<std::string>& errors) {
  const std::string where = b.gameObject().path() + " (" + b.typeName() + "." + field + ")";
  if (binding.empty()) {
    errors.push_back(where + ": no handler named");
    return;
  }
  if (std::string e = binding.check(where); !e.empty()) errors.push_back(std::move(e));
}
}  // namespace

// ---- C_Panel ----

void C_Panel::describeHandlers(Describer& d) {
  d.handler("Open", [this] { Open(); });
  d.handler("Close", [this] { Close(); });
}

void C_Panel::Open() {
  if (GameObject* p = panel.get()) p->setActive(true);
}

void C_Panel::Close() {
  if (GameObject* p = panel.get()) p->setActive(false);
}

// ---- C_CallAll ----

void C_CallAll::describeHandlers(Describer& d) {
  d.handler("Press", [this] { Press(); });
}

void C_CallAll::check(std::vector<std::string>& errors) const {
  for (const HandlerBinding& b : calls) checkBinding(*this, b, "calls", errors);
}

// A copy: a call may change the scene, this object included.
void C_CallAll::Press() {
  const std::vector<HandlerBinding> now = calls;
  for (const HandlerBinding& b : now) b.invoke();
}

// ---- C_ConfirmBox ----

void C_ConfirmBox::describeHandlers(Describer& d) {
  d.handler("Accept", [this] { Accept(); });
  d.handler("Cancel", [this] { Cancel(); });
}

void C_ConfirmBox::describeItem(const std::string& name, int cost, const Sprite& look) {
  if (Text* t = item.get()) t->text = name;
  if (Text* t = price.get()) t->text = std::to_string(cost);
  if (Image* i = picture.get()) i->sprite = look;
}

void C_ConfirmBox::Accept() {
  // Taken out and cleared before the call, so the purchase runs at most once per offer: a second
  // Accept finds an empty binding and only closes the panel.
  const HandlerBinding buy = pending;
  pending = {};
  if (!buy.empty()) buy.invoke();
  gameObject().setActive(false);
}

void C_ConfirmBox::Cancel() {
  pending = {};
  gameObject().setActive(false);
}

// ---- C_ShopOffer ----

void C_ShopOffer::describeHandlers(Describer& d) {
  d.handler("Offer", [this] { Offer(); });
}

std::string C_ShopOffer::itemName() {
  if (skin) return texts::with(texts::of(engine(), "skin_name"), std::to_string(skin));
  if (!power) return "";
  // The level being bought, not the one owned: an owned level 3 is offered as 4. Without a shop
  // the offer reads as level 1.
  const int next = shop ? shop->level(power) + 1 : 1;
  return texts::of(engine(), "power_" + std::to_string(power)) + " · " +
         texts::with(texts::of(engine(), "level_of_ten"), std::to_string(next));
}

int C_ShopOffer::itemPrice() {
  S_M_Shop_Manager* s = shop.get();
  if (!s) return 0;
  // A skin takes precedence over a power, in the same order as in itemName, so name and price
  // describe the same item.
  return skin ? s->skinPrice(skin) : power ? s->priceNow(power) : 0;
}

void C_ShopOffer::check(std::vector<std::string>& errors) const {
  checkBinding(*this, buy, "buy", errors);
  checkBinding(*this, ask, "ask", errors);
}

// The shop opens the panel only when the purse holds the price; a tap it cannot pay is answered.
void C_ShopOffer::Offer() {
  C_ConfirmBox* b = box.get();
  if (b) {
    // Filled in before asking, so the panel already shows the right item when it opens. If it
    // stays closed the binding remains, until the next offer overwrites it or the box clears it.
    b->pending = buy;
    b->describeItem(itemName(), itemPrice(), picture);
  }
  ask.invoke();
  // The ask call reports no result here, so the box's own active flag tells whether the panel was
  // opened.
  if (b && b->gameObject().activeSelf()) return;
  if (C_TooDear* answer = gameObject().get<C_TooDear>()) answer->Answer();
}

// ---- C_ShopDoor ----

bool C_ShopDoor::wanted_ = false;

void C_ShopDoor::describeHandlers(Describer& d) {
  d.handler("OpenShop", [this] { OpenShop(); });
}

void C_ShopDoor::OpenShop() {
  // Static, so it outlives this object when the load replaces the scene.
  wanted_ = true;
  engine().setTimeScale(1);
  engine().loadScene(scenes::kMenu);
}

void C_ShopDoor::onStart() {
  // A door starting in another scene leaves the wish standing; only one in the menu uses it up.
  if (!wanted_ || engine().activeScene() != scenes::kMenu) return;
  wanted_ = false;
  if (GameObject* p = panel.get()) p->setActive(true);
}

// ---- C_MenuBack ----

void C_MenuBack::onFrame() {
  if (!engine().input().getKeyDown(Key::Escape)) return;
  // Backwards, as the topmost panel is last in the list; one press closes one panel.
  for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    if (GameObject* p = it->get(); p && p->activeSelf()) {
      p->setActive(false);
      return;
    }
  const PlatformKind platform = engine().device().platform();
  if (platform == PlatformKind::Phone) return;
  if (GameObject* q = quitPanel.get()) q->setActive(true);
}

// ---- C_BackToMenu ----

void C_BackToMenu::onFrame() {
  if (!engine().input().getKeyDown(Key::Escape)) return;
  engine().setTimeScale(1);
  engine().loadScene(scenes::kMenu);
}

// ---- C_InputModeView ----

bool C_InputModeView::tiltInForce() {
  return engine().store().getInt(keys::kInput, 0) == 1 && engine().input().accelerometerAvailable();
}

// The mark is set even when the button is missing, and the pressed sprite changes with the face so
// that a press keeps the look of the current choice.
void C_InputModeView::look(Button* button, GameObject* mark, bool on) {
  if (mark) mark->setActive(on);
  if (!button) return;
  if (Image* face = button->gameObject().get<Image>()) face->sprite = on ? selected : plain;
  button->pressedSprite = on ? selectedPressed : plainPressed;
}

void C_InputModeView::onFrame() {
  const bool available = engine().input().accelerometerAvailable();
  const bool tilt = tiltInForce();
  look(touchPad.get(), touchPadMark.get(), !tilt);
  look(accelerometer.get(), accelerometerMark.get(), tilt);
  if (Button* b = accelerometer.get()) b->interactable = available;
  if (GameObject* note = unavailable.get()) note->setActive(!available);
}

// ---- C_PowerLevel ----

void C_PowerLevel::onFrame() {
  Text* t = gameObject().get<Text>();
  S_M_Shop_Manager* s = shop.get();
  // An index outside the three powers leaves the text as it is.
  if (!t || !s || power < 1 || power > 3) return;
  const int level = std::min(s->level(power), 10);
  t->text = texts::with(texts::of(engine(), "level_of_ten"), std::to_string(level));
}

// ---- C_TooDear ----

void C_TooDear::describeHandlers(Describer& d) {
  d.handler("Answer", [this] { Answer(); });
}

void C_TooDear::Answer() {
  RectTransform* rect = gameObject().get<RectTransform>();
  // The rest position is taken only when no shake is running. A second tap in mid-shake would
  // otherwise save a shifted position as the rest, and the button would end up displaced.
  if (left_ <= 0 && rect) {
    restMin_ = rect->offsetMin;
    restMax_ = rect->offsetMax;
  }
  left_ = kSeconds;
  if (GameObject* n = note.get()) n->setActive(true);
}

// A quick side-to-side shake in the first third, then the note stays a moment; unscaled time, as
// a frozen menu still answers.
void C_TooDear::onFrame() {
  if (left_ <= 0) return;
  // The cap keeps one long frame from using up the whole answer: it takes off 0.1 of the 1.2
  // seconds at most.
  left_ -= std::min(engine().time().unscaledDelta, 0.1f);
  RectTransform* rect = gameObject().get<RectTransform>();
  const float shaken = kSeconds - left_;
  if (rect) {
    // The swing fades in a straight line from 18 to 0 over 0.4 seconds: 0.2 seconds in, it is 9.
    // After that the rect stands still while the note stays up.
    const float amplitude = shaken < 0.4f ? 18 * (1 - shaken / 0.4f) : 0;
    const Vec2 by{amplitude * std::sin(shaken * 60), 0};
    // Always worked from the rest offsets, so the shifts do not add up over the frames; moving
    // both by the same amount keeps the rect's size.
    rect->offsetMin = restMin_ + by;
    rect->offsetMax = restMax_ + by;
  }
  if (left_ > 0) return;
  if (rect) {
    rect->offsetMin = restMin_;
    rect->offsetMax = restMax_;
  }
  if (GameObject* n = note.get()) n->setActive(false);
}

}  // namespace sky
