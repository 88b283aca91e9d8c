/*
 * Gathers SDL events into key bits, fingers and open controllers, and sums them up as one frame
 * per poll. Mouse and touch events are converted to drawing pixels and then share the same press,
 * move and lift steps. poll() reads this state and uses up what lasts one frame: tapped keys,
 * finger movement and fingers whose end was reported. Sticks and accelerometers are queried from
 * SDL at poll time instead. Events meant for a frame must be handled before its poll, with the
 * viewport already set, because positions are converted as they arrive.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

// The main keyboard row, by position: the same keys on every layout.
constexpr std::pair<SDL_Scancode, Key> kKeys[] = {
    {SDL_SCANCODE_1, Key::Digit1},      {SDL_SCANCODE_2, Key::Digit2},       {SDL_SCANCODE_3, Key::Digit3},
    {SDL_SCANCODE_4, Key::Digit4},      {SDL_SCANCODE_5, Key::Digit5},       {SDL_SCANCODE_6, Key::Digit6},
    {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right},    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},  // a phone's back button
};

float stickValue(Sint16 raw, float deadZone) {
  // Sint16 reaches -32768, which divides to just below -1, hence the clamp.
  const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
  const float size = std::fabs(v);
  if (size <= deadZone) return 0;
  // Rescales what lies beyond the dead zone so the value grows from 0 instead of jumping: with a
  // zone of 0.2, a throw of 0.6 gives 0.4 / 0.8 = 0.5.
  return std::copysign((size - deadZone) / (1.0f - deadZone), v);
}

}  // namespace

SdlInput::~SdlInput() {
  for (auto& c : controllers_) SDL_GameControllerClose(c.pad);
  if (sensor_) SDL_SensorClose(sensor_);
}

void SdlInput::openSensors() {
  if (sensor_ || !SDL_WasInit(SDL_INIT_SENSOR)) return;
  // Keeps the first accelerometer that opens; a failed open leaves sensor_ null and the search
  // goes on.
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && (sensor_ = SDL_SensorOpen(i))) return;
}

void SdlInput::setViewport(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  // At least 1, because fromWindow() divides by the window size.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
}

void SdlInput::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(e.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      handleMouse(e);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      handleFinger(e.tfinger, e.type);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      addController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      removeController(e.cdevice.which);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      break;
    default:
      break;
  }
}

void SdlInput::handleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  // The range check keeps the bitset index valid. Skipping repeats means one cannot bring back a
  // key that releaseAll() let go.
  if (code < 0 || code >= SDL_NUM_SCANCODES || key.repeat) return;
  const bool isDown = key.type == SDL_KEYDOWN;
  held_[code] = isDown;
  if (isDown) tapped_[code] = true;
}

void SdlInput::handleMouse(const SDL_Event& e) {
  // A touch screen's emulated mouse: the finger events carry the same gesture.
  if (e.type == SDL_MOUSEMOTION) {
    if (e.motion.which != SDL_TOUCH_MOUSEID) move(true, 0, fromWindow(e.motion.x, e.motion.y));
    return;
  }
  const SDL_MouseButtonEvent& b = e.button;
  if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
  if (e.type == SDL_MOUSEBUTTONDOWN)
    press(true, 0, fromWindow(b.x, b.y));
  else
    lift(true, 0, fromWindow(b.x, b.y));
}

void SdlInput::handleFinger(const SDL_TouchFingerEvent& f, Uint32 type) {
  // The mouse's emulated finger: the mouse events carry the same drag.
  if (f.touchId == SDL_MOUSE_TOUCHID) return;
  const Vec2 at = fromNormalised(f.x, f.y);
  if (type == SDL_FINGERDOWN)
    press(false, f.fingerId, at);
  else if (type == SDL_FINGERUP)
    lift(false, f.fingerId, at);
  else
    move(false, f.fingerId, at);
}

// The mouse matches by its flag alone, a finger by its id. Ended entries are skipped, so an id
// used again before the next poll starts a new finger. The pointer is good only until fingers_
// changes.
SdlInput::Finger* SdlInput::find(bool mouse, SDL_FingerID id) {
  for (auto& f : fingers_)
    if (f.mouse == mouse && (mouse || f.id == id) && !f.ended) return &f;
  return nullptr;
}

void SdlInput::press(bool mouse, SDL_FingerID id, Vec2 position) {
  // Fingers that ended but are not yet polled away still count towards the limit.
  if (find(mouse, id) || fingers_.size() >= kMaxTouches) return;
  Finger f;
  f.mouse = mouse;
  f.id = id;
  f.position = position;
  fingers_.push_back(f);
}

void SdlInput::move(bool mouse, SDL_FingerID id, Vec2 position) {
  Finger* f = find(mouse, id);
  if (!f) return;  // a mouse moving with no button down is no touch
  // Adds up over all motion since the last poll: x going 10, 14, 11 gives 4 - 3 = 1.
  f->delta = {f->delta.x + position.x - f->position.x, f->delta.y + position.y - f->position.y};
  f->position = position;
}

void SdlInput::lift(bool mouse, SDL_FingerID id, Vec2 position) {
  Finger* f = find(mouse, id);
  if (!f) return;
  // Takes in the last stretch of movement. It must run before `ended` is set, since find() would
  // then no longer see this finger.
  move(mouse, id, position);
  f->ended = true;
}

void SdlInput::releaseAll() {
  // tapped_ stays, so a key pressed since the last poll still reads as held once. Fingers are
  // marked, not erased, so that poll() can report their end.
  held_.reset();
  for (auto& f : fingers_) f.ended = true;
}

Vec2 SdlInput::fromWindow(int x, int y) const {
  const float sx = float(pixelWidth_) / float(windowWidth_);
  const float sy = float(pixelHeight_) / float(windowHeight_);
  // SDL's y runs down, so it is flipped: y = 100 in a window 600 high, drawn at 1200, becomes 1200
  // - 200 = 1000.
  return {float(x) * sx, float(pixelHeight_) - float(y) * sy};
}

Vec2 SdlInput::fromNormalised(float x, float y) const {
  return {x * float(pixelWidth_), (1.0f - y) * float(pixelHeight_)};
}

void SdlInput::poll(InputFrame& frame) {
  frame.touches.clear();
  for (auto& f : fingers_) {
    Touch t;
    t.position = f.position;
    // Tested before `ended`, so a tap that fits between two polls still gives Began now and Ended
    // next time.
    if (f.began) {
      t.phase = TouchPhase::Began;  // a finger's first frame has no movement yet
      f.began = false;
    } else if (f.ended) {
      t.phase = TouchPhase::Ended;  // reported once, after its began frame
      t.deltaPosition = f.delta;
      f.reported = true;
    } else {
      const bool moved = f.delta.x != 0 || f.delta.y != 0;
      t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
      t.deltaPosition = f.delta;
    }
    // Cleared for a Began finger too: movement before its first poll shows in the position but
    // never as a delta.
    f.delta = {};
    frame.touches.push_back(t);
  }
  std::erase_if(fingers_, [](const Finger& f) { return f.reported; });

  frame.keysHeld.fill(false);
  // Combined with "or" because two scancodes map to Escape; a plain assignment would let the idle
  // back button clear a held Escape key.
  for (auto [code, key] : kKeys) frame.keysHeld[size_t(key)] = frame.keysHeld[size_t(key)] || down(code);
  // A and D steer the axis only; they are not in kKeys, so keysHeld does not show them.
  const bool left = down(SDL_SCANCODE_LEFT) || down(SDL_SCANCODE_A);
  const bool right = down(SDL_SCANCODE_RIGHT) || down(SDL_SCANCODE_D);
  frame.horizontal = keyboardSteering(left, right, stickAxis());
  frame.acceleration = acceleration();
  // Comes last because down() reads these bits for both the keys and the axis.
  tapped_.reset();
}

// The first controller that steers wins, its stick before its D-pad. A centred stick with no D-pad
// side, or both, passes the turn to the next controller.
float SdlInput::stickAxis() const {
  for (auto& c : controllers_) {
    const float v = stickValue(SDL_GameControllerGetAxis(c.pad, SDL_CONTROLLER_AXIS_LEFTX), kStickDeadZone);
    if (v != 0) return v;
    const bool left = SDL_GameControllerGetButton(c.pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const bool right = SDL_GameControllerGetButton(c.pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    if (left != right) return right ? 1.0f : -1.0f;
  }
  return 0;
}

Vec3 SdlInput::acceleration() const {
  // SDL gives m/s² with the reaction to gravity (+z face up); the game reads g with gravity itself.
  float data[3] = {0, 0, 0};
  bool read = false;
  // The first controller that gives a reading wins; the device's own sensor is the fallback, and
  // no reading at all gives zero.
  for (auto& c : controllers_)
    if (c.accelerometer && SDL_GameControllerGetSensorData(c.pad, SDL_SENSOR_ACCEL, data, 3) == 0) {
      read = true;
      break;
    }
  if (!read && sensor_) read = SDL_SensorGetData(sensor_, data, 3) == 0;
  if (!read) return {};
  // Lying face up, a device reads about +9.81 in z, which becomes -1 g.
  return {-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY, -data[2] / SDL_STANDARD_GRAVITY};
}

void SdlInput::addController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The index only serves to open the device; removal events carry the instance id, so that is
  // what is stored and compared.
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (auto& c : controllers_)
    if (c.instance == instance) return;  // SDL announces pads present at start-up too
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  Controller c;
  c.pad = pad;
  c.instance = instance;
  // True only if the sensor exists and could be switched on; without it the controller still
  // steers.
  c.accelerometer = SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) &&
                    SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
  controllers_.push_back(c);
}

void SdlInput::removeController(SDL_JoystickID instance) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
    if (it->instance == instance) {
      SDL_GameControllerClose(it->pad);
      controllers_.erase(it);
      return;
    }
}

}  // namespace sky
