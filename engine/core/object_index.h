#pragma once
// Internal to engine/core: objects by name and by tag, so a lookup costs the objects that carry the
// key, not the scene.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sky {

class GameObject;

/// Objects filed under one string each (their name, or their tag). Each object remembers its place
/// in its key's list, so filing and unfiling cost the same in a scene of ten objects or ten thousand.
class ObjectIndex {
 public:
  using Slot = uint32_t GameObject::*;
  explicit ObjectIndex(Slot slot) : slot_(slot) {}

  void add(const std::string& key, GameObject& object);
  void remove(const std::string& key, GameObject& object);
  /// Every object filed under `key`, in no particular order; nullptr when none.
  const std::vector<GameObject*>* find(std::string_view key) const;
  void clear() { map_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  Slot slot_;
  std::unordered_map<std::string, std::vector<GameObject*>, Hash, std::equal_to<>> map_;
};

}  // namespace sky
