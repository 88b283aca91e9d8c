#include "tools/levelcheck/grow.h"

#include <mutex>

#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/levelgen/proceudal_platforms.h"
#include "tools/levelcheck/hazards.h"

namespace sky::levelcheck {

Grown growLevel(uint32_t seed, bool ruleSetB, float height, const std::vector<std::string>& harmless) {
  Grown out;
  // No physics service: the colliders only hold their boxes, which is all the check reads.
  Engine e;
  e.log().setEcho(false);
  registerScenes(e.scenes());
  e.random().setSeed(seed);
  e.store().setFloat(keys::kPlayerScore, ruleSetB ? 2 * proceudal_platforms::kRuleSetBAbove : 0.0f);
  {
    // Without drawing, every engine's interface shares one sprite library: one load at a time.
    static std::mutex loading;
    std::lock_guard<std::mutex> one(loading);
    out.error = e.loadSceneNow(1).message();
  }
  if (!out.error.empty()) return out;
  e.frame(0);  // starts: the spawner's first sixteen steps
  GameObject* spawnerObject = e.world().find("Spawner", true);
  proceudal_platforms* spawner = spawnerObject ? spawnerObject->get<proceudal_platforms>() : nullptr;
  GameObject* wall = e.world().findWithTag(tags::kWall);
  Collider2D* wallBox = wall ? wall->get<BoxCollider2D>() : nullptr;
  if (!spawner || !wallBox) {
    out.error = "the run scene has no spawner or no wall segment";
    return out;
  }
  // Each meeting of a wall segment with the spawner's area places a batch, as in play.
  while (spawner->spawnFront().y < height) spawner->onTriggerEnter(*wallBox);
  spareHazards(e.world(), harmless);
  out.level = readLevel(e.world());
  out.jumper = readJumper(e.world());
  return out;
}

}  // namespace sky::levelcheck
