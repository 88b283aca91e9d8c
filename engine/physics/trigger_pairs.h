#pragma once
// Internal to engine/physics: which trigger pairs overlap now, so each entry is reported once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky {

/// Pairs of colliders that overlap now, kept per collider (by a slot the collider holds) so that
/// what one collider does costs only its own pairs. A collider that moved lists what it overlaps
/// between `begin` and `end`: a pair listed for the first time is an entry, a pair of it that is not
/// listed has left, so listing it again later is a new entry. Pairs where neither side moved are not
/// looked at. The links of every pair live in one pool that grows with the colliders (room for a few
/// pairs each), so a collider in many pairs uses the room of those in none and a step takes
/// nothing from the heap.
class TriggerPairs {
 public:
  /// A slot for a new collider, with no pairs.
  uint32_t open();
  /// The collider is gone: its pairs are left and the slot may go to another collider.
  void close(uint32_t slot);
  /// Every pair with the collider is left (switched off, or its fixture went).
  void forget(uint32_t slot);

  /// Starts listing what `slot` overlaps now; one listing at a time.
  void begin(uint32_t slot);
  /// `slot` overlaps `other` now; true when that is a new entry.
  bool overlaps(uint32_t slot, uint32_t other);
  /// Ends the listing: pairs of `slot` that it did not name are left.
  void end(uint32_t slot);

  /// Every pair is left (the world went away); slots stay with their colliders.
  void clear();
  /// Pairs the collider is in now.
  size_t pairsOf(uint32_t slot) const { return heads_[slot].count; }

  /// Pool room each new slot brings.
  static constexpr uint32_t kLinksPerSlot = 4;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Link {
    uint32_t other = 0;
    uint32_t next = kNone;  // the next link of the same slot, or of the free chain
    bool listed = false;    // named in the listing under way
  };
  struct Head {
    uint32_t first = kNone;
    uint32_t count = 0;
  };
  uint32_t addLink(uint32_t slot, uint32_t other, bool listed);
  void freeLink(uint32_t link);
  void unlink(uint32_t slot, uint32_t other);

  std::vector<Link> pool_;      // both sides of a pair hold a link
  uint32_t freeLinks_ = kNone;  // chain of unused links in the pool
  std::vector<Head> heads_;     // by slot
  std::vector<uint32_t> mark_;  // during a listing: 1 + the link to that slot
  std::vector<uint32_t> free_;
};

}  // namespace sky
