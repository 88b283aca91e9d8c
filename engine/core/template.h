#pragma once
#include <functional>
#include <string>

namespace sky {

class Engine;
class GameObject;

/// A template: a builder function that makes a fresh object tree (at the origin, no rotation) and
/// sets everything on its behaviours. Copy it with Engine::instantiate.
class Template {
 public:
  using Builder = std::function<GameObject&(Engine&)>;
  Template() = default;
  Template(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}

  explicit operator bool() const { return bool(build_); }
  const std::string& name() const { return name_; }
  const std::string& describeName() const { return name_; }
  /// Runs the builder; the caller places the result and closes the load batch.
  GameObject& build(Engine& engine) const { return build_(engine); }

 private:
  std::string name_;
  Builder build_;
};

}  // namespace sky
