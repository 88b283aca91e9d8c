/*
 * Assembles the menu scene in one pass; from then on the attached components do the work. The
 * camera comes first, then a canvas whose "Menu" group holds the title, the portrait, two stat
 * badges and the play button. The tutorial gate follows because it takes references to four of
 * those elements, and free-standing objects for the game instance, ads and music close the build.
 */
#include "content/menu_scene.h"

#include "content/ads_settings.h"
#include "content/build.h"
#include "content/interface.h"
#include "content/tuning.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "game/ads/ads.h"
#include "game/common/tags.h"
#include "game/menus/scene_flow.h"
#include "game/scoring/score_displays.h"

namespace sky {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0};

void menuCamera(Engine& e) {
  GameObject& cam = makeObject(e, "Main Camera", nullptr, {0, 0, -10});
  cam.setTag("MainCamera");
  cam.add<Camera>().orthographicSize = tuning::kViewHalfHeight;
  cam.add<NewBehaviourScript>();
  // As a child of the camera the sky moves with it; local z 20 under a camera at -10 puts it at
  // world z 10, behind the play.
  GameObject& sky = makeObject(e, "Sky", &cam, {0, 0, 20});
  addSprite(e, sky, "sky", tuning::kOrderSky);
  sky.transform().setLocalScale({2.4f, 2.4f, 1});
}

// A label over a number, in a badge; the number's behaviour fills it.
GameObject& stat(UiKit& kit, GameObject& parent, std::string name, std::string_view icon, Vec2 position) {
  GameObject& group = kit.group(parent, std::move(name)).gameObject();
  pin(group, kCentre, {360, 110}, kCentre, position);
  badgeOn(kit, group);
  kit.icon(group, "Icon", icon, {0, 0.5f}, {100, 100});
  // buildMenuScene finds this child by the name "Value" and uses the result directly, so a rename
  // must be made in both places.
  pin(kit.text(group, "Value", "0", {}, {}, 60).gameObject(), kCentre, {240, 100}, kCentre, {20, 0});
  return group;
}
}  // namespace

void buildMenuScene(Engine& e) {
  menuCamera(e);
  UiKit kit = interfaceKit(e);
  GameObject& canvas = kit.canvas(e.world(), "Canvas").gameObject();
  const Canvas& c = *canvas.get<Canvas>();
  GameObject& root = kit.group(canvas, "Menu", c.safeAnchorMin(), c.safeAnchorMax()).gameObject();

  Text& title = kit.text(root, "Title", "SKYHOP", {}, {}, 160, ui::kTextLight);
  title.wrap = false;
  pin(title.gameObject(), kTop, {1000, 200}, kCentre, {0, -300});
  pin(kit.icon(root, "Ground", "ui_ground", {}, {}).gameObject(), kCentre, {420, 116}, kCentre, {0, -20});
  GameObject& skin = kit.icon(root, "Character", "ui_portrait_1", {}, {}).gameObject();
  // The pivot is the bottom edge, so y 10 is where the feet stand: the ground spans -78 to 38, and
  // they sink 28 units into it.
  pin(skin, kCentre, {300, 300}, {0.5f, 0}, {0, 10});
  addSkinPortrait(kit, skin);
  GameObject& best = stat(kit, root, "Best", "ui_icon_trophy", {-200, -220});
  best.findChild("Value")->add<S_S_score>();
  GameObject& coins = stat(kit, root, "Coins", "ui_icon_coin", {200, -220});
  coins.findChild("Value")->add<S_S_Fruit>();
  Button& play = flowButton(kit, root, "Play", "PLAY", "PlayGame", {});
  pin(play.gameObject(), kBottom, {560, 180}, kCentre, {0, 420});

  GameObject& gate = makeObject(e, "TutorialGate");
  auto& tutorial = gate.add<tutorialScene>();
  tutorial.object_1 = ObjectRef(title.gameObject());
  tutorial.object_2 = ObjectRef(play.gameObject());
  // The stats are handed over as whole groups, so the gate holds icon and badge along with the
  // number.
  tutorial.object_3 = ObjectRef(best);
  tutorial.object_4 = ObjectRef(coins);

  makeObject(e, "GameInstance").add<S_GameInstance>();
  auto& ads = makeObject(e, "Ads").add<S_M_Ads>();
  ads.gameId = ads_settings::kGameId;
  ads.testMode = ads_settings::kTestMode;
  GameObject& music = makeObject(e, "Music");
  music.setTag(tags::kMusicMenu);
  auto& source = music.add<AudioSource>();
  source.clip = "music";
  source.loop = true;
  source.playOnLoad = true;
}

}  // namespace sky
