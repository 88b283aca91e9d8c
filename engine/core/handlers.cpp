#include "engine/core/handlers.h"

#include "engine/core/object.h"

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
    if (!found && name_ == name) found = fn;
  }
  std::function<void()> found;

 private:
  std::string_view name_;
};
}  // namespace

std::function<void()> findHandler(GameObject& object, std::string_view name) {
  HandlerFinder finder(name);
  for (auto& c : object.components()) {
    if (!c->isBehaviour()) continue;
    c->describe(finder);
    if (finder.found) break;
  }
  return finder.found;
}

std::string HandlerBinding::check(const std::string& where) const {
  GameObject* t = target.get();
  if (!t) return where + ": the button's target object is missing (handler '" + handler + "')";
  if (!findHandler(*t, handler))
    return where + ": no behaviour on object '" + t->path() + "' has a handler named '" + handler + "'";
  return "";
}

bool HandlerBinding::invoke() const {
  GameObject* t = target.get();
  if (!t) return false;
  auto fn = findHandler(*t, handler);
  if (!fn) return false;
  fn();
  return true;
}

}  // namespace sky
