#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/render/quad_batch.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/render/view.h"

struct SDL_Surface;

namespace sky {

class Camera;
class Component;
class SpriteRenderer;
class GameObject;
class Log;
class World;

/// Draws the world in phase 7: clears to the camera's sky colour, draws every enabled
/// SpriteRenderer and ParticleSystem of active objects through the main camera (sorting order,
/// then farther z first, then scene order; particles after the sprites of their order), the
/// behaviours' debug lines when asked, then the overlays in the order they were added. On a screen
/// wider than the camera's column, what the column's sides cut through is carried out to the
/// screen's edges (see Camera::fillSides).
///
/// The sprite library must outlive this system (it holds textures the system asked for).
///
/// Two targets: a window's renderer (the window owner keeps the renderer alive longer than this
/// system and calls setScreenSize when the window's drawable size changes), or offscreen, a
/// software renderer on a surface of the screen's size (no video subsystem needed; the same scene
/// gives byte-identical pixels every run).
///
/// The interface draws after the world through an overlay: `addOverlay(fn)`; fn gets the renderer
/// to draw with. That is sdl() in a normal frame, but a temporary software renderer while a window
/// system takes a screenshot: textures made for sdl() cannot be used with it (make them again, or
/// take sprite textures from `sprites().texture(sprite, renderer)`). The offscreen renderer is made
/// again when the screen size changes; rendererGeneration() counts those changes so caches of
/// textures for sdl() know to drop them (SDL has already destroyed them with the old renderer).
class RenderSystem : public System {
 public:
  /// Where a drawn object stands this frame; nullopt: at its transform. The app wires the physics'
  /// interpolated body positions here; children of such an object move with it.
  using Interpolator = std::function<std::optional<Vec3>(const GameObject&, float alpha)>;
  using Overlay = std::function<void(SDL_Renderer*)>;

  /// Draws to a window's renderer and presents each frame (see setPresent).
  RenderSystem(SDL_Renderer* window, SpriteLibrary& sprites, Log& log);
  /// Draws to a software surface of that size; nullptr (and a log line) if SDL cannot make one.
  static std::unique_ptr<RenderSystem> offscreen(SpriteLibrary& sprites, Log& log, int width = 1080,
                                                 int height = 1920);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// Remembers the engine, for screenshots taken between frames.
  void beginFrame(Engine& engine) override { engine_ = &engine; }
  /// Phase 7: one frame to the target (presented for a window; flushed to the surface offscreen).
  void draw(Engine& engine, float alpha) override;
  /// Moves the camera to its virtual camera at the end of every frame, also the frames not drawn,
  /// since gameplay objects ride on the camera.
  void endFrame(Engine& engine) override;
  /// Headless runs draw only for screenshots: off skips the per-frame draw.
  void setDrawEachFrame(bool on) {
    drawEachFrame_ = on;
    if (on) fitOffscreen();
  }
  bool drawsEachFrame() const { return drawEachFrame_; }
  /// Whether drawing now would show the sprite inside the main camera's view (what
  /// SpriteRenderer::isVisible answers when frames are not drawn).
  bool wouldShow(const SpriteRenderer& sprite) const;
  /// Remembers the engine; a new scene may warn once again about a missing camera.
  void sceneLoaded(Engine& engine) override {
    engine_ = &engine;
    warnedNoCamera_ = false;
  }

  /// Draws the current frame offscreen (a software surface of the screen's size, also when this
  /// system draws to a window) and writes it as a PNG. False, with a log line, on failure.
  bool screenshot(const std::string& pngPath);
  /// The same PNG into `png`, for a caller that writes the file itself.
  bool screenshotPng(std::string& png);

  /// The renderer frames are drawn with (the window's, or the offscreen one).
  SDL_Renderer* sdl() const { return renderer_; }
  /// The window's renderer is about to be destroyed: from now on nothing is drawn to it, sdl()
  /// answers nullptr and rendererGeneration() grows. Screenshots still work (they draw offscreen).
  void rendererDestroyed();
  /// Grows each time sdl() is replaced (the offscreen renderer follows the screen size).
  uint32_t rendererGeneration() const { return generation_; }
  SpriteLibrary& sprites() { return sprites_; }
  /// The screen: size and safe area. Write the size through setScreenSize.
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  /// Sets the screen size (safe area: the whole screen); the offscreen surface follows.
  void setScreenSize(int width, int height);
  bool isOffscreen() const { return surface_ != nullptr; }
  /// The offscreen surface holding the last frame; nullptr for a window.
  SDL_Surface* frameSurface() const { return surface_; }

  /// The view of the last frame drawn (before the first: the main camera's, else the default).
  const View& view() const { return view_; }
  /// World point to screen pixels, origin bottom left like touches and the safe area.
  Vec2 worldToScreen(Vec3 world) const;
  /// Screen pixels (origin bottom left) to the world point on the z = 0 plane.
  Vec3 screenToWorld(Vec2 screen) const;
  /// World point to SDL pixels (origin top left), for drawing calls.
  Vec2 worldToPixel(Vec3 world) const { return view_.worldToPixel(world.xy()); }

  void setInterpolator(Interpolator interpolator) { interpolator_ = std::move(interpolator); }
  /// Adds a draw pass after the world; returns an id for removeOverlay.
  int addOverlay(Overlay overlay);
  void removeOverlay(int id);
  /// Draws the behaviours' DebugDraw lines over the world.
  void setDebugDraw(bool on) { debugDraw_ = on; }
  bool debugDraw() const { return debugDraw_; }
  /// Whether draw() presents a window frame (on by default; off when someone else presents).
  void setPresent(bool on) { present_ = on; }

  /// Sprites and particle quads sent in the last frame drawn.
  int quadsDrawn() const { return quadsDrawn_; }

 private:
  bool shoot(const std::function<bool(SDL_Surface*)>& save, const std::string& where);
  void fitOffscreen();
  // World placement of an object as drawn (interpolated), composed down the hierarchy.
  struct Pose {
    Vec3 position = {};
    Quat rotation = {};
    Vec3 scale{1, 1, 1};
  };
  // One thing to draw; sorted by (order, kind, farther z first, scene order).
  struct Item {
    int order = 0;
    int kind = 0;  // 0 sprite, 1 particles
    float z = 0;
    uint32_t sequence = 0;
    Component* component = nullptr;
    Pose pose = {};
  };
  RenderSystem(SpriteLibrary& sprites, Log& log);
  bool makeOffscreen(int width, int height);
  void dropOffscreen();
  void drawFrame(SDL_Renderer* target, float alpha);
  Camera* followCameras(float alpha);
  View currentView(Camera* camera) const;
  void gather(GameObject& object, const Pose* parent, float alpha);
  void drawItems(SDL_Renderer* target);
  void carryOut(SDL_Texture* texture, const Vec2 corners[4], Vec2 lo, Vec2 hi, Color color);
  void drawDebugLines(SDL_Renderer* target);
  void applyQuality();

  SpriteLibrary& sprites_;
  Log& log_;
  Engine* engine_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen only; this system owns it and its renderer
  uint32_t generation_ = 0;
  Screen screen_;
  View view_;
  float column_ = 0;  // the play column's width (world units) when the view is wider; else 0
  Interpolator interpolator_;
  std::vector<std::pair<int, Overlay>> overlays_;
  int nextOverlay_ = 1;
  bool debugDraw_ = false;
  bool drawEachFrame_ = true;
  bool present_ = true;
  bool warnedNoCamera_ = false;  // once per scene
  float lastAlpha_ = 1;
  int quadsDrawn_ = 0;
  uint32_t order_ = 0;  // scene order counter of the gather walk
  std::vector<Item> items_;
  std::vector<Ref<SpriteRenderer>> shown_;  // visible in the last frame
  std::vector<uint32_t> sorted_;
  QuadBatch batch_;
};

}  // namespace sky
