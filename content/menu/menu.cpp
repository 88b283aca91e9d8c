/*
 * Builds the menu scene in code: camera, sounds, managers, then one canvas holding the main screen
 * and its panels. `buildMenu` sets the order, and the other functions each make one part and hand
 * back what later parts must refer to. The managers are passed by reference into the panel
 * builders, and panels into the buttons that open them. Order on the canvas matters twice: later
 * children draw on top, and lookups by name find only what has been built.
 */
#include "content/menu/menu.h"
#include "content/screen_fit.h"

#include "content/ads_settings.h"
#include "content/build.h"
#include "content/menu/menu_parts.h"
#include "content/tuning.h"
#include "engine/render/camera.h"
#include "game/ads/ads.h"
#include "game/common/sounds.h"
#include "game/common/tags.h"
#include "game/menus/menu_buttons.h"
#include "game/menus/scene_flow.h"
#include "game/menus/texts.h"
#include "game/scoring/score_displays.h"

namespace sky {

namespace {
using namespace menu;

void camera(Engine& e) {
  GameObject& cam = makeObject(e, "Main Camera", nullptr, {0, 0, -10});
  cam.setTag("MainCamera");
  cam.add<Camera>().orthographicSize = tuning::kViewHalfHeight;
  // A child of the camera, so it moves with the view; 20 ahead of a camera at z -10 puts it at z
  // 10.
  GameObject& sky = makeObject(e, "Sky", &cam, {0, 0, 20});
  addSprite(e, sky, "sky", tuning::kOrderSky);
  sky.transform().setLocalScale({2.4f, 2.4f, 1});
}

// `tag` may be null, which leaves the object untagged. The source comes back so the caller can set
// looping or refer to it.
AudioSource& sound(Engine& e, const char* name, const char* tag, const char* clip) {
  GameObject& o = makeObject(e, name);
  if (tag) o.setTag(tag);
  auto& source = o.add<AudioSource>();
  source.clip = clip;
  return source;
}

Managers managers(Engine& e) {
  AudioSource& music = sound(e, "Music", tags::kMusicMenu, "music_menu");
  music.loop = true;
  music.playOnLoad = true;
  AudioSource& effects = sound(e, "EffectSound", tags::kEffectSound, "click");
  // A chime as the menu opens, when effects are on.
  makeObject(e, "StartSound").add<playmusic>().audio_ =
      Ref<AudioSource>(sound(e, "StartChime", nullptr, "chime_start"));
  // These two are told apart by object name alone, so the names come from the shared constants.
  sound(e, sounds::kBought, nullptr, "buy");
  sound(e, sounds::kRefused, nullptr, "refuse");
  auto& audio = makeObject(e, "Audio").add<S_M_Audio>();
  audio.audio_ = Ref<AudioSource>(music);
  // The values fill `Managers` by position, so their order must match its fields. Braces also
  // evaluate left to right, which fixes the order in which the objects are made.
  return {makeObject(e, "ShopManager").add<S_M_Shop_Manager>(),
          makeObject(e, "SkinManager").add<S_M_Skin_Manager>(),
          makeObject(e, "Language").add<S_M_Language>(),
          audio,
          makeObject(e, "Graphics").add<S_M_Texture>(),
          makeObject(e, "InputMode").add<S_M_Input_MAnager>(),
          effects};
}

// A number in a badge with its icon; the number's behaviour fills it.
GameObject& stat(UiKit& kit, GameObject& parent, std::string name, std::string_view icon, Vec2 anchor,
                 float x) {
  GameObject& group = kit.group(parent, std::move(name)).gameObject();
  // The anchor doubles as the pivot, so the badge's own corner sits at the screen's corner. `x`
  // therefore needs a sign pointing inwards: positive on the left, negative on the right.
  pin(group, anchor, {450, 120}, anchor, {x, -ui::kMargin});
  badgeOn(kit, group);
  box(kit.icon(group, "Icon", icon, {}, {}).gameObject(), kLeft, {100, 100}, {62, 0});
  // Room for 9 999 999 right of the icon.
  Text& value = textBox(kit, group, "Value", "0", kCentre, {310, 100}, {55, 0}, 58);
  // A long number stays on one line.
  value.wrap = false;
  return group;
}

// The parts of the main screen that the tutorial gate refers to.
struct MainScreen {
  GameObject* title = nullptr;
  GameObject* carousel = nullptr;
  GameObject* stats = nullptr;
  GameObject* buttons = nullptr;
};

// Fills the `root` made earlier. `shop` and `settings` must already exist, because the buttons are
// tied to them here.
MainScreen mainScreen(UiKit& kit, GameObject& root, Managers& m, GameObject& shop, GameObject& settings) {
  MainScreen s;
  GameObject& stats = kit.group(root, "Top").gameObject();
  stat(kit, stats, "Best", "ui_icon_trophy", kTopLeft, ui::kMargin).findChild("Value")->add<S_S_score>();
  stat(kit, stats, "Coins", "ui_icon_coin", kTopRight, -ui::kMargin).findChild("Value")->add<S_S_Fruit>();
  s.stats = &stats;
  Text& title = textBox(kit, root, "Title", "SKYHOP", kTop, {1000, 200}, {0, -300}, 160, ui::kTextLight);
  title.wrap = false;
  localise(title, "game_name");
  s.title = &title.gameObject();
  buildCarousel(kit, root, m, shop);
  // Found by name, since the call above does not hand the carousel over here; it must stay a child
  // of `root` called "Carousel".
  s.carousel = root.findChild("Carousel");
  GameObject& buttons = kit.group(root, "Buttons").gameObject();
  opens(iconButton(kit, buttons, "Shop", "ui_icon_shop", {}, kBottom, {-400, 360}, ButtonKind::Main), shop);
  opens(iconButton(kit, buttons, "Settings", "ui_icon_settings", {}, kBottom, {400, 360}), settings);
  s.buttons = &buttons;
  return s;
}

// Leaving the desktop game from inside it: Escape asks, the check quits (the store saves on the way
// out), the cross stays.
GameObject& quitQuestion(UiKit& kit, GameObject& canvas) {
  GameObject& panel = modal(kit, canvas, "QuitPanel", {840, 520});
  GameObject& card = cardOf(panel);
  Text& question = textBox(kit, card, "Question", "", kTop, {760, 120}, {0, -150}, 64);
  localise(question, "quit_question");
  Button& quit = flowIconButton(kit, card, "Quit", "ui_icon_check", "QuitGame", kBottom, ButtonKind::Main);
  // The flow button is made without a position, so size and place are set here, level with the
  // cross and mirrored about the centre.
  box(quit.gameObject(), kBottom, {ui::kIconButton, ui::kIconButton}, {-150, 130});
  closes(iconButton(kit, card, "Stay", "ui_icon_close", {}, kBottom, {150, 130}, ButtonKind::Danger), panel);
  return panel;
}

// Escape closes the topmost panel first, then asks to quit.
void backKey(Engine& e, GameObject& canvas, GameObject& quit) {
  auto& back = makeObject(e, "BackKey").add<C_MenuBack>();
  // The list order is the order of `panels`. A name the canvas does not have is skipped, so a
  // panel built after this call, or renamed, would be left out silently.
  for (const char* name :
       {"ShopPanel", "SettingsPanel", "LanguageBox", "CreditsPanel", "Box_confirm", "QuitPanel"})
    if (GameObject* p = canvas.findChild(name)) back.panels.push_back(ObjectRef(p));
  back.quitPanel = ObjectRef(quit);
}

// The gate shows the main screen only to a player who has seen the tutorial.
void tutorialGate(Engine& e, const MainScreen& s) {
  auto& gate = makeObject(e, "TutorialGate").add<tutorialScene>();
  gate.object_1 = ObjectRef(s.title);
  gate.object_2 = ObjectRef(s.carousel);
  gate.object_3 = ObjectRef(s.stats);
  gate.object_4 = ObjectRef(s.buttons);
}
}  // namespace

// Builds the whole scene into the engine's world. Call it once for a fresh scene, as it makes new
// objects without looking for existing ones.
void buildMenu(Engine& e) {
  camera(e);
  Managers m = managers(e);
  // Linked by hand because both managers must exist first.
  m.shop.S_M_Skin_Manager_ = Ref<S_M_Skin_Manager>(m.skins);
  UiKit kit = interfaceKit(e);
  GameObject& canvas = kit.canvas(e.world(), "Canvas").gameObject();
  // The main screen comes first, so the panels draw over it; its buttons need the panels built.
  GameObject& root = safeAreaPanel(canvas, "Menu").gameObject();
  GameObject& shop = buildShop(kit, canvas, m);
  GameObject& settings = buildSettings(kit, canvas, m);
  buildConfirm(kit, canvas, m);
  // The argument is evaluated first, so the quit panel is already on the canvas when `backKey`
  // looks it up by name.
  backKey(e, canvas, quitQuestion(kit, canvas));  // last: over every other panel
  // The main screen is filled only now, yet it stays under the panels because its root was added
  // before them.
  tutorialGate(e, mainScreen(kit, root, m, shop, settings));
  // A run's shop button comes here to open the shop.
  m.shop.gameObject().add<C_ShopDoor>().panel = ObjectRef(shop);

  makeObject(e, "GameInstance").add<S_GameInstance>();
  auto& ads = makeObject(e, "Ads").add<S_M_Ads>();
  // Both values come from the settings header, so changing the service's setup needs no edit here.
  ads.gameId = ads_settings::kGameId;
  ads.testMode = ads_settings::kTestMode;
}

}  // namespace sky
