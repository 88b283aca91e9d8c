/*
 * Turns a button's handler name into a callable by having behaviours describe themselves to a
 * visitor that keeps the first match. Nothing is cached: the load-time check and the call each
 * look the name up afresh, the check counting inactive behaviours too.
 */
#include "engine/core/handlers.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace sky {

namespace {
// Collects nothing but the handler of one name.
class HandlerFinder final : public Describer {
 public:
  explicit HandlerFinder(std::string_view name) : name_(name) {}
  void field(const char*, bool&) override {}
  void field(const char*, int&) override {}
  void field(const char*, float&) override {}
  void field(const char*, std::string&) override {}
  void field(const char*, Vec3&) override {}
  void value(const char*, const FieldValue&) override {}
  void handler(const char* name, const std::function<void()>& fn) override {
    // Once found, later registrations of the same name are ignored. The function is copied, so it
    // stays callable after describe() returns.
    if (!found && name_ == name) found = fn;
  }
  std::function<void()> found;

 private:
  std::string_view name_;
};
}  // namespace

std::function<void()> findHandler(GameObject& object, std::string_view name, bool includeInactive) {
  HandlerFinder finder(name);
  for (auto& c : object.components()) {
    if (!c->isBehaviour() || (!includeInactive && !c->isActiveAndEnabled())) continue;
    c->describe(finder);
    if (finder.found) break;
  }
  return finder.found;
}

std::string HandlerBinding::check(const std::string& where) const {
  GameObject* t = target.get();
  if (!t) return where + ": the button's target object is missing (handler '" + handler + "')";
  if (!findHandler(*t, handler, true))
    return where + ": no behaviour on object '" + t->path() + "' has a handler named '" + handler + "'";
  return "";
}

bool HandlerBinding::invoke() const {
  GameObject* t = target.get();
  if (!t) return false;
  if (!t->activeInHierarchy()) return false;
  // This lookup skips disabled behaviours, so a binding that passed check() can still give false
  // here.
  auto fn = findHandler(*t, handler);
  if (!fn) return false;
  World::HandlerScope scope(t->world());
  fn();
  return true;
}

}  // namespace sky
