#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"

namespace sky {

class S_M_Shop_Manager;

/// [target object, handler name], as the driver shows a binding.
FieldValue describeValue(const HandlerBinding& binding);

// Small helpers for the menu's buttons: a button calls one handler, and these turn that one call
// into what the menu needs. Each sits on the button that uses it, so the driver's `call` reaches it
// by the button's path.

/// Opens and closes a panel.
class C_Panel : public Behaviour {
  SKY_COMPONENT(C_Panel)
 public:
  SKY_FIELD(ObjectRef, panel);

  void Open();
  void Close();
  void describeHandlers(Describer& d) override;
};

/// Calls several handlers in order, as one press (a switch's state change and its buttons' swap).
class C_CallAll : public Behaviour {
  SKY_COMPONENT(C_CallAll)
 public:
  SKY_FIELD(std::vector<HandlerBinding>, calls);

  void Press();
  void describeHandlers(Describer& d) override;
  /// Every call must resolve, as a button's own binding must.
  void check(std::vector<std::string>& errors) const override;
};

/// The shop's confirmation panel: its accept button makes the purchase that the last offer named,
/// then closes the panel; its cancel button only closes it. The shop keeps no pending purchase, so
/// the panel keeps it.
class C_ConfirmBox : public Behaviour {
  SKY_COMPONENT(C_ConfirmBox)
 public:
  SKY_FIELD(HandlerBinding, pending);  // the buy handler the accept button calls
  // Not in the description:
  Ref<Text> item;      // what the offer sells; may be empty
  Ref<Text> price;     // what it costs; may be empty
  Ref<Image> picture;  // the item's picture; may be empty

  /// Names the pending purchase on the panel.
  void describeItem(const std::string& name, int cost, const Sprite& look);
  void Accept();
  void Cancel();
  void describeHandlers(Describer& d) override;
};

/// A shop price button: names its purchase to the confirmation panel, then asks the shop to open
/// the panel (which the shop does only when the purse holds the price).
class C_ShopOffer : public Behaviour {
  SKY_COMPONENT(C_ShopOffer)
 public:
  SKY_FIELD(Ref<C_ConfirmBox>, box);
  SKY_FIELD(HandlerBinding, buy);          // e.g. the shop's BuySkin_2
  SKY_FIELD(HandlerBinding, ask);          // e.g. the shop's ConfirmBuy_Skin1
  SKY_FIELD(Ref<S_M_Shop_Manager>, shop);  // prices the item for the panel
  SKY_FIELD(int, skin) = 0;                // the skin sold (2..7), or 0
  SKY_FIELD(int, power) = 0;               // the power upgraded (1..3), or 0
  Sprite picture;                          // shown on the panel; not in the description

  /// The item's name as the panel shows it: "Character 3", "Rocket · Level 4/10".
  std::string itemName();
  /// What the item costs now.
  int itemPrice();

  void Offer();
  void describeHandlers(Describer& d) override;
  void check(std::vector<std::string>& errors) const override;
};

/// The way from a run's shop button into the shop: `OpenShop` loads the menu (time scale 1 first,
/// as every scene load) and the menu's door opens its `panel` on start. The wish lasts one load.
class C_ShopDoor : public Behaviour {
  SKY_COMPONENT(C_ShopDoor)
 public:
  SKY_FIELD(ObjectRef, panel);  // in the menu: the shop's panel

  void OpenShop();
  void onStart() override;
  void describeHandlers(Describer& d) override;

 private:
  static bool wanted_;  // asked for by the last scene, for the next menu
};

/// Escape (a phone's back button) in the menu: closes the topmost open panel; with none open it
/// asks whether to quit, on the desktop, where a game is left that way.
class C_MenuBack : public Behaviour {
  SKY_COMPONENT(C_MenuBack)
 public:
  SKY_FIELD(std::vector<ObjectRef>, panels);  // the menu's modal panels, the topmost last
  SKY_FIELD(ObjectRef, quitPanel);            // the question; may be empty

  void onFrame() override;
};

/// Escape (a phone's back button) leaves for the menu: the way out of a scene with no buttons.
class C_BackToMenu : public Behaviour {
  SKY_COMPONENT(C_BackToMenu)
 public:
  void onFrame() override;
};

/// The two input-mode buttons as a choice: the mode in force shows selected (the main button's
/// face and its check mark). Without an accelerometer the tilt button is shown unavailable with
/// its note, and the touch pad as in force, since keys and drag steer then; the stored choice stays
/// for a device that has one.
class C_InputModeView : public Behaviour {
  SKY_COMPONENT(C_InputModeView)
 public:
  SKY_FIELD(Ref<Button>, touchPad);
  SKY_FIELD(Ref<Button>, accelerometer);
  SKY_FIELD(ObjectRef, touchPadMark);  // the check marks
  SKY_FIELD(ObjectRef, accelerometerMark);
  SKY_FIELD(ObjectRef, unavailable);                      // the note; may be empty
  Sprite selected, selectedPressed, plain, plainPressed;  // not in the description

  /// Whether tilt steers now: chosen (exactly 1) and possible.
  bool tiltInForce();
  void onFrame() override;

 private:
  void look(Button* button, GameObject* mark, bool on);
};

/// An upgrade's level ("Level 4/10") on its own text, every frame.
class C_PowerLevel : public Behaviour {
  SKY_COMPONENT(C_PowerLevel)
 public:
  SKY_FIELD(Ref<S_M_Shop_Manager>, shop);
  SKY_FIELD(int, power) = 1;  // 1..3

  void onFrame() override;
};

/// A tap the purse cannot pay: the button shakes and a short note shows, for a moment.
class C_TooDear : public Behaviour {
  SKY_COMPONENT(C_TooDear)
 public:
  SKY_FIELD(ObjectRef, note);  // shown while the shake lasts; may be empty

  static constexpr float kSeconds = 1.2f;
  /// Starts the shake (again) and shows the note.
  void Answer();
  void onFrame() override;
  void describeHandlers(Describer& d) override;
  bool shaking() const { return left_ > 0; }

 private:
  float left_ = 0;          // seconds of shake still to go
  Vec2 restMin_, restMax_;  // the rect's offsets at rest
};

}  // namespace sky
