#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace sky {

struct RuleSet;

/// Builds the level ahead of the climb: sixteen steps on start, ten more each time a side-wall
/// segment enters its trigger area. Each step raises the spawn front by a random height, draws a new
/// x, and places what the rule set picks there.
class proceudal_platforms : public Behaviour {
  SKY_COMPONENT(proceudal_platforms)
 public:
  // Templates, set on the scene.
  SKY_REQUIRED(Template, prefab);    // plain platform; also under a spring and a power-up
  SKY_REQUIRED(Template, prefab_1);  // the platform under an enemy
  SKY_REQUIRED(Template, prefab_3);  // the saw
  SKY_REQUIRED(Template, prefab_4);  // the cluster platform
  SKY_REQUIRED(Template, prefab_7);  // the spring
  SKY_REQUIRED(Template, fireplat);
  SKY_REQUIRED(Template, enemy_0);
  SKY_REQUIRED(Template, enemy_1);
  SKY_REQUIRED(Template, enemy_2);
  SKY_REQUIRED(Template, buff_0);
  SKY_REQUIRED(Template, buff_1);
  SKY_REQUIRED(Template, coin_);
  SKY_REQUIRED(Template, invulnerable_);
  SKY_FIELD(float, levelWidth) = 2.5f;
  SKY_FIELD(float, minY) = 0.5f;
  SKY_FIELD(float, maxY) = 1.5f;
  // A fair start: up to this height a fire platform's step places a plain platform, so the first
  // bounces from the start meet no flames before a person has seen them (0: no such rule).
  SKY_FIELD(float, fairStartHeight) = 0;

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;

  /// The place of the last platform placed (content uses it to keep the spawner's area near it).
  Vec3 spawnFront() const { return spawnPos; }

  static constexpr int kStartSteps = 16;
  static constexpr int kWallSteps = 10;
  static constexpr float kRuleSetBAbove = 60;
  /// A coin lifted out of a hazard's harm floats this far over its top.
  static constexpr float kCoinOverHarm = 0.02f;

 private:
  friend struct SpawnerProbe;  // tests reach the rule sets and spacing heights
  void mainStep(bool ruleSetA);
  void InstiantePlatform(Vec3 p);
  void InstiantePlatformSecond(Vec3 p);
  void applyRules(const RuleSet& rules, Vec3 p);
  void InstiantiateJumper(Vec3 p);
  void InstiantiateEnemy(Vec3 p);
  void InstanceBuff(Vec3 p);
  void plain(Vec3 p);
  void cluster(Vec3 p);
  void coinChance(Vec3 p);
  void place(const Template& tpl, Vec3 p);
  void placeTakeable(const Template& tpl, Vec3 p);
  void remember(std::vector<ObjectRef>& list, ObjectRef o);
  void keepTakeablesClear();
  float drawX();

  SKY_FIELD(Vec3, spawnPos){0, 0.5f, 0};
  SKY_FIELD(float, lastJumper) = 0;
  SKY_FIELD(float, lastSaw) = 0;
  SKY_FIELD(float, lastBuff) = 0;
  SKY_FIELD(float, lastEnemy) = 0;
  SKY_FIELD(bool, demo) = true;
  // What the last steps placed, and the coins and power-ups among them: none is left in a harm.
  static constexpr size_t kRecent = 12;
  ObjectRef lastPlaced_;
  std::vector<ObjectRef> recent_;
  std::vector<ObjectRef> takeables_;
};

}  // namespace sky
