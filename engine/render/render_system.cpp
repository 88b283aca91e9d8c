#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

namespace {

// ARGB8888 is the format SDL's software blitters are fastest on; it holds alpha for the PNG.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;

struct SoftTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  bool make(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kSurfaceFormat);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    return renderer != nullptr;
  }
  void free(SpriteLibrary& sprites) {
    if (renderer) {
      if (sprites.renderer() == renderer) sprites.setRenderer(nullptr);
      sprites.releaseRenderer(renderer);
      SDL_DestroyRenderer(renderer);
    }
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }
};

}  // namespace

RenderSystem::RenderSystem(SpriteLibrary& sprites, Log& log) : sprites_(sprites), log_(log) {}

RenderSystem::RenderSystem(SDL_Renderer* window, SpriteLibrary& sprites, Log& log)
    : RenderSystem(sprites, log) {
  renderer_ = window;
  int w = 0, h = 0;
  if (window && SDL_GetRendererOutputSize(window, &w, &h) == 0 && w > 0 && h > 0) screen_.setSize(w, h);
  view_.width = screen_.width;
  view_.height = screen_.height;
  sprites_.setRenderer(window);
  if (!window) log_.warning("render system made without a renderer: nothing will be drawn");
}

std::unique_ptr<RenderSystem> RenderSystem::offscreen(SpriteLibrary& sprites, Log& log, int width,
                                                      int height) {
  std::unique_ptr<RenderSystem> system(new RenderSystem(sprites, log));
  system->screen_.setSize(width, height);
  if (!system->makeOffscreen(system->screen_.width, system->screen_.height)) return nullptr;
  return system;
}

RenderSystem::~RenderSystem() {
  if (surface_) {
    dropOffscreen();
  } else if (sprites_.renderer() == renderer_) {
    sprites_.setRenderer(nullptr);
  }
}

void RenderSystem::rendererDestroyed() {
  if (surface_ || !renderer_) return;  // the offscreen renderer is this system's own
  if (sprites_.renderer() == renderer_) sprites_.setRenderer(nullptr);
  renderer_ = nullptr;
  ++generation_;
}

bool RenderSystem::makeOffscreen(int width, int height) {
  SoftTarget target;
  if (!target.make(width, height)) {
    log_.error(std::string("offscreen drawing unavailable: ") + SDL_GetError());
    target.free(sprites_);
    return false;
  }
  surface_ = target.surface;
  renderer_ = target.renderer;
  ++generation_;
  sprites_.setRenderer(renderer_);
  view_.width = width;
  view_.height = height;
  return true;
}

void RenderSystem::dropOffscreen() {
  SoftTarget old{surface_, renderer_};
  old.free(sprites_);
  surface_ = nullptr;
  renderer_ = nullptr;
}

void RenderSystem::setScreenSize(int width, int height) {
  screen_.setSize(width, height);
  view_.width = screen_.width;
  view_.height = screen_.height;
  if (surface_ && (surface_->w != screen_.width || surface_->h != screen_.height)) {
    dropOffscreen();
    makeOffscreen(screen_.width, screen_.height);
  }
}

Vec2 RenderSystem::worldToScreen(Vec3 world) const {
  const Vec2 p = view_.worldToPixel(world.xy());
  return {p.x, float(view_.height) - p.y};
}

Vec3 RenderSystem::screenToWorld(Vec2 screen) const {
  const Vec2 w = view_.pixelToWorld({screen.x, float(view_.height) - screen.y});
  return {w.x, w.y, 0};
}

int RenderSystem::addOverlay(Overlay overlay) {
  overlays_.emplace_back(nextOverlay_, std::move(overlay));
  return nextOverlay_++;
}

void RenderSystem::removeOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

bool RenderSystem::screenshot(const std::string& pngPath) {
  bool ok = false;
  if (surface_) {
    drawFrame(renderer_, lastAlpha_);
    ok = IMG_SavePNG(surface_, pngPath.c_str()) == 0;
  } else {
    SoftTarget shot;
    if (shot.make(screen_.width, screen_.height)) {
      drawFrame(shot.renderer, lastAlpha_);
      ok = IMG_SavePNG(shot.surface, pngPath.c_str()) == 0;
    }
    shot.free(sprites_);
  }
  if (!ok) log_.error("screenshot to " + pngPath + " failed: " + SDL_GetError());
  return ok;
}

}  // namespace sky
