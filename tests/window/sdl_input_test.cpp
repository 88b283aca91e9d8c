/*
 * Feeds hand-made SDL events to SdlInput and checks the input frames it gives back. Events gather
 * between polls, and a poll stands for one game frame: it reports the gathered state and moves the
 * touches on to their next phase. The number and order of poll calls are therefore part of what a
 * test says, even where the result is thrown away. Positions go in as window units from the top
 * left, or as fractions for fingers, and come out as drawing pixels from the bottom left.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <ostream>
#include <vector>

#include "engine/input/sdl_input.h"

namespace sky {
namespace {

SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  // SDL_Event is a union whose members begin with the type, so this is the same storage as e.type.
  e.key.type = e.type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

// An ordinary mouse has a plain id such as 0; SDL_TOUCH_MOUSEID in `which` marks a mouse event
// that SDL made from a touch.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1. The default device id only has to
// differ from SDL_MOUSE_TOUCHID, which marks a finger made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class SdlInputTest : public ::testing::Test {
 protected:
  // Window and drawing area have the same size here, so one window unit is one pixel and only the
  // flip of y shows in the results.
  SdlInputTest() { input.setViewport(540, 960, 540, 960); }
  InputFrame poll() {
    InputFrame f;
    input.poll(f);
    return f;
  }
  // The events reach the input with no poll between them, so they belong to the same frame.
  void send(std::initializer_list<SDL_Event> events) {
    for (auto& e : events) input.handleEvent(e);
  }
  SdlInput input;
};

struct AxisCase {
  const char* what;
  std::vector<SDL_Scancode> held;
  float axis;
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.what; }

class KeyboardAxis : public SdlInputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(KeyboardAxis, FromArrowsAndAD) {
  for (SDL_Scancode code : GetParam().held) input.handleEvent(key(code, true));
  EXPECT_EQ(poll().horizontal, GetParam().axis);
}

// Opposite directions cancel to 0, and two keys for the same direction do not add up: left arrow
// with A gives -1, not -2.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardAxis,
    ::testing::Values(AxisCase{"nothing", {}, 0.0f}, AxisCase{"left arrow", {SDL_SCANCODE_LEFT}, -1.0f},
                      AxisCase{"A", {SDL_SCANCODE_A}, -1.0f},
                      AxisCase{"right arrow", {SDL_SCANCODE_RIGHT}, 1.0f},
                      AxisCase{"D", {SDL_SCANCODE_D}, 1.0f},
                      AxisCase{"both arrows", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0.0f},
                      AxisCase{"A and right arrow", {SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, 0.0f},
                      AxisCase{"left arrow and A", {SDL_SCANCODE_LEFT, SDL_SCANCODE_A}, -1.0f},
                      AxisCase{"an unrelated key", {SDL_SCANCODE_W}, 0.0f}));

TEST_F(SdlInputTest, GameKeysByPosition) {
  const std::pair<SDL_Scancode, Key> keys[] = {
      {SDL_SCANCODE_1, Key::Digit1},     {SDL_SCANCODE_2, Key::Digit2},    {SDL_SCANCODE_3, Key::Digit3},
      {SDL_SCANCODE_4, Key::Digit4},     {SDL_SCANCODE_5, Key::Digit5},    {SDL_SCANCODE_6, Key::Digit6},
      {SDL_SCANCODE_LEFT, Key::Left},    {SDL_SCANCODE_RIGHT, Key::Right}, {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_ESCAPE, Key::Escape}};
  // The whole held array is compared, so a scancode that also set a second key would fail.
  // Releasing the key before the next turn keeps the check to one key at a time.
  for (auto [code, k] : keys) {
    input.handleEvent(key(code, true));
    InputFrame f = poll();
    for (size_t i = 0; i < size_t(Key::Count); ++i) EXPECT_EQ(f.keysHeld[i], i == size_t(k)) << int(code);
    input.handleEvent(key(code, false));
    EXPECT_FALSE(poll().keysHeld[size_t(k)]);
  }
}

TEST_F(SdlInputTest, AKeyTappedWithinOneFrameStillCounts) {
  // The key is already up when the frame is polled, so the press has to be remembered for that one
  // poll and forgotten by the next.
  send({key(SDL_SCANCODE_SPACE, true), key(SDL_SCANCODE_SPACE, false)});
  EXPECT_TRUE(poll().keysHeld[size_t(Key::Space)]);
  EXPECT_FALSE(poll().keysHeld[size_t(Key::Space)]);
}

TEST_F(SdlInputTest, MouseDragIsTheFirstTouch) {
  input.handleEvent(mouseMotion(10, 10));  // hovering is no touch
  EXPECT_TRUE(poll().touches.empty());

  input.handleEvent(mouseButton(true, 100, 200));
  InputFrame f = poll();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  // The window is 960 high, so y is 960 - 200 = 760.
  EXPECT_EQ(f.touches[0].position, (Vec2{100, 760}));  // origin bottom left
  EXPECT_EQ(f.touches[0].deltaPosition, (Vec2{0, 0}));

  // From (100, 200) to (110, 190) in two steps of 5. Moving up lowers y in the window but raises
  // it in the result, so the sum is +10 on both axes.
  send({mouseMotion(105, 195), mouseMotion(110, 190)});  // two motions in a frame add up
  f = poll();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(f.touches[0].deltaPosition, (Vec2{10, 10}));

  // With no event since the last poll the touch stays in the list, with its movement back at zero.
  f = poll();
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(f.touches[0].deltaPosition, (Vec2{0, 0}));

  // A released touch is reported once more as Ended and is gone from the poll after that.
  input.handleEvent(mouseButton(false, 110, 190));
  f = poll();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(poll().touches.empty());
}

TEST_F(SdlInputTest, OnlyTheLeftButtonTouches) {
  input.handleEvent(mouseButton(true, 100, 200, 0, SDL_BUTTON_RIGHT));
  EXPECT_TRUE(poll().touches.empty());
}

TEST_F(SdlInputTest, AClickWithinOneFrameBeginsThenEnds) {
  // Both events come before the first poll, yet the phases spread over two polls, so the game sees
  // the beginning as well as the end.
  send({mouseButton(true, 50, 60), mouseButton(false, 50, 60)});
  EXPECT_EQ(poll().touches.at(0).phase, TouchPhase::Began);
  EXPECT_EQ(poll().touches.at(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(poll().touches.empty());
}

TEST_F(SdlInputTest, HighDpiScalesToDrawingPixels) {
  // Twice as many pixels as window units on both axes: x is 100 * 2 = 200 and y is 1920 - 200 * 2
  // = 1520. A motion of one unit gives a delta of 2.
  input.setViewport(540, 960, 1080, 1920);
  input.handleEvent(mouseButton(true, 100, 200));
  EXPECT_EQ(poll().touches.at(0).position, (Vec2{200, 1520}));
  input.handleEvent(mouseMotion(101, 200));
  EXPECT_EQ(poll().touches.at(0).deltaPosition, (Vec2{2, 0}));
}

TEST_F(SdlInputTest, EmulatedCopiesOfAGestureAreIgnored) {
  // The mouse's emulated finger (mouse-touch events) and a touch screen's emulated mouse.
  send({mouseButton(true, 100, 200), finger(SDL_FINGERDOWN, 0, 0.2f, 0.2f, SDL_MOUSE_TOUCHID),
        mouseButton(true, 300, 300, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(poll().touches.size(), 1u);
  // Only the real mouse's way from 100 to 120 may count; the copies move too, and would change the
  // delta or add touches if they were let in.
  send({mouseMotion(120, 200), finger(SDL_FINGERMOTION, 0, 0.25f, 0.2f, SDL_MOUSE_TOUCHID),
        mouseMotion(400, 400, SDL_TOUCH_MOUSEID)});
  InputFrame f = poll();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].deltaPosition, (Vec2{20, 0}));
}

TEST_F(SdlInputTest, FingersAreTouchesInTheOrderTheyLanded) {
  // x is 0.5 * 540 = 270 and y is 960 - 0.25 * 960 = 720.
  input.handleEvent(finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f));
  InputFrame f = poll();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].position, (Vec2{270, 720}));

  send({finger(SDL_FINGERDOWN, 12, 0.1f, 0.9f), finger(SDL_FINGERMOTION, 11, 0.6f, 0.25f)});
  f = poll();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  // The finger moved 0.1 of a width of 540, which is 54; 0.6f and 0.5f do not subtract exactly,
  // hence the tolerance.
  EXPECT_NEAR(f.touches[0].deltaPosition.x, 54.0f, 1e-3f);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Began);

  // The lifted finger keeps its place at index 0 for the frame that reports its end, and only then
  // does the other one move up.
  input.handleEvent(finger(SDL_FINGERUP, 11, 0.6f, 0.25f));
  f = poll();
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  f = poll();
  ASSERT_EQ(f.touches.size(), 1u);  // the second finger is the first touch now
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverything) {
  send({key(SDL_SCANCODE_RIGHT, true), mouseButton(true, 10, 10)});
  // This poll uses up the Began phase, so the next one is free to show what losing focus does.
  poll();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handleEvent(focus);
  InputFrame f = poll();
  EXPECT_EQ(f.horizontal, 0.0f);
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, KeyRepeatsAndReleasesWithoutPressDoNothing) {
  // A repeat arrives for a key whose first press was not seen, and a release for a key that was
  // not down. Neither may be taken for a tap.
  send({key(SDL_SCANCODE_SPACE, true, true), key(SDL_SCANCODE_ESCAPE, false)});
  InputFrame f = poll();
  EXPECT_FALSE(f.keysHeld[size_t(Key::Space)]);
  EXPECT_FALSE(f.keysHeld[size_t(Key::Escape)]);
  EXPECT_EQ(f.acceleration, (Vec3{0, 0, 0}));  // no controller, no sensor
}

}  // namespace
}  // namespace sky
