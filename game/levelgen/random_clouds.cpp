#include "game/levelgen/random_clouds.h"

#include "engine/physics/collider.h"
#include "game/common/tags.h"

namespace sky {

// A copy of the game's source, reseeded from its next number: the copy's draws leave the game's
// source where it was, and do not repeat the numbers it will give next.
void randomClouds::onStart() {
  draws_ = engine().random();
  draws_.setSeed(draws_.next());
  cloudSteps();
}

void randomClouds::onTriggerEnter(Collider2D& other) {
  const GameObject& o = other.gameObject();
  if (o.compareTag(tags::kLeftWall) || o.compareTag(tags::kWall)) cloudSteps();
}

void randomClouds::cloudSteps() {
  for (int i = 0; i < kCloudsPerStep; ++i) cloudStep();
}

// The height draw comes before the x draw.
void randomClouds::cloudStep() {
  spawnPos.y += draws_.range(minY, maxY);
  spawnPos.x = draws_.range(-levelWidth, levelWidth);
  if (cloud_) instantiate(cloud_, spawnPos);
}

}  // namespace sky
