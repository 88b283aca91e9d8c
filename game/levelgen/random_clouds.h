#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Places clouds ahead of the climb: five on start, five more each time a side-wall segment enters
/// its trigger area. Each cloud stands a random height above the last one, at a random x.
///
/// The draws come from a stream of its own, seeded on start from the game's random source without
/// taking a draw from it: a seed builds the same level with the dressing as without it.
class randomClouds : public Behaviour {
  SKY_COMPONENT(randomClouds)
 private:
  SKY_FIELD(Vec3, spawnPos){0, 0.5f, 0};  // the cloud front: where the last cloud went

 public:
  // Set on the scene.
  SKY_FIELD(float, levelWidth) = 2.5f;  // clouds get an x in [-levelWidth, levelWidth]
  SKY_FIELD(float, minY) = 0.5f;        // the height step range
  SKY_FIELD(float, maxY) = 1.5f;
  SKY_REQUIRED(Template, cloud_);

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;

  /// The place of the last cloud placed (content keeps the clouds' area near it).
  Vec3 cloudFront() const { return spawnPos; }

  static constexpr int kCloudsPerStep = 5;

 private:
  void cloudSteps();
  void cloudStep();

  Random draws_;
};

}  // namespace sky
