#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_system.h"

namespace sky::test {

/// An engine drawing offscreen with the interface system, fed by a scripted input source.
struct UiEngine {
  Log spriteLog;
  SpriteLibrary sprites{defaultAssetDir(), spriteLog};
  Engine engine;
  RenderSystem* render = nullptr;
  UiSystem* ui = nullptr;
  ScriptedInput input;

  explicit UiEngine(int width = 1080, int height = 1920) {
    spriteLog.setEcho(false);
    engine.log().setEcho(false);
    auto offscreen = RenderSystem::offscreen(sprites, engine.log(), width, height);
    if (offscreen) render = &engine.addSystem(std::move(offscreen));
    ui = &engine.addSystem(std::make_unique<UiSystem>(engine));
    engine.input().setSource(&input);
  }

  GameObject& canvas(const char* name = "Canvas") {
    GameObject& c = engine.world().create(name);
    c.add<Canvas>();
    return c;
  }

  /// One frame of 1/60 s.
  void frame() { engine.frame(1.0 / 60.0); }

  /// The pixel of the last frame at (x, y) with y from the top, as 0xAARRGGBB.
  uint32_t pixel(int x, int yFromTop) const {
    SDL_Surface* s = render->frameSurface();
    const auto* row = static_cast<const uint8_t*>(s->pixels) + yFromTop * s->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
};

/// Pixels of the last frame that differ from `background`, and their bounding box (y from the top).
struct Ink {
  int count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
};
inline Ink inkOf(const UiEngine& ui, uint32_t background) {
  Ink ink;
  SDL_Surface* s = ui.render->frameSurface();
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (ui.pixel(x, y) != background) {
        ++ink.count;
        ink.x0 = std::min(ink.x0, x);
        ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x);
        ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

/// 0xAARRGGBB of an opaque colour, as the offscreen surface stores it.
constexpr uint32_t argb(uint8_t r, uint8_t g, uint8_t b) { return 0xff000000u | r << 16 | g << 8 | b; }
/// The sky the render system clears to when the scene has no camera.
constexpr uint32_t kSky = argb(0x7e, 0xc8, 0xf5);

}  // namespace sky::test
