/*
 * Creates the panels, texts and buttons that the menu's screens are made of, on top of UiKit. The
 * kit makes a widget first, then box, pin or its offsets fix its place, so the later call decides
 * the geometry. A modal is a chain of veil, "Area" and "Card", and cardOf finds the card again by
 * that path. Buttons get behaviour from opens, closes or callsAll, which add a component to the
 * button's own object and point onClick at one of its handlers by name; this replaces any binding
 * given when the button was made.
 */
#include "content/menu/menu_kit.h"

#include "content/screen_fit.h"
#include "game/menus/menu_buttons.h"

namespace sky::menu {

namespace {
constexpr float kCloseInset = 30;
constexpr float kCloseSize = 140;
constexpr float kTitleHeight = 130;
constexpr float kTitleTop = 95;  // from the card's top to the title's centre
}  // namespace

RectTransform& box(GameObject& object, Vec2 anchor, Vec2 size, Vec2 position) {
  return pin(object, anchor, size, kCentre, position);
}

GameObject& modal(UiKit& kit, GameObject& canvas, std::string name, Vec2 size) {
  GameObject& veil = kit.veil(canvas, std::move(name), kModalVeil).gameObject();
  // The card keeps to the safe area, and follows it when the screen changes.
  GameObject& area = safeAreaPanel(veil, "Area").gameObject();
  box(modalCard(kit, area).gameObject(), kCentre, size);
  // Inactive from the start, so a new panel neither shows nor holds back touches until something
  // opens it.
  veil.setActive(false);
  return veil;
}

// Takes the veil that modal returned, not the area or the card. It depends on the names of the two
// levels below the veil, so renaming one means changing this path too.
GameObject& cardOf(GameObject& modalPanel) { return *modalPanel.findChild("Area/Card"); }

Text& textBox(UiKit& kit, GameObject& parent, std::string name, std::string content, Vec2 anchor, Vec2 size,
              Vec2 position, float fontSize, Color color) {
  Text& t = kit.text(parent, std::move(name), std::move(content), {}, {}, fontSize, color);
  box(t.gameObject(), anchor, size, position);
  return t;
}

// Between the card's left margin and its close button.
Text& title(UiKit& kit, GameObject& card, std::string content, float fontSize) {
  Text& t = kit.text(card, "Title", std::move(content), {}, {}, fontSize);
  RectTransform& r = t.gameObject().get<RectTransform>()->stretch(kTopLeft, kTopRight);
  // With these constants the box runs from 30 to 160 below the card's top and stops 180 short of
  // its right edge: 30 of inset, 140 of close button, 10 of gap.
  r.offsetMin = {ui::kMargin, -kTitleTop - kTitleHeight / 2};
  r.offsetMax = {-(kCloseInset + kCloseSize + 10), -kTitleTop + kTitleHeight / 2};
  t.wrap = false;
  return t;
}

Button& labelButton(UiKit& kit, GameObject& parent, std::string name, std::string label,
                    HandlerBinding onClick, Vec2 anchor, Vec2 size, Vec2 position, ButtonKind kind,
                    float fontSize) {
  Button& b = kit.button(parent, std::move(name), std::move(label), std::move(onClick), anchor, kind);
  box(b.gameObject(), anchor, size, position);
  b.gameObject().findChild("Label")->get<Text>()->fontSize = fontSize;
  return b;
}

Button& iconButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                   HandlerBinding onClick, Vec2 anchor, Vec2 position, ButtonKind kind) {
  Button& b = kit.iconButton(parent, std::move(name), icon, std::move(onClick), anchor, kind);
  box(b.gameObject(), anchor, {ui::kIconButton, ui::kIconButton}, position);
  return b;
}

Button& iconLabelButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                        std::string label, HandlerBinding onClick, Vec2 anchor, Vec2 size, Vec2 position,
                        ButtonKind kind, float fontSize) {
  Button& b = labelButton(kit, parent, std::move(name), std::move(label), std::move(onClick), anchor, size,
                          position, kind, fontSize);
  // A button 140 high gets an icon of 90 centred 75 from the left, which ends at 120, and its
  // label starts at 140.
  const float iconSize = size.y - 50;
  // The icon on the face's left, the label in what is left of the face.
  pin(kit.icon(b.gameObject(), "Icon", icon, {}, {}).gameObject(), kLeft, {iconSize, iconSize}, kCentre,
      {30 + iconSize / 2, 7});
  b.gameObject().findChild("Label")->get<RectTransform>()->offsetMin = {iconSize + 50, 14};
  return b;
}

Button& opens(Button& button, GameObject& panel) {
  button.gameObject().add<C_Panel>().panel = ObjectRef(panel);
  button.onClick = {ObjectRef(button.gameObject()), "Open"};
  return button;
}

Button& closes(Button& button, GameObject& panel) {
  button.gameObject().add<C_Panel>().panel = ObjectRef(panel);
  button.onClick = {ObjectRef(button.gameObject()), "Close"};
  return button;
}

Button& callsAll(Button& button, std::initializer_list<HandlerBinding> calls) {
  button.gameObject().add<C_CallAll>().calls = calls;
  button.onClick = {ObjectRef(button.gameObject()), "Press"};
  return button;
}

Button& closeButton(UiKit& kit, GameObject& modalPanel) {
  GameObject& card = cardOf(modalPanel);
  Button& b = kit.iconButton(card, "Close", "ui_icon_close", {}, {}, ButtonKind::Danger);
  // Anchor and pivot are both the top right corner, so the inset is measured to the button's edge,
  // as title assumes.
  pin(b.gameObject(), kTopRight, {kCloseSize, kCloseSize}, kTopRight, {-kCloseInset, -kCloseInset});
  return closes(b, modalPanel);
}

}  // namespace sky::menu
