// Settings store costs on the game thread: reads (target: at most 50 ns), writes, and what starting a
// background save costs a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/platform/log.h"
#include "engine/store/store.h"

namespace {

// The order matters: fill numbers the keys from 1 in this order, and BM_SetIntUnchanged relies on
// "Player Coins" being first and so holding 1.
constexpr std::array<std::string_view, 19> kIntKeys = {"Player Coins",
                                                       "replays",
                                                       "normal_ad",
                                                       "Player_Skin",
                                                       "Player_Skin_2_Locked",
                                                       "Player_Skin_3_Locked",
                                                       "Player_Skin_4_Locked",
                                                       "Player_Skin_5_Locked",
                                                       "Player_Skin_6_Locked",
                                                       "Player_Skin_7_Locked",
                                                       "Power_1_Count",
                                                       "Power_2_Count",
                                                       "Power_3_Count",
                                                       "EFFECTS",
                                                       "MUSIC",
                                                       "Input",
                                                       "LANGUAGE",
                                                       "GRAPHICS",
                                                       "Tutorial"};
constexpr std::array<std::string_view, 4> kFloatKeys = {"Player Score", "Borrocopter multiplier",
                                                        "Invulnerable multiplier", "Rocket multiplier"};

// The counter runs on from the ints to the floats, so "Tutorial" gets 19 and "Player Score" about
// 1.1 * 20 = 22. Every benchmark calls this before its timed loop.
void fill(sky::Store& store) {
  int i = 0;
  for (std::string_view key : kIntKeys) store.setInt(key, ++i);
  for (std::string_view key : kFloatKeys) store.setFloat(key, 1.1f * float(++i));
}

// Steps through a key list and wraps without a division. Expects i below N: with 19 keys, 17 gives
// 18 and 18 gives 0.
template <size_t N>
size_t next(size_t i) {
  return i + 1 == N ? 0 : i + 1;
}

// Going round all keys averages over their places in the store instead of timing one lucky key.
// DoNotOptimize keeps the compiler from dropping a read whose result is unused. The store is never
// opened here, so no settings file is involved.
void BM_GetInt(benchmark::State& state) {
  sky::Store store;
  fill(store);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getInt(kIntKeys[i]));
    i = next<kIntKeys.size()>(i);
  }
}
BENCHMARK(BM_GetInt);

void BM_GetFloat(benchmark::State& state) {
  sky::Store store;
  fill(store);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getFloat(kFloatKeys[i], 1.0f));
    i = next<kFloatKeys.size()>(i);
  }
}
BENCHMARK(BM_GetFloat);

// The key is in neither list, so this times a lookup that finds nothing and falls back to the
// default.
void BM_GetAbsentKey(benchmark::State& state) {
  sky::Store store;
  fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("Never written", 7));
}
BENCHMARK(BM_GetAbsentKey);

// v counts across all keys, so from the second lap on each key receives 19 more than it held:
// "Player Coins" gets 1, then 20, then 39.
void BM_SetIntChanged(benchmark::State& state) {
  sky::Store store;
  fill(store);
  size_t i = 0;
  int v = 0;
  for (auto _ : state) {
    store.setInt(kIntKeys[i], ++v);
    i = next<kIntKeys.size()>(i);
  }
}
BENCHMARK(BM_SetIntChanged);

// Writes the value fill has already stored, which times the path where nothing changes.
void BM_SetIntUnchanged(benchmark::State& state) {
  sky::Store store;
  fill(store);
  for (auto _ : state) store.setInt("Player Coins", 1);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_SetFloatChanged(benchmark::State& state) {
  sky::Store store;
  fill(store);
  float v = 0.0f;
  for (auto _ : state) store.setFloat("Player Score", v += 1.0f);
}
BENCHMARK(BM_SetFloatChanged);

// A file store in a fresh temporary folder, removed afterwards.
class FileStore {
 public:
  FileStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    log_.setEcho(false);
    store.open(dir_ / "settings.txt", log_);
    fill(store);
  }
  ~FileStore() {
    // Closed here in the body, while log_ still exists: members are destroyed in reverse order, so
    // log_ goes before store. The store must also be done with its file before the folder is
    // removed.
    store.close();
    std::error_code ignored;
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(dir_, ignored);
  }
  sky::Store store;

 private:
  std::filesystem::path dir_;
  sky::Log log_;
};

// The death sequence writes every physics step: a change each frame, saved at most 4 times a second.
void BM_FrameWithChangeAndTick(benchmark::State& state) {
  FileStore fs;
  double now = 0.0;
  int v = 0;
  for (auto _ : state) {
    fs.store.setInt("replays", ++v);
    // The store is given made-up time, 1/60 s per pass, however fast the loop really runs: 6000
    // passes are 100 s to the store.
    fs.store.tick(now += 1.0 / 60.0);
  }
  // Waits outside the timed loop, so that the background writer has finished and the count below
  // is final.
  fs.store.waitIdle();
  state.counters["writes"] = double(fs.store.writeCount());
}
BENCHMARK(BM_FrameWithChangeAndTick);

// Worst case for the frame: a snapshot of every key handed to the writer each time.
void BM_ChangeAndSaveSoon(benchmark::State& state) {
  FileStore fs;
  int v = 0;
  for (auto _ : state) {
    fs.store.setInt("replays", ++v);
    fs.store.saveSoon();
  }
  fs.store.waitIdle();
  state.counters["writes"] = double(fs.store.writeCount());
}
BENCHMARK(BM_ChangeAndSaveSoon);

}  // namespace

BENCHMARK_MAIN();
