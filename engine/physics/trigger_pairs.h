#pragma once
// Internal to engine/physics: which trigger pairs overlap now, so each entry is reported once.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace sky {

/// Pairs of colliders (by id) that the overlap test found overlapping, with the sweep (step) that
/// last saw them. A pair seen for the first time is an entry; a pair a sweep misses has left, so
/// seeing it again is a new entry.
class TriggerPairs {
 public:
  /// The pair overlaps in sweep `sweep`; true when that is a new entry.
  bool seen(uint32_t a, uint32_t b, uint32_t sweep);
  /// Ends a sweep: pairs it did not see are left.
  void endSweep(uint32_t sweep);
  /// The collider is gone or switched off: every pair with it is left.
  void forget(uint32_t id);
  void clear() { pairs_.clear(); }

 private:
  static uint64_t key(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
  }
  std::unordered_map<uint64_t, uint32_t> pairs_;  // pair -> last sweep that saw it
};

}  // namespace sky
