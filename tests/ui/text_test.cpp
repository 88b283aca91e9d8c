/*
 * Draws labels through the whole engine and judges them by the pixels that differ from the sky, by
 * the size of the rasterised text and by how often it was rasterised. Most tests make a label with
 * addText, change one property, run a frame and then measure. The screenshot test builds its own
 * engine on a software renderer, because it needs a renderer supplied from outside. The font test
 * changes an environment variable for the whole process and has to restore it.
 */
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/text.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::inkOf;
using test::kSky;
using test::UiEngine;

// The default anchors cover the whole canvas. The world owns the label, so the returned reference
// is good only while that object and the engine exist.
Text& addText(UiEngine& ui, std::string content, Vec2 aMin = {0, 0}, Vec2 aMax = {1, 1}) {
  GameObject& o = ui.engine.world().create("Label", &ui.canvas());
  o.add<RectTransform>().stretch(aMin, aMax);
  Text& t = o.add<Text>();
  t.text = std::move(content);
  return t;
}

TEST(Text, RasterisedOnlyWhenWhatItShowsChanges) {
  UiEngine ui(540, 960);
  Text& t = addText(ui, "Score: 120");
  for (int i = 0; i < 5; ++i) {
    // Assigning an equal string must not count as a change, so five frames still cost one
    // rasterisation.
    t.text = "Score: 120";  // a behaviour refreshing it every frame
    t.color = Color::white();
    ui.frame();
  }
  EXPECT_EQ(t.rasterCount(), 1);

  struct Step {
    const char* what;
    // A plain function pointer accepts only lambdas without captures, so the label and the engine
    // are passed in.
    void (*change)(Text&, UiEngine&);
    int rasters;
  };
  // The numbers are running totals that start from the one rasterisation above, so the order
  // matters. A new colour costs one, but a change of alpha alone costs none. Doubling the screen
  // doubles the canvas scale, so the glyphs need more pixels.
  const Step steps[] = {
      {"colour",
       [](Text& x, UiEngine&) {
         x.color = {1, 0, 0, 1};
       },
       2},
      {"alpha only (a fade)",
       [](Text& x, UiEngine&) {
         x.color = {1, 0, 0, 0.3f};
       },
       2},
      {"content", [](Text& x, UiEngine&) { x.text = "Score: 121"; }, 3},
      {"font size", [](Text& x, UiEngine&) { x.fontSize = Text::kTitleSize; }, 4},
      {"screen size (pixel size)", [](Text&, UiEngine& u) { u.render->setScreenSize(1080, 1920); }, 5},
      {"nothing", [](Text&, UiEngine&) {}, 5},
  };
  for (const Step& s : steps) {
    s.change(t, ui);
    ui.frame();
    // The second frame shows that the change was paid for once and not again on every frame.
    ui.frame();
    EXPECT_EQ(t.rasterCount(), s.rasters) << s.what;
  }
}

// UTF-8 to code points (the test's own decoder: the strings are known good).
std::vector<Uint32> codePoints(const std::string& s) {
  std::vector<Uint32> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The first byte tells the length of the sequence: below 0x80 one byte, below 0xe0 two, below
    // 0xf0 three, otherwise four.
    const int n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    // The shifted mask keeps only the payload bits of the first byte, and each following byte adds
    // six more. For é, the bytes c3 a9, that is 0xc3 & 0x1f = 3, then 3 << 6 | 0x29 = 0xe9.
    Uint32 cp = n == 1 ? c : c & (0x3f >> (n - 1));
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += size_t(n);
  }
  return out;
}

TEST(Text, AccentsOfFrenchSpanishAndGermanHaveGlyphsAndInk) {
  const std::string lines[] = {
      "Économiser Ñ ü ß",
      "àâæçéèêëîïôœùûüÿ ÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸ « » €",
      "áéíóúñü ÁÉÍÓÚÑÜ ¿¡",
      "äöüß ÄÖÜẞ „“",
  };
  UiEngine ui(1080, 1920);
  Text& t = addText(ui, "");
  // The pointer is null if no font could be opened, and the glyph query below needs a real one.
  TTF_Font* font = ui.ui->fonts().get(48);
  ASSERT_NE(font, nullptr) << "DejaVu Sans Bold is installed with fonts-dejavu-core";
  for (const std::string& line : lines) {
    for (Uint32 cp : codePoints(line))
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp << " in " << line;
    t.text = line;
    t.color = {0, 0, 0, 1};
    ui.frame();
    // Having a glyph does not prove that it is drawn, so each line must also leave a fair amount
    // of black on the sky.
    EXPECT_GT(inkOf(ui, kSky).count, 500) << line;
  }
}

TEST(Text, WrapsInsideItsRectAndAligns) {
  UiEngine ui(1080, 1920);
  const std::string longText = "Jump from platform to platform and never look down";
  Text& t = addText(ui, longText, {0.25f, 0.25f}, {0.75f, 0.75f});  // 540 px wide
  t.color = {0, 0, 0, 1};
  ui.frame();
  EXPECT_LE(t.rasterWidth(), 540);
  // The canvas scale is 1 here, so more than 96 px of height means that the 48 px text takes
  // several lines. With wrapping off it becomes one line, wider than its rect.
  EXPECT_GT(t.rasterHeight(), 2 * 48) << "broken over several lines";
  t.wrap = false;
  ui.frame();
  EXPECT_GT(t.rasterWidth(), 540);
  EXPECT_LT(t.rasterHeight(), 2 * 48);

  struct Case {
    HAlign h;
    VAlign v;
    // Tests the bounding box of the ink. The limits leave some slack, since glyphs do not fill
    // their line box to its edges.
    bool (*where)(const test::Ink&);
  };
  // The rect spans x 270..810, rows 480..1440 from the top.
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, [](const test::Ink& k) { return k.x0 < 285 && k.y0 < 500; }},
      {HAlign::Right, VAlign::Bottom, [](const test::Ink& k) { return k.x1 > 795 && k.y1 > 1420; }},
      {HAlign::Center, VAlign::Middle,
       [](const test::Ink& k) {
         // The rect's centre is (540, 960). The vertical tolerance is wider because the ink of a
         // line need not sit in the middle of the line's height.
         return std::abs((k.x0 + k.x1) / 2 - 540) < 10 && std::abs((k.y0 + k.y1) / 2 - 960) < 20;
       }},
  };
  t.text = "Go!";
  for (const Case& c : cases) {
    t.hAlign = c.h;
    t.vAlign = c.v;
    ui.frame();
    const test::Ink ink = inkOf(ui, kSky);
    EXPECT_TRUE(c.where(ink)) << int(c.h) << "," << int(c.v) << ": ink " << ink.x0 << "," << ink.y0 << " .. "
                              << ink.x1 << "," << ink.y1;
  }
}

TEST(Text, AScreenshotOfAWindowDrawsTextsWithoutDisturbingTheirCache) {
  // A window's renderer stands in for the real one: screenshots then use a renderer of their own.
  SDL_Surface* windowSurface = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* window = SDL_CreateSoftwareRenderer(windowSurface);
  {
    Log spriteLog;
    // Declared before the engine and therefore destroyed after it, so the library outlives the
    // render system that was given it.
    SpriteLibrary sprites(defaultAssetDir(), spriteLog);
    Engine engine;
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<RenderSystem>(window, sprites, engine.log()));
    UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>(engine));
    GameObject& canvas = engine.world().create("Canvas");
    canvas.add<Canvas>();
    Text& t = engine.world().create("Label", &canvas).add<Text>();
    t.text = "Pause";
    t.fontSize = 96;
    engine.frame(1.0 / 60);
    ASSERT_EQ(t.rasterCount(), 1);

    const std::string png = testing::TempDir() + "ui_window_shot.png";
    // SDL textures belong to the renderer that made them, so the screenshot cannot draw with the
    // window's text texture and must not replace it either.
    ASSERT_TRUE(engine.system<RenderSystem>()->screenshot(png));
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded file may have another pixel layout. Converting it lets each pixel be read as one
    // 32-bit value and compared with kSky.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int ink = 0;
    for (int y = 0; y < shot->h; ++y)
      for (int x = 0; x < shot->w; ++x)
        ink += reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shot->pixels) +
                                                 y * shot->pitch)[x] != kSky;
    SDL_FreeSurface(shot);
    EXPECT_GT(ink, 300) << "the text is in the screenshot";
    // If the screenshot had dropped or replaced the cached texture, these window frames would
    // rasterise the text again and raise the count.
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(t.rasterCount(), 1) << "the window's texture was kept through the screenshot";
    EXPECT_FALSE(ui.nodes().empty());
  }
  // The inner block has already destroyed the engine, so its textures went before their renderer.
  // The surface goes last because the software renderer draws into it.
  SDL_DestroyRenderer(window);
  SDL_FreeSurface(windowSurface);
}

TEST(Text, MissingFontWarnsOnceAndDrawsNothing) {
  // Set before the engine is built, so that the font lookup finds the bad path.
  setenv("SKYHOP_FONT", "/nonexistent/NoSuchFont.ttf", 1);
  {
    UiEngine ui(270, 480);
    Text& t = addText(ui, "Hello");
    for (int i = 0; i < 3; ++i) {
      // The content changes on each frame, so the label has a reason to try the font again, yet
      // the log may hold only one warning.
      t.text = i == 1 ? "Other" : "Hello";
      ui.frame();
    }
    EXPECT_EQ(inkOf(ui, kSky).count, 0);
    EXPECT_EQ(t.rasterCount(), 0);
    int warnings = 0;
    for (const LogLine& l : ui.engine.log().take())
      if (l.level == LogLevel::Warning && l.text.find("font") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
  }
  // The variable belongs to the process, and later tests in it need the normal font.
  unsetenv("SKYHOP_FONT");
}

TEST(Text, BadNumbersDrawSanelyOrNotAtAll) {
  UiEngine ui(270, 480);
  Text& t = addText(ui, "Hi");
  ui.frame();
  // The ink of the label at its default size is the yardstick for the cases below.
  const int body = inkOf(ui, kSky).count;
  ASSERT_GT(body, 0);
  struct Case {
    float size;
    const char* what;
    // Two of the checks capture body, which a plain function pointer could not hold.
    std::function<bool(int ink)> sane;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), "no number: the body size",
       [&](int ink) { return ink == body; }},
      {-5.f, "negative: nothing", [](int ink) { return ink == 0; }},
      {0.f, "zero: nothing", [](int ink) { return ink == 0; }},
      {1e9f, "huge: the largest size, drawn", [&](int ink) { return ink > body; }},
  };
  for (const Case& c : cases) {
    // The same label is reused, so each size must also recover from the one before, such as
    // drawing the huge text after two sizes that draw nothing.
    t.fontSize = c.size;
    ui.frame();
    const int ink = inkOf(ui, kSky).count;
    EXPECT_TRUE(c.sane(ink)) << c.what << ": " << ink << " pixels, the body size gives " << body;
  }
  // The bytes ff and fe do not occur in UTF-8, and the final c3 starts a sequence that never
  // continues. Size 48 also undoes the huge size, so that "Hi" can match the first count again.
  t.text = std::string("\xff\xfe broken UTF-8 \xc3");
  t.fontSize = 48;
  ui.frame();
  t.text = "Hi";
  ui.frame();
  EXPECT_EQ(inkOf(ui, kSky).count, body) << "broken text leaves the label working";
}

}  // namespace
}  // namespace sky
