#include "content/level_templates.h"

#include "content/art.h"
#include "content/build.h"
#include "content/tuning.h"
#include "game/common/tags.h"
#include "game/platforms/platform.h"
#include "game/run/death_zones.h"

namespace sky {

namespace {

constexpr Vec2 kPlatformBox{tuning::kPlatformWidth, tuning::kPlatformHeight};

GameObject& platformBase(Engine& e, const char* name, const char* sprite) {
  GameObject& o = makeObject(e, name);
  o.setTag("Platform");
  addSprite(e, o, sprite, tuning::kOrderPlatform);
  addBox(o, kPlatformBox, Box::OneWay);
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

Template pickup(const char* name, const char* sprite) {
  return Template(name, [sprite, name](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, name);
    o.setTag("Buff");
    addSprite(e, o, sprite, tuning::kOrderPickup);
    addBox(o, {0.5f, 0.5f}, Box::Trigger);
    return o;
  });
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
    GameObject& o = platformBase(e, "EnemyPlatform", "platform_enemy");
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

// A platform with two flames; children 0..2 are the sprites that fade when it burns.
Template firePlatformTemplate() {
  return Template("fireplat", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "FirePlatform");
    o.setTag("Platform");
    addBox(o, kPlatformBox, Box::OneWay);
    o.add<Platform>().jumpForce = tuning::kPlatformJumpForce;
    GameObject& base = makeObject(e, "Base", &o);
    addSprite(e, base, "platform_fire", tuning::kOrderPlatform);
    for (float x : {-0.4f, 0.4f}) {
      GameObject& flame = makeObject(e, x < 0 ? "Flame1" : "Flame2", &o, {x, 0.3f, 0});
      flame.setTag("Hazard");
      addSprite(e, flame, "flame_0", tuning::kOrderPlatform + 1);
      addBox(flame, {0.25f, 0.3f}, Box::Trigger);
      flame.add<Animator>(flameController(e));
    }
    return o;
  });
}

// The walker (tagged "AnimalEnemy") with its harmful area as child 0, between two direction markers.
Template enemyTemplate(int kind) {
  static const char* kBases[] = {"crab", "beetle", "turtle"};
  const std::string base = kBases[kind < 0 || kind > 2 ? 0 : kind];
  return Template("enemy_" + std::to_string(kind), [base](Engine& e) -> GameObject& {
    GameObject& root = makeObject(e, "Enemy_" + base);
    root.setTag("Enemy");
    addBox(root, {1.4f, 0.6f}, Box::Trigger);  // lets the recycling area take the whole enemy
    GameObject& walker = makeObject(e, "Walker", &root);
    walker.setTag(tags::kAnimalEnemy);
    walker.add<Rigidbody2D>(BodyType::Kinematic);
    addSprite(e, walker, base + "_0", tuning::kOrderEnemy);
    addBox(walker, {0.5f, 0.4f}, Box::OneWay);  // lands a stomp from above; lets the sides reach the harm
    walker.add<Animator>(enemyController(e, base));
    walker.add<Platform>().jumpForce = tuning::kPlatformJumpForce;  // the bounce of a stomp
    GameObject& harm = makeObject(e, "Harm", &walker);
    harm.setTag("Hazard");
    addBox(harm, {0.56f, 0.34f}, Box::Trigger, {0, -0.04f});
    harm.add<DeathZone>();
    for (float x : {-0.55f, 0.55f}) {
      GameObject& marker = makeObject(e, x < 0 ? "LeftMarker" : "RightMarker", &root, {x, 0, 0});
      marker.setTag("Marker");
      addBox(marker, {0.1f, 0.4f}, Box::Trigger);
    }
    return root;
  });
}

Template propellerHatTemplate() { return pickup("buff_0", "pickup_hat"); }
Template rocketTemplate() { return pickup("buff_1", "pickup_rocket"); }
Template shieldTemplate() { return pickup("invulnerable_", "pickup_shield"); }

Template coinTemplate() {
  return Template("coin_", [](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "Coin");
    o.setTag("Coin");
    addSprite(e, o, "coin_0", tuning::kOrderPickup);
    addBox(o, {0.35f, 0.35f}, Box::Trigger);
    o.add<Animator>(loopController(e, "coin", 6, 10));
    return o;
  });
}

}  // namespace sky
