#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace sky {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // pixels, origin bottom left
  Vec2 deltaPosition;  // pixels moved since the last frame
};

enum class Key { Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Left, Right, Space, Escape, Count };
/// "1".."6", "left", "right", "space", "escape"; false for anything else.
bool keyFromName(std::string_view name, Key& out);

/// The "Horizontal" axis as the keyboard steers: -1 with left held, 1 with right held; with neither
/// (or both, which cancel out) `otherwise` steers, a stick or a scripted value.
float keyboardSteering(bool left, bool right, float otherwise);

/// What a source reports for one frame. Sources fill it; Input cleans it up and publishes it.
struct InputFrame {
  float horizontal = 0;
  std::vector<Touch> touches;
  Vec3 acceleration;
  std::array<bool, size_t(Key::Count)> keysHeld{};
};

/// Where input comes from: the SDL source in a window, the scripted source for tests and the driver.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Fills the state for the frame that is about to run.
  virtual void poll(InputFrame& frame) = 0;
};

/// Set from the driver or tests; each value holds until changed. A touch that began or ended
/// moves on to stationary / none after one frame, as a real finger would. The left and right keys
/// steer over the axis, as on a keyboard.
class ScriptedInput : public InputSource {
 public:
  void setAxis(float v) { frame_.horizontal = v; }
  void setAcceleration(Vec3 a) { frame_.acceleration = a; }
  /// phase "none" lifts the touch.
  void setTouchNone() { touchDown_ = false; }
  void setTouch(TouchPhase phase, Vec2 delta = {});
  void setKey(Key key, bool down) { frame_.keysHeld[size_t(key)] = down; }
  void poll(InputFrame& frame) override;

 private:
  InputFrame frame_;
  bool touchDown_ = false;
  Touch touch_;
};

/// The input state read once per frame: the "Horizontal" axis, touches, accelerometer, gyroscope flag
/// and keys. Values that make no sense are clamped or dropped, never passed on as NaN.
class Input {
 public:
  static constexpr float kMaxTouchDelta = 4000.0f;  // pixels per frame; more is a glitch
  static constexpr float kMaxAcceleration = 8.0f;   // g

  /// Reads the source for this frame (phase 1 of the loop).
  void update();
  void setSource(InputSource* source) { source_ = source; }

  /// The "Horizontal" axis in [-1, 1].
  float getAxis(std::string_view name) const;
  int touchCount() const { return int(frame_.touches.size()); }
  /// Touch by index; a default touch when out of range.
  Touch getTouch(int index) const;
  Vec3 acceleration() const { return frame_.acceleration; }
  bool gyroEnabled() const { return gyroEnabled_; }
  void setGyroEnabled(bool on) { gyroEnabled_ = on; }
  /// Whether the device has an accelerometer that reports; the platform says (the window from
  /// SDL's sensors, the browser once device motion arrives). Without one, tilt steering is no
  /// steering, so the game steers by keys and drag instead. True until a platform says otherwise:
  /// the headless driver, the tests and the recordings steer by tilt as they always did.
  bool accelerometerAvailable() const { return accelerometerAvailable_; }
  void setAccelerometerAvailable(bool on) { accelerometerAvailable_ = on; }
  /// Tilt steers: the game asked for it and the device can give it; otherwise keys and drag do.
  bool tiltSteers() const { return gyroEnabled_ && accelerometerAvailable_; }
  bool getKey(Key key) const { return frame_.keysHeld[size_t(key)]; }
  /// Pressed this frame (held now, not held last frame).
  bool getKeyDown(Key key) const { return frame_.keysHeld[size_t(key)] && !previousKeys_[size_t(key)]; }

  /// The interface claims a touch or click that landed on a button, so steering ignores it.
  void consumeTouches() { frame_.touches.clear(); }

 private:
  static void sanitize(InputFrame& frame);
  InputSource* source_ = nullptr;
  InputFrame frame_;
  std::array<bool, size_t(Key::Count)> previousKeys_{};
  bool gyroEnabled_ = false;
  bool accelerometerAvailable_ = true;
};

}  // namespace sky
