#include "engine/physics/trigger_pairs.h"

namespace sky {

uint32_t TriggerPairs::open() {
  if (!free_.empty()) {
    const uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  links_.emplace_back().reserve(4);  // room for its first pairs, taken when the collider is made
  mark_.push_back(0);
  return uint32_t(links_.size() - 1);
}

void TriggerPairs::close(uint32_t slot) {
  forget(slot);
  free_.push_back(slot);
}

void TriggerPairs::forget(uint32_t slot) {
  for (const Link& link : links_[slot]) unlink(link.other, slot);
  links_[slot].clear();
}

void TriggerPairs::begin(uint32_t slot) {
  std::vector<Link>& links = links_[slot];
  for (size_t i = 0; i < links.size(); ++i) {
    links[i].listed = false;
    mark_[links[i].other] = uint32_t(i + 1);
  }
}

bool TriggerPairs::overlaps(uint32_t slot, uint32_t other) {
  std::vector<Link>& links = links_[slot];
  if (const uint32_t mark = mark_[other]) {
    links[mark - 1].listed = true;
    return false;
  }
  links.push_back({other, true});
  links_[other].push_back({slot, false});
  mark_[other] = uint32_t(links.size());
  return true;
}

void TriggerPairs::end(uint32_t slot) {
  std::vector<Link>& links = links_[slot];
  for (size_t i = 0; i < links.size();) {
    mark_[links[i].other] = 0;
    if (links[i].listed) {
      ++i;
      continue;
    }
    unlink(links[i].other, slot);
    links[i] = links.back();
    links.pop_back();
  }
}

void TriggerPairs::clear() {
  for (std::vector<Link>& links : links_) links.clear();
}

void TriggerPairs::unlink(uint32_t slot, uint32_t other) {
  std::vector<Link>& links = links_[slot];
  for (size_t i = 0; i < links.size(); ++i) {
    if (links[i].other != other) continue;
    links[i] = links.back();
    links.pop_back();
    return;
  }
}

}  // namespace sky
