#pragma once
// Internal to engine/physics: which trigger pairs overlap now, so each entry is reported once.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace sky {

/// Pairs of colliders (by id) that overlap, with who saw it: Box2D's sensor contacts (pairs with a
/// dynamic body) or the engine's own overlap test (pairs of non-dynamic bodies). A pair is entered
/// when the first source sees it and left when the last one lets go, so a body changing type never
/// reports an entry twice.
class TriggerPairs {
 public:
  enum Source : uint8_t { kSensor = 1, kOverlap = 2 };

  /// Marks the pair as overlapping for `source`; true when that is a new entry.
  bool enter(uint32_t a, uint32_t b, Source source);
  /// Drops `source` from the pair; the pair is left when no source sees it any more.
  void leave(uint32_t a, uint32_t b, Source source);
  /// The overlap test saw the pair in sweep `sweep`; true when that is a new entry.
  bool seen(uint32_t a, uint32_t b, uint32_t sweep);
  /// Ends a sweep of the overlap test: pairs it did not see are left by it.
  void endSweep(uint32_t sweep);
  /// The collider is gone or switched off: every pair with it is left.
  void forget(uint32_t id);
  void clear() { pairs_.clear(); }
  size_t size() const { return pairs_.size(); }

 private:
  struct Pair {
    uint8_t sources = 0;
    uint32_t sweep = 0;
  };
  static uint64_t key(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
  }
  std::unordered_map<uint64_t, Pair> pairs_;
  bool overlapPairs_ = false;  // any pair held by the overlap test, so endSweep can skip the walk
};

}  // namespace sky
