#include "engine/render/ui_layout.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/compat.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/slider.h"
#include "engine/render/text.h"

namespace sky {

namespace {
template <class T>
T* enabledOn(const GameObject& o) {
  T* c = o.get<T>();
  return c && c->enabled() ? c : nullptr;
}

// The first active canvas down each branch, in scene order; a canvas inside a canvas is a plain
// group. Taken from the world's list of canvases, so the scene is never walked for them.
void findCanvases(const World& world, std::vector<GameObject*>& out) {
  for (Component* c : world.componentsOf<Canvas>()) {
    GameObject& o = c->gameObject();
    if (!c->enabled() || !o.activeInHierarchy()) continue;
    bool nested = false;
    for (GameObject* p = o.parent(); p && !nested; p = p->parent()) nested = enabledOn<Canvas>(*p) != nullptr;
    if (!nested) out.push_back(&o);
  }
  // By sort order, then scene order: one sort in place, where a stable sort would take a buffer
  // from the heap every frame.
  std::sort(out.begin(), out.end(), [&](GameObject* a, GameObject* b) {
    const int oa = a->get<Canvas>()->sortOrder, ob = b->get<Canvas>()->sortOrder;
    return oa != ob ? oa < ob : world.before(*a, *b);
  });
}

// Sliders move their fill and knob before anything is laid out: one walk over the world's sliders,
// not a look for one on every interface object.
void applySliders(const World& world) {
  for (Component* c : world.componentsOf<Slider>())
    if (c->isActiveAndEnabled()) static_cast<Slider*>(c)->apply();
}

// Whether any button is held down: when none is, no object needs a look for one.
bool anyPressed(const World& world) {
  for (Component* c : world.componentsOf<Button>())
    if (c->enabled() && static_cast<Button*>(c)->pressed()) return true;
  return false;
}

void visit(GameObject& o, const UiRect& parent, float shift, float scale, bool pressed,
           std::vector<UiNode>& out) {
  if (!o.activeSelf()) return;
  UiRect rect = parent;
  RectTransform* rt = enabledOn<RectTransform>(o);
  if (rt) {
    rect = rt->compute(parent, scale);
    rt->setLaidOut(rect);
  }
  float own = shift;
  if (Button* b = pressed ? enabledOn<Button>(o) : nullptr; b && b->pressed()) {
    shift += Button::kPressDepth * scale;
    if (!b->pressedSprite) own = shift;  // a pressed sprite shows the press itself; its label still sinks
  }
  out.push_back({&o, rect, own, scale, rt, enabledOn<Text>(o)});
  for (GameObject* c : o.children()) visit(*c, rect, shift, scale, pressed, out);
}

// Mixes values into a running hash (the 64-bit FNV-1a step, a word at a time). A node's four
// corners go into four lanes at once, so their multiplications need not wait for each other: it
// runs every frame over every interface object.
struct Mix {
  static constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t h[4] = {1469598103934665603ull, 1, 2, 3};
  void operator()(uint64_t v) { h[0] = (h[0] ^ v) * kPrime; }
  void operator()(float v) { (*this)(uint64_t(bitCast<uint32_t>(v))); }
  static uint64_t word(Vec2 v) { return uint64_t(bitCast<uint32_t>(v.x)) << 32 | bitCast<uint32_t>(v.y); }
  void four(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    h[0] = (h[0] ^ word(a)) * kPrime;
    h[1] = (h[1] ^ word(b)) * kPrime;
    h[2] = (h[2] ^ word(c)) * kPrime;
    h[3] = (h[3] ^ word(d)) * kPrime;
  }
  uint64_t value() const { return (((h[0] ^ h[1]) * kPrime ^ h[2]) * kPrime ^ h[3]) * kPrime; }
};

size_t treeSize(const GameObject& o) {
  size_t n = 1;
  for (const GameObject* c : o.children()) n += treeSize(*c);
  return n;
}
}  // namespace

uint64_t layoutFingerprint(const World& world, const Screen& screen, const std::vector<UiNode>& nodes) {
  Mix mix;
  mix(uint64_t(uint32_t(screen.width)) << 32 | uint32_t(screen.height));
  mix(screen.safeArea.x), mix(screen.safeArea.y), mix(screen.safeArea.width), mix(screen.safeArea.height);
  mix(Canvas::scaleFor(screen));
  for (const UiNode& node : nodes) {
    if (const RectTransform* rt = node.layout)
      mix.four(rt->anchorMin, rt->anchorMax, rt->offsetMin, rt->offsetMax);
    if (const Text* t = node.text) mix(uint64_t(std::hash<std::string>{}(t->text))), mix(t->fontSize);
  }
  for (Component* c : world.componentsOf<Canvas>())
    mix(uint64_t(int64_t(static_cast<Canvas*>(c)->sortOrder)));
  for (Component* c : world.componentsOf<Slider>()) {
    const auto* s = static_cast<const Slider*>(c);
    mix(s->value()), mix(s->minValue()), mix(s->maxValue());
  }
  for (Component* c : world.componentsOf<Button>()) {
    const auto* b = static_cast<const Button*>(c);
    mix(uint64_t(b->pressed()) << 1 | uint64_t(bool(b->pressedSprite)));
  }
  return mix.value();
}

size_t interfaceObjects(const World& world) {
  size_t n = 0;
  for (Component* c : world.componentsOf<Canvas>()) n += treeSize(c->gameObject());
  return n;
}

void layoutCanvases(const World& world, const Screen& screen, std::vector<UiNode>& out) {
  out.clear();
  thread_local std::vector<GameObject*> canvases;  // kept: layout runs every frame
  canvases.clear();
  findCanvases(world, canvases);
  const UiRect whole{{0, 0}, {float(screen.width), float(screen.height)}};
  const float scale = Canvas::scaleFor(screen);
  applySliders(world);
  const bool pressed = anyPressed(world);
  for (GameObject* canvas : canvases) {
    if (RectTransform* rt = canvas->get<RectTransform>()) rt->setLaidOut(whole);
    out.push_back({canvas, whole, 0, scale});
    for (GameObject* c : canvas->children()) visit(*c, whole, 0, scale, pressed, out);
  }
}

}  // namespace sky
