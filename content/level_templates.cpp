#include "content/level_templates.h"

#include "content/art.h"
#include "content/build.h"
#include "content/tuning.h"
#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/common/tags.h"
#include "game/platforms/animal_enemy.h"
#include "game/platforms/coin.h"
#include "game/platforms/fire_platform.h"
#include "game/platforms/platform.h"
#include "game/powerups/c_spare_when_taken.h"
#include "game/powerups/pickups.h"
#include "game/run/death_zones.h"

namespace sky {

namespace {

constexpr Vec2 kPlatformBox{tuning::kPlatformWidth, tuning::kPlatformHeight};

// The fire platform is wider than a plain one and burns in its middle: two small flames side by
// side, with room to land on either side. Their deadly boxes cover the flames' thick lower part,
// not the thin tips; the flames sink a little into the platform.
constexpr Vec2 kFirePlatformBox{tuning::kPlatformWidth + 0.4f, tuning::kPlatformHeight};
constexpr Vec2 kFlameHarm{0.1f, 0.2f};
constexpr float kFlameApart = 0.1f;  // between the two flames' middles
constexpr float kFlameArtHeight = 0.42f, kFlameSink = 0.03f;

// Enemies: 0.6 x 0.5 art standing on its platform. The stomp surface is the box's top; the harm is
// a little wider and stays below that top, so feet coming down always stomp before the harm
// reaches the player's hit area (0.07 above its feet). The turtle's spikes reach over the top.
constexpr Vec2 kEnemyArt{0.6f, 0.5f};
constexpr Vec2 kStompBox{0.5f, 0.38f};
constexpr Vec2 kEnemyHarm{0.52f, 0.32f};
constexpr Vec2 kSpikeHarm{0.52f, 0.5f};
constexpr float kHarmFloor = 0.02f;  // above the platform's top
constexpr Vec2 kMarkerBox{0.1f, 0.4f};
// An enemy paces the middle of a platform wider than a plain one: wherever it is, both ends stay
// clear to land on, and its harm sweeps a narrow band to pass.
constexpr float kEnemySpeed = 0.5f;
constexpr float kEnemyWalk = 0.2f;  // the walker's centre, either side of the middle
constexpr Vec2 kEnemyPlatformBox{tuning::kPlatformWidth + 0.8f, tuning::kPlatformHeight};
// Where the spawner puts enemies: 0.4 above their platform, the turtle 0.6.
constexpr float kEnemyAbovePlatform = 0.4f, kTurtleAbovePlatform = 0.6f;

constexpr float kPickupSize = 0.5f, kCoinSize = 0.35f;

GameObject& platformBase(Engine& e, const char* name, const char* sprite, Vec2 box = kPlatformBox) {
  GameObject& o = makeObject(e, name);
  o.setTag("Platform");
  addSprite(e, o, sprite, tuning::kOrderPlatform);
  addBox(o, box, Box::OneWay);
  return o;
}

std::shared_ptr<const AnimatorController> springController(Engine& e) {
  auto c = std::make_shared<AnimatorController>();
  c->states.push_back({.name = "rest", .frames = {spriteNamed(e, "spring_rest")}});
  c->states.push_back({.name = "sprung", .frames = {spriteNamed(e, "spring_extended")}});
  c->transitions.push_back(
      {.from = "rest", .to = "sprung", .parameter = params::kActivateJumper, .value = true});
  c->transitions.push_back(
      {.from = "sprung", .to = "rest", .parameter = params::kActivateJumper, .value = false});
  c->bools.push_back({params::kActivateJumper, false});
  return c;
}

std::shared_ptr<const AnimatorController> flameController(Engine& e) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorState on{.name = "on", .framesPerSecond = 8};
  for (int i = 0; i < 3; ++i) on.frames.push_back(spriteNamed(e, "flame_" + std::to_string(i)));
  c->states.push_back(on);
  c->states.push_back({.name = "off", .tint = Color{1, 1, 1, 0}});
  c->transitions.push_back({.from = "off", .to = "on", .parameter = params::kIsOn, .value = true});
  c->transitions.push_back({.from = "on", .to = "off", .parameter = params::kIsOn, .value = false});
  c->bools.push_back({params::kIsOn, true});
  return c;
}

// Walk frames of an enemy, with its dead frame on "Dead".
std::shared_ptr<const AnimatorController> enemyController(Engine& e, const std::string& base) {
  auto c = std::make_shared<AnimatorController>();
  c->states.push_back({.name = "walk",
                       .frames = {spriteNamed(e, base + "_0"), spriteNamed(e, base + "_1")},
                       .framesPerSecond = 4});
  c->states.push_back({.name = "dead", .frames = {spriteNamed(e, base + "_dead")}});
  c->transitions.push_back({.to = "dead", .parameter = params::kDead, .value = true});
  if (base == "turtle") {
    c->states.push_back({.name = "hidden",
                         .frames = {spriteNamed(e, "turtle_in_0"), spriteNamed(e, "turtle_in_1")},
                         .framesPerSecond = 4});
    c->transitions.push_back({.from = "walk", .to = "hidden", .parameter = params::kSpikesIn, .value = true});
    c->transitions.push_back(
        {.from = "hidden", .to = "walk", .parameter = params::kSpikesIn, .value = false});
  }
  return c;
}

// A one-shot burst of small sprites, inactive until a stomp or a pickup shows it.
GameObject& burstChild(Engine& e, GameObject& parent, const char* sprite, int count, Color color) {
  GameObject& burst = makeObject(e, "Burst", &parent);
  auto& p = burst.add<ParticleSystem>();
  p.burstCount = count;
  p.lifetime = 0.45f;
  p.startSpeedMin = 1.2f;
  p.startSpeedMax = 2.4f;
  p.gravity = {0, -3};
  p.startSize = 0.16f;
  p.endScale = 0.4f;
  p.startColor = color;
  p.sprite = spriteNamed(e, sprite);
  p.sortingOrder = tuning::kOrderEnemy + 1;
  burst.setActive(false);
  return burst;
}

AudioSource& soundOn(GameObject& o, const char* clip) {
  auto& s = o.add<AudioSource>();
  s.clip = clip;
  return s;
}

template <class Power>
Template pickup(const char* name, const char* object, const char* sprite) {
  return Template(name, [object, sprite](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, object);
    o.setTag("Buff");
    addBox(o, {kPickupSize, kPickupSize}, Box::Trigger);
    GameObject& icon = makeObject(e, "Icon", &o);
    addSprite(e, icon, sprite, tuning::kOrderPickup);
    auto& glow = icon.add<ParticleSystem>();  // a slow sparkle: it reads as something to take
    glow.emissionRate = 2.5f;
    glow.playOnStart = true;
    glow.lifetime = 0.9f;
    glow.startSpeedMin = 0.1f;
    glow.startSpeedMax = 0.3f;
    glow.startSize = 0.12f;
    glow.endScale = 0.2f;
    glow.sprite = spriteNamed(e, "spark");
    glow.sortingOrder = tuning::kOrderPickup + 1;
    o.add<Power>().child = ObjectRef(icon);
    o.add<C_SpareWhenTaken>();
    o.add<C_SpareFromRecycling>().setEnabled(false);  // on once taken; made here, not at the taking
    return o;
  });
}

// The walking part of an enemy, standing on a platform whose top is `floor` below the enemy's
// root: the walker (tagged "AnimalEnemy", the stomp surface) with its harmful child 0 and its
// burst child 1, and two direction markers at the ends of a walk that stays on the platform.
void buildWalk(Engine& e, GameObject& enemy, const std::string& base, float floor, bool turtle) {
  auto& script = enemy.add<AnimalEnemyScript>();
  script.speed = -kEnemySpeed;  // towards -x, the way the art faces unturned
  const float y = -floor + kEnemyArt.y / 2;
  GameObject& walker = makeObject(e, "Walker", &enemy, {0, y, 0});
  walker.setTag(tags::kAnimalEnemy);
  walker.add<Rigidbody2D>(BodyType::Kinematic);
  // One-way: only feet coming down onto its top stomp it; from the side or below the harm reaches.
  addBox(walker, kStompBox, Box::OneWay, {0, kStompBox.y / 2 - kEnemyArt.y / 2});
  script.enemy = ObjectRef(walker);
  auto& death = walker.add<AnimalEnemyDeath>();
  death.jumpForce = tuning::kPlatformJumpForce;
  death.enemy = ObjectRef(enemy);
  death.audio_dead = Ref<AudioSource>(soundOn(walker, "stomp"));

  // Child 0: the harm. On the turtle it is also the shell that turns, and its spikes reach over
  // the top; on the others it stays under the stomp surface, so a landing always stomps first.
  GameObject& harm = makeObject(e, turtle ? "Shell" : "Harm", &walker);
  harm.setTag("Hazard");
  GameObject& art = turtle ? harm : walker;
  addSprite(e, art, base + "_0", tuning::kOrderEnemy);
  death.anim_ = Ref<Animator>(art.add<Animator>(enemyController(e, base)));
  const Vec2 size = turtle ? kSpikeHarm : kEnemyHarm;
  addBox(harm, size, Box::Trigger, {0, kHarmFloor + size.y / 2 - kEnemyArt.y / 2});
  harm.add<DeathZone>();
  burstChild(e, walker, "puff", 8, Color{1, 1, 1, 0.9f});

  // The walker turns when its box meets a marker's: its centre stays within the walk.
  const float reach = kEnemyWalk + kStompBox.x / 2 + kMarkerBox.x / 2;
  for (const float side : {-1.0f, 1.0f}) {
    GameObject& marker = makeObject(e, side < 0 ? "LeftMarker" : "RightMarker", &enemy, {side * reach, y, 0});
    marker.setTag("Marker");
    addBox(marker, kMarkerBox, Box::Trigger);
    if (turtle) {
      auto& m = marker.add<ChangeDirectionEnemyTurtle>();
      m.enemy = Ref<AnimalEnemyScript>(script);
      m.enemy_transform = ObjectRef(harm);
      m.m_Animator = death.anim_;
    } else {
      auto& m = marker.add<ChangeDirectionENemy>();
      m.enemy = Ref<AnimalEnemyScript>(script);
      m.enemy_transform = ObjectRef(walker);
    }
  }
}

}  // namespace

Template plainPlatformTemplate() {
  return Template("prefab", [](Engine& e) -> GameObject& {
    GameObject& o = platformBase(e, "Platform", "platform_plain");
    o.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
    return o;
  });
}

Template enemyPlatformTemplate() {
  return Template("prefab_1", [](Engine& e) -> GameObject& {
    GameObject& o = platformBase(e, "EnemyPlatform", "platform_enemy", kEnemyPlatformBox);
    o.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
    return o;
  });
}

Template clusterPlatformTemplate() {
  return Template("prefab_4", [](Engine& e) -> GameObject& {
    GameObject& o = platformBase(e, "FallPlatform", "platform_falling");
    o.add<FallPlatform>().jumpForce = tuning::kPlatformJumpForce;
    return o;
  });
}

Template sawTemplate() {
  return Template("prefab_3", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "Saw");
    o.setTag("Hazard");
    addSprite(e, o, "saw", tuning::kOrderPlatform + 1);
    addBox(o, {0.56f, 0.56f}, Box::Trigger);
    o.add<DeathZone>();
    return o;
  });
}

Template springTemplate() {
  return Template("prefab_7", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "Spring");
    o.setTag("Spring");
    addSprite(e, o, "spring_rest", tuning::kOrderPlatform + 1);
    addBox(o, {0.36f, 0.2f}, Box::OneWay, {0, -0.03f});
    o.add<Animator>(springController(e));
    o.add<JumpTable>().jumpForce = tuning::kSpringJumpForce;
    return o;
  });
}

// Children 0..2 are the sprites that fade when it burns: its base and the two flames.
Template firePlatformTemplate() {
  return Template("fireplat", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "FirePlatform");
    o.setTag("Platform");
    addBox(o, kFirePlatformBox, Box::OneWay);
    o.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
    auto& fire = o.add<firePlatform>();
    GameObject& base = makeObject(e, "Base", &o);
    addSprite(e, base, "platform_fire", tuning::kOrderPlatform);
    const float top = tuning::kPlatformHeight / 2;
    const float x = kFlameApart / 2;
    for (const float side : {-1.0f, 1.0f}) {
      GameObject& flame = makeObject(e, side < 0 ? "Flame1" : "Flame2", &o,
                                     {side * x, top + kFlameArtHeight / 2 - kFlameSink, 0});
      flame.setTag("Hazard");
      addSprite(e, flame, "flame_0", tuning::kOrderPlatform + 1);
      flame.add<Animator>(flameController(e));
      addBox(flame, kFlameHarm, Box::Trigger, {0, kFlameSink + kFlameHarm.y / 2 - kFlameArtHeight / 2});
      flame.add<DeathZone>();
      (side < 0 ? fire.fire1 : fire.fire2) = ObjectRef(flame);
    }
    return o;
  });
}

// Crab and beetle walk on the enemy platform under them (the spawner puts them 0.4 above it). The
// turtle stands at x = 0 whatever that platform's x, so it brings a ledge of its own: level with
// the enemy platform (0.6 below the turtle), it never walks on air and stays when it dies.
Template enemyTemplate(int kind) {
  static const char* kBases[] = {"crab", "beetle", "turtle"};
  const std::string base = kBases[kind < 0 || kind > 2 ? 0 : kind];
  const bool turtle = base == "turtle";
  return Template("enemy_" + std::to_string(kind), [base, turtle](Engine& e) -> GameObject& {
    const float lift = turtle ? kTurtleAbovePlatform : kEnemyAbovePlatform;
    const float floor = lift - tuning::kPlatformHeight / 2;  // the platform's top below the root
    GameObject& root = makeObject(e, "Enemy_" + base);
    root.setTag("Enemy");
    GameObject* enemy = &root;
    if (turtle) {
      addBox(root, kEnemyPlatformBox, Box::OneWay, {0, -lift});
      root.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
      GameObject& ledge = makeObject(e, "Ledge", &root, {0, -lift, 0});
      ledge.setTag("Platform");
      addSprite(e, ledge, "platform_enemy", tuning::kOrderPlatform);
      enemy = &makeObject(e, "Turtle", &root);
    } else {
      // Lets the recycling area take the whole enemy at once.
      addBox(root, {kEnemyPlatformBox.x, kEnemyArt.y}, Box::Trigger, {0, kEnemyArt.y / 2 - floor});
    }
    buildWalk(e, *enemy, base, floor, turtle);
    return root;
  });
}

Template propellerHatTemplate() { return pickup<Borrocopter>("buff_0", "PropellerHatPickup", "pickup_hat"); }
Template rocketTemplate() { return pickup<RocketScript>("buff_1", "RocketPickup", "pickup_rocket"); }
Template shieldTemplate() { return pickup<Inbulnerable>("invulnerable_", "ShieldPickup", "pickup_shield"); }

// The coin: its trigger and sound on the root, the spinning sprite as child 0, the burst as child 1.
Template coinTemplate() {
  return Template("coin_", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "Coin");
    o.setTag("Coin");
    addBox(o, {kCoinSize, kCoinSize}, Box::Trigger);
    auto& coin = o.add<Coin_Behaviour>();
    coin.audio_dead = Ref<AudioSource>(soundOn(o, "coin"));
    GameObject& spin = makeObject(e, "Spin", &o);
    addSprite(e, spin, "coin_0", tuning::kOrderPickup);
    spin.add<Animator>(loopController(e, "coin", 6, 10));
    burstChild(e, o, "spark", 10, Color{1, 0.85f, 0.3f, 1});
    return o;
  });
}

}  // namespace sky
