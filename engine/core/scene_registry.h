#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sky {

class Engine;

/// What a scene load did, by value: the caller decides whether a fault ends the program, goes to
/// the log or fails a test. A scene whose content has faults is loaded all the same, so the game
/// can go on.
struct [[nodiscard]] SceneLoad {
  int scene = -1;                   // the build index asked for
  std::string name;                 // the scene's name, when there is one
  bool loaded = false;              // false: no such scene, or put off to the end of the frame
  std::vector<std::string> faults;  // the content's faults (unbound handlers, missing references)

  bool ok() const { return faults.empty(); }
  /// One text for the log or the user: empty when ok.
  std::string message() const {
    if (ok()) return "";
    if (!loaded) return faults.front();
    std::string text = "scene " + std::to_string(scene) + " (" + name + "):";
    for (const std::string& fault : faults) text += "\n  " + fault;
    return text;
  }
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
