/*
 * Files objects in one list per key and stores each object's position in the object itself, so
 * removal needs no search. Removal must be given the key the object was filed under.
 */
#include "engine/core/object_index.h"

#include "engine/core/object.h"

namespace sky {

void ObjectIndex::add(const std::string& key, GameObject& object) {
  auto& list = map_[key];
  object.*slot_ = uint32_t(list.size());
  list.push_back(&object);
}

void ObjectIndex::remove(const std::string& key, GameObject& object) {
  auto it = map_.find(key);
  if (it == map_.end()) return;
  auto& list = it->second;
  const uint32_t at = object.*slot_;
  if (at >= list.size() || list[at] != &object) return;
  // The last object fills the gap and learns its new place: removing A from [A, B, C] leaves [C,
  // B], with C's slot now 0.
  list[at] = list.back();
  list[at]->*slot_ = at;
  list.pop_back();
  // Names made once per object ("Coin 17") must not pile up as empty lists.
  if (list.empty()) map_.erase(it);
}

const std::vector<GameObject*>* ObjectIndex::find(std::string_view key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

}  // namespace sky
