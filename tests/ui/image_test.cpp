/*
 * Checks how images reach the screen, at two levels. PaintBench hands quads straight to UiPainter
 * on a software surface, which makes borders and fill cuts exact to the pixel. The later tests put
 * Image components on a canvas and run frames through UiEngine. Drawing is synchronous in the
 * first group: clear, paint, then read the surface back.
 */
#include <SDL.h>

#include "engine/render/image.h"
#include "engine/render/ui_paint.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::argb;
using test::kSky;
using test::UiEngine;

constexpr uint32_t kRed = argb(255, 0, 0), kBlue = argb(0, 0, 255), kBlack = argb(0, 0, 0);

// A software canvas and a 30 × 30 texture: a 10 px red frame around a blue middle.
struct PaintBench {
  // The order of these members matters: the renderer is created on the surface, so the surface has
  // to be initialized first.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* frame = nullptr;

  PaintBench() {
    SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(art, nullptr, kRed);
    SDL_Rect middle{10, 10, 10, 10};
    SDL_FillRect(art, &middle, kBlue);
    frame = SDL_CreateTextureFromSurface(renderer, art);
    // Nearest sampling keeps red and blue from blending where the art is stretched, so the tests
    // can compare exact colours.
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    SDL_FreeSurface(art);
  }
  ~PaintBench() {
    // The renderer goes first, because it draws into the surface; destroying it also frees the
    // frame texture.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void clear() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  // (x, y) with y up from the bottom, like the interface.
  uint32_t at(int x, int y) const {
    // Flips y, since surface rows run from the top: in a surface 200 high, y 0 is row 199. The
    // pitch is in bytes, so the row is found with a byte pointer and read as pixels afterwards.
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + (surface->h - 1 - y) * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  ImageQuad quad(UiRect rect, float border, float scale = 1) const {
    ImageQuad q;
    q.rect = rect;
    q.texture = frame;
    q.textureWidth = q.textureHeight = 30;
    q.border = {border, border, border, border};
    q.borderScale = scale;
    return q;
  }
};

TEST(Image, NineSliceKeepsCornersAndEdgesAtTheirSize) {
  PaintBench b;
  UiPainter paint(b.renderer, b.surface->h);
  struct Case {
    const char* what;
    float scale;
    UiRect rect;
    int edge;  // screen pixels of red from each side of the rect
  };
  // The red edge is the border times its scale, 10 × 2 = 20, until two borders no longer fit. In a
  // rect 16 wide, 10 + 10 is too much and each side gets 8.
  const Case cases[] = {
      {"border at sprite size", 1, {{0, 0}, {300, 90}}, 10},
      {"border scaled (a larger canvas)", 2, {{0, 0}, {300, 90}}, 20},
      {"borders wider than the rect share it", 1, {{0, 0}, {16, 90}}, 8},
  };
  for (const Case& c : cases) {
    b.clear();
    paint.image(b.quad(c.rect, 10, c.scale));
    const int w = int(c.rect.width()), h = int(c.rect.height());
    EXPECT_EQ(b.at(c.edge - 1, h / 2), kRed) << c.what;
    EXPECT_EQ(b.at(w - c.edge, h / 2), kRed) << c.what;
    EXPECT_EQ(b.at(w / 2, c.edge - 1), kRed) << c.what;
    EXPECT_EQ(b.at(w / 2, h - c.edge), kRed) << c.what;
    // Borders that share a narrow rect leave no blue between them, so the middle is checked just
    // where there is one.
    if (w > 2 * c.edge) {
      EXPECT_EQ(b.at(c.edge, h / 2), kBlue) << c.what;
      EXPECT_EQ(b.at(w - c.edge - 1, h / 2), kBlue) << c.what;
    }
    EXPECT_EQ(b.at(w, h / 2), kBlack) << c.what << ": nothing past the rect";
  }
}

TEST(Image, BordersThatFillTheRectLeaveNoSeam) {
  PaintBench b;
  UiPainter paint(b.renderer, b.surface->h);
  b.clear();
  // Two borders of 15 use up the whole 30-pixel texture, so no art is left for the middle row.
  paint.image(b.quad({{0, 0}, {300, 31}}, 15));  // 15 + 15 of border, one pixel row left between
  for (int y = 0; y < 31; ++y) EXPECT_NE(b.at(150, y), argb(255, 255, 255)) << "row " << y;
}

TEST(Image, FillAmountCropsPlainAndShortensSliced) {
  PaintBench b;
  UiPainter paint(b.renderer, b.surface->h);
  ImageQuad q = b.quad({{0, 0}, {300, 90}}, 0);
  q.fillAmount = 0.5f;
  b.clear();
  paint.image(q);
  // Half of 300 is 150, so column 149 is the last one drawn. It shows art column 14, inside the
  // blue middle of 10 to 19.
  EXPECT_EQ(b.at(149, 45), kBlue) << "a plain sprite is cropped: the middle of the art shows at the cut";
  EXPECT_EQ(b.at(150, 45), kBlack);

  q = b.quad({{0, 0}, {300, 90}}, 10);
  q.fillAmount = 0.5f;
  b.clear();
  paint.image(q);
  // The sliced image is laid out again in a rect 150 wide: its right border covers 140 to 149 and
  // the blue ends at 139.
  EXPECT_EQ(b.at(149, 45), kRed) << "a sliced one keeps its right edge at the fill";
  EXPECT_EQ(b.at(139, 45), kBlue);
  EXPECT_EQ(b.at(150, 45), kBlack);

  // Zero and negative amounts draw nothing, while NaN counts as a full image.
  for (float fill : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
    q.fillAmount = fill;
    b.clear();
    paint.image(q);
    EXPECT_EQ(b.at(5, 45), std::isnan(fill) ? kRed : kBlack) << fill << " (NaN draws it whole)";
  }
}

TEST(Image, FlatFillInTheCanvasAndPreserveAspect) {
  UiEngine ui(200, 100);
  GameObject& bar = ui.engine.world().create("Bar", &ui.canvas());
  Image& img = bar.add<Image>();
  img.color = {1, 0, 0, 1};
  img.fillAmount = 0.25f;
  ui.frame();
  // A quarter of 200 is 50 pixels, so column 49 is the last red one and column 50 shows the
  // background.
  EXPECT_EQ(ui.pixel(49, 50), kRed);
  EXPECT_EQ(ui.pixel(50, 50), kSky);

  // An icon of 128 × 128 in a wide rect stays square and centred.
  img.sprite = ui.sprites.get("ui_icon_pause");
  ASSERT_TRUE(img.sprite);
  img.preserveAspect = true;
  const UiRect fitted = img.fitted({{0, 0}, {200, 100}});
  // The height of 100 limits the square, and the 100 pixels left over in width are split into 50
  // on each side.
  EXPECT_EQ(fitted, (UiRect{{50, 0}, {150, 100}}));
  img.preserveAspect = false;
  EXPECT_EQ(img.fitted({{0, 0}, {200, 100}}), (UiRect{{0, 0}, {200, 100}}));
}

TEST(Image, AMissingSpriteDrawsNothingAndWarnsOnce) {
  UiEngine ui(100, 100);
  GameObject& o = ui.engine.world().create("Icon", &ui.canvas());
  Image& img = o.add<Image>();
  img.sprite = ui.sprites.get("no_such_sprite");
  // The second request for the same name must not add another log entry.
  img.sprite = ui.sprites.get("no_such_sprite");
  img.color = {1, 0, 0, 1};
  ui.frame();
  EXPECT_FALSE(img.sprite);
  EXPECT_EQ(ui.spriteLog.take().size(), 1u);
  EXPECT_EQ(ui.pixel(50, 50), kRed) << "an empty sprite is a flat colour";
}

}  // namespace
}  // namespace sky
