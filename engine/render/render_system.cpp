/*
 * Sets up what frames are drawn to and takes screenshots of them. A set surface_ marks offscreen
 * mode, where this system owns the surface and its renderer; otherwise renderer_ is the window's
 * and only borrowed. Both screenshot calls go through shoot(), which redraws the frame and hands
 * the finished surface to a save callback. Before a renderer goes away, the shared sprite library
 * has to let go of its textures, so teardown runs from textures to renderer to surface.
 */
#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/log.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

namespace {

// ARGB8888 is the format SDL's software blitters are fastest on; it holds alpha for the PNG.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;

struct SoftTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;

  // On failure the surface may already exist without a renderer, so callers run free() whatever
  // this returns.
  bool make(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kSurfaceFormat);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    return renderer != nullptr;
  }
  void free(SpriteLibrary& sprites) {
    if (renderer) {
      // The library keeps textures of its current renderer apart from those of other renderers, so
      // both calls are needed. They come first because the textures must be destroyed while their
      // renderer still exists.
      if (sprites.renderer() == renderer) sprites.setRenderer(nullptr);
      sprites.releaseRenderer(renderer);
      SDL_DestroyRenderer(renderer);
    }
    // The software renderer draws into this surface, so the surface goes last.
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
  // If the size query fails or gives zero, screen_ keeps its default of 1080 by 1920.
  if (window && SDL_GetRendererOutputSize(window, &w, &h) == 0 && w > 0 && h > 0) screen_.setSize(w, h);
  view_.width = screen_.width;
  view_.height = screen_.height;
  sprites_.setRenderer(window);
  if (!window) log_.warning("render system made without a renderer: nothing will be drawn");
}

std::unique_ptr<RenderSystem> RenderSystem::offscreen(SpriteLibrary& sprites, Log& log, int width,
                                                      int height) {
  std::unique_ptr<RenderSystem> system(new RenderSystem(sprites, log));
  // setSize raises anything below 1 to 1, so the surface is made from the stored size and not from
  // the arguments.
  system->screen_.setSize(width, height);
  if (!system->makeOffscreen(system->screen_.width, system->screen_.height)) return nullptr;
  return system;
}

RenderSystem::~RenderSystem() {
  if (surface_) {
    dropOffscreen();
  } else if (sprites_.renderer() == renderer_) {
    // The window's renderer is left to its owner. The library is detached only if it still points
    // here, since another system may have given it a different renderer.
    sprites_.setRenderer(nullptr);
  }
}

void RenderSystem::rendererDestroyed() {
  if (surface_ || !renderer_) return;  // the offscreen renderer is this system's own
  // This destroys the library's textures for the window, which is why the call must come before
  // the renderer is destroyed.
  if (sprites_.renderer() == renderer_) sprites_.setRenderer(nullptr);
  renderer_ = nullptr;
  ++generation_;
}

bool RenderSystem::makeOffscreen(int width, int height) {
  SoftTarget target;
  if (!target.make(width, height)) {
    // The SDL error is read before the cleanup, whose own SDL calls could replace it.
    log_.error(std::string("offscreen drawing unavailable: ") + SDL_GetError());
    target.free(sprites_);
    return false;
  }
  // The members are written only once both parts exist. Old ones are overwritten without being
  // freed, so dropOffscreen() has to run first.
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
  // The view takes the clamped size at once, so point conversions made before the next frame
  // already use it.
  view_.width = screen_.width;
  view_.height = screen_.height;
  // Drawing only for screenshots, the surface follows the size when one is taken: a screen costs
  // its memory only when it is drawn.
  if (drawEachFrame_) fitOffscreen();
}

void RenderSystem::fitOffscreen() {
  // Does nothing for a window, where surface_ is null, or when the size already matches.
  if (surface_ && (surface_->w != screen_.width || surface_->h != screen_.height)) {
    dropOffscreen();
    makeOffscreen(screen_.width, screen_.height);
  }
}

Vec2 RenderSystem::worldToScreen(Vec3 world) const {
  const Vec2 p = view_.worldToPixel(world.xy());
  // The view counts pixels from the top, so y is flipped: at height 1920, pixel row 200 becomes
  // 1720 from the bottom.
  return {p.x, float(view_.height) - p.y};
}

Vec3 RenderSystem::screenToWorld(Vec2 screen) const {
  const Vec2 w = view_.pixelToWorld({screen.x, float(view_.height) - screen.y});
  return {w.x, w.y, 0};
}

int RenderSystem::addOverlay(Overlay overlay) {
  // Ids start at 1 and count up without reuse, so an old id cannot remove a newer overlay.
  // Appending keeps the drawing order.
  overlays_.emplace_back(nextOverlay_, std::move(overlay));
  return nextOverlay_++;
}

void RenderSystem::removeOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

bool RenderSystem::screenshot(const std::string& pngPath) {
  return shoot([&](SDL_Surface* surface) { return IMG_SavePNG(surface, pngPath.c_str()) == 0; }, pngPath);
}

namespace {

// An SDL stream that appends to a string, so a PNG is made in memory and the caller writes it.
struct StringStream {
  // Not owned; the string must outlive the stream.
  std::string* out;
  size_t at = 0;
};

size_t streamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* s = static_cast<StringStream*>(rw->hidden.unknown.data1);
  const size_t n = size * count;
  // Grows but never shrinks, so writing after a seek back keeps the tail. With 100 bytes held and
  // the position at 96, writing 8 bytes grows the string to 104 and overwrites the last 4.
  if (s->out->size() < s->at + n) s->out->resize(s->at + n);
  std::memcpy(s->out->data() + s->at, data, n);
  s->at += n;
  // SDL expects the number of objects written, not bytes.
  return count;
}

Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<StringStream*>(rw->hidden.unknown.data1);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? Sint64(s->at)
                                              : Sint64(s->out->size());
  // A seek before the start fails and leaves the position alone. One past the end is allowed, and
  // the next write fills the gap with zeros.
  if (base + offset < 0) return -1;
  s->at = size_t(base + offset);
  return Sint64(s->at);
}

Sint64 streamSize(SDL_RWops* rw) {
  return Sint64(static_cast<StringStream*>(rw->hidden.unknown.data1)->out->size());
}

}  // namespace

bool RenderSystem::screenshotPng(std::string& png) {
  png.clear();
  return shoot(
      [&](SDL_Surface* surface) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return false;
        // Lives on the stack, which is enough because rw is freed before the lambda returns.
        StringStream stream{&png};
        rw->hidden.unknown.data1 = &stream;
        rw->write = streamWrite;
        rw->seek = streamSeek;
        rw->size = streamSize;
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops*) { return 0; };
        // The 0 tells SDL_image not to close the stream, so it is freed here by hand.
        const bool ok = IMG_SavePNG_RW(surface, rw, 0) == 0;
        SDL_FreeRW(rw);
        return ok;
      },
      "memory");
}

bool RenderSystem::shoot(const std::function<bool(SDL_Surface*)>& save, const std::string& where) {
  bool ok = false;
  // With per-frame drawing off, setScreenSize leaves the old surface in place, so it is brought to
  // size here.
  fitOffscreen();
  if (surface_) {
    // Reusing the last alpha places interpolated objects as in the last frame.
    drawFrame(renderer_, lastAlpha_);
    ok = save(surface_);
  } else {
    SoftTarget shot;
    if (shot.make(screen_.width, screen_.height)) {
      drawFrame(shot.renderer, lastAlpha_);
      ok = save(shot.surface);
    }
    // Also runs when make() failed, and releases the sprite textures made for this temporary
    // renderer.
    shot.free(sprites_);
  }
  if (!ok) log_.error("screenshot to " + where + " failed: " + SDL_GetError());
  return ok;
}

}  // namespace sky
