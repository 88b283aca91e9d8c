#pragma once
#include <string>
#include <string_view>

#include "engine/core/handlers.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"

namespace sky {

class World;
class GameObject;

/// The interface look of the art guide: palette and sizes in reference pixels.
namespace ui {
inline constexpr Color kOutline = Color::rgb255(0x1d, 0x24, 0x40);
inline constexpr Color kTextDark = kOutline;
inline constexpr Color kTextLight = Color::white();
inline constexpr Color kPriceTooHigh = {1, 0, 0, 1};
inline constexpr Color kMain = Color::rgb255(0xff, 0xcc, 0x33);
inline constexpr Color kSecondary = Color::rgb255(0x7e, 0xc8, 0xf5);
inline constexpr Color kDanger = Color::rgb255(0xff, 0x5d, 0x73);
inline constexpr float kMargin = 40;  // inside the safe area
inline constexpr float kBodyText = Text::kBodySize;
inline constexpr float kTitleText = Text::kTitleSize;
inline constexpr float kButtonText = 56;
inline constexpr float kButtonHeight = 160;  // a thumb: at least 140
inline constexpr float kButtonWidth = 480;
inline constexpr float kIconButton = 160;
}  // namespace ui

enum class ButtonKind { Main, Secondary, Danger };

/// Builders for the game's standard interface elements, made from the art's ui_* sprites. Each makes
/// an object with a RectTransform under `parent` and returns the component that matters; adjust the
/// layout through `gameObject().get<RectTransform>()` or the placement arguments.
class UiKit {
 public:
  /// Sprites come from `sprites` (missing ones warn once and draw as flat colours).
  explicit UiKit(SpriteLibrary& sprites) : sprites_(sprites) {}

  /// A root object with a Canvas (its rect is the screen).
  Canvas& canvas(World& world, std::string name = "Canvas", int sortOrder = 0);
  /// An empty rect over the anchors: a group to lay children out in.
  RectTransform& group(GameObject& parent, std::string name, Vec2 anchorMin = {0, 0},
                       Vec2 anchorMax = {1, 1});
  /// A white rounded panel over the anchors (9-sliced, so any size keeps its corners).
  Image& panel(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax);
  /// A full-screen dim veil that keeps touches from reaching anything under it.
  Image& veil(GameObject& parent, std::string name, float alpha = 0.5f);
  /// A sprite at its own aspect in a box of `size` reference pixels centred on `anchor`.
  Image& icon(GameObject& parent, std::string name, std::string_view sprite, Vec2 anchor, Vec2 size);
  /// A text over the anchors.
  Text& text(GameObject& parent, std::string name, std::string content, Vec2 anchorMin, Vec2 anchorMax,
             float size = ui::kBodyText, Color color = ui::kTextDark);
  /// A labelled button of ui::kButtonWidth × ui::kButtonHeight centred on `anchor`; its label is the
  /// child "Label".
  Button& button(GameObject& parent, std::string name, std::string label, HandlerBinding onClick, Vec2 anchor,
                 ButtonKind kind = ButtonKind::Main);
  /// A square button showing an icon sprite (the child "Icon").
  Button& iconButton(GameObject& parent, std::string name, std::string_view iconSprite,
                     HandlerBinding onClick, Vec2 anchor, ButtonKind kind = ButtonKind::Secondary);
  /// A draggable slider over the anchors: track, fill (child "Fill") and knob (child "Knob").
  Slider& slider(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, float minValue = 0,
                 float maxValue = 1);
  /// A progress bar over the anchors: a slider without knob that no touch moves.
  Slider& progressBar(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax,
                      float minValue = 0, float maxValue = 1);

  /// Where the kit's sprites come from.
  SpriteLibrary& sprites() { return sprites_; }

 private:
  GameObject& child(GameObject& parent, std::string name);
  Image& sliced(GameObject& o, std::string_view sprite, SliceBorder border);
  Button& buttonFace(GameObject& o, HandlerBinding onClick, ButtonKind kind);

  SpriteLibrary& sprites_;
};

}  // namespace sky
