#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "content/interface.h"
#include "engine/core/engine.h"
#include "engine/render/ui_kit.h"

namespace sky::menu {

// Pieces the menu's screens share: panels over a veil, text boxes, and buttons that carry their
// own helper behaviour.

inline constexpr Vec2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f},
    kTopLeft{0, 1}, kTopRight{1, 1};
inline constexpr float kTagText = 48;     // a settings row's name
inline constexpr float kPanelTitle = 80;  // a panel's title

/// A modal panel under the canvas: a full-screen veil that keeps touches from what lies under it,
/// and a white card of `size` reference pixels centred in the safe area. Returns the veil (the
/// object that opens and closes); the card is its child "Card". Starts closed.
GameObject& modal(UiKit& kit, GameObject& canvas, std::string name, Vec2 size);
/// The card of a modal.
GameObject& cardOf(GameObject& modal);

/// A text in a box of `size` reference pixels centred at `position` from `anchor` of the parent.
Text& textBox(UiKit& kit, GameObject& parent, std::string name, std::string content, Vec2 anchor, Vec2 size,
              Vec2 position, float fontSize = kTagText, Color color = ui::kTextDark);
/// A card's title, centred between the card's left edge and its close button.
Text& title(UiKit& kit, GameObject& card, std::string content, float fontSize = kPanelTitle);

/// A button of `size` with a label (child "Label"), calling `onClick`.
Button& labelButton(UiKit& kit, GameObject& parent, std::string name, std::string label,
                    HandlerBinding onClick, Vec2 anchor, Vec2 size, Vec2 position,
                    ButtonKind kind = ButtonKind::Main, float fontSize = ui::kButtonText);
/// A square button with an icon.
Button& iconButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                   HandlerBinding onClick, Vec2 anchor, Vec2 position,
                   ButtonKind kind = ButtonKind::Secondary);
/// A wide button with an icon at its left and a label filling the rest.
Button& iconLabelButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                        std::string label, HandlerBinding onClick, Vec2 anchor, Vec2 size, Vec2 position,
                        ButtonKind kind = ButtonKind::Secondary, float fontSize = ui::kButtonText);

/// Makes `button` open `panel` (or close it), through a C_Panel on the button itself.
Button& opens(Button& button, GameObject& panel);
Button& closes(Button& button, GameObject& panel);
/// Makes `button` call each binding in turn, through a C_CallAll on the button itself.
Button& callsAll(Button& button, std::initializer_list<HandlerBinding> calls);
/// The card's close button, top right.
Button& closeButton(UiKit& kit, GameObject& modalPanel);

/// Fixes an object's rect: a box of `size` whose centre sits `position` from `anchor`.
RectTransform& box(GameObject& object, Vec2 anchor, Vec2 size, Vec2 position = {});

}  // namespace sky::menu
