#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace sky {

// Small helpers for the menu's buttons: a button calls one handler, and these turn that one call
// into what the menu needs. Each sits on the button that uses it, so the driver's `call` reaches it
// by the button's path.

/// Opens and closes a panel.
class C_Panel : public Behaviour {
  SKY_COMPONENT(C_Panel)
 public:
  ObjectRef panel;

  void Open();
  void Close();
  void describe(Describer& d) override;
};

/// Calls several handlers in order, as one press (a switch's state change and its buttons' swap).
class C_CallAll : public Behaviour {
  SKY_COMPONENT(C_CallAll)
 public:
  std::vector<HandlerBinding> calls;

  void Press();
  void describe(Describer& d) override;
  /// Every call must resolve, as a button's own binding must.
  void validate(std::vector<std::string>& errors) const override;
};

/// The shop's confirmation panel: its accept button makes the purchase that the last offer named,
/// then closes the panel; its cancel button only closes it. The shop keeps no pending purchase, so
/// the panel keeps it.
class C_ConfirmBox : public Behaviour {
  SKY_COMPONENT(C_ConfirmBox)
 public:
  HandlerBinding pending;  // the buy handler the accept button calls

  void Accept();
  void Cancel();
  void describe(Describer& d) override;
};

/// A shop price button: names its purchase to the confirmation panel, then asks the shop to open
/// the panel (which the shop does only when the purse holds the price).
class C_ShopOffer : public Behaviour {
  SKY_COMPONENT(C_ShopOffer)
 public:
  Ref<C_ConfirmBox> box;
  HandlerBinding buy;  // e.g. the shop's BuySkin_2
  HandlerBinding ask;  // e.g. the shop's ConfirmBuy_Skin1

  void Offer();
  void describe(Describer& d) override;
  void validate(std::vector<std::string>& errors) const override;
};

}  // namespace sky
