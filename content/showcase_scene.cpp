/*
 * Builds a demonstration scene in which digit keys play small animations with sounds. Camera,
 * floor, figures and legend are made in turn, and one Demo behaviour receives the sprites, sound
 * names and renderers it drives. The figures are plain sprite objects with no behaviour added
 * here. The cameras are fitted last, once the virtual camera exists, and a separate object carries
 * the way back to the menu.
 */
#include "content/showcase_scene.h"

#include <cstdio>

#include "content/art.h"
#include "content/build.h"
#include "content/screen_fit.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_kit.h"
#include "game/menus/menu_buttons.h"
#include "game/showcase/demo.h"

namespace sky {

namespace {

constexpr float kWorldWidth = 8;  // world units every screen sees
constexpr Vec3 kViewCentre{0, 4.0f, -10};
constexpr float kFloorTop = -0.3f;  // the figures' feet at height 0

constexpr int kOrderSky = -100, kOrderGround = -10, kOrderFigure = 0, kOrderFloor = 4, kOrderKey = 6,
              kOrderShot = 8;

std::vector<Sprite> sprites(Engine& e, std::initializer_list<const char*> names) {
  std::vector<Sprite> out;
  for (const char* n : names) out.push_back(spriteNamed(e, n));
  return out;
}

// Numbers start at 0 and are not padded: "coin" with a count of 6 gives coin_0 to coin_5. The
// count has to agree with the sprites that exist under that base.
std::vector<Sprite> frames(Engine& e, const std::string& base, int count) {
  std::vector<Sprite> out;
  for (int i = 0; i < count; ++i) out.push_back(spriteNamed(e, base + "_" + std::to_string(i)));
  return out;
}

// A keycap with the digit that plays the thing it stands beside.
void keyBadge(Engine& e, int key, Vec3 at) {
  addSprite(e, makeObject(e, "Key" + std::to_string(key), nullptr, at), "demo_key_" + std::to_string(key),
            kOrderKey);
}

SpriteRenderer& figure(Engine& e, const char* name, const char* sprite, Vec3 at, float scale = 1) {
  GameObject& o = makeObject(e, name, nullptr, at);
  o.transform().setLocalScale({scale, scale, 1});
  return addSprite(e, o, sprite, kOrderFigure);
}

void buildCamera(Engine& e) {
  GameObject& cam = makeObject(e, "Main Camera", nullptr, kViewCentre);
  cam.setTag("MainCamera");
  cam.add<Camera>().orthographicSize = kWorldWidth;
  // Its lens width is not set here; fitCamerasToScreen gives it kWorldWidth at the end of the
  // build.
  makeObject(e, "CM vcam", nullptr, kViewCentre).add<VirtualCamera>();
  GameObject& sky = makeObject(e, "Sky", nullptr, {0, kViewCentre.y, 20});
  addSprite(e, sky, "sky", kOrderSky);
  sky.transform().setLocalScale({2.9f, 3.6f, 1});
}

void buildFloor(Engine& e) {
  GameObject& floor = makeObject(e, "Floor", nullptr, {0, kFloorTop, 0});
  // The floor's height is known only once its sprite is on, so the position given above is
  // provisional and the next line replaces it.
  const Vec2 size = addSprite(e, floor, "demo_floor", kOrderFloor).sprite.worldSize();
  // The position is the sprite's middle, hence the half height. A floor 1 unit high lands at -0.3
  // - 0.5 + 0.06 = -0.74, with its upper edge at -0.24, slightly above the figures' feet.
  floor.transform().setLocalPosition({0, kFloorTop - size.y / 2 + 0.06f, 0});  // grass tufts stand above
  constexpr float kDepth = 12;
  // The ground's upper edge lies at kFloorTop - size.y + 0.1 and the floor's lower edge at
  // kFloorTop - size.y + 0.06, so the two overlap by 0.04 and no gap shows between them.
  GameObject& ground = makeObject(e, "Ground", nullptr, {0, kFloorTop - size.y - kDepth / 2 + 0.1f, 0});
  const Vec2 cell = addSprite(e, ground, "bg_ground_near", kOrderGround).sprite.worldSize();
  // Stretches the sprite to 12 by 12 units, wider than the 8 units in view. A sprite without a
  // size keeps its scale, which avoids a division by zero.
  if (cell.x > 0 && cell.y > 0) ground.transform().setLocalScale({12 / cell.x, kDepth / cell.y, 1});
}

Template laserShotTemplate() {
  // The lambda captures nothing and is handed its engine, so the template can outlive this
  // function and the rest of the build.
  return Template("laser shot", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "LaserShot");
    addSprite(e, o, "laser_shot", kOrderShot);
    return o;
  });
}

void buildDemo(Engine& e) {
  SpriteRenderer& hopper = figure(e, "Hopper", "demo_hopper_0", {-3.0f, 0, 0});
  SpriteRenderer& gameOver = figure(e, "GameOver", "demo_gameover_0", {-1.5f, 0, 0});
  GameObject& turret = makeObject(e, "Turret", nullptr, {1.0f, kFloorTop + 0.25f, 0});
  addSprite(e, turret, "demo_turret", kOrderFloor + 1);
  // An empty marker for where shots appear: it has no sprite and stands 0.45 above the turret's
  // own position.
  GameObject& muzzle = makeObject(e, "LaserSpawn", nullptr, {1.0f, kFloorTop + 0.7f, 0});
  SpriteRenderer& powerUp = figure(e, "PowerUp", "demo_powerup_0", {-2.6f, 4.0f, 0}, 1.6f);
  SpriteRenderer& coin = figure(e, "Coin", "coin_0", {-0.4f, 4.0f, 0}, 2.2f);
  SpriteRenderer& explosion = figure(e, "Explosion", "explosion_0", {2.5f, 4.0f, 0}, 1.8f);
  explosion.sprite = Sprite();  // nothing shows until key 6

  keyBadge(e, 1, {-3.0f, -1.05f, 0});
  keyBadge(e, 3, {-1.5f, -1.05f, 0});
  keyBadge(e, 4, {1.0f, -1.05f, 0});
  keyBadge(e, 2, {-2.6f, 5.0f, 0});
  keyBadge(e, 5, {-0.4f, 5.0f, 0});
  keyBadge(e, 6, {2.5f, 5.0f, 0});

  GameObject& o = makeObject(e, "Demo");
  auto& audio = o.add<AudioSource>();
  auto& d = o.add<Demo>();
  // The source gets no clip of its own; the sounds reach Demo as lists of names.
  d.audioSource = Ref<AudioSource>(audio);
  d.jumpSounds = showcaseSounds("demo_jump");
  d.playerSprites = sprites(e, {"demo_hopper_0", "demo_hopper_1"});
  d.player = ObjectRef(hopper.gameObject());
  d.playerSpriteRenderer = Ref<SpriteRenderer>(hopper);
  d.explosionSounds = showcaseSounds("demo_explosion");
  d.explosionSprites = frames(e, "explosion", 8);
  d.explosionSpriteRenderer = Ref<SpriteRenderer>(explosion);
  d.coinSounds = showcaseSounds("demo_coin");
  d.coinSprites = frames(e, "coin", 6);
  d.coinSpriteRenderer = Ref<SpriteRenderer>(coin);
  d.powerUpSounds = showcaseSounds("demo_powerup");
  d.powerUpSprites = sprites(e, {"demo_powerup_0", "demo_powerup_1"});
  d.powerUpSpriteRenderer = Ref<SpriteRenderer>(powerUp);
  d.gameOverSounds = showcaseSounds("demo_gameover");
  d.gameOverSprites = sprites(e, {"demo_gameover_0", "demo_gameover_1"});
  d.gameOverSpriteRenderer = Ref<SpriteRenderer>(gameOver);
  d.gameOverGo = ObjectRef(gameOver.gameObject());
  d.laserSounds = showcaseSounds("demo_laser");
  d.laserPrefab = laserShotTemplate();
  d.laserSpawnPosition = ObjectRef(muzzle);
}

// The legend, inside the safe area: what each key does.
void buildLegend(Engine& e) {
  RenderSystem* render = e.system<RenderSystem>();
  if (!render) return;  // nothing would draw it
  UiKit kit(render->sprites());
  Canvas& canvas = kit.canvas(e.world());
  RectTransform& safe = safeAreaPanel(canvas.gameObject());
  // The legend takes the top 21 percent of the safe area. The anchors of its texts are fractions
  // of this panel, not of the screen.
  GameObject& panel = kit.panel(safe.gameObject(), "Legend", {0, 0.79f}, {1, 1}).gameObject();
  RectTransform& rect = *panel.get<RectTransform>();
  // Positive offsetMin and negative offsetMax both move the edges inward, leaving half a margin at
  // the bottom and a full one on the other sides.
  rect.offsetMin = {ui::kMargin, ui::kMargin / 2};
  rect.offsetMax = {-ui::kMargin, -ui::kMargin};
  kit.text(panel, "Title", "Showcase", {0, 0.68f}, {1, 0.96f}, ui::kTitleText * 0.8f);
  Text& back = kit.text(panel, "Back", "Esc  menu", {0.7f, 0.74f}, {0.97f, 0.94f}, ui::kBodyText * 0.8f);
  back.hAlign = HAlign::Right;
  const char* rows[6] = {"1  hop (hold)", "2  power-up", "3  game over",
                         "4  laser",      "5  coin",     "6  explosion"};
  for (int i = 0; i < 6; ++i) {
    // Two columns of three rows, filled downwards. For i = 4 (coin), x is 0.55 and top is 0.66 -
    // 0.2 = 0.46, so the text spans 0.55 to 0.97 across and 0.26 to 0.46 up the panel.
    const float x = i < 3 ? 0.08f : 0.55f;
    const float top = 0.66f - 0.2f * float(i % 3);
    Text& t = kit.text(panel, "Key" + std::to_string(i + 1), rows[i], {x, top - 0.2f}, {x + 0.42f, top},
                       ui::kBodyText);
    t.hAlign = HAlign::Left;
  }
}

}  // namespace

std::vector<std::string> showcaseSounds(const std::string& base) {
  std::vector<std::string> out;
  for (int i = 0; i < Demo::kSoundsPerList; ++i) {
    // Room for a base of up to 60 characters, the three of the suffix and the closing zero;
    // snprintf cuts off what goes beyond. The number is padded to two digits, so 7 becomes "_07".
    char name[64];
    std::snprintf(name, sizeof name, "%s_%02d", base.c_str(), i);
    out.emplace_back(name);
  }
  return out;
}

void buildShowcaseScene(Engine& e) {
  buildCamera(e);
  buildFloor(e);
  buildDemo(e);
  buildLegend(e);
  makeObject(e, "BackToMenu").add<C_BackToMenu>();
  fitCamerasToScreen(e, kWorldWidth);
}

}  // namespace sky
