/*
 * Turns single button presses into menu actions by way of stored handler bindings. A shop offer
 * writes its purchase into the confirmation box, which holds it until it is accepted or cancelled;
 * the other helpers switch a panel or run a list of bindings. The validate methods report bindings
 * that are empty or do not resolve.
 */
#include "game/menus/menu_buttons.h"

namespace sky {

namespace {
FieldValue bindingValue(const HandlerBinding& b) {
  return FieldValue::listOf({FieldValue::of(b.target), FieldValue::of(b.handler)});
}

void checkBinding(const Behaviour& b, const HandlerBinding& binding, const char* field,
                  std::vector<std::string>& errors) {
  const std::string where = b.gameObject().path() + " (" + b.typeName() + "." + field + ")";
  // An empty binding is reported here and goes no further, so it yields one message.
  if (binding.empty()) {
    errors.push_back(where + ": no handler named");
    return;
  }
  if (std::string e = binding.check(where); !e.empty()) errors.push_back(std::move(e));
}
}  // namespace

// ---- C_Panel ----

void C_Panel::describe(Describer& d) {
  d.field("panel", panel);
  d.handler("Open", [this] { Open(); });
  d.handler("Close", [this] { Close(); });
}

void C_Panel::Open() {
  if (GameObject* p = panel.get()) p->setActive(true);
}

void C_Panel::Close() {
  if (GameObject* p = panel.get()) p->setActive(false);
}

// ---- C_CallAll ----

void C_CallAll::describe(Describer& d) {
  std::vector<FieldValue> list;
  for (const HandlerBinding& b : calls) list.push_back(bindingValue(b));
  d.value("calls", FieldValue::listOf(std::move(list)));
  d.handler("Press", [this] { Press(); });
}

void C_CallAll::validate(std::vector<std::string>& errors) const {
  for (const HandlerBinding& b : calls) checkBinding(*this, b, "calls", errors);
}

// A copy: a call may change the scene, this object included.
void C_CallAll::Press() {
  const std::vector<HandlerBinding> now = calls;
  for (const HandlerBinding& b : now) b.invoke();
}

// ---- C_ConfirmBox ----

void C_ConfirmBox::describe(Describer& d) {
  d.value("pending", bindingValue(pending));
  d.handler("Accept", [this] { Accept(); });
  d.handler("Cancel", [this] { Cancel(); });
}

void C_ConfirmBox::Accept() {
  const HandlerBinding buy = pending;
  // Cleared before the call, so a second Accept finds nothing to buy and a value that the handler
  // itself stores in pending is not wiped afterwards.
  pending = {};
  if (!buy.empty()) buy.invoke();
  gameObject().setActive(false);
}

void C_ConfirmBox::Cancel() {
  // Dropping the purchase keeps a later Accept from carrying out a cancelled one.
  pending = {};
  gameObject().setActive(false);
}

// ---- C_ShopOffer ----

void C_ShopOffer::describe(Describer& d) {
  d.field("box", box);
  d.value("buy", bindingValue(buy));
  d.value("ask", bindingValue(ask));
  d.handler("Offer", [this] { Offer(); });
}

void C_ShopOffer::validate(std::vector<std::string>& errors) const {
  checkBinding(*this, buy, "buy", errors);
  checkBinding(*this, ask, "ask", errors);
}

void C_ShopOffer::Offer() {
  // The purchase must be in place before ask can open the box. It stays there even if the box is
  // not opened, until the next offer overwrites it or the box clears it.
  if (C_ConfirmBox* b = box.get()) b->pending = buy;
  ask.invoke();
}

}  // namespace sky
