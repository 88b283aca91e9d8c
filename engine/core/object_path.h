#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sky {

class GameObject;
class World;

// Indexed paths name every object, also where siblings share a name: the names from a root joined
// by '/', where a segment may carry an index. "Spawner/Platform[3]" is the fourth child named
// "Platform" of the first root named "Spawner" (from 0, in scene order); a bare name is index 0.

/// The indexed path of an object; an index is written wherever it is not 0. Each call counts the
/// earlier siblings at every level: to name many objects, use a PathNamer.
std::string indexedPath(const GameObject& object);

/// What an indexed path names.
struct PathLookup {
  GameObject* object = nullptr;  // nullptr when the path is malformed or nothing is there
  std::string error;             // why the path is malformed; empty when it is well formed
};

/// The object an indexed path names, inactive ones too.
PathLookup resolveIndexedPath(const World& world, std::string_view path);

/// Names many objects of one scene: each list of siblings is counted once, so naming every object
/// of the scene takes linear time. Valid while no object is created, destroyed, renamed or moved.
class PathNamer {
 public:
  std::string path(const GameObject& object);

 private:
  uint32_t namesakeIndex(const GameObject& object);
  std::unordered_map<const GameObject*, uint32_t> index_;
};

}  // namespace sky
