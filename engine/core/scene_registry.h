#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace sky {

class Engine;

/// A scene load found faults in the scene content (unbound handlers, missing references).
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Scenes by build index: each a builder that makes the scene's objects.
class SceneRegistry {
 public:
  using Builder = std::function<void(Engine&)>;
  void add(int index, std::string name, Builder build) {
    scenes_[index] = {std::move(name), std::move(build)};
  }
  bool has(int index) const { return scenes_.count(index) != 0; }
  const std::string& name(int index) const { return scenes_.at(index).name; }
  void build(int index, Engine& engine) const { scenes_.at(index).build(engine); }

 private:
  struct Entry {
    std::string name;
    Builder build;
  };
  std::map<int, Entry> scenes_;
};

}  // namespace sky
