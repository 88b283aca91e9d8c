#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/bot_runs.h"
#include "engine/physics/rigidbody.h"
#include "game/common/keys.h"
#include "tests/common/temp_dir.h"

// Play pinned to a number: a few seeded runs of the run scene, the bot playing, hashed at the end
// (every body's place and speed, the run's height, the stored score and coins). A change that
// alters play, meant or not, shows here the day it lands.

namespace sky {
namespace {

// A change of play is acknowledged by writing the new value here (the failure prints it).
constexpr uint64_t kPinnedHash = 0x5f2cd370c92b7c7d;

constexpr uint32_t kSeeds[] = {1, 2, 7, 12};  // odd seeds play rule set A, even ones B
constexpr double kSecondsEach = 20;           // of game time, 1200 frames

class Hash {
 public:
  void add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ull;  // FNV-1a
  }
  void add(float f) { add(&f, sizeof f); }
  void add(int i) { add(&i, sizeof i); }
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

void addState(Hash& hash, Engine& e, const BotRun& run) {
  e.world().forEach([&](GameObject& o) {
    const Rigidbody2D* body = o.get<Rigidbody2D>();
    if (!body) return;
    hash.add(o.name());
    for (float f : {body->position().x, body->position().y, body->velocity().x, body->velocity().y})
      hash.add(f);
  });
  hash.add(run.height);
  hash.add(run.death);
  hash.add(e.store().getFloat(keys::kPlayerScore));
  hash.add(e.store().getInt(keys::kPlayerCoins));
}

TEST(Determinism, SeededBotRunsEndInThePinnedState) {
  test::TempDir dir;
  Options o;
  o.dataDir = dir.path().string();
  auto app = makeApp(o, true);
  ASSERT_TRUE(app);
  app->engine->log().setEcho(false);
  Hash hash;
  std::string runs;
  for (uint32_t seed : kSeeds) {
    BotRunLimits limits;
    limits.seconds = kSecondsEach;
    const BotRun run = playBotRun(*app, seed, seed % 2 == 0, limits);
    addState(hash, *app->engine, run);
    runs += " seed " + std::to_string(seed) + ": height " + std::to_string(run.height) +
            (run.death.empty() ? "" : " (" + run.death + ")") + ";";
  }
  char got[32];
  std::snprintf(got, sizeof got, "0x%016llx", static_cast<unsigned long long>(hash.value()));
  EXPECT_EQ(hash.value(), kPinnedHash)
      << "play changed: the state hash is now " << got << " (" << runs
      << " ). If the change of play is meant, acknowledge it by setting kPinnedHash to " << got << ".";
}

}  // namespace
}  // namespace sky
