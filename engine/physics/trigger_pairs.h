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
/// looked at. Storage is kept across steps: a warm world allocates nothing here.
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
  size_t pairsOf(uint32_t slot) const { return links_[slot].size(); }

 private:
  struct Link {
    uint32_t other = 0;
    bool listed = false;  // named in the listing under way
  };
  void unlink(uint32_t slot, uint32_t other);

  std::vector<std::vector<Link>> links_;  // by slot; both sides hold a link
  std::vector<uint32_t> mark_;            // during a listing: 1 + index of the link to that slot
  std::vector<uint32_t> free_;
};

}  // namespace sky
