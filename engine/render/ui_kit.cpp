/*
 * Builds ready-made interface elements as objects in the world, each with a RectTransform first
 * and its look and behaviour added after. child() makes the object, sliced() gives it a 9-sliced
 * Image, and buttonFace() joins such an Image with a Button, which leaves anchors, sizes and
 * sprite names to the public builders. Composite elements add child objects of their own, such as
 * a button's label or a slider's fill and knob. Sprites are fetched by name while an element is
 * being built.
 */
#include "engine/render/ui_kit.h"

#include "engine/core/world.h"

namespace sky {

namespace {
// Borders of the art's 9-sliced sprites, in sprite pixels.
constexpr SliceBorder kPanelBorder{64, 64, 64, 64};
constexpr SliceBorder kButtonBorder{56, 60, 56, 56};
constexpr SliceBorder kSliderBorder{24, 24, 24, 24};
constexpr SliceBorder kProgressBorder{36, 36, 36, 36};
constexpr float kKnob = 96;

// The name is also the stem of the pressed art: buttonFace() appends "_pressed", as in
// "ui_button_danger_pressed".
const char* buttonSprite(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Secondary:
      return "ui_button_secondary";
    case ButtonKind::Danger:
      return "ui_button_danger";
    default:
      return "ui_button_main";
  }
}
}  // namespace

GameObject& UiKit::child(GameObject& parent, std::string name) {
  GameObject& o = parent.world().create(std::move(name), &parent);
  // Added here so that the builders can use get<RectTransform>() without checking for null.
  o.add<RectTransform>();
  return o;
}

Image& UiKit::sliced(GameObject& o, std::string_view sprite, SliceBorder border) {
  Image& img = o.add<Image>();
  // A sprite that fails to load is left empty, but the Image is still made, so callers always get
  // a component.
  img.sprite = sprites_.get(sprite);
  img.border = border;
  return img;
}

Canvas& UiKit::canvas(World& world, std::string name, int sortOrder) {
  // Created without a parent, which is why child() is not used here.
  GameObject& o = world.create(std::move(name));
  o.add<RectTransform>();
  Canvas& c = o.add<Canvas>();
  c.sortOrder = sortOrder;
  return c;
}

RectTransform& UiKit::group(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax) {
  return child(parent, std::move(name)).get<RectTransform>()->stretch(anchorMin, anchorMax);
}

Image& UiKit::panel(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->stretch(anchorMin, anchorMax);
  return sliced(o, "ui_panel", kPanelBorder);
}

Image& UiKit::veil(GameObject& parent, std::string name, float alpha) {
  GameObject& o = child(parent, std::move(name));
  Image& img = o.add<Image>();
  // No sprite is set, so this colour alone is what shows. No anchors are set either: the veil
  // takes the default rect of a new RectTransform.
  img.color = {ui::kOutline.r, ui::kOutline.g, ui::kOutline.b, alpha};
  img.blocksTouches = true;
  return img;
}

Image& UiKit::icon(GameObject& parent, std::string name, std::string_view sprite, Vec2 anchor, Vec2 size) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->place(anchor, size);
  Image& img = o.add<Image>();
  img.sprite = sprites_.get(sprite);
  // Keeps a sprite from being distorted when the box has another shape.
  img.preserveAspect = true;
  return img;
}

Text& UiKit::text(GameObject& parent, std::string name, std::string content, Vec2 anchorMin, Vec2 anchorMax,
                  float size, Color color) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->stretch(anchorMin, anchorMax);
  Text& t = o.add<Text>();
  t.text = std::move(content);
  t.fontSize = size;
  t.color = color;
  return t;
}

Button& UiKit::buttonFace(GameObject& o, HandlerBinding onClick, ButtonKind kind) {
  const std::string sprite = buttonSprite(kind);
  sliced(o, sprite, kButtonBorder);
  Button& b = o.add<Button>();
  b.onClick = std::move(onClick);
  b.pressedSprite = sprites_.get(sprite + "_pressed");
  // When there is no pressed art, the Button's default pressedColor stays in place to mark the
  // press.
  if (b.pressedSprite) b.pressedColor = Color::white();  // the art shows the press
  return b;
}

Button& UiKit::button(GameObject& parent, std::string name, std::string label, HandlerBinding onClick,
                      Vec2 anchor, ButtonKind kind) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->place(anchor, {ui::kButtonWidth, ui::kButtonHeight});
  Button& b = buttonFace(o, std::move(onClick), kind);
  Text& t = text(o, "Label", std::move(label), {0, 0}, {1, 1}, ui::kButtonText,
                 kind == ButtonKind::Danger ? ui::kTextLight : ui::kTextDark);
  // Centred on the face, above the darker lip along the bottom of the art.
  t.gameObject().get<RectTransform>()->offsetMin = {24, 14};
  // The anchors span the whole face, so the offsets act as insets: 480 by 160 leaves the label 432
  // by 146.
  t.gameObject().get<RectTransform>()->offsetMax = {-24, 0};
  // A label that is too long runs past its rect; only a '\n' in it still starts a new line.
  t.wrap = false;
  return b;
}

Button& UiKit::iconButton(GameObject& parent, std::string name, std::string_view iconSprite,
                          HandlerBinding onClick, Vec2 anchor, ButtonKind kind) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->place(anchor, {ui::kIconButton, ui::kIconButton});
  Button& b = buttonFace(o, std::move(onClick), kind);
  Image& shown = icon(o, "Icon", iconSprite, {0.5f, 0.5f}, {96, 96});
  // icon() has already centred it; placing it again with the same anchor and size adds the shift
  // of 7 in y.
  shown.gameObject().get<RectTransform>()->place({0.5f, 0.5f}, {96, 96}, {0.5f, 0.5f},
                                                 {0, 7});  // on the face
  return b;
}

Slider& UiKit::slider(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, float minValue,
                      float maxValue) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->stretch(anchorMin, anchorMax);
  sliced(o, "ui_slider_track", kSliderBorder);
  Slider& s = o.add<Slider>();
  // The value starts at 0 and is pulled into the range, so a slider from 5 to 10 starts at 5.
  s.setRange(minValue, maxValue);
  // The fill gets no anchors here and relies on the default rect to span the track.
  s.fill = &sliced(child(o, "Fill"), "ui_slider_fill", kSliderBorder);
  GameObject& knob = child(o, "Knob");
  // Starts at the left end, halfway up. The slider moves only the x anchors, so the 0.5 in y keeps
  // the knob on the track's middle line.
  s.knob = &knob.get<RectTransform>()->place({0, 0.5f}, {kKnob, kKnob});
  knob.add<Image>().sprite = sprites_.get("ui_slider_knob");
  return s;
}

Slider& UiKit::progressBar(GameObject& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax,
                           float minValue, float maxValue) {
  GameObject& o = child(parent, std::move(name));
  o.get<RectTransform>()->stretch(anchorMin, anchorMax);
  sliced(o, "ui_progress_frame", kProgressBorder);
  Slider& s = o.add<Slider>();
  s.setRange(minValue, maxValue);
  // This stops dragging only; code still moves the bar with setValue(). `knob` stays unset, so the
  // fill alone shows the value.
  s.interactable = false;
  s.fill = &sliced(child(o, "Fill"), "ui_progress_fill", kProgressBorder);
  return s;
}

}  // namespace sky
