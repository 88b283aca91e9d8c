/*
 * Stores each overlapping pair as two links, one in the list of each slot, taken from one pool and
 * chained by index. A listing runs begin, then overlaps for each neighbour, then end. The marks
 * set by begin let overlaps find a pair without walking the list, and end must follow to clear
 * them.
 */
#include "engine/physics/trigger_pairs.h"

namespace sky {

uint32_t TriggerPairs::open() {
  if (!free_.empty()) {
    const uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  // Room for its first pairs, taken now that the collider is made rather than at its first entry.
  for (uint32_t i = 0; i < kLinksPerSlot; ++i) {
    pool_.push_back({0, freeLinks_, false});
    freeLinks_ = uint32_t(pool_.size() - 1);
  }
  heads_.push_back({});
  mark_.push_back(0);
  if (free_.capacity() < heads_.size()) free_.reserve(heads_.capacity());  // for the slots' closing
  return uint32_t(heads_.size() - 1);
}

void TriggerPairs::close(uint32_t slot) {
  forget(slot);
  free_.push_back(slot);
}

void TriggerPairs::forget(uint32_t slot) {
  Head& head = heads_[slot];
  for (uint32_t l = head.first; l != kNone;) {
    // Read first, because freeLink reuses the field for the free chain.
    const uint32_t next = pool_[l].next;
    unlink(pool_[l].other, slot);
    freeLink(l);
    l = next;
  }
  head = {};
}

void TriggerPairs::begin(uint32_t slot) {
  for (uint32_t l = heads_[slot].first; l != kNone; l = pool_[l].next) {
    pool_[l].listed = false;
    // One is added so that 0 can mean no pair; link 0 is marked as 1.
    mark_[pool_[l].other] = l + 1;
  }
}

bool TriggerPairs::overlaps(uint32_t slot, uint32_t other) {
  // A neighbour named twice in one listing finds the mark of the first call, so it counts as one
  // entry.
  if (const uint32_t mark = mark_[other]) {
    pool_[mark - 1].listed = true;
    return false;
  }
  mark_[other] = addLink(slot, other, true) + 1;
  addLink(other, slot, false);
  return true;
}

void TriggerPairs::end(uint32_t slot) {
  Head& head = heads_[slot];
  // Points at the index that leads to the current link, so a link can be cut out without tracking
  // its predecessor. If slot 1 was paired with 2 and 3 and now listed 3 and 4, the pair with 2
  // goes from both sides.
  uint32_t* at = &head.first;
  while (*at != kNone) {
    const uint32_t l = *at;
    mark_[pool_[l].other] = 0;
    if (pool_[l].listed) {
      at = &pool_[l].next;
      continue;
    }
    *at = pool_[l].next;
    --head.count;
    unlink(pool_[l].other, slot);
    freeLink(l);
  }
}

void TriggerPairs::clear() {
  for (uint32_t slot = 0; slot < heads_.size(); ++slot) {
    // No unlink is needed, as the loop over slots reaches both links of a pair.
    for (uint32_t l = heads_[slot].first; l != kNone;) {
      const uint32_t next = pool_[l].next;
      freeLink(l);
      l = next;
    }
    heads_[slot] = {};
  }
}

uint32_t TriggerPairs::addLink(uint32_t slot, uint32_t other, bool listed) {
  uint32_t l = freeLinks_;
  if (l == kNone) {
    pool_.emplace_back();
    l = uint32_t(pool_.size() - 1);
  } else {
    freeLinks_ = pool_[l].next;
  }
  Head& head = heads_[slot];
  pool_[l] = {other, head.first, listed};
  head.first = l;
  ++head.count;
  return l;
}

void TriggerPairs::freeLink(uint32_t link) {
  pool_[link].next = freeLinks_;
  freeLinks_ = link;
}

void TriggerPairs::unlink(uint32_t slot, uint32_t other) {
  Head& head = heads_[slot];
  for (uint32_t* at = &head.first; *at != kNone; at = &pool_[*at].next) {
    const uint32_t l = *at;
    if (pool_[l].other != other) continue;
    *at = pool_[l].next;
    --head.count;
    freeLink(l);
    return;
  }
}

}  // namespace sky
