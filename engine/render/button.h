#pragma once
#include "engine/core/component.h"
#include "engine/core/handlers.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace sky {

/// A tappable interface element. Its look is the Image on the same object, tinted by the state
/// colour. While held, everything under the button draws kPressDepth reference pixels lower, and so
/// does its Image, unless `pressedSprite` is set: that sprite is drawn instead and shows the press.
///
/// A tap that begins and ends on the button calls `onClick` once. The touch belongs to the
/// interface from the frame it began on the button, so steering never sees it.
class Button final : public Component {
  SKY_COMPONENT(Button)
 public:
  static constexpr float kPressDepth = 4;  // reference pixels

  HandlerBinding onClick;
  SKY_FIELD(bool, interactable) = true;
  Color normalColor = Color::white();
  Color pressedColor = {0.85f, 0.85f, 0.85f, 1};
  Color disabledColor = {0.75f, 0.75f, 0.75f, 0.6f};
  Sprite pressedSprite;  // empty: the Image keeps its own sprite

  /// Held down with the pointer over it.
  bool pressed() const { return pressed_; }
  /// The tint for the Image on this object in the current state.
  const Color& stateColor() const;
  /// Calls the bound handler as a completed tap does; false when it does not resolve.
  bool click();
  /// Taps that reached the handler.
  int clickCount() const { return clicks_; }

  /// Set by the interface system while a touch holds the button over it.
  void setPressed(bool on) { pressed_ = on; }

  /// A binding that does not resolve (or is missing) is a scene error naming object and handler.
  void check(std::vector<std::string>& errors) const override;
  /// "handler" (the bound handler's name, writable), then the declared fields.
  void describe(Describer& d) override;
  /// Hidden or disabled, it lets go of its press.
  void onActiveChanged() override;

 private:
  bool pressed_ = false;
  int clicks_ = 0;
};

}  // namespace sky
