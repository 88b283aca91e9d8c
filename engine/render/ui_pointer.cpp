#include "engine/render/ui_pointer.h"

#include "engine/core/object.h"
#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "engine/render/text.h"

namespace sky {

namespace {
template <class T>
T* usable(const GameObject& o) {
  T* c = o.get<T>();
  return c && c->enabled() && c->interactable ? c : nullptr;
}

bool stillUsable(const Button* b) { return b && b->isActiveAndEnabled() && b->interactable; }
bool stillUsable(const Slider* s) { return s && s->isActiveAndEnabled() && s->interactable; }

// The button or slider a drawn part belongs to: its own object's, else the nearest above it (a label,
// an icon, a knob reaching past its bar).
const GameObject* owner(const GameObject& o) {
  const Image* img = o.get<Image>();
  const Text* text = o.get<Text>();
  const bool drawn = (img && img->enabled()) || (text && text->enabled());
  for (const GameObject* g = &o; g; g = drawn ? g->parent() : nullptr)
    if (usable<Button>(*g) || usable<Slider>(*g)) return g;
  return nullptr;
}

// What takes a touch at `p`: the topmost button or slider (by any part drawn of it) or blocking
// image; nullptr when the touch is free for the game.
const GameObject* topmost(const std::vector<UiNode>& nodes, Vec2 p) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->rect.contains(p)) continue;
    const GameObject& o = *it->object;
    if (const GameObject* g = owner(o)) return g;
    if (Image* img = o.get<Image>(); img && img->enabled() && img->blocksTouches) return &o;
  }
  return nullptr;
}
}  // namespace

UiPointer::Capture UiPointer::hitTest(const std::vector<UiNode>& nodes, Vec2 p) {
  Capture c;
  const GameObject* g = topmost(nodes, p);
  if (!g) return c;
  if (Button* b = usable<Button>(*g)) {
    b->setPressed(true);
    c.button = b;
  } else {
    c.slider = usable<Slider>(*g);
  }
  c.held = true;
  return c;
}

const UiNode* UiPointer::nodeOf(const std::vector<UiNode>& nodes, const ObjectRef& object) {
  const GameObject* o = object.get();
  for (const UiNode& n : nodes)
    if (n.object == o) return &n;
  return nullptr;
}

void UiPointer::release(Capture& c) {
  if (Button* b = c.button.get()) b->setPressed(false);
  c = {};
}

void UiPointer::follow(Capture& c, const Touch& t, const std::vector<UiNode>& nodes) {
  const bool ended = t.phase == TouchPhase::Ended;
  if (c.button) {
    Button* b = c.button.get();
    if (!stillUsable(b) || !nodeOf(nodes, c.button.object())) {  // hidden or disabled under the finger
      b = nullptr;
    } else {
      const bool over = topmost(nodes, t.position) == c.button.object().get();
      b->setPressed(over && !ended);
      if (ended && over) clicked_.push_back(c.button);
    }
    if (!b) c.button = {};
  } else if (c.slider) {
    Slider* s = c.slider.get();
    const UiNode* n = nodeOf(nodes, c.slider.object());
    if (stillUsable(s) && n && s->dragTo(n->rect, t.position.x)) changed_.push_back(c.slider);
  }
  if (ended) release(c);
}

void UiPointer::update(Input& input, const std::vector<UiNode>& nodes) {
  const size_t count = size_t(input.touchCount());
  for (size_t i = count; i < captures_.size(); ++i) release(captures_[i]);  // lifted without an end
  captures_.resize(count);
  bool claimed = false;
  for (size_t i = 0; i < count; ++i) {
    const Touch t = input.getTouch(int(i));
    Capture& c = captures_[i];
    if (t.phase == TouchPhase::Began) {
      release(c);
      c = hitTest(nodes, t.position);
    }
    if (!c.held) continue;
    claimed = true;
    follow(c, t, nodes);
  }
  if (claimed) input.consumeTouches();
  // Handlers run last: they may hide, destroy or rebuild the interface.
  std::vector<Ref<Button>> clicks;
  clicks.swap(clicked_);
  for (auto& b : clicks)
    if (Button* button = b.get()) button->click();
  std::vector<Ref<Slider>> changes;
  changes.swap(changed_);
  for (auto& s : changes)
    if (Slider* slider = s.get(); slider && !slider->onValueChanged.empty()) slider->onValueChanged.invoke();
}

void UiPointer::reset() {
  for (auto& c : captures_) release(c);
  captures_.clear();
  clicked_.clear();
  changed_.clear();
}

bool UiPointer::holding() const {
  for (auto& c : captures_)
    if (c.held) return true;
  return false;
}

}  // namespace sky
