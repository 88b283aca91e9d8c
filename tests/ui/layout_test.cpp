/*
 * Computes rects, canvas sizes and finished frames, then compares them with values worked out by
 * hand. RectTransform is first checked as plain arithmetic, without an engine. The Canvas tests
 * then build a scene in a UiEngine, run frames and read back scales, layout counts or pixels.
 * Interface y runs up from the bottom of the screen, while surface rows run down from the top, so
 * expected rows have to be flipped.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/render/ui_layout.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::argb;
using test::UiEngine;

// NaN compares unequal to everything, itself included, so it appears only among the inputs and not
// in an expected rect.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RectTransform, ComputesAnchorsAndScaledOffsets) {
  struct Case {
    const char* what;
    Vec2 aMin, aMax, oMin, oMax;
    float scale;
    UiRect want;
  };
  const UiRect parent{{100, 200}, {500, 1000}};  // 400 × 800
  // An edge is the parent's low edge plus anchor times parent size plus offset times scale. For
  // the fixed box, the anchor {0.5, 1} lies at (300, 1000), and the offsets doubled by scale 2 are
  // (-200, -280) and (200, 0), which gives {100, 720} to {500, 1000}.
  const Case cases[] = {
      {"stretch", {0, 0}, {1, 1}, {}, {}, 1, parent},
      {"anchored band", {0.1f, 0.1f}, {0.9f, 0.3f}, {}, {}, 1, {{140, 280}, {460, 440}}},
      {"inset by offsets", {0, 0}, {1, 1}, {40, 40}, {-40, -40}, 0.5f, {{120, 220}, {480, 980}}},
      {"fixed box at the top centre",
       {0.5f, 1},
       {0.5f, 1},
       {-100, -140},
       {100, 0},
       2,
       {{100, 720}, {500, 1000}}},
      {"anchors beyond [0, 1] clamp", {-1, -1}, {2, 2}, {}, {}, 1, parent},
      {"NaN counts as 0", {kNaN, 0}, {1, 1}, {kNaN, 10}, {0, 0}, 1, {{100, 210}, {500, 1000}}},
  };
  for (const Case& c : cases) {
    RectTransform rt;
    rt.anchorMin = c.aMin;
    rt.anchorMax = c.aMax;
    rt.offsetMin = c.oMin;
    rt.offsetMax = c.oMax;
    EXPECT_EQ(rt.compute(parent, c.scale), c.want) << c.what;
  }
}

TEST(RectTransform, PlaceAndStretchHelpers) {
  RectTransform rt;
  // The anchor is the parent's corner (1080, 0), and the position moves the box's own bottom-right
  // corner, its pivot, to (1040, 40). The size then extends left and up, to x 840 and y 180.
  rt.place({1, 0}, {200, 140}, {1, 0}, {-40, 40});  // bottom-right corner, 40 px margins
  EXPECT_EQ(rt.compute({{0, 0}, {1080, 1920}}, 1), (UiRect{{840, 40}, {1040, 180}}));
  EXPECT_EQ(rt.sizeDelta(), (Vec2{200, 140}));
  // The same rect is reused, so stretch must replace everything place has set. The margin is in
  // reference pixels: 40 at scale 0.5 insets every side by 20.
  rt.stretch({0, 0}, {1, 0.5f}, 40);
  EXPECT_EQ(rt.compute({{0, 0}, {1080, 1920}}, 0.5f), (UiRect{{20, 20}, {1060, 940}}));
}

TEST(Canvas, OneLayoutFitsEveryPortraitScreen) {
  struct Case {
    int w, h;
    float scale;
    Vec2 size;  // reference pixels
  };
  // The scale is the smaller of width / 1080 and height / 1920, and the canvas size is the screen
  // divided by it. For the tablet these are 1.42 and 1.067, so 1.067 wins and the canvas is 1536 /
  // 1.067 = 1440 wide and 1920 high.
  const Case cases[] = {
      {1080, 1920, 1, {1080, 1920}},         // the reference
      {720, 1280, 2.f / 3.f, {1080, 1920}},  // same aspect, smaller
      {1080, 2400, 1, {1080, 2400}},         // tall phone: taller canvas, same width
      {1440, 3200, 4.f / 3.f, {1080, 2400}},
      {1536, 2048, 2048.f / 1920.f, {1440, 1920}},  // tablet: wider canvas, same height
      {0, 0, 1.f / 1920.f, {1920, 1920}},           // a zero screen counts as 1 × 1 pixel
  };
  for (const Case& c : cases) {
    Screen s;
    s.setSize(c.w, c.h);
    // Built from the sizes Screen has stored rather than from the raw case, so the zero screen
    // arrives here as 1 × 1.
    UiEngine ui(s.width, s.height);
    GameObject& canvas = ui.canvas();
    const float k = Canvas::scaleFor(s);
    EXPECT_FLOAT_EQ(k, c.scale) << c.w << "x" << c.h;
    const Vec2 size = canvas.get<Canvas>()->size();
    EXPECT_NEAR(size.x, c.size.x, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(size.y, c.size.y, 0.01f) << c.w << "x" << c.h;
    // Taking the smaller ratio means that neither side falls below the reference, so a layout
    // designed for 1080 × 1920 has room everywhere. The 0.01 absorbs float rounding.
    EXPECT_GE(size.x, Canvas::kReferenceWidth - 0.01f);
    EXPECT_GE(size.y, Canvas::kReferenceHeight - 0.01f);
  }
}

TEST(Canvas, SafeAreaInReferencePixelsAndAsAnchors) {
  UiEngine ui(1080, 2400);
  Canvas& canvas = *ui.canvas().get<Canvas>();
  // Until a safe area is set, the whole screen counts as safe.
  EXPECT_EQ(canvas.safeAnchorMin(), (Vec2{0, 0}));
  EXPECT_EQ(canvas.safeAnchorMax(), (Vec2{1, 1}));
  // A notch of 120 px at the top and a home bar of 48 px at the bottom.
  ui.render->screen().safeArea = {0, 48, 1080, 2232};
  // The rect is x, y, width, height with y from the bottom, so the anchors are 48 / 2400 = 0.02
  // and (48 + 2232) / 2400 = 0.95.
  EXPECT_FLOAT_EQ(canvas.safeAnchorMin().y, 0.02f);
  EXPECT_FLOAT_EQ(canvas.safeAnchorMax().y, 0.95f);
  EXPECT_EQ(canvas.safeArea(), (UiRect{{0, 48}, {1080, 2280}}));

  ui.render->setScreenSize(540, 1200);  // half the pixels: the same reference layout
  // Safe areas are in screen pixels, so the halved screen needs halved numbers. Dividing by the
  // scale 0.5 gives 48 and 2280 again.
  ui.render->screen().safeArea = {0, 24, 540, 1116};
  EXPECT_EQ(canvas.safeArea(), (UiRect{{0, 48}, {1080, 2280}}));
  // A safe area reaching off the screen still gives anchors in [0, 1].
  ui.render->screen().safeArea = {-10, -10, 2000, 5000};
  EXPECT_EQ(canvas.safeAnchorMin(), (Vec2{0, 0}));
  EXPECT_EQ(canvas.safeAnchorMax(), (Vec2{1, 1}));
}

// A still interface is laid out once; whatever a layout reads, changed, lays it out again in the
// same frame: the screen and its safe area, a rect's anchors, activation, a text, the sort order,
// a new object.
TEST(Canvas, LaysOutAgainOnlyWhenSomethingItReadsChanged) {
  UiEngine ui(1080, 1920);
  GameObject& canvas = ui.canvas();
  GameObject& panel = ui.engine.world().create("Panel", &canvas);
  RectTransform& rt = panel.add<RectTransform>();
  rt.stretch({0, 0}, {0.5f, 0.5f});
  Text& text = panel.add<Text>();
  // The first frames may lay out the new objects, so the counter is read only after they have run.
  ui.frame();
  ui.frame();
  const int still = ui.ui->layouts();
  ui.frame();
  EXPECT_EQ(ui.ui->layouts(), still) << "nothing changed";

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in order on one scene and build on each other: the safe area is given for the
  // 540 × 960 screen set before it, and the last case destroys the Badge that the case before it
  // appended as the last child.
  const Case cases[] = {
      {"screen size", [&] { ui.render->setScreenSize(540, 960); }},
      {"safe area",
       [&] {
         ui.render->screen().safeArea = {0, 24, 540, 900};
       }},
      {"anchors",
       [&] {
         rt.anchorMax = {0.25f, 0.5f};
       }},
      {"text", [&] { text.text = "Best 12"; }},
      {"sort order", [&] { canvas.get<Canvas>()->sortOrder = 3; }},
      {"activation", [&] { panel.setActive(false); }},
      {"a new object", [&] { ui.engine.world().create("Badge", &canvas).add<RectTransform>(); }},
      // Its nodes are not read once it is gone (the sanitizers' build tells).
      {"an object gone", [&] { ui.engine.destroy(canvas.children().back()->ref()); }},
  };
  for (const Case& c : cases) {
    // The first frame after the change must raise the count. The second must leave it alone, which
    // catches a change that would keep the layout dirty for good.
    const int before = ui.ui->layouts();
    c.change();
    ui.frame();
    EXPECT_GT(ui.ui->layouts(), before) << c.what;
    const int after = ui.ui->layouts();
    ui.frame();
    EXPECT_EQ(ui.ui->layouts(), after) << c.what << ", then nothing";
  }
  // The activation case left the panel inactive, so it is switched on again and laid out before
  // its rect is read. The rect is in screen pixels: 0.25 × 540 = 135 and 0.5 × 960 = 480.
  panel.setActive(true);
  ui.frame();
  EXPECT_EQ(rt.rect(), (UiRect{{0, 0}, {135, 480}})) << "a quarter wide, half high of 540 x 960";
}

// Every pixel: inside the anchored band the panel's colour, outside the sky.
void expectPanelCovers(UiEngine& ui, int x0, int y0Top, int x1, int y1Top, uint32_t inside) {
  SDL_Surface* s = ui.render->frameSurface();
  int wrong = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // The right and bottom bounds are exclusive, so a band from 108 to 972 is exactly 864 pixels
      // wide.
      const bool in = x >= x0 && x < x1 && y >= y0Top && y < y1Top;
      const uint32_t p = ui.pixel(x, y);
      // A pixel is wrong if it lacks the colour inside the band or has it outside. All wrong
      // pixels are counted, but only the first five are printed, to keep a badly broken frame
      // readable.
      if ((p == inside) != in && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " = " << std::hex << p;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Canvas, AnchoredPanelCoversExactlyItsPixelsOnEveryScreen) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1080, 1920}, Case{720, 1280}, Case{1080, 2400}}) {
    UiEngine ui(c.w, c.h);
    ASSERT_NE(ui.render, nullptr);
    GameObject& panel = ui.engine.world().create("Panel", &ui.canvas());
    panel.add<RectTransform>().stretch({0.1f, 0.1f}, {0.9f, 0.3f});
    panel.add<Image>().color = {1, 0, 0, 1};
    ui.frame();
    // Anchors are fractions of the screen; SDL's rows count from the top.
    const int x0 = int(std::lround(0.1 * c.w)), x1 = int(std::lround(0.9 * c.w));
    // The upper anchor gives the smaller row. On 1080 × 1920 the band covers rows 1920 - 576 =
    // 1344 up to, but not including, 1920 - 192 = 1728.
    const int top = c.h - int(std::lround(0.3 * c.h)), bottom = c.h - int(std::lround(0.1 * c.h));
    // The failures are raised inside the helper, which does not know the screen, so the trace adds
    // its size to their messages.
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    expectPanelCovers(ui, x0, top, x1, bottom, argb(255, 0, 0));
  }
}

TEST(Canvas, DrawOrderChildrenOverParentsAndSortOrderBetweenCanvases) {
  UiEngine ui(108, 192);
  World& w = ui.engine.world();
  GameObject& first = ui.canvas("First");
  GameObject& second = ui.canvas("Second");
  // Leaves the new RectTransform at its defaults, which the test expects to cover the parent. The
  // object is returned so that callers can narrow it.
  auto fill = [&](GameObject& parent, const char* name, Color c) -> GameObject& {
    GameObject& o = w.create(name, &parent);
    o.add<RectTransform>();
    o.add<Image>().color = c;
    return o;
  };
  GameObject& parent = fill(first, "Parent", {1, 0, 0, 1});
  fill(parent, "Child", {0, 1, 0, 1}).get<RectTransform>()->stretch({0, 0}, {0.5f, 1});
  fill(second, "Cover", {0, 0, 1, 1}).get<RectTransform>()->stretch({0.5f, 0.5f}, {1, 1});
  ui.frame();
  // The child fills the left half and the blue cover the upper right quarter, which is rows 0 to
  // 95. So (10, 150) shows the child, (80, 150) the bare parent and (80, 20) the cover.
  EXPECT_EQ(ui.pixel(10, 150), argb(0, 255, 0)) << "the child draws over its parent";
  EXPECT_EQ(ui.pixel(80, 150), argb(255, 0, 0));
  EXPECT_EQ(ui.pixel(80, 20), argb(0, 0, 255)) << "a later canvas draws over an earlier one";

  first.get<Canvas>()->sortOrder = 1;
  ui.frame();
  EXPECT_EQ(ui.pixel(80, 20), argb(255, 0, 0)) << "a higher sort order draws on top";

  parent.setActive(false);
  ui.frame();
  // This point is outside the cover, so with the parent and its child both gone only the sky
  // colour remains.
  EXPECT_EQ(ui.pixel(10, 150), argb(0x7e, 0xc8, 0xf5)) << "an inactive object hides its subtree";
}

TEST(Canvas, AnInterfaceSystemAddedBeforeTheRenderSystemStillDraws) {
  Log spriteLog;
  SpriteLibrary sprites(defaultAssetDir(), spriteLog);
  Engine engine;
  engine.log().setEcho(false);
  // The interface system goes in while the engine has no render system yet, so it cannot count on
  // finding one when it is added.
  engine.addSystem(std::make_unique<UiSystem>(engine));
  RenderSystem& render = engine.addSystem(RenderSystem::offscreen(sprites, engine.log(), 100, 100));
  engine.scenes().add(0, "menu", [](Engine& e) {
    GameObject& canvas = e.world().create("Canvas");
    canvas.add<Canvas>();
    e.world().create("Panel", &canvas).add<Image>().color = {1, 0, 0, 1};
  });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  render.draw(engine, 1);  // a screenshot straight after the load, before any frame
  // The pitch is in bytes and may include padding, so the row is found by byte arithmetic before
  // the pixels are read as 32-bit values.
  const auto* row =
      static_cast<const uint8_t*>(render.frameSurface()->pixels) + 50 * render.frameSurface()->pitch;
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(row)[50], argb(255, 0, 0));
}

TEST(Canvas, ColoursAreClampedWhenDrawnAndAlphaBlends) {
  UiEngine ui(100, 100);
  GameObject& o = ui.engine.world().create("Veil", &ui.canvas());
  Image& img = o.add<Image>();
  // Clamped to 0..1 this is opaque red. The clamp applies to what is drawn, and the component
  // keeps the 2.
  img.color = {2, -1, 0, 1.5f};
  ui.frame();
  EXPECT_EQ(ui.pixel(50, 50), argb(255, 0, 0));
  EXPECT_EQ(img.color.r, 2) << "stored as given";
  img.color = {0, 0, 0, 0.5f};
  ui.frame();
  const uint32_t p = ui.pixel(50, 50);
  // Half-transparent black halves the sky: 126 becomes 63 in red and 245 about 122 in blue, give
  // or take rounding. Red left over from the previous frame would give about 127 instead.
  EXPECT_NEAR(int(p >> 16 & 0xff), 0x7e / 2, 2);
  EXPECT_NEAR(int(p & 0xff), 0xf5 / 2, 2);
}

}  // namespace
}  // namespace sky
