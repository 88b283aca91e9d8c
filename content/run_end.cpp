#include "content/run_end.h"

#include <algorithm>

#include "content/ads_settings.h"
#include "content/art.h"
#include "content/build.h"
#include "content/interface.h"
#include "content/run_hud.h"
#include "content/tuning.h"
#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/menus/menu_buttons.h"
#include "game/menus/texts.h"
#include "game/run/final_level.h"
#include "game/run/player.h"
#include "game/scoring/c_hide_while.h"
#include "game/scoring/c_run_score.h"
#include "game/scoring/score_displays.h"

namespace sky {

namespace {

constexpr Vec2 kBottom{0.5f, 0}, kTop{0.5f, 1}, kCentre{0.5f, 0.5f};
// White at zero alpha, so a fade only has to raise the alpha and the image appears in its own
// colours.
const Color kClear{1, 1, 1, 0};

// The level's end is the best score to beat: a new best completes the level, so the bar is full
// whenever the level-complete screen shows. A first run, with no best yet, aims at this height.
constexpr float kFirstLevelEnd = 50;
float storedBest(Engine& e) { return e.store().getFloat(keys::kPlayerScore, 0.0f); }
float levelEndHeight(Engine& e) { return storedBest(e) > 0 ? storedBest(e) : kFirstLevelEnd; }

// Sets what both effects share and returns the system, so that the caller can add to it or
// override it. Both callers deactivate the object before returning, which keeps the burst for the
// moment it is activated.
ParticleSystem& burst(Engine& e, GameObject& o, int count, Color color) {
  auto& p = o.add<ParticleSystem>();
  p.playOnStart = true;
  p.burstCount = count;
  p.sprite = spriteNamed(e, "spark");
  p.startColor = color;
  p.spreadAngle = 360;
  return p;
}

// Bursts where the character dies; shown only by a death without a new best.
GameObject& deathParticles(Engine& e, GameObject& player) {
  // A child of the player, so it is already in place wherever the death happens. It is added after
  // buildPlayer has finished and so comes behind the children that are looked up by index.
  GameObject& o = makeObject(e, "DeathParticles", &player);
  ParticleSystem& p = burst(e, o, 28, Color::rgb255(0xff, 0x5d, 0x3a));
  p.lifetime = 1.1f;
  p.startSpeedMin = 2;
  p.startSpeedMax = 4.5f;
  p.gravity = {0, -6};
  p.startSize = 0.34f;
  p.endScale = 0.3f;
  p.sortingOrder = tuning::kOrderPlayerGear + 1;
  o.setActive(false);
  return o;
}

// Gold sparks thrown up from the top of the view and raining down behind the level-complete screen.
GameObject& winParticles(Engine& e, GameObject& camera) {
  // Local z 10 cancels the camera's -10, which puts the sparks at world z 0, 2.5 units above the
  // view's centre, and they keep that place as the camera climbs.
  GameObject& o = makeObject(e, "WinParticles", &camera, {0, 2.5f, 10});
  ParticleSystem& p = burst(e, o, 50, Color::rgb255(0xff, 0xcc, 0x33));
  p.emissionRate = 24;
  p.duration = 2.5f;
  p.lifetime = 2.4f;
  p.startSpeedMin = 3;
  p.startSpeedMax = 7;
  // Replaces the full circle set by burst with a 110-degree fan.
  p.spreadAngle = 110;
  p.gravity = {0, -4};
  p.startSize = 0.24f;
  p.endScale = 0.6f;
  p.sortingOrder = 50;
  o.setActive(false);
  return o;
}

// The rewarded-video offer: the film icon, the word, what watching pays and the coin, each in a
// place of its own on the face.
Button& offerButton(UiKit& kit, GameObject& panel, GameObject& adManager) {
  Button& offer = kit.button(panel, "Offer", "WATCH", {ObjectRef(adManager), "ShowRewardedVideo"}, {},
                             ButtonKind::Secondary);
  pin(offer.gameObject(), kBottom, {720, 140}, kCentre, {0, 420});
  GameObject& face = offer.gameObject();
  Text& word = *face.findChild("Label")->get<Text>();
  pin(word.gameObject(), {0, 0.5f}, {260, 110}, kCentre, {265, 8});
  word.fontSize = 48;
  localise(word, "watch");
  pin(kit.icon(face, "Video", "ui_icon_video", {}, {}).gameObject(), {0, 0.5f}, {96, 96}, kCentre, {75, 8});
  Text& reward =
      kit.text(face, "Reward", "+" + std::to_string(AD_rewarded_video::kDefaultReward), {}, {}, 48);
  pin(reward.gameObject(), {0, 0.5f}, {170, 110}, kCentre, {495, 8});
  reward.wrap = false;
  pin(kit.icon(face, "Coin", "ui_icon_coin", {}, {}).gameObject(), {0, 0.5f}, {80, 80}, kCentre, {640, 8});
  offer.gameObject().add<DeActivate_ad>();
  offer.gameObject().setActive(false);
  return offer;
}

Text& label(UiKit& kit, GameObject& parent, std::string name, const char* key, Vec2 size, Vec2 at,
            float fontSize = ui::kBodyText) {
  Text& t = kit.text(parent, std::move(name), "", {}, {}, fontSize);
  pin(t.gameObject(), {0, 0}, size, kCentre, at);
  t.wrap = false;
  return localise(t, key);
}

// The card the character lands on after the death: the ground, the character, its ghost; this
// run's score, large, the best score and the purse. Each number has room for 9 999 999.
GameObject& deathCard(UiKit& kit, GameObject& panel, Player& player) {
  GameObject& card = modalCard(kit, panel).gameObject();
  pin(card, kBottom, {900, 560}, kBottom, {0, 520});
  pin(kit.icon(card, "Ground", "ui_ground", {}, {}).gameObject(), {0, 0}, {360, 100}, {0.5f, 0}, {220, 45});
  GameObject& character = kit.icon(card, "Character", "ui_portrait_1", {}, {}).gameObject();
  pin(character, {0, 0}, {240, 240}, {0.5f, 0}, {220, 112});
  addSkinPortrait(kit, character);
  character.setActive(false);
  GameObject& ghost = kit.icon(card, "Ghost", "ui_ghost", {}, {}).gameObject();
  pin(ghost, {0, 0}, {170, 170}, kCentre, {340, 420});
  ghost.get<Image>()->color = {1, 1, 1, 0.9f};
  ghost.setActive(false);

  label(kit, card, "ScoreLabel", "score", {440, 60}, {650, 490});
  Text& score = kit.text(card, "ScoreValue", "0", {}, {}, 88);
  pin(score.gameObject(), {0, 0}, {460, 120}, kCentre, {650, 405});
  score.wrap = false;
  score.gameObject().add<C_RunScore>().player = Ref<Player>(player);

  label(kit, card, "BestLabel", "best", {220, 60}, {510, 290}, 40).hAlign = HAlign::Right;
  Text& best = kit.text(card, "BestValue", "0", {}, {}, 50);
  pin(best.gameObject(), {0, 0}, {250, 70}, kCentre, {770, 290});
  best.hAlign = HAlign::Left;
  best.wrap = false;
  best.gameObject().add<S_S_score>();

  pin(kit.icon(card, "CoinIcon", "ui_icon_coin", {}, {}).gameObject(), {0, 0}, {80, 80}, kCentre, {485, 170});
  Text& coins = kit.text(card, "CoinsValue", "0", {}, {}, 56);
  pin(coins.gameObject(), {0, 0}, {320, 90}, kCentre, {705, 170});
  coins.hAlign = HAlign::Left;
  coins.wrap = false;
  coins.gameObject().add<S_S_Fruit>();
  card.setActive(false);
  player.character = ObjectRef(character);
  player.ghost = ObjectRef(ghost);
  return card;
}

// Faded in by the player's death branch, up to half; the buttons, the card and the ghost come with
// the death sequence. One row of ways on: the menu, retry, the shop (which opens in the menu).
GameObject& deathPanel(UiKit& kit, GameObject& canvas, Player& player, GameObject& adManager) {
  Image& veil = kit.veil(canvas, "DeathPanel", 0);
  GameObject& panel = veil.gameObject();
  panel.setTag(tags::kDeathPanel);
  player.final_panel = ObjectRef(panel);
  player.FinalGround = ObjectRef(deathCard(kit, panel, player));
  player.annoucement_buttom = ObjectRef(offerButton(kit, panel, adManager).gameObject());
  Button& menu = flowIconButton(kit, panel, "Menu", "ui_icon_home", "Menu", {});
  pin(menu.gameObject(), kBottom, {ui::kIconButton, ui::kIconButton}, kCentre, {-380, 200});
  Button& retry = flowButton(kit, panel, "Retry", "RETRY", "ReloadGame", {});
  pin(retry.gameObject(), kBottom, {ui::kButtonWidth, ui::kButtonHeight}, kCentre, {0, 200});
  localise(*retry.gameObject().findChild("Label")->get<Text>(), "retry");
  Button& shop = flowIconButton(kit, panel, "Shop", "ui_icon_shop", "OpenShop", {});
  pin(shop.gameObject(), kBottom, {ui::kIconButton, ui::kIconButton}, kCentre, {380, 200});
  shop.gameObject().add<C_ShopDoor>();
  for (Button* b : {&menu, &retry, &shop}) b->gameObject().setActive(false);
  player.menu_buttom = ObjectRef(menu.gameObject());
  player.retry_butttom = ObjectRef(retry.gameObject());
  player.shop_buttom = ObjectRef(shop.gameObject());
  panel.setActive(false);
  return panel;
}

// The new-best moment over the death panel: its title on a dark ribbon, the trophy and this run's
// score. Everything starts transparent or hidden: FinalLevel fades and shows it from its first
// Exeute. Its ways on are the death panel's own (retry stands for the next level), so one row of
// buttons shows.
FinalLevel& levelComplete(UiKit& kit, GameObject& canvas, Player& player, GameObject& camera) {
  GameObject& root = kit.group(canvas, "LevelComplete").gameObject();
  auto& level = root.add<FinalLevel>();
  Image& backing = kit.panel(root, "Backing", {}, {});
  backing.sprite = kit.sprites().get("ui_hud_badge");
  backing.border = {48, 48, 48, 48};
  pin(backing.gameObject(), kTop, {1000, 580}, kCentre, {0, -535});
  backing.color = {ui::kOutline.r, ui::kOutline.g, ui::kOutline.b, 0};
  // A first run sets the first best; every later one beats the stored one.
  const bool first = !(storedBest(canvas.engine()) > 0);
  Text& title = kit.text(root, "Title", "", {}, {}, 80, ui::kMain);
  pin(title.gameObject(), kTop, {960, 110}, kCentre, {0, -320});
  localise(title, first ? "first_best" : "new_best");
  title.color.a = 0;
  title.wrap = false;
  Image& trophy = kit.icon(root, "Trophy", "ui_trophy", {}, {});
  pin(trophy.gameObject(), kTop, {220, 220}, kCentre, {0, -520});
  trophy.color = kClear;
  trophy.gameObject().setActive(false);
  Text& best = kit.text(root, "NewBest", "0", {}, {}, ui::kTitleText, ui::kTextLight);
  pin(best.gameObject(), kTop, {700, 120}, kCentre, {0, -740});
  best.color.a = 0;
  best.wrap = false;
  best.gameObject().add<S_U_Score>().pos = player.gameObject().ref();

  level.image = Ref<Image>(backing);
  level.player_controller = Ref<Player>(player);
  level.level_complete = ObjectRef(title.gameObject());
  level.high_score_text = ObjectRef(best.gameObject());
  level.trophy = ObjectRef(trophy.gameObject());
  level.menu_buttom = player.menu_buttom;
  level.next_level_menu = player.retry_butttom;
  level.partycles_win = ObjectRef(winParticles(canvas.engine(), camera));
  level.borrocopter = ObjectRef(player.gameObject().child(3));
  if (GameObject* vcam = canvas.world().find("CM vcam", true)) {
    level.virtual_camera = Ref<VirtualCamera>(vcam->get<VirtualCamera>());
    level.follow_Camera = ObjectRef(vcam);
  }
  level.shop_menu = player.shop_buttom;
  return level;
}

// The ads' objects: the service's start, the interstitial and the rewarded video with its reward.
GameObject& adObjects(Engine& e, Player& player) {
  // Returns the manager because the offer button needs it as its click target.
  auto& service = makeObject(e, "Ads").add<S_M_Ads>();
  service.gameId = ads_settings::kGameId;
  service.testMode = ads_settings::kTestMode;
  GameObject& normal = makeObject(e, "AdNormal");
  normal.add<AD_Normal>().gameId = ads_settings::kGameId;
  player.normal_annoucement = ObjectRef(normal);
  GameObject& manager = makeObject(e, tags::kAdManager);
  auto& rewarded = manager.add<AD_rewarded_video>();
  rewarded.gameId = ads_settings::kGameId;
  player.ads_ = Ref<AD_rewarded_video>(rewarded);
  return manager;
}

void runAudio(Engine& e, Player& player) {
  GameObject& music = makeObject(e, "Music");
  music.setTag(tags::kMusicMenu);
  auto& source = music.add<AudioSource>();
  source.clip = "music";
  source.loop = true;
  source.playOnLoad = true;
  // Player holds both sources: the music, which starts on load, and the death sound, which is left
  // for it to start.
  player.sound = Ref<AudioSource>(source);
  auto& death = makeObject(e, "DeathSound").add<AudioSource>();
  death.clip = "death";
  player.audio_dead = Ref<AudioSource>(death);
}

}  // namespace

void buildRunEnd(Engine& e, GameObject& playerObject, GameObject& camera) {
  Player& player = *playerObject.get<Player>();
  UiKit kit = interfaceKit(e);
  GameObject& levelEnd = makeObject(e, "LevelEnd", nullptr, {0, levelEndHeight(e), 0});
  GameObject& canvas = kit.canvas(e.world(), "Canvas").gameObject();
  const Hud hud = buildHud(e, kit, canvas, playerObject, levelEnd);
  player.Score_1 = ObjectRef(hud.score);
  player.Score_2 = ObjectRef(hud.best);
  player.Button_Pause = ObjectRef(hud.pause->gameObject());
  GameObject& adManager = adObjects(e, player);
  GameObject& death = deathPanel(kit, canvas, player, adManager);
  adManager.get<AD_rewarded_video>()->annoucement_buttom = ObjectRef(death.findChild("Offer"));
  // The card shows the purse, the video's reward included: the HUD's count steps aside.
  auto& onePurse = hud.coins->parent()->add<C_HideWhile>();
  onePurse.targets = {ObjectRef(hud.coins), ObjectRef(hud.coinsBadge)};
  onePurse.whileShown = player.FinalGround;
  player.final_lvl = Ref<FinalLevel>(levelComplete(kit, canvas, player, camera));
  buildPausePanel(kit, canvas, *hud.pause);
  player.partycles_dead = ObjectRef(deathParticles(e, playerObject));
  runAudio(e, player);
}

}  // namespace sky
