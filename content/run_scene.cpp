#include "content/run_scene.h"

#include "content/art.h"
#include "content/build.h"
#include "content/dressing_tuning.h"
#include "content/level_templates.h"
#include "content/run_dressing.h"
#include "content/run_end.h"
#include "content/run_settings.h"
#include "content/screen_fit.h"
#include "content/tuning.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/common/sounds.h"
#include "game/common/tags.h"
#include "game/levelgen/c_follow_spawn_front.h"
#include "game/levelgen/proceudal_platforms.h"
#include "game/platforms/platform.h"
#include "game/powerups/power_holds.h"
#include "game/run/camera_script.h"
#include "game/run/death_zones.h"
#include "game/run/keep_in_column.h"
#include "game/run/player.h"

namespace sky {

namespace {

std::shared_ptr<const AnimatorController> playerController() {
  auto c = std::make_shared<AnimatorController>();
  c->states.push_back({.name = "alive"});
  c->states.push_back({.name = "hit", .tint = Color{1, 0.55f, 0.55f, 1}});
  c->transitions.push_back({.from = "alive", .to = "hit", .parameter = params::kPlayerHit, .value = true});
  c->bools.push_back({params::kPlayerHit, false});
  return c;
}

void setSkins(Engine& e, Player& p) {
  Sprite* pairs[7][2] = {{&p.go_down_sprite_1, &p.go_up_sprite_1}, {&p.go_down_sprite_2, &p.go_up_sprite_2},
                         {&p.go_down_sprite_3, &p.go_up_sprite_3}, {&p.go_down_sprite_4, &p.go_up_sprite_4},
                         {&p.go_down_sprite_5, &p.go_up_sprite_5}, {&p.go_down_sprite_6, &p.go_up_sprite_6},
                         {&p.go_down_sprite_7, &p.go_up_sprite_7}};
  for (int i = 0; i < 7; ++i) {
    const std::string n = "player_" + std::to_string(i + 1);
    *pairs[i][0] = spriteNamed(e, n + "_down");
    *pairs[i][1] = spriteNamed(e, n + "_up");
  }
}

constexpr Vec2 kBodySize{0.44f, 0.5f};

// Children by index: 0 hit area, 1 free, 2 rocket, 3 propeller hat, 4 jump particles, 5 shield.
GameObject& buildPlayer(Engine& e) {
  GameObject& o = makeObject(e, tags::kPlayerName, nullptr, {0, 0.6f, 0});
  o.setTag(tags::kPlayer);
  auto& body = o.add<Rigidbody2D>(BodyType::Dynamic);
  body.setGravityScale(tuning::kPlayerGravityScale);
  body.setBullet(true);
  addBox(o, kBodySize, Box::Solid, {0, -0.03f}).setFriction(0);
  addSprite(e, o, "player_1_up", tuning::kOrderPlayer);
  o.add<Animator>(playerController());

  GameObject& hit = makeObject(e, "HitArea", &o);
  hit.setTag(tags::kDeathPlayerZone);
  addBox(hit, {0.36f, 0.42f}, Box::Trigger);
  makeObject(e, "Head", &o, {0, 0.25f, 0});
  GameObject& rocket = makeObject(e, "Rocket", &o, {-0.3f, 0, 0});
  addSprite(e, rocket, "rocket_worn_0", tuning::kOrderPlayer - 1);
  rocket.add<Animator>(loopController(e, "rocket_worn", 2, 12));
  rocket.setActive(false);
  GameObject& hat = makeObject(e, "PropellerHat", &o, {0, 0.38f, 0});
  addSprite(e, hat, "propeller_0", tuning::kOrderPlayerGear);
  hat.add<Animator>(loopController(e, "propeller", 2, 14));
  hat.setActive(false);
  GameObject& dust = makeObject(e, "JumpParticles", &o, {0, -0.3f, 0});
  auto& particles = dust.add<ParticleSystem>();
  particles.emissionRate = 14;
  particles.lifetime = 0.45f;
  particles.startSpeedMin = 0.3f;
  particles.startSpeedMax = 0.8f;
  particles.spreadAngle = 60;
  particles.startSize = 0.12f;
  particles.endScale = 0.3f;
  particles.sprite = spriteNamed(e, "puff");
  particles.sortingOrder = tuning::kOrderPlayer - 1;
  GameObject& shield = makeObject(e, "Shield", &o);
  addSprite(e, shield, "shield_bubble", tuning::kOrderPlayerGear);
  shield.setActive(false);

  auto& player = o.add<Player>();
  player.movement_speed = tuning::kPlayerMovementSpeed;
  player.head = ObjectRef(o.child(1));
  player.particle_jump = Ref<ParticleSystem>(particles);
  setSkins(e, player);
  o.add<C_PowerHolds>();  // the power-ups' shared switches, made with the player
  // After the player's step: a rocket switches the body's collider off, and the walls with it.
  auto& column = o.add<C_KeepInColumn>();
  column.right = tuning::kWallX - tuning::kWallWidth / 2 - kBodySize.x / 2;
  column.left = -column.right;
  return o;
}

// One column of wall segments on a side, end to end, and the marker of the next place above its
// top: the recycling area moves the lowest segment there as the camera climbs.
GameObject& buildWalls(Engine& e, bool left) {
  const float x = left ? -tuning::kWallX : tuning::kWallX;
  const auto centre = [](int i) {
    return tuning::kWallColumnBottom + tuning::kWallSegmentHeight * (i + 0.5f);
  };
  for (int i = 0; i < tuning::kWallSegmentsPerSide; ++i) {
    GameObject& seg = makeObject(e, std::string(left ? "LeftWall_" : "Wall_") + std::to_string(i), nullptr,
                                 {x, centre(i), 0});
    seg.setTag(left ? tags::kLeftWall : tags::kWall);
    BoxCollider2D& box = addBox(seg, {tuning::kWallWidth, tuning::kWallSegmentHeight}, Box::Solid);
    box.setFriction(0);
    box.setSidesOnly(true);  // no footing at the seams between segments
    // One sprite the segment's height: no child objects, the run scene's count stays low.
    addSprite(e, seg, left ? "wall" : "wall_right", tuning::kOrderWall);
  }
  return makeObject(e, left ? "NextLeftWall" : "NextWall", nullptr,
                    {x, centre(tuning::kWallSegmentsPerSide), 0});
}

// The camera rig: CameraScript keeps the virtual camera on the player; the camera takes the
// player's drawn height, stays centred on the band and never comes back down, so falling out of
// the view is falling into the bottom zone. The recycling area rides on the camera below the view
// and reaches far down, so no jump of the camera carries anything past it.
GameObject& buildCamera(Engine& e, GameObject& player) {
  GameObject& vcam = makeObject(e, "CM vcam", nullptr, {0, 0, -10});
  auto& lens = vcam.add<VirtualCamera>();
  lens.orthographicSize = tuning::kViewHalfHeight;
  lens.follow = ObjectRef(player);
  lens.lockX = true;
  lens.onlyUp = true;
  vcam.add<CameraScript>().player = ObjectRef(player);

  GameObject& cam = makeObject(e, "Main Camera", nullptr, {0, 0, -10});
  cam.setTag("MainCamera");
  cam.add<Camera>().orthographicSize = tuning::kViewHalfHeight;
  GameObject& sky = makeObject(e, "Sky", &cam, {0, 0, 20});
  addSprite(e, sky, "sky", tuning::kOrderSky);
  sky.transform().setLocalScale({2.4f, 2.4f, 1});
  return cam;
}

void buildRecycling(Engine& e, GameObject& camera, GameObject& nextLeft, GameObject& nextRight) {
  const float centre = tuning::kRecycleLineBelowCamera - tuning::kRecycleDepth / 2;
  GameObject& recycle = makeObject(e, "DeathPlatformZone", &camera, {0, centre, 10});
  addBox(recycle, {16, tuning::kRecycleDepth}, Box::Trigger);
  auto& zone = recycle.add<DeathPlatformZone>();
  zone.next_left_wall = ObjectRef(nextLeft);
  zone.next_wall = ObjectRef(nextRight);
}

// The bottom zone trails the camera, jumping there once a second.
void buildBottomZone(Engine& e, GameObject& camera) {
  GameObject& bottom = makeObject(e, "BottomZone", nullptr, {0, -PlayerDeath::kBelowCamera, 0});
  addBox(bottom, {16, 1}, Box::Trigger);
  auto& zone = bottom.add<PlayerDeath>();
  zone.camera = ObjectRef(camera);
  zone.columnHalfWidth = tuning::kWallX;
  bottom.add<C_SpareFromRecycling>();  // it lags behind a rocket by up to a second and more
}

void buildSpawner(Engine& e) {
  GameObject& o = makeObject(e, "Spawner");
  o.setTag("Spawner");
  addBox(o, {8, 2}, Box::Trigger);
  auto& s = o.add<proceudal_platforms>();
  s.prefab = plainPlatformTemplate();
  s.prefab_1 = enemyPlatformTemplate();
  s.prefab_3 = sawTemplate();
  s.prefab_4 = clusterPlatformTemplate();
  s.prefab_7 = springTemplate();
  s.fireplat = firePlatformTemplate();
  s.enemy_0 = enemyTemplate(0);
  s.enemy_1 = enemyTemplate(1);
  s.enemy_2 = enemyTemplate(2);
  s.buff_0 = propellerHatTemplate();
  s.buff_1 = rocketTemplate();
  s.invulnerable_ = shieldTemplate();
  s.coin_ = coinTemplate();
  s.fairStartHeight = tuning::kFairStartHeight;
  o.add<C_SpareFromRecycling>();  // should the level ever fall behind, the spawner still stays
  auto& follow = o.add<C_FollowSpawnFront>();
  follow.spawner = Ref<proceudal_platforms>(s);
  follow.below = tuning::kSpawnerBelowFront;
}

void buildSounds(Engine& e) {
  GameObject& jump = makeObject(e, "JumpSound");
  jump.setTag(tags::kJumpSound);
  jump.add<AudioSource>().clip = "jump";
  GameObject& spring = makeObject(e, "JumperSound");
  spring.setTag(tags::kJumperSound);
  spring.add<AudioSource>().clip = "spring";
  // One source for each event the run's behaviours name: pickups, fire, the pause card, a new best.
  const std::pair<const char*, const char*> events[] = {{sounds::kHatTaken, "powerup_hat"},
                                                        {sounds::kRocketTaken, "powerup_rocket"},
                                                        {sounds::kShieldTaken, "powerup_shield"},
                                                        {sounds::kPowerEnding, "powerup_ending"},
                                                        {sounds::kFireCaught, "fire"},
                                                        {sounds::kPauseCard, "pause_open"},
                                                        {sounds::kNewBest, "fanfare_best"}};
  for (auto [name, clip] : events) makeObject(e, name).add<AudioSource>().clip = clip;
}

}  // namespace

void buildRunScene(Engine& e) {
  GameObject& player = buildPlayer(e);
  GameObject& camera = buildCamera(e, player);
  // A wide first platform under the start.
  GameObject& ground = makeObject(e, "StartPlatform", nullptr, {0, 0, 0});
  ground.setTag("Platform");
  addSprite(e, ground, "platform_plain", tuning::kOrderPlatform)
      .gameObject()
      .transform()
      .setLocalScale({2.5f, 1, 1});
  addBox(ground, {tuning::kPlatformWidth, tuning::kPlatformHeight}, Box::OneWay);
  ground.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
  GameObject& nextLeft = buildWalls(e, true);
  GameObject& nextRight = buildWalls(e, false);
  buildRecycling(e, camera, nextLeft, nextRight);
  buildSpawner(e);

  buildBottomZone(e, camera);
  buildSounds(e);
  buildRunEnd(e, player, camera);
  dressRunScene(e, camera, player);
  fitCamerasToScreen(e, dressing::kRunWorldWidth);
  buildRunSettings(e);
}

}  // namespace sky
