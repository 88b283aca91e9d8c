/*
 * Checks how sprites are loaded, measured and filtered. The library tests work on a temporary
 * asset folder without any renderer, reading names, sizes and log lines. The bounds and filtering
 * tests use the render fixture, change a transform or the quality level, and look at what the
 * renderer component or the texture then reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/platform/quality.h"
#include "tests/render/render_fixture.h"

namespace sky::test {
namespace {

TEST(SpriteLibrary, SizesAreKnownWithoutARenderer) {
  TempDir dir;
  writeSprite(dir.path(), "plank", 154, 32, [](int, int) { return kWhite; });
  Log log;
  log.setEcho(false);
  SpriteLibrary library(dir.path().string(), log);
  const Sprite s = library.get("plank");
  ASSERT_TRUE(s);
  EXPECT_EQ(s.name(), "plank");
  EXPECT_EQ(s.info()->pixelWidth, 154);
  // 128 px make one world unit: 154 px are 1.203125 units wide and 32 px are 0.25 high.
  EXPECT_FLOAT_EQ(s.worldSize().x, 154 / 128.0f);
  EXPECT_FLOAT_EQ(s.worldSize().y, 0.25f);
  EXPECT_EQ(library.texture(s), nullptr) << "no renderer, nothing drawable";
  EXPECT_EQ(library.get("plank"), s) << "loaded once, shared";
  EXPECT_TRUE(log.take().empty());
}

TEST(SpriteLibrary, AMissingOrDamagedFileGivesAnEmptySpriteAndOneWarning) {
  TempDir dir;
  std::filesystem::create_directories(dir / "sprites");
  std::ofstream(dir / "sprites" / "broken.png") << "not a png at all";
  Log log;
  log.setEcho(false);
  SpriteLibrary library(dir.path().string(), log);
  for (const char* name : {"nothing", "broken", "../escape", ""}) {
    // Each name is asked for three times and the log is emptied once per name, so exactly one line
    // means the failure is remembered and not reported again.
    for (int i = 0; i < 3; ++i) {
      const Sprite s = library.get(name);
      EXPECT_FALSE(s) << name;
      EXPECT_EQ(s.name(), "");
      EXPECT_EQ(s.worldSize(), (Vec2{0, 0}));
    }
    const auto lines = log.take();
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
  }
}

TEST(SpriteLibrary, TheEnvironmentOverridesTheAssetFolder) {
  const char* before = std::getenv("SKYHOP_ASSET_DIR");
  // The value is copied at once, since a later setenv may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  ::setenv("SKYHOP_ASSET_DIR", "/somewhere/else", 1);
  EXPECT_EQ(defaultAssetDir(), "/somewhere/else");
  ::setenv("SKYHOP_ASSET_DIR", "", 1);
  EXPECT_NE(defaultAssetDir(), "") << "an empty variable counts as unset";
  if (before)
    ::setenv("SKYHOP_ASSET_DIR", saved.c_str(), 1);
  else
    ::unsetenv("SKYHOP_ASSET_DIR");
}

using SpriteBoundsTest = RenderFixture;

TEST_F(SpriteBoundsTest, BoundsFollowRotationAndScale) {
  writeSprite(dir.path(), "bar", 64, 16, [](int, int) { return kWhite; });  // 0.5 × 0.125
  struct Case {
    Vec3 euler, scale, extents;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0.25f, 0.0625f, 0}},
      {{0, 0, 90}, {1, 1, 1}, {0.0625f, 0.25f, 0}},
      {{0, 0, 0}, {2, -3, 1}, {0.5f, 0.1875f, 0}},  // a negative scale mirrors, the box stays
      {{0, 180, 0}, {1, 1, 1}, {0.25f, 0.0625f, 0}},
  };
  SpriteRenderer& r = spriteAt("bar", {1, 2, 3});
  // The cases share one renderer, so each sets both rotation and scale. A quarter turn swaps the
  // half sizes 0.25 and 0.0625; the scale (2, -3) gives 0.25 × 2 = 0.5 and 0.0625 × 3 = 0.1875.
  for (const Case& c : cases) {
    r.gameObject().transform().setEulerAngles(c.euler);
    r.gameObject().transform().setLocalScale(c.scale);
    const Bounds b = r.bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-5f);
    EXPECT_NEAR(b.center.y, 2, 1e-5f);
    EXPECT_NEAR(b.extents.x, c.extents.x, 1e-5f) << c.euler.z;
    EXPECT_NEAR(b.extents.y, c.extents.y, 1e-5f) << c.euler.z;
  }
}

using FilteringTest = RenderFixture;

TEST_F(FilteringTest, TheQualityLevelPicksTextureFiltering) {
  spriteAt("white", {0, 0});
  struct Case {
    int level;
    SDL_ScaleMode mode;
  } cases[] = {{4, SDL_ScaleModeLinear}, {1, SDL_ScaleModeNearest}, {2, SDL_ScaleModeLinear}};
  // The sprite stays in place while the level goes from 4 to 1 to 2, so a mode chosen once and
  // kept would fail.
  for (const Case& c : cases) {
    engine.quality().setLevel(c.level);
    frame();
    // Starts as a mode that no case expects, so a value left unwritten cannot pass.
    SDL_ScaleMode mode = SDL_ScaleModeBest;
    ASSERT_EQ(SDL_GetTextureScaleMode(library.texture(library.get("white")), &mode), 0);
    EXPECT_EQ(mode, c.mode) << c.level;
  }
}

}  // namespace
}  // namespace sky::test
