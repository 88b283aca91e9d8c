/*
 * Turns what an input source reports into the frame state the game reads. Input::update() saves
 * the last frame's keys, lets the source write into the shared frame, then cleans that frame in
 * place before the getters read it. The scripted source fills a frame from values set by hand and
 * ages its one touch by a phase per poll.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
float clean(float v, float limit) {
  // std::clamp would let NaN through, since its comparisons with NaN are false. Infinity also
  // becomes 0 here, not the limit.
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -limit, limit);
}
}  // namespace

bool keyFromName(std::string_view name, Key& out) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"1", Key::Digit1},    {"2", Key::Digit2},     {"3", Key::Digit3},  {"4", Key::Digit4},
      {"5", Key::Digit5},    {"6", Key::Digit6},     {"left", Key::Left}, {"right", Key::Right},
      {"space", Key::Space}, {"escape", Key::Escape}};
  for (auto& [n, k] : kNames)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}

float keyboardSteering(bool left, bool right, float otherwise) {
  const float keys = float(right) - float(left);
  return keys != 0 ? keys : otherwise;
}

void ScriptedInput::setTouch(TouchPhase phase, Vec2 delta) {
  touchDown_ = true;
  touch_.phase = phase;
  // Only a Moved touch carries a delta: Stationary with {5, 0} reports no movement.
  touch_.deltaPosition = phase == TouchPhase::Moved ? delta : Vec2{};
}

void ScriptedInput::poll(InputFrame& frame) {
  frame = frame_;
  // Steers the copy and leaves frame_ alone, so the scripted axis value is back once the keys are
  // up.
  frame.horizontal = keyboardSteering(frame_.keysHeld[size_t(Key::Left)], frame_.keysHeld[size_t(Key::Right)],
                                      frame_.horizontal);
  frame.touches.clear();
  if (!touchDown_) return;
  frame.touches.push_back(touch_);
  // One frame of began or ended, as a finger gives.
  if (touch_.phase == TouchPhase::Began)
    touch_.phase = TouchPhase::Stationary;
  else if (touch_.phase == TouchPhase::Ended)
    touchDown_ = false;
}

void Input::update() {
  // Must come before the poll, or getKeyDown() would compare the new keys with themselves.
  previousKeys_ = frame_.keysHeld;
  if (source_) source_->poll(frame_);
  sanitize(frame_);
}

void Input::sanitize(InputFrame& f) {
  f.horizontal = clean(f.horizontal, 1.0f);
  f.acceleration = {clean(f.acceleration.x, kMaxAcceleration), clean(f.acceleration.y, kMaxAcceleration),
                    clean(f.acceleration.z, kMaxAcceleration)};
  for (auto& t : f.touches) {
    // One bad component drops the whole movement: {5000, 3} becomes {0, 0}, while exactly 4000
    // still passes. Began and Ended keep their phase, so a press or release is not lost.
    const bool absurd = !std::isfinite(t.deltaPosition.x) || !std::isfinite(t.deltaPosition.y) ||
                        std::fabs(t.deltaPosition.x) > kMaxTouchDelta ||
                        std::fabs(t.deltaPosition.y) > kMaxTouchDelta;
    if (absurd) {  // a glitch, not a swipe: keep the finger, drop the movement
      t.deltaPosition = {};
      if (t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    if (!std::isfinite(t.position.x) || !std::isfinite(t.position.y)) t.position = {};
  }
}

float Input::getAxis(std::string_view name) const { return name == "Horizontal" ? frame_.horizontal : 0.0f; }

Touch Input::getTouch(int index) const {
  if (index < 0 || index >= int(frame_.touches.size())) return {};
  return frame_.touches[size_t(index)];
}

}  // namespace sky
