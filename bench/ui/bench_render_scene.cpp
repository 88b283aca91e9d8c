// A phone frame of the run scene's weight, 1080 × 1920 offscreen: 500 sprites and an interface of 30
// texts drawn through the engine (render system, sprite renderers, canvas layout, text cache), against
// the same quads sent with raw SDL_RenderGeometry calls, the texts as textures rasterised beforehand.
// Prints "ratio engine/raw: X" (aim: at most 1.3).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/common/median_collector.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/render/ui_font.h"
#include "engine/render/ui_system.h"

namespace {

using namespace sky;

constexpr int kSprites = 500;
constexpr int kTexts = 30;
constexpr int kWidth = 1080, kHeight = 1920;
// The 6 in the random.range call below is the length of this list; the two must change together.
const char* const kArt[] = {"platform_plain", "coin_0", "cloud_1", "spring_rest", "beetle_0", "saw"};

// Does not own its texture: sprite textures belong to the library, text textures are also listed
// in rawTextTextures for the destructor to free.
struct RawQuad {
  SDL_Texture* texture = nullptr;
  SDL_Vertex v[4]{};
};

// Builds the world, draws it once through the engine, then records the same picture as raw quads.
// texts and render point into objects the engine owns, so they are valid only as long as it is.
struct Scene {
  Log log;
  std::unique_ptr<SpriteLibrary> library;
  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;
  std::vector<Text*> texts;
  std::vector<std::string> contents;
  std::vector<RawQuad> raw;  // sprites then texts, in drawing order
  std::vector<SDL_Texture*> rawTextTextures;

  Scene() {
    log.setEcho(false);
    library = std::make_unique<SpriteLibrary>(defaultAssetDir(), log);
    engine = std::make_unique<Engine>();
    engine->log().setEcho(false);
    render = &engine->addSystem(RenderSystem::offscreen(*library, log, kWidth, kHeight));
    engine->addSystem(std::make_unique<UiSystem>(*engine));
    engine->world().create("Camera").add<Camera>().orthographicSize = kHeight / (2 * Sprite::kPixelsPerUnit);
    Random random(7);
    for (int i = 0; i < kSprites; ++i) {
      GameObject& o = engine->world().create("s");
      o.transform().setPosition({random.range(-4.0f, 4.0f), random.range(-7.0f, 7.0f)});
      o.add<SpriteRenderer>(library->get(kArt[random.range(0, 6)]));
    }
    GameObject& canvas = engine->world().create("Canvas");
    canvas.add<Canvas>();
    for (int i = 0; i < kTexts; ++i) {
      GameObject& o = engine->world().create("t", &canvas);
      // Two columns of 15 rows, as fractions of the canvas: text 17 sits at col 0.5, row 2/15.
      // Each cell is half the width and a fifteenth of the height, so the 30 texts fill the canvas
      // without overlapping cells.
      const float row = float(i % 15) / 15, col = float(i / 15) / 2;
      o.add<RectTransform>().stretch({col, row}, {col + 0.5f, row + 1.0f / 15});
      Text& t = o.add<Text>();
      // Every third text has accented letters that take more than one byte in UTF-8; the others
      // all differ, such as "Score 1037" for i = 1.
      contents.push_back(i % 3 ? "Score " + std::to_string(1000 + 37 * i) : "Économiser ñ ß");
      t.text = contents.back();
      // Every fifth text, six in all, uses the larger size, so the frame needs two font sizes.
      t.fontSize = i % 5 ? Text::kBodySize : Text::kTitleSize * 0.6f;
      t.color = {1, 1, 1, 1};
      texts.push_back(&t);
    }
    if (!render) return;
    // Has to come before buildRaw, which reads the view and the texts' laid-out rectangles.
    render->draw(*engine, 1);
    buildRaw();
  }
  ~Scene() {
    // Destroying an SDL renderer frees its textures too, so these are released first, while the
    // renderer is still there.
    for (SDL_Texture* t : rawTextTextures) SDL_DestroyTexture(t);
    engine.reset();
    library.reset();
  }

  // The corners run round the rectangle from (x0, y0), each with the matching corner of the
  // texture, in the order rawFrame's indices expect.
  void addRaw(SDL_Texture* texture, float x0, float y0, float x1, float y1) {
    RawQuad q;
    q.texture = texture;
    const SDL_Color c{255, 255, 255, 255};
    q.v[0] = {{x0, y0}, c, {0, 0}};
    q.v[1] = {{x1, y0}, c, {1, 0}};
    q.v[2] = {{x1, y1}, c, {1, 1}};
    q.v[3] = {{x0, y1}, c, {0, 1}};
    raw.push_back(q);
  }

  // The same quads the engine draws, worked out once: the baseline pays for SDL alone.
  void buildRaw() {
    const View& view = render->view();
    engine->world().forEach([&](GameObject& o) {
      auto* r = o.get<SpriteRenderer>();
      if (!r) return;
      Vec2 c[4];
      const Transform& t = o.transform();
      spriteCorners(r->sprite.worldSize(), t.position(), t.rotation(), t.lossyScale(), c);
      // Two opposite corners are enough because no sprite in this scene is turned; a rotated one
      // would need all four.
      const Vec2 a = view.worldToPixel(c[0]), b = view.worldToPixel(c[2]);
      addRaw(library->texture(r->sprite), std::round(a.x), std::round(a.y), std::round(b.x), std::round(b.y));
    });
    FontCache fonts(log);
    for (Text* t : texts) {
      // A text without a font is left out of the raw frame instead of stopping the benchmark.
      TTF_Font* font = fonts.get(int(std::lround(t->fontSize)));
      if (!font) continue;
      // 540 is the width of one column, half of kWidth, so lines wrap where the cell ends.
      SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, t->text.c_str(), {255, 255, 255, 255}, 540);
      SDL_Texture* tex = SDL_CreateTextureFromSurface(render->sdl(), s);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      rawTextTextures.push_back(tex);
      const UiRect r = t->gameObject().get<RectTransform>()->rect();
      // Centres the image on the text's rectangle. The interface measures y upwards and the frame
      // downwards, hence kHeight minus y: a text 100 pixels high centred at 1856 starts at 1920 -
      // 1856 - 50 = 14.
      const float x = std::round(r.center().x - s->w / 2.0f),
                  y = std::round(kHeight - r.center().y - s->h / 2.0f);
      addRaw(tex, x, y, x + float(s->w), y + float(s->h));
      // Freed only here because the position above needs its size; the texture has its own copy of
      // the pixels.
      SDL_FreeSurface(s);
    }
  }

  void engineFrame() {
    // Assigns the same words again, so the text cache has to notice that nothing changed; main's
    // raster count shows whether it did.
    for (int i = 0; i < kTexts; ++i) texts[size_t(i)]->text = contents[size_t(i)];  // a HUD refreshing
    render->draw(*engine, 1);
  }

  std::vector<Uint8> pixels() const {
    const SDL_Surface* s = render->frameSurface();
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + size_t(s->pitch) * size_t(s->h)};
  }

  void rawFrame() {
    SDL_Renderer* r = render->sdl();
    SDL_SetRenderDrawColor(r, 0x7e, 0xc8, 0xf5, 255);
    SDL_RenderClear(r);
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // One call per quad, in the order recorded: the sprites first, then the texts on top of them.
    for (const RawQuad& q : raw) SDL_RenderGeometry(r, q.texture, q.v, 4, kIndices, 6);
    SDL_RenderFlush(r);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  if (!scene.render) {
    std::fprintf(stderr, "offscreen drawing is unavailable\n");
    return 1;
  }
  scene.engineFrame();
  const std::vector<Uint8> drawnByEngine = scene.pixels();
  scene.rawFrame();
  const std::vector<Uint8> drawnRaw = scene.pixels();
  size_t differing = 0;
  // Compares four bytes at a time, so a pixel counts once however many of its channels differ.
  for (size_t i = 0; i + 3 < drawnRaw.size(); i += 4)
    differing += std::memcmp(&drawnRaw[i], &drawnByEngine[i], 4) != 0;
  std::printf("pixels that differ engine/raw: %zu of %d\n", differing, kWidth * kHeight);
  int rasters = 0;
  // Ten frames here, one in the constructor and one at the start of main make the 12 printed
  // below. If each text was rasterised only once, the sum is 30.
  for (int i = 0; i < 10; ++i) scene.engineFrame();
  for (Text* t : scene.texts) rasters += t->rasterCount();
  std::printf("texts rasterised over 12 frames: %d (one each: %d)\n", rasters, kTexts);

  benchmark::RegisterBenchmark("engine_500_sprites_30_texts", [&](benchmark::State& s) {
    for (auto _ : s) scene.engineFrame();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("raw_530_quads", [&](benchmark::State& s) {
    for (auto _ : s) scene.rawFrame();
  })->Unit(benchmark::kMillisecond);
  // Both names must equal those registered above. The scene is a local of main and outlives this
  // call, which the lambdas' references depend on.
  runAndPrintRatio(MedianCollector::Clock::Real, "engine_500_sprites_30_texts", "raw_530_quads",
                   "drawing.scene");
  benchmark::Shutdown();
  return 0;
}
