/*
 * Runs a small state machine over the states of a shared controller and writes the current state's
 * sprite, tint and scale onto the object. A changed bool or a new frame leads to follow(), which
 * takes at most one allowed transition, and enter() then applies the new look and restarts the
 * state's clock. The current state is a raw pointer into the controller's list, so it is valid
 * only while that controller is held and its list stays unchanged.
 */
#include "engine/render/animator.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

const AnimatorState* AnimatorController::find(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorState* AnimatorController::initial() const {
  // An empty or unknown default name normally falls through to the first state in the list.
  if (const AnimatorState* s = find(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Must be cleared, since it points into the controller just replaced. Saved colour and scale
  // stay, so the next state entered can still restore them.
  state_ = nullptr;
  settled_ = false;
  bools_.clear();
  if (!controller_) return;
  for (const auto& [name, value] : controller_->bools) *slot(name) = value;
  for (const auto& t : controller_->transitions) slot(t.parameter);
}

// Finds the bool or adds it as false. The pointer holds only until the next name is added, which
// may move the vector's storage.
bool* Animator::slot(std::string_view name) {
  for (auto& [n, v] : bools_)
    if (n == name) return &v;
  bools_.emplace_back(std::string(name), false);
  return &bools_.back().second;
}

void Animator::setBool(std::string_view name, bool value) {
  bool* v = slot(name);
  if (*v == value) return;
  *v = value;
  settled_ = false;
  if (started() && isActiveAndEnabled()) {
    ensureState();
    follow();
  }
}

bool Animator::getBool(std::string_view name) const {
  for (const auto& [n, v] : bools_)
    if (n == name) return v;
  return false;
}

const std::string& Animator::stateName() const {
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

// Naming the current state restarts it from its first frame.
bool Animator::play(std::string_view name) {
  const AnimatorState* s = controller_ ? controller_->find(name) : nullptr;
  if (!s) return false;
  enter(*s);
  return true;
}

void Animator::onStart() {
  ensureState();
  follow();
}

void Animator::onFrame() {
  ensureState();
  const float dt = deltaTime();
  // A zero, negative or non-finite step leaves the clock alone; one NaN added here would never
  // leave the sum.
  if (dt > 0 && std::isfinite(dt)) stateTime_ += dt;
  if (!settled_) follow();  // a state entered now starts at its first frame
  if (state_) showFrame();
}

void Animator::ensureState() {
  if (state_ || !controller_) return;
  if (const AnimatorState* s = controller_->initial()) enter(*s);
}

void Animator::follow() {
  if (!state_ || !controller_) return;
  // One transition per look, so two states that point at each other cannot spin forever.
  for (const auto& t : controller_->transitions) {
    // List order is priority: the first transition that fits wins. An empty source fits every
    // state, and the next test skips a transition into the current one.
    if (!t.from.empty() && t.from != state_->name) continue;
    if (t.to == state_->name || getBool(t.parameter) != t.value) continue;
    if (const AnimatorState* next = controller_->find(t.to)) {
      enter(*next);
      return;
    }
  }
  settled_ = true;  // until a bool or the state changes, no look finds another way
}

void Animator::enter(const AnimatorState& state) {
  state_ = &state;
  settled_ = false;
  stateTime_ = 0;
  // No real index is -1, so showFrame() cannot take its early exits and writes the new state's
  // sprite even when its index is again 0.
  frame_ = -1;
  GameObject& object = gameObject();
  auto* renderer = object.get<SpriteRenderer>();
  if (renderer) {
    if (state.tint) {
      // Saved only once, so going from one tinted state to another keeps the colour from before
      // the first tint.
      if (!savedColor_) savedColor_ = renderer->color;
      renderer->color = *state.tint;
    } else if (savedColor_) {
      renderer->color = *savedColor_;
      savedColor_.reset();
    }
  }
  Transform& t = object.transform();
  if (state.scale) {
    if (!savedScale_) savedScale_ = t.localScale();
    t.setLocalScale(*state.scale);
  } else if (savedScale_) {
    t.setLocalScale(*savedScale_);
    savedScale_.reset();
  }
  showFrame();
  if (!state.clip.empty() && engine().clipPlayer()) engine().clipPlayer()(object, state.clip);
}

// Needs a current state. With 4 frames at 10 per second, 0.5 s gives step 5: a looping state shows
// frame 5 % 4 = 1, any other holds frame 3.
void Animator::showFrame() {
  const auto& frames = state_->frames;
  if (frames.empty()) {
    frame_ = 0;
    return;
  }
  const int n = int(frames.size());
  int index = 0;
  const float fps = state_->framesPerSecond;
  if (fps > 0 && std::isfinite(fps)) {
    const double steps = std::floor(double(stateTime_) * fps);
    if (frame_ >= 0 && steps == shownStep_) return;  // most frames: the same picture as the last
    shownStep_ = steps;
    if (!state_->loop)
      index = int(std::min(steps, double(n - 1)));
    else if (steps < 9e18)  // whole and in range: the remainder of integers, far cheaper than fmod
      index = int(static_cast<long long>(steps) % n);
    else
      index = int(std::fmod(steps, double(n)));
  }
  if (index == frame_) return;
  frame_ = index;
  if (auto* renderer = gameObject().get<SpriteRenderer>()) renderer->sprite = frames[size_t(index)];
}

void Animator::describe(Describer& d) {
  bool on = enabled();
  d.field("enabled", on);
  // The describer may have written to the local copy, so a change is passed on through
  // setEnabled().
  if (on != enabled()) setEnabled(on);
  d.value("state", FieldValue::of(stateName()));
  std::vector<FieldValue> list;
  for (const auto& [name, value] : bools_)
    list.push_back(FieldValue::listOf({FieldValue::of(name), FieldValue::of(value)}));
  d.value("bools", FieldValue::listOf(std::move(list)));
}

void Animator::check(std::vector<std::string>& errors) const {
  const std::string where = "Animator on " + gameObject().path();
  if (!controller_) {
    errors.push_back(where + ": no controller");
    return;
  }
  if (!controller_->defaultState.empty() && !controller_->find(controller_->defaultState))
    errors.push_back(where + ": default state '" + controller_->defaultState + "' does not exist");
  for (const auto& t : controller_->transitions) {
    if (!controller_->find(t.to))
      errors.push_back(where + ": a transition goes to unknown state '" + t.to + "'");
    if (!t.from.empty() && !controller_->find(t.from))
      errors.push_back(where + ": a transition leaves unknown state '" + t.from + "'");
  }
  // States that only scale or play a clip need no renderer.
  bool framed = false;
  for (const auto& s : controller_->states) framed = framed || !s.frames.empty() || s.tint;
  if (framed && !gameObject().get<SpriteRenderer>())
    errors.push_back(where + ": its states show frames or tints but the object has no SpriteRenderer");
}

}  // namespace sky
