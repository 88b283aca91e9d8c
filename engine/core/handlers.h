#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"

namespace sky {

class GameObject;

/// The button handler `name` of the first behaviour on `object` that registers it; empty when none.
/// Unless `includeInactive`, only enabled behaviours of an object active in the hierarchy count:
/// inactive objects receive no handlers, button handlers included.
std::function<void()> findHandler(GameObject& object, std::string_view name, bool includeInactive = false);

/// What an interface button calls: a handler name on a target object. Scenes bind buttons this way
/// and the scene load checks every binding.
struct HandlerBinding {
  ObjectRef target;
  std::string handler;

  bool empty() const { return handler.empty(); }
  /// An error sentence naming the object and the handler, or "" when the binding resolves.
  std::string check(const std::string& where) const;
  /// Calls the handler; false when it no longer resolves or its object is inactive.
  bool invoke() const;
};

}  // namespace sky
