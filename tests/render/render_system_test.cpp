/*
 * Draws small scenes of flat-coloured sprites and checks the resulting pixels, along with the
 * state the render system reports. Most tests build a scene through the fixture, call frame() to
 * draw it offscreen, then read pixels back by world point or by screen pixel. Visibility, sorting
 * and size are settled by a draw, so a change to the scene needs another frame() before it is
 * checked. The last two tests set up their own SDL renderer, sprite library and engine, and there
 * the order in which these are torn down matters.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/render/particle_system.h"
#include "tests/render/render_fixture.h"

namespace sky::test {
namespace {

using RenderSystemTest = RenderFixture;

// 32 × 16: the left quarter red, the rest blue, so a mirror image cannot pass for the original.
void writeFlag(const std::filesystem::path& dir) {
  writeSprite(dir, "flag", 32, 16, [](int x, int) { return x < 8 ? kRed : kBlue; });
}

TEST_F(RenderSystemTest, HalfTurnAboutTheVerticalAxisMirrorsTheSprite) {
  writeFlag(dir.path());
  spriteAt("flag", {-0.25f, 0.25f});
  SpriteRenderer& mirrored = spriteAt("flag", {0.25f, 0.25f});
  // The four numbers are quaternion components x, y, z, w, not degrees. Scaled to length one they
  // are about (0, 0.99998, 0, 0.0056), a turn of some 179.4 degrees about y, and the mirror image
  // still has to match pixel for pixel.
  mirrored.gameObject().transform().setRotation({0, 180, 0, 1});  // normalised by the transform
  SDL_Surface* s = frame();
  keepShot("mirror");

  // Sprite centres on screen: (32, 32) and (96, 32); each is 32 px wide.
  int redLeft = 0, redRight = 0;
  for (int i = 0; i < 32; ++i) {
    // The flipped sprite is read from its right end inwards: at i = 0 column 16 is held against
    // column 111, at i = 31 column 47 against column 80.
    const Rgba normal = pixelAt(s, 16 + i, 32), flipped = pixelAt(s, 80 + 31 - i, 32);
    EXPECT_EQ(normal, flipped) << "column " << i;
    redLeft += normal == kRed;
    // Only i from 24 to 31 counts, columns 104 to 111. A total of 8 means the whole red band sits
    // at the right end; an unmirrored sprite would give 0.
    redRight += pixelAt(s, 80 + i, 32) == kRed && i >= 24;
  }
  EXPECT_EQ(redLeft, 8);
  EXPECT_EQ(redRight, 8);
}

TEST_F(RenderSystemTest, ColourIsClampedOnlyWhenDrawn) {
  struct Case {
    Color color;
    Rgba expected;
  } cases[] = {
      {{1, 0, 0, 1.5f}, kRed},   // alpha above one draws opaque
      {{2, -1, 0, 1}, kRed},     // each channel clamps on its own
      {{1, 0, 0, -0.5f}, kSky},  // negative alpha draws nothing
      {{0, 0, 1, 1}, kBlue},
  };
  for (const Case& c : cases) {
    SpriteRenderer& r = spriteAt("white", {0, 0});
    r.color = c.color;
    frame();
    EXPECT_EQ(at({0, 0}), c.expected)
        << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
    EXPECT_EQ(r.color, c.color) << "the stored colour is kept as written";
    // If the sprite stayed, the case that expects kSky would find the red one of the case before
    // it.
    engine.destroy(r.gameObject());
  }
  SpriteRenderer& over = spriteAt("white", {0, 0});
  over.color = {0.5f, 2, 0, 1.5f};
  // The list holds r, g, b, a in that order: index 1 is the green of 2, index 3 the alpha of 1.5.
  const auto fields = described(over);
  ASSERT_EQ(fields.at("color").list.size(), 4u);
  EXPECT_EQ(fields.at("color").list[1].f, 2.0f) << "described as stored";
  EXPECT_EQ(fields.at("color").list[3].f, 1.5f);
  EXPECT_EQ(fields.at("sprite").text, "white");
  engine.destroy(over.gameObject());

  SpriteRenderer& half = spriteAt("white", {0, 0});
  half.color = {1, 0, 0, 0.5f};
  frame();
  // Half alpha has to mix red with the background, so the pixel may equal neither; the exact blend
  // is left open.
  const Rgba blend = at({0, 0});
  EXPECT_NE(blend, kRed);
  EXPECT_NE(blend, kSky);
}

// The view reaches from -0.5 to 0.5 on both axes. isVisible() is false until a draw has happened,
// even for the sprite at 0.3 that is in view from the start, so the answers are read after a
// frame().
TEST_F(RenderSystemTest, VisibilityFollowsTheLastDraw) {
  SpriteRenderer& inside = spriteAt("white", {0.3f, 0});
  SpriteRenderer& outside = spriteAt("white", {10, 0});
  SpriteRenderer& edge = spriteAt("white", {0.55f, 0});  // half a sprite over the right edge (0.5)
  EXPECT_FALSE(inside.isVisible()) << "nothing is visible before the first draw";
  frame();
  EXPECT_TRUE(inside.isVisible());
  EXPECT_FALSE(outside.isVisible());
  EXPECT_TRUE(edge.isVisible());

  // One draw settles three changes: a sprite leaves the view, one is disabled where it stands, one
  // comes in. The answers have to change in both directions, so a flag that is set once and kept
  // would fail.
  inside.gameObject().transform().setPosition({0, -10});
  edge.setEnabled(false);
  outside.gameObject().transform().setPosition({0, 0});
  frame();
  EXPECT_FALSE(inside.isVisible());
  EXPECT_FALSE(edge.isVisible()) << "a disabled renderer is not drawn";
  EXPECT_TRUE(outside.isVisible());
  outside.gameObject().setActive(false);
  frame();
  EXPECT_FALSE(outside.isVisible()) << "an inactive object is not drawn";
}

TEST_F(RenderSystemTest, SortingOrderThenDepthThenSceneOrder) {
  struct Case {
    const char* what;
    int orderA, orderB;
    float zA, zB;
    Rgba top;  // A is red and made first, B is blue
  } cases[] = {
      {"higher order on top though made first", 1, 0, 0, 0, kRed},
      {"lower order below though made later", 0, -1, 0, 0, kRed},
      {"same order: nearer (smaller z) on top", 0, 0, -1, 2, kRed},
      {"same order and depth: scene order", 0, 0, 0, 0, kBlue},
  };
  // In the first three cases A is made first, so scene order alone would put blue on top. Red
  // there shows that the sorting order, or at equal order the depth, was compared before it. The
  // last case ties both, and the sprite made later covers the other.
  for (const Case& c : cases) {
    SpriteRenderer& a = spriteAt("white", {0, 0, c.zA}, c.orderA);
    a.color = {1, 0, 0, 1};
    SpriteRenderer& b = spriteAt("white", {0, 0, c.zB}, c.orderB);
    b.color = {0, 0, 1, 1};
    frame();
    EXPECT_EQ(at({0, 0}), c.top) << c.what;
    engine.destroy(a.gameObject());
    engine.destroy(b.gameObject());
  }
}

TEST_F(RenderSystemTest, ParticlesDrawAfterTheSpritesOfTheirOrder) {
  GameObject& o = engine.world().create("Sparks");
  auto& p = o.add<ParticleSystem>();
  // A single particle that neither moves nor fades stays at the origin in its full start colour,
  // so the centre pixel can be compared exactly.
  p.burstCount = 1;
  p.startSpeedMin = p.startSpeedMax = 0;
  p.startSize = 0.25f;
  p.startColor = {0, 0, 1, 1};
  p.fadeOut = false;
  p.play();
  // By scene order alone this red sprite would cover the particle.
  SpriteRenderer& later = spriteAt("white", {0, 0});  // same order, made after the particles
  later.color = {1, 0, 0, 1};
  frame();
  EXPECT_EQ(at({0, 0}), kBlue);
  later.sortingOrder = 1;
  frame();
  EXPECT_EQ(at({0, 0}), kRed);
}

TEST_F(RenderSystemTest, InterpolatedParentCarriesItsChildren) {
  GameObject& body = engine.world().create("Body");
  GameObject& child = engine.world().create("Child", &body);
  child.transform().setLocalPosition({0, 0.2f});
  child.add<SpriteRenderer>(library.get("white")).color = {1, 0, 0, 1};
  // A position returned here replaces the object's own for drawing; nullopt leaves it as it is.
  // Only the body is moved, to (0.3, 0), and the child with its local offset of (0, 0.2) must then
  // appear at (0.3, 0.2).
  render->setInterpolator([&](const GameObject& o, float) -> std::optional<Vec3> {
    if (&o == &body) return Vec3{0.3f, 0, 0};
    return std::nullopt;
  });
  frame();
  EXPECT_EQ(at({0.3f, 0.2f}), kRed);
  EXPECT_EQ(at({0, 0.2f}), kSky);
}

TEST_F(RenderSystemTest, ScreenshotWritesTheScreenWithOverlaysAsAPngThatReloads) {
  spriteAt("white", {0, 0}).color = {1, 0, 0, 1};
  // Overlays draw in pixels from the top left corner. The box covers columns and rows 0 to 9, so
  // (5, 5) lies inside it and the centre (64, 64) does not.
  render->addOverlay([](SDL_Renderer* r) {
    const SDL_Rect box{0, 0, 10, 10};
    SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
    SDL_RenderFillRect(r, &box);
  });
  frame();
  const std::string file = (dir / "shot.png").string();
  ASSERT_TRUE(render->screenshot(file));
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr) << SDL_GetError();
  EXPECT_EQ(png->w, kWidth);
  EXPECT_EQ(png->h, kHeight);
  EXPECT_EQ(pixelAt(png, 64, 64), kRed);
  EXPECT_EQ(pixelAt(png, 5, 5), kBlue) << "the overlay is in the picture";
  SDL_FreeSurface(png);

  // Reads in binary mode, so the PNG bytes themselves are compared and not the decoded pixels.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string again = (dir / "again.png").string();
  ASSERT_TRUE(render->screenshot(again));
  EXPECT_EQ(bytes(file), bytes(again)) << "the same frame gives the same bytes";
}

TEST_F(RenderSystemTest, ScreenshotToAnUnwritablePlaceFailsWithALogLine) {
  // take() empties the log, so the one line counted below comes from the failed screenshot and not
  // from the setup.
  log.take();
  EXPECT_FALSE(render->screenshot((dir / "no-such-folder" / "shot.png").string()));
  const auto lines = log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("screenshot"), std::string::npos);
}

TEST_F(RenderSystemTest, OffscreenSurfaceFollowsTheScreenSize) {
  const uint32_t generation = render->rendererGeneration();
  render->setScreenSize(40, 90);
  // The surface pointer is taken from frame() again after a size change; one from an earlier size
  // must not be used further.
  SDL_Surface* s = frame();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 40);
  EXPECT_EQ(s->h, 90);
  EXPECT_GT(render->rendererGeneration(), generation);
  render->screen().setSize(0, -5);  // written directly, and badly: clamped, and followed at the draw
  s = frame();
  EXPECT_EQ(s->w, 1);
  EXPECT_EQ(s->h, 1);
}

TEST_F(RenderSystemTest, ScreenAndWorldPointsRoundTrip) {
  camera->gameObject().transform().setPosition({1, 2, -10});
  frame();
  // Screen points have their origin at the bottom left, like touches.
  EXPECT_EQ(render->worldToScreen({1, 2, 0}), (Vec2{64, 64}));
  // At 128 px per unit, a point 0.5 right of and above the camera lies 64 px from the centre (64,
  // 64), which gives (128, 128). worldToPixel counts rows from the top instead, so the same point
  // has y = 0 there.
  EXPECT_EQ(render->worldToScreen({1.5f, 2.5f, 0}), (Vec2{128, 128}));
  EXPECT_EQ(render->worldToPixel({1.5f, 2.5f, 0}), (Vec2{128, 0}));
  EXPECT_EQ(render->screenToWorld({0, 0}), (Vec3{0.5f, 1.5f, 0}));
}

// Draws a green line through the origin, longer than the view is wide, so the centre pixel lies on
// it.
struct LineDrawer : Behaviour {
  SKY_COMPONENT(LineDrawer)
  void onDebugDraw(DebugDraw& d) override { d.line({-1, 0}, {1, 0}, 0, 1, 0); }
};

TEST_F(RenderSystemTest, DebugLinesOnlyWhenAsked) {
  engine.world().create("Lines").add<LineDrawer>();
  frame();
  EXPECT_EQ(at({0, 0}), kSky);
  render->setDebugDraw(true);
  frame();
  EXPECT_EQ(at({0, 0}), (Rgba{0, 255, 0, 255}));
}

TEST(RenderSystemWindow, ScreenshotOfAWindowRendersOffscreen) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 48, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  // The skip leaves the test early, so what was opened so far is closed here by hand.
  if (!renderer) {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no window renderer here: " << SDL_GetError();
  }
  TempDir dir;
  writeSprite(dir.path(), "white", 16, 16, [](int, int) { return kWhite; });
  Log log;
  log.setEcho(false);
  SpriteLibrary library(dir.path().string(), log);
  {
    // The inner block ends the engine, and with it the render system, before the renderer it draws
    // to is destroyed.
    Engine engine;
    auto& render = engine.addSystem(std::make_unique<RenderSystem>(renderer, library, log));
    EXPECT_EQ(render.screen().width, 48);
    EXPECT_FALSE(render.isOffscreen());
    // 64 px of height over 2 × 0.25 units. The 16 px box thus covers columns 16 to 31 and rows 24
    // to 39, around the pixel (24, 32) read below.
    engine.world().create("Cam").add<Camera>().orthographicSize = 0.25f;  // 128 px per unit
    engine.world().create("Box").add<SpriteRenderer>(library.get("white")).color = {1, 0, 0, 1};
    SDL_Renderer* seen = nullptr;
    render.addOverlay([&](SDL_Renderer* r) { seen = r; });
    engine.frame(0.02);
    EXPECT_EQ(seen, renderer);
    const std::string file = (dir / "window.png").string();
    ASSERT_TRUE(render.screenshot(file));
    EXPECT_NE(seen, renderer) << "the screenshot pass draws on its own software renderer";
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 48);
    EXPECT_EQ(png->h, 64);
    EXPECT_EQ(pixelAt(png, 24, 32), kRed);
    SDL_FreeSurface(png);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RenderSystemWindow, ADestroyedRendererIsNeitherDrawnToNorHandedOut) {
  TempDir dir;
  writeSprite(dir.path(), "white", 16, 16, [](int, int) { return kWhite; });
  Log log;
  log.setEcho(false);
  SpriteLibrary library(dir.path().string(), log);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);  // stands in for a window's
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  Engine engine;
  auto& render = engine.addSystem(std::make_unique<RenderSystem>(renderer, library, log));
  engine.world().create("Box").add<SpriteRenderer>(library.get("white"));
  int drawn = 0;
  // Counts only passes drawn to the original renderer. The pointer is compared and not followed,
  // so the lambda may still run after the renderer is gone.
  render.addOverlay([&](SDL_Renderer* r) { drawn += r == renderer; });
  engine.frame(0.02);
  ASSERT_EQ(drawn, 1);
  const uint32_t generation = render.rendererGeneration();
  render.rendererDestroyed();  // what the window does as it closes
  SDL_DestroyRenderer(renderer);
  EXPECT_EQ(render.sdl(), nullptr);
  EXPECT_GT(render.rendererGeneration(), generation) << "texture caches know to let go";
  EXPECT_EQ(library.renderer(), nullptr);
  engine.frame(0.02);
  EXPECT_EQ(drawn, 1) << "no frame drawn to a destroyed renderer";
  EXPECT_TRUE(render.screenshot((dir / "after.png").string())) << "screenshots draw offscreen";
  // A software renderer does not own its target surface, so the surface is freed separately, after
  // the renderer.
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace sky::test
