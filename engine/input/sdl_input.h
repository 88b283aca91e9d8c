#pragma once
#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/input/input.h"

namespace sky {

/// Input from SDL: the keyboard, the mouse (as the first touch), touch screens, game controllers
/// (left stick as the axis, accelerometer) and the device's own accelerometer.
///
/// The window pumps SDL's events once a frame and hands each to handleEvent(); the engine then
/// polls the state for the frame. Positions are drawing pixels with the origin bottom left.
/// With SDL's mouse/touch emulation a gesture arrives twice; the emulated copy is ignored.
class SdlInput : public InputSource {
 public:
  SdlInput() = default;
  /// Closes the controllers and sensors it opened.
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Opens the device's accelerometer when it has one (needs SDL's sensor subsystem). Controllers
  /// open themselves as their "added" events arrive.
  void openSensors();
  /// Whether openSensors() found the device's accelerometer.
  bool hasAccelerometer() const { return sensor_ != nullptr; }
  /// The window's size in SDL's window coordinates and the size it draws at, in pixels
  /// (they differ on high-DPI screens). Touch positions are scaled to the drawing pixels.
  void setViewport(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  /// One event of this frame: keys, mouse, fingers, controllers; focus loss releases everything.
  void handleEvent(const SDL_Event& event);
  /// Keys up and touches ended, as when the window loses focus.
  void releaseAll();
  /// The state for the frame about to run. A key pressed and released since the last poll reads
  /// as held for this frame; a touch that began and ended since then begins now and ends next time.
  void poll(InputFrame& frame) override;

  /// Left-stick dead zone, as a share of the full throw.
  static constexpr float kStickDeadZone = 0.2f;
  static constexpr size_t kMaxTouches = 10;

 private:
  struct Finger {
    bool mouse = false;
    SDL_FingerID id = 0;
    Vec2 position;  // drawing pixels, origin bottom left
    Vec2 delta;     // moved since the last poll
    bool began = true;
    bool ended = false;
    bool reported = false;  // its end was polled: gone
  };
  struct Controller {
    SDL_GameController* pad = nullptr;
    SDL_JoystickID instance = -1;
    bool accelerometer = false;
  };

  void handleKey(const SDL_KeyboardEvent& key);
  void handleMouse(const SDL_Event& event);
  void handleFinger(const SDL_TouchFingerEvent& finger, Uint32 type);
  void addController(int deviceIndex);
  void removeController(SDL_JoystickID instance);
  Finger* find(bool mouse, SDL_FingerID id);
  void press(bool mouse, SDL_FingerID id, Vec2 position);
  void move(bool mouse, SDL_FingerID id, Vec2 position);
  void lift(bool mouse, SDL_FingerID id, Vec2 position);
  Vec2 fromWindow(int x, int y) const;
  Vec2 fromNormalised(float x, float y) const;
  bool down(SDL_Scancode code) const { return held_[code] || tapped_[code]; }
  float stickAxis() const;
  Vec3 acceleration() const;

  std::bitset<SDL_NUM_SCANCODES> held_;
  std::bitset<SDL_NUM_SCANCODES> tapped_;  // went down since the last poll
  std::vector<Finger> fingers_;            // in the order they touched
  std::vector<Controller> controllers_;
  SDL_Sensor* sensor_ = nullptr;
  int windowWidth_ = 1, windowHeight_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
};

}  // namespace sky
