#include <gtest/gtest.h>

#include <set>

#include "tests/render/render_fixture.h"

// A landscape screen shows the play column (what the lens shows on a 9:16 portrait screen) with
// room at both sides. What the column's sides cut through goes on to the screen's edges.

namespace sky::test {
namespace {

constexpr int kW = 320, kH = 180;
constexpr Rgba kMortar{0x60, 0x60, 0x70, 255};
constexpr Rgba kStone{0xe8, 0xe8, 0xef, 255};

Rgba skyAt(int y) {
  auto mix = [&](int top, int bottom) { return uint8_t(top + (bottom - top) * y / (kH - 1)); };
  return {mix(0x7e, 0xe6), mix(0xc8, 0xf6), mix(0xf5, 0xff), 255};
}

Rgba shaded(Rgba c) {
  auto s = [](uint8_t v) { return uint8_t(v * 0.85f + 0.5f); };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

bool near(Rgba a, Rgba b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

class SideFillTest : public RenderFixture {
 protected:
  SideFillTest() {
    // 128 px a unit on a 320 × 180 screen: the column is 101 px wide, about x 110 to 210.
    render->setScreenSize(kW, kH);
    camera->orthographicSize = kH / (2 * Sprite::kPixelsPerUnit);
    // A sky a little wider than the column, a vertical gradient.
    writeSprite(dir.path(), "sky", 104, kH, [](int, int y) { return skyAt(y); });
    // A wall tile: stone with a mortar course every 12 rows and a dark inner edge (its right side).
    writeSprite(dir.path(), "wall", 16, kH, [](int x, int y) {
      if (x >= 14) return Rgba{0x1d, 0x24, 0x40, 255};
      return y % 12 < 2 ? kMortar : kStone;
    });
  }
  void walls() {
    const float x = 0.39f;  // spans 0.3275 to 0.4525: the column's side (0.3955) cuts through
    spriteAt("wall", {-x, 0}, 5);
    spriteAt("wall", {x, 0}, 5).gameObject().transform().setRotation({0, 1, 0, 0});  // mirrored
  }
  std::set<uint32_t> coloursDown(SDL_Surface* s, int x) {
    std::set<uint32_t> seen;
    for (int y = 0; y < kH; ++y) {
      const Rgba c = pixelAt(s, x, y);
      seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    return seen;
  }
};

TEST_F(SideFillTest, TheSkyGradientGoesOnAtBothSides) {
  spriteAt("sky", {0, 0}, -100);
  SDL_Surface* s = frame();
  keepShot("side_fill_sky");
  for (int x : {2, 60, 260, 317})
    for (int y : {0, 45, 90, 135, 179})
      EXPECT_TRUE(near(pixelAt(s, x, y), shaded(skyAt(y))))
          << "x " << x << ", y " << y << ": " << pixelAt(s, x, y);
  EXPECT_GT(coloursDown(s, 10).size(), 40u) << "a gradient, not a flat band";
  EXPECT_EQ(pixelAt(s, 160, 90), skyAt(90)) << "the column itself is drawn as it was";
}

TEST_F(SideFillTest, WallsGoOnWithTheirCoursesOverTheSky) {
  spriteAt("sky", {0, 0}, -100);
  walls();
  SDL_Surface* s = frame();
  keepShot("side_fill_walls");
  for (int x : {5, 40, 280, 315}) {
    EXPECT_TRUE(near(pixelAt(s, x, 6), shaded(kStone))) << x << ": " << pixelAt(s, x, 6);
    EXPECT_TRUE(near(pixelAt(s, x, 12), shaded(kMortar))) << x << ": " << pixelAt(s, x, 12);
    EXPECT_TRUE(near(pixelAt(s, x, 120), shaded(kMortar))) << x << ": " << pixelAt(s, x, 120);
  }
  // The wall's inner edge stays where it is; the carried-out part shows none of it.
  EXPECT_EQ(coloursDown(s, 30).count(0x1d2440), 0u);
  // The mirrored right wall shows the left one's courses row for row (it was once a pixel off).
  for (int y = 0; y < kH; ++y) EXPECT_EQ(pixelAt(s, 110, y), pixelAt(s, kW - 1 - 110, y)) << "row " << y;
}

TEST_F(SideFillTest, OffOrOnAPortraitScreenNothingIsCarriedOut) {
  spriteAt("sky", {0, 0}, -100);
  walls();
  camera->fillSides = false;
  SDL_Surface* s = frame();
  EXPECT_EQ(coloursDown(s, 10), (std::set<uint32_t>{0x7ec8f5})) << "the flat background, as asked";

  // 9:16: the column is the whole screen, and the picture is the same with the fill on or off.
  camera->fillSides = true;
  render->setScreenSize(90, 160);
  camera->orthographicSize = 160 / (2 * Sprite::kPixelsPerUnit);
  std::vector<Rgba> on, off;
  for (bool fill : {true, false}) {
    camera->fillSides = fill;
    SDL_Surface* p = frame();
    for (int y = 0; y < 160; y += 7)
      for (int x = 0; x < 90; x += 3) (fill ? on : off).push_back(pixelAt(p, x, y));
  }
  EXPECT_EQ(on, off);
}

TEST_F(SideFillTest, AnExplicitColumnWidthMovesTheSides) {
  spriteAt("sky", {0, 0}, -100);
  walls();
  camera->columnWidth = 1.0f;  // sides at ±0.5, beyond the walls (0.4525) and the sky (0.406)
  SDL_Surface* s = frame();
  EXPECT_EQ(coloursDown(s, 10), (std::set<uint32_t>{0x7ec8f5})) << "nothing crosses ±0.5";
  EXPECT_EQ(described(*camera).at("columnWidth").f, 1.0f);
  EXPECT_TRUE(described(*camera).at("fillSides").b);
}

}  // namespace
}  // namespace sky::test
