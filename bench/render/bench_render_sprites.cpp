// A phone-sized frame of 500 sprites drawn offscreen through the engine, against the same quads sent
// with one raw SDL_RenderGeometry call each on the same renderer. Prints "ratio engine/raw: X"
// (aim: at most 1.3).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/common/median_collector.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"

namespace {

using namespace sky;

constexpr int kSprites = 500;
constexpr int kWidth = 1080, kHeight = 1920;

// Round sprites with a soft edge, three sizes, as game art is: alpha everywhere at the rim.
void writeSprites(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "sprites");
  const int sizes[] = {77, 128, 45};
  for (int k = 0; k < 3; ++k) {
    const int n = sizes[k];
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Distance is measured from the pixel's centre (hence 0.5) and scaled so that d is 0 in
        // the middle of the image and 1 on the rim of the circle.
        const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy) / (n / 2.0f);
        // Opaque up to d = 0.875, then alpha falls in a straight line to 0 at d = 1: at d = 0.95
        // it is 255 * 0.4 = 102. Corners beyond the rim are cut off first, since (1 - d) is
        // negative there and a negative float does not convert to Uint8.
        const Uint8 a = d > 1 ? 0 : Uint8(255 * std::fmin(1.0f, (1 - d) * 8));
        // The pitch is in bytes and may be larger than n * 4, so the row is found with byte
        // arithmetic before the cast to whole pixels.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        reinterpret_cast<Uint32*>(row)[x] =
            SDL_MapRGBA(s->format, Uint8(80 * k + 60), Uint8(255 - x), 200, a);
      }
    IMG_SavePNG(s, (dir / "sprites" / ("ball" + std::to_string(k) + ".png")).c_str());
    SDL_FreeSurface(s);
  }
}

// Holds one world and two ways to draw it. render points into the engine, and rawTextures borrows
// the library's textures, so neither may be used after the destructor resets their owners. The
// engine goes before the library because its render system was built on that library.
struct Scene {
  std::filesystem::path dir;
  Log log;
  std::unique_ptr<SpriteLibrary> library;
  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;
  std::vector<SDL_Vertex> rawVertices;  // 4 per sprite, in drawing order
  std::vector<SDL_Texture*> rawTextures;

  Scene() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhop-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    dir = ::mkdtemp(pattern.data());
    writeSprites(dir);
    log.setEcho(false);
    library = std::make_unique<SpriteLibrary>(dir.string(), log);
    engine = std::make_unique<Engine>();
    render = &engine->addSystem(RenderSystem::offscreen(*library, log, kWidth, kHeight));
    // Half the frame's height in world units.
    engine->world().create("Camera").add<Camera>().orthographicSize = kHeight / (2 * Sprite::kPixelsPerUnit);
    Random random(7);
    for (int i = 0; i < kSprites; ++i) {
      GameObject& o = engine->world().create("s");
      o.transform().setPosition({random.range(-4.0f, 4.0f), random.range(-7.0f, 7.0f)});
      // Half turned about z (drawn as triangles), half axis-aligned (SDL's rectangle path).
      if (i % 2) o.transform().setEulerAngles({0, 0, random.range(0.0f, 360.0f)});
      o.add<SpriteRenderer>(library->get("ball" + std::to_string(random.range(0, 3))));
    }
    buildRaw();
  }
  ~Scene() {
    engine.reset();
    library.reset();
    std::filesystem::remove_all(dir);
  }

  // The same quads the engine draws, worked out once: the baseline pays for SDL alone.
  void buildRaw() {
    // One frame is drawn first, so that the view read below is the one the engine drew with.
    render->draw(*engine, 1);
    const View& view = render->view();
    engine->world().forEach([&](GameObject& o) {
      auto* r = o.get<SpriteRenderer>();
      if (!r) return;
      Vec2 c[4];
      const Transform& t = o.transform();
      spriteCorners(r->sprite.worldSize(), t.position(), t.rotation(), t.lossyScale(), c);
      // Entry i belongs to corner i of spriteCorners; changing the order of one alone would turn
      // or mirror the raw image.
      const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i = 0; i < 4; ++i) {
        const Vec2 p = view.worldToPixel(c[i]);
        // White vertices leave the texture's colours as they are. Four vertices and one texture
        // are added per sprite in the same pass, which is what lets rawFrame find sprite i at
        // vertex i * 4.
        rawVertices.push_back({{std::round(p.x), std::round(p.y)}, {255, 255, 255, 255}, uv[i]});
      }
      rawTextures.push_back(library->texture(r->sprite));
    });
  }

  // Only draws and never steps the world, so the quads worked out by buildRaw stay valid.
  void engineFrame() { render->draw(*engine, 1); }

  void rawFrame() {
    SDL_Renderer* r = render->sdl();
    // The background counts in main's byte comparison, so it has to equal the engine's.
    SDL_SetRenderDrawColor(r, 0x7e, 0xc8, 0xf5, 255);
    SDL_RenderClear(r);
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (size_t i = 0; i < rawTextures.size(); ++i)
      SDL_RenderGeometry(r, rawTextures[i], &rawVertices[i * 4], 4, kIndices, 6);
    // SDL queues draw commands; without the flush the work could fall outside the timed frame.
    SDL_RenderFlush(r);
  }

  // A copy, because main keeps the engine's frame while the raw one is drawn by the same renderer.
  // Whole rows are taken by pitch, any padding included.
  std::vector<Uint8> pixels() const {
    const SDL_Surface* s = render->frameSurface();
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + size_t(s->pitch) * size_t(s->h)};
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  scene.engineFrame();
  const std::vector<Uint8> drawnByEngine = scene.pixels();
  scene.rawFrame();
  std::printf("same pixels engine/raw: %s\n", drawnByEngine == scene.pixels() ? "yes" : "no");

  // The names given here are repeated in runAndPrintRatio and must stay equal. The lambdas hold
  // the scene by reference, so it has to live until the runs are over.
  benchmark::RegisterBenchmark("engine_500_sprites", [&](benchmark::State& s) {
    for (auto _ : s) scene.engineFrame();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("raw_500_quads", [&](benchmark::State& s) {
    for (auto _ : s) scene.rawFrame();
  })->Unit(benchmark::kMillisecond);
  runAndPrintRatio(MedianCollector::Clock::Real, "engine_500_sprites", "raw_500_quads", "drawing.sprites");
  benchmark::Shutdown();
  return 0;
}
