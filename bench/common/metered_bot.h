#pragma once
// The game's bot for the benchmarks' long runs, with what its own thinking costs counted apart:
// its heap allocations (bench/physics/heap_count.h must be linked) and its time are not the game's.
#include <chrono>
#include <utility>

#include "bench/physics/heap_count.h"
#include "game/bot/bot_input.h"

namespace sky {

class MeteredBot : public InputSource {
 public:
  MeteredBot(Engine& e, InputSource* person) : bot_(e, person) {}
  void poll(InputFrame& frame) override {
    const long before = heapAllocations();
    const uint64_t plans = bot_.plansMade();
    const auto t = std::chrono::steady_clock::now();
    bot_.poll(frame);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    const long mine = heapAllocations() - before;
    own_ += mine;
    if (countingPlans_) plans_ += bot_.plansMade() - plans, planAllocations_ += mine;
  }
  /// Its allocations since the last call.
  long allocations() { return std::exchange(own_, 0); }
  /// From now on (after a warm-up) all its allocations are counted against the plans it makes.
  void countPlans() { countingPlans_ = true; }
  uint64_t plansCounted() const { return plans_; }
  double allocationsPerPlan() const { return plans_ ? double(planAllocations_) / double(plans_) : 0.0; }
  double seconds = 0;  // spent thinking, in all

 private:
  bot::BotInput bot_;
  long own_ = 0;
  bool countingPlans_ = false;
  uint64_t plans_ = 0;
  long planAllocations_ = 0;
};

}  // namespace sky
