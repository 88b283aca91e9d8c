/*
 * Checks that the camera lens and the canvas panel fit themselves to the screen's size, safe area
 * and platform. ScreenEngine supplies an engine with a UiSystem that holds the screen; a test adds
 * S_C_CameraRatio or S_C_CanvasRatio to an object, runs a frame and reads back the lens size or
 * the anchors. Later changes go through UiSystem::setScreen and take effect in the next frame.
 * Many sizes are compared exactly in single precision, so the order of operations in the expected
 * values matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/ui_system.h"
#include "game/screen/s_c_camera_ratio.h"
#include "game/screen/s_c_canvas_ratio.h"

namespace sky {
namespace {

// An engine whose interface knows a screen (no render system: nothing is drawn).
struct ScreenEngine {
  Engine engine;
  UiSystem* ui = nullptr;

  // Screen and platform are set before a test creates objects, so the first frame already fits to
  // them.
  ScreenEngine(int width, int height, PlatformKind platform) {
    engine.log().setEcho(false);
    // The engine takes ownership of the system, so ui is valid as long as engine lives.
    ui = &engine.addSystem(std::make_unique<UiSystem>(engine));
    Screen s;
    s.setSize(width, height);
    ui->setScreen(s);
    engine.device().setPlatform(platform);
  }
  // Copies the current screen and replaces just the safe area, so the size given earlier stays.
  void safeArea(Screen::Rect r) {
    Screen s = ui->screen();
    s.safeArea = r;
    ui->setScreen(s);
  }
};

struct Lens {
  Camera* camera = nullptr;
  VirtualCamera* lens = nullptr;
};

// The ratio behaviour sits on the virtual camera's object, while the column width it works out is
// read from the separate main camera. lensSize is the size the scene starts with, before any
// fitting.
Lens cameraRig(Engine& e, float lensSize) {
  GameObject& cam = e.world().create("Main Camera");
  cam.setTag("MainCamera");
  Lens l;
  l.camera = &cam.add<Camera>();
  GameObject& vcam = e.world().create("CM vcam");
  l.lens = &vcam.add<VirtualCamera>();
  l.lens->orthographicSize = lensSize;
  vcam.add<S_C_CameraRatio>();
  return l;
}

// An orthographic size is half the visible height, so the visible width is 2 * size * w / h.
// Solving for width 5 at 1080x1920 gives 5 * 1920 / 1080 / 2 = 4.444, and at 1080x2400 it gives
// 5.556. The scene's lens size, 5, thus serves as the world width to keep.
TEST(CameraRatio, TheLensShowsTheSameWorldWidthOnEveryPhone) {
  struct Case {
    int w, h;
    PlatformKind platform;
    float size;
  };
  const Case cases[] = {
      {1080, 1920, PlatformKind::Phone, 4.4444447f}, {1080, 2400, PlatformKind::Phone, 5.5555553f},
      {1440, 3200, PlatformKind::Phone, 5.5555553f}, {1080, 1920, PlatformKind::Desktop, 4.4444447f},
      {1536, 2048, PlatformKind::Phone, 3.3333333f},  // a 3:4 tablet: width 5 too
      {1080, 1920, PlatformKind::WindowsDesktop, 5},  // the desktop player keeps its lens
      {1920, 1080, PlatformKind::WindowsDesktop, 5},
  };
  for (const Case& c : cases) {
    ScreenEngine s(c.w, c.h, c.platform);
    Lens l = cameraRig(s.engine, 5);
    s.engine.frame(0.02);
    EXPECT_EQ(l.lens->orthographicSize, c.size) << c.w << "x" << c.h << " " << platformName(c.platform);
    EXPECT_EQ(l.camera->columnWidth, 5) << "the column is the world width, the desktop player too";
    // The desktop player is left out because its lens stays at 5: at 1080x1920 it sees 2 * 5 *
    // 0.5625 = 5.625 units, not 5.
    if (c.platform != PlatformKind::WindowsDesktop) {
      EXPECT_NEAR(2 * c.size * float(c.w) / float(c.h), 5.0f, 1e-5f) << c.w << "x" << c.h;
    }
  }
}

// Wider than a 3:4 tablet (a square or landscape window): the view keeps that tablet's height, and
// the screen sees past the 5-unit column at both sides (which the drawing fills from its edges).
TEST(CameraRatio, AWideWindowKeepsTheColumnAndATabletsHeight) {
  // Fitting width 5 to 1920x1080 would need a size of about 1.41 and show very little height. The
  // size stays at the 3:4 value 3.333 instead, so that window sees about 11.85 units across.
  for (auto [w, h] : {std::pair{1000, 1000}, std::pair{1920, 1080}, std::pair{3440, 1440}}) {
    ScreenEngine s(w, h, PlatformKind::Desktop);
    Lens l = cameraRig(s.engine, 5);
    s.engine.frame(0.02);
    // The multiplication, division and halving are written out in this order because the
    // comparison is exact and each step rounds.
    EXPECT_EQ(l.lens->orthographicSize, ((5 * 4.0f) / 3.0f) * 0.5f) << w << "x" << h << ": what 3:4 gets";
    EXPECT_GT(2 * l.lens->orthographicSize * float(w) / float(h), 5.0f);
    EXPECT_EQ(l.camera->columnWidth, 5);
  }
}

// A resized window, full screen on and off, a phone turned: each new screen is fitted at once from
// the scene's width, never from the last fit; the desktop player keeps its lens through them all.
TEST(CameraRatio, FollowsEveryScreenChangeFromTheScenesWidth) {
  struct Step {
    int w, h;
    float size;
  };
  // A fit that started from the last result would fail at the first step: taking 4.444 as the
  // width gives 4.938 at 1080x2400, not 5.556. The repeated 540x960 checks that an unchanged
  // screen leaves the lens as it is.
  const Step steps[] = {{1080, 2400, 5.5555553f}, {1920, 1080, ((5 * 4.0f) / 3.0f) * 0.5f},
                        {540, 960, 4.4444447f},   {540, 960, 4.4444447f},
                        {1080, 1920, 4.4444447f}, {2400, 1080, ((5 * 4.0f) / 3.0f) * 0.5f}};
  for (PlatformKind platform : {PlatformKind::Phone, PlatformKind::Desktop, PlatformKind::WindowsDesktop}) {
    ScreenEngine s(1080, 1920, platform);
    Lens l = cameraRig(s.engine, 5);
    s.engine.frame(0.02);
    for (const Step& step : steps) {
      Screen next;
      next.setSize(step.w, step.h);
      s.ui->setScreen(next);
      s.engine.frame(0.02);
      const float want = platform == PlatformKind::WindowsDesktop ? 5 : step.size;
      EXPECT_EQ(l.lens->orthographicSize, want) << step.w << "x" << step.h << " " << platformName(platform);
    }
  }
}

// Zero, negative, NaN and infinite sizes give no usable width, so the lens must keep the value and
// the column width stay 0.
TEST(CameraRatio, LeavesANonsenseLensAlone) {
  for (float bad : {0.0f, -3.0f, NAN, INFINITY}) {
    ScreenEngine t(1080, 1920, PlatformKind::Phone);
    Lens m = cameraRig(t.engine, bad);
    t.engine.frame(0.02);
    const float got = m.lens->orthographicSize;
    // NaN is not equal to itself, so that case needs isnan on both sides.
    EXPECT_TRUE(got == bad || (std::isnan(bad) && std::isnan(got))) << bad;
    EXPECT_EQ(m.camera->columnWidth, 0) << "no column from a lens that shows nothing";
    EXPECT_GT(m.camera->usableSize(), 0) << "the camera still draws";
  }
}

// validate must report exactly one error, and it must name the object so that the fault can be
// found in the scene. Running a frame afterwards must still work.
TEST(CameraRatio, WithoutAVirtualCameraItIsASceneFault) {
  Engine e;
  e.log().setEcho(false);
  auto& r = e.world().create("Lonely").add<S_C_CameraRatio>();
  std::vector<std::string> errors;
  r.validate(errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Lonely: S_C_CameraRatio needs a VirtualCamera"), std::string::npos);
  e.frame(0.02);  // and nothing breaks
}

// safe is in pixels, as x, y, width and height from the bottom left; min and max are the expected
// anchors as fractions of the screen.
struct CanvasCase {
  const char* name;
  int w, h;
  Screen::Rect safe;
  PlatformKind platform;
  Vec2 min, max;
};

TEST(CanvasRatio, ThePanelCoversTheSafeAreaOrTheDesktopColumn) {
  const CanvasCase cases[] = {
      {"48 px out at the bottom, 120 at the top",
       1080,
       2400,
       {0, 48, 1080, 2232},
       PlatformKind::Phone,
       {0, 48.0f / 2400.0f},
       {1, 2280.0f / 2400.0f}},
      {"no insets", 1080, 1920, {0, 0, 1080, 1920}, PlatformKind::Phone, {0, 0}, {1, 1}},
      {"the desktop player: the middle 40 %",
       1080,
       2400,
       {0, 48, 1080, 2232},
       PlatformKind::WindowsDesktop,
       {0.3f, 48.0f / 2400.0f},
       {0.7f, 2280.0f / 2400.0f}},
      {"a notch at the side of a landscape phone",
       2400,
       1080,
       {120, 0, 2160, 1080},
       PlatformKind::Phone,
       {0.05f, 0},
       {0.95f, 1}},
      {"a desktop window is no desktop player",
       960,
       540,
       {0, 0, 960, 540},
       PlatformKind::Desktop,
       {0, 0},
       {1, 1}},
  };
  for (const CanvasCase& c : cases) {
    ScreenEngine s(c.w, c.h, c.platform);
    s.safeArea(c.safe);
    GameObject& root = s.engine.world().create("Canvas");
    root.add<RectTransform>();
    root.add<Canvas>();
    GameObject& panel = s.engine.world().create("SafeArea", &root);
    RectTransform& rect = panel.add<RectTransform>();
    panel.add<S_C_CanvasRatio>();
    s.engine.frame(0.02);
    EXPECT_FLOAT_EQ(rect.anchorMin.x, c.min.x) << c.name;
    EXPECT_FLOAT_EQ(rect.anchorMin.y, c.min.y) << c.name;
    EXPECT_FLOAT_EQ(rect.anchorMax.x, c.max.x) << c.name;
    EXPECT_FLOAT_EQ(rect.anchorMax.y, c.max.y) << c.name;
    // Laid out, the panel is the safe area in pixels (on a phone).
    s.engine.frame(0.02);
    // The desktop player's panel is a column 40 % wide, so its pixels do not match the safe area's
    // sides.
    if (c.platform != PlatformKind::WindowsDesktop) {
      EXPECT_NEAR(rect.rect().min.x, c.safe.x, 0.01f) << c.name;
      EXPECT_NEAR(rect.rect().min.y, c.safe.y, 0.01f) << c.name;
      EXPECT_NEAR(rect.rect().max.x, c.safe.x + c.safe.width, 0.01f) << c.name;
      EXPECT_NEAR(rect.rect().max.y, c.safe.y + c.safe.height, 0.01f) << c.name;
    }
  }
}

// After the turn the sides are 120 / 2400 = 0.05 and (120 + 2232) / 2400 = 0.98. The last change
// keeps the size and moves just the insets, so watching the size alone would miss it.
TEST(CanvasRatio, FollowsANewScreenOrSafeArea) {
  ScreenEngine s(1080, 2400, PlatformKind::Phone);
  s.safeArea({0, 48, 1080, 2232});
  GameObject& panel = s.engine.world().create("Panel");
  RectTransform& rect = panel.add<RectTransform>();
  panel.add<S_C_CanvasRatio>();
  s.engine.frame(0.02);
  EXPECT_FLOAT_EQ(rect.anchorMin.y, 0.02f);
  Screen turned;
  turned.setSize(2400, 1080);
  turned.safeArea = {120, 0, 2232, 1080};  // the notch at the side now
  s.ui->setScreen(turned);
  s.engine.frame(0.02);
  EXPECT_FLOAT_EQ(rect.anchorMin.x, 0.05f);
  EXPECT_FLOAT_EQ(rect.anchorMin.y, 0);
  EXPECT_FLOAT_EQ(rect.anchorMax.x, 0.98f);
  EXPECT_FLOAT_EQ(rect.anchorMax.y, 1);
  s.safeArea({0, 0, 2400, 1080});  // the same size, the insets gone
  s.engine.frame(0.02);
  EXPECT_FLOAT_EQ(rect.anchorMin.x, 0);
  EXPECT_FLOAT_EQ(rect.anchorMax.x, 1);
}

// Uses exact equality where the tests above allow a few units in the last place: 48 / 2400 must
// give the float 0.02 and 2280 / 2400 the float 0.95.
TEST(CanvasRatio, TheNotchedPhoneIsExactInSinglePrecision) {
  ScreenEngine s(1080, 2400, PlatformKind::Phone);
  s.safeArea({0, 48, 1080, 2232});
  GameObject& panel = s.engine.world().create("SafeArea");
  RectTransform& rect = panel.add<RectTransform>();
  panel.add<S_C_CanvasRatio>();
  s.engine.frame(0.02);
  EXPECT_EQ(rect.anchorMin, Vec2(0, 0.02f));
  EXPECT_EQ(rect.anchorMax, Vec2(1, 0.95f));
}

TEST(CanvasRatio, WithoutARectItIsASceneFaultAndHarmless) {
  ScreenEngine s(1080, 1920, PlatformKind::Phone);
  auto& r = s.engine.world().create("Bare").add<S_C_CanvasRatio>();
  std::vector<std::string> errors;
  r.validate(errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bare: S_C_CanvasRatio needs a RectTransform"), std::string::npos);
  s.engine.frame(0.02);
}

}  // namespace
}  // namespace sky
