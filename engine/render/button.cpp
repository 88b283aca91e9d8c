/*
 * Gives a button its state tint, runs its bound handler on a click and reports a missing or
 * unresolved binding.
 */
#include "engine/render/button.h"

#include "engine/core/object.h"

namespace sky {

const Color& Button::stateColor() const {
  // Disabled wins over pressed.
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

bool Button::click() {
  ++clicks_;  // counted first: the handler may take this button's scene down with it
  // After a successful call no member is touched, as the button may be gone by then.
  if (onClick.invoke()) return true;
  --clicks_;
  return false;
}

void Button::check(std::vector<std::string>& errors) const {
  const std::string where = "button '" + gameObject().path() + "'";
  if (onClick.empty()) {
    errors.push_back(where + ": no handler is bound to it");
    return;
  }
  if (std::string e = onClick.check(where); !e.empty()) errors.push_back(std::move(e));
}

void Button::describe(Describer& d) {
  d.field("handler", onClick.handler);
  describeFields(d);
}

void Button::onActiveChanged() {
  if (!isActiveAndEnabled()) pressed_ = false;
}

}  // namespace sky
