#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "tests/common/described.h"
#include "tests/common/temp_dir.h"

namespace sky::test {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

/// Writes `<dir>/sprites/<name>.png` of w × h pixels coloured by `paint(x, y)`.
inline void writeSprite(const std::filesystem::path& dir, const std::string& name, int w, int h,
                        const std::function<Rgba(int x, int y)>& paint) {
  std::filesystem::create_directories(dir / "sprites");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  ASSERT_EQ(IMG_SavePNG(s, (dir / "sprites" / (name + ".png")).c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(s);
}

/// A pixel of a surface (origin top left).
inline Rgba pixelAt(SDL_Surface* s, int x, int y) {
  Rgba c;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  SDL_LockSurface(s);
  const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
  Uint32 v = 0;
  std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  SDL_UnlockSurface(s);
  return c;
}

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kSky{0x7e, 0xc8, 0xf5, 255};

/// An engine with an offscreen render system on a small screen, a camera at the origin showing
/// 128 px per world unit (so sprite pixels land on screen pixels), and a folder of test sprites.
class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128, kHeight = 128;

  RenderFixture() {
    log.setEcho(false);
    engine.log().setEcho(false);
    writeSprite(dir.path(), "white", 16, 16, [](int, int) { return kWhite; });
    auto system = RenderSystem::offscreen(library, log, kWidth, kHeight);
    if (!system) throw std::runtime_error("no offscreen renderer");
    render = &engine.addSystem(std::move(system));
    GameObject& cam = engine.world().create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    camera = &cam.add<Camera>();
    camera->orthographicSize = kHeight / (2 * Sprite::kPixelsPerUnit);
  }

  /// An object with a sprite renderer at a world position.
  SpriteRenderer& spriteAt(const std::string& sprite, Vec3 position, int order = 0) {
    GameObject& o = engine.world().create(sprite);
    o.transform().setPosition(position);
    return o.add<SpriteRenderer>(library.get(sprite), order);
  }

  /// Runs one frame (which draws) and returns the frame's surface.
  SDL_Surface* frame(double seconds = 0.02) {
    engine.frame(seconds);
    return render->frameSurface();
  }

  /// The screen pixel under a world point.
  Rgba at(Vec2 world) {
    const Vec2 p = render->view().worldToPixel(world);
    return pixelAt(render->frameSurface(), int(std::floor(p.x)), int(std::floor(p.y)));
  }

  /// Keeps a picture of the frame when SKYHOP_TEST_SHOTS names a folder (for looking at by eye).
  void keepShot(const std::string& name) {
    if (const char* out = std::getenv("SKYHOP_TEST_SHOTS"))
      render->screenshot((std::filesystem::path(out) / (name + ".png")).string());
  }

  // The library outlives the engine, whose render system holds textures of it.
  TempDir dir;
  Log log;
  SpriteLibrary library{dir.path().string(), log};
  Engine engine;
  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
};

}  // namespace sky::test
