#include "app/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/app_loop.h"
#include "app/signals.h"
#include "engine/core/engine.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/quality.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/ui_system.h"

namespace sky {

namespace {

// As close to the process start as this program's code gets: static set-up runs before main.
const auto kProcessStart = std::chrono::steady_clock::now();

constexpr Uint32 kNeeded = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr Uint32 kWanted = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
// Some drivers accept vsync and never wait (a virtual X server): never spin faster than this.
constexpr int kVsyncSafetyCap = 240;
constexpr int kMinSide = 64, kMaxSide = 16384;

/// SDL falls back to windows nobody sees when there is no display; asked for by name, they are fine.
bool hasDisplay() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((asked && *asked) || !driver) return true;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

/// Images for windows whose app gave none; they live as long as the process.
SpriteLibrary& fallbackSprites() {
  static Log log;
  static SpriteLibrary sprites(defaultAssetDir(), log);
  return sprites;
}

class WindowLoop {
 public:
  WindowLoop(Engine& engine, const Options& options, const WindowHooks& hooks)
      : engine_(engine), options_(options), hooks_(hooks) {}
  ~WindowLoop() { close(); }
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  int run();

 private:
  bool open();
  void attach();
  AppLoop& start();
  void loop(AppLoop& app);
  void pump(AppLoop& app);
  void handle(AppLoop& app, const SDL_Event& event);
  void handleWindow(AppLoop& app, const SDL_WindowEvent& event);
  void toggleFullscreen();
  void setFullscreen(bool on);
  void syncScreen();
  void pace(uint64_t frameStart);
  void logFirstFrame();
  void close();

  Engine& engine_;
  const Options& options_;
  const WindowHooks& hooks_;
  Uint32 initialised_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SpriteLibrary* sprites_ = nullptr;
  RenderSystem* render_ = nullptr;
  std::unique_ptr<SdlInput> input_ = std::make_unique<SdlInput>();
  RealClock clock_;                 // the loop of a window without a start hook ...
  std::optional<AppLoop> ownLoop_;  // ... on the window's own input
  bool sourceSet_ = false;
  bool vsync_ = false;
  bool quit_ = false;
  bool firstFrame_ = true;
  bool timeStopped_ = false;  // the loop's clock has no more frames
  uint64_t deadline_ = 0;     // when the next capped frame may start
  int pixelWidth_ = 0, pixelHeight_ = 0;
  SDL_Rect windowed_{};  // where the window was before full screen
  SDL_Point frame_{};    // the window manager's frame then: left and top
};

int WindowLoop::run() {
  if (!engine_.scenes().has(options_.scene)) {
    engine_.log().error("there is no scene with build index " + std::to_string(options_.scene));
    return 2;
  }
  if (engine_.system<RenderSystem>()) {
    engine_.log().error("the engine already has a render system; the window brings its own");
    return 2;
  }
  if (!open()) return 1;
  attach();
  loop(start());
  return 0;
}

bool WindowLoop::open() {
  if (SDL_InitSubSystem(kNeeded) != 0) {
    engine_.log().error(std::string("no display to open a window on (") + SDL_GetError() +
                        "); use --driver or --headless to run without one");
    return false;
  }
  initialised_ = kNeeded;
  if (!hasDisplay()) {
    engine_.log().error(std::string("no display to open a window on (SDL found only its '") +
                        SDL_GetCurrentVideoDriver() +
                        "' video driver); use --driver or --headless to run without one");
    return false;
  }
  if (SDL_InitSubSystem(kWanted) == 0)
    initialised_ |= kWanted;
  else
    engine_.log().info(std::string("no game controllers or sensors: ") + SDL_GetError());

  const int w = std::clamp(options_.width, kMinSide, kMaxSide);
  const int h = std::clamp(options_.height, kMinSide, kMaxSide);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow("Skyhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    engine_.log().error(std::string("cannot open a window (") + SDL_GetError() +
                        "); use --driver or --headless to run without one");
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    engine_.log().info(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    engine_.log().error(std::string("cannot draw in the window: ") + SDL_GetError());
    return false;
  }
  if (options_.fullscreen) setFullscreen(true);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // SDL's software renderer accepts vsync but never waits for the display.
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
  engine_.log().info(std::string("window ") + std::to_string(w) + "x" + std::to_string(h) + " on " +
                     SDL_GetCurrentVideoDriver() + ", renderer " + (info.name ? info.name : "?") +
                     (vsync_ ? " with vsync" : " without vsync"));
  return true;
}

void WindowLoop::attach() {
  sprites_ = hooks_.sprites ? hooks_.sprites : &fallbackSprites();
  render_ = &engine_.addSystem(std::make_unique<RenderSystem>(renderer_, *sprites_, engine_.log()));
  syncScreen();
  if (hooks_.renderReady) hooks_.renderReady(*render_);

  input_->openSensors();
  engine_.input().setAccelerometerAvailable(input_->hasAccelerometer());
  sourceSet_ = true;
}

AppLoop& WindowLoop::start() {
  if (hooks_.start) return hooks_.start(*input_);
  ownLoop_.emplace(engine_, clock_, input_.get());
  ownLoop_->setPauseOnFocusLoss(false);
  const SceneLoad load = engine_.loadSceneNow(options_.scene);
  if (!load.ok()) engine_.log().error(load.message());  // the scene is loaded all the same
  return *ownLoop_;
}

void WindowLoop::loop(AppLoop& app) {
  app.restartClock();  // the scene's load is no game time
  deadline_ = SDL_GetPerformanceCounter();
  while (!quit_ && !quitSignal()) {
    pump(app);
    if (quit_ || quitSignal()) break;
    if (app.background()) {
      SDL_WaitEventTimeout(nullptr, 250);  // sleep until something happens to the window
      deadline_ = SDL_GetPerformanceCounter();
      continue;
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    syncScreen();
    if (!timeStopped_ && !app.step()) {
      timeStopped_ = true;
      engine_.log().info("no more frames to play: the window shows the last one until it is closed");
    }
    if (timeStopped_) engine_.frame(0.0);
    if (firstFrame_) logFirstFrame();
    if (engine_.device().quitRequested()) break;
    pace(now);
  }
  engine_.store().close();
}

void WindowLoop::pump(AppLoop& app) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    handle(app, event);
    if (input_) input_->handleEvent(event);
  }
}

void WindowLoop::handle(AppLoop& app, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      app.setBackground(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      app.setBackground(false);
      break;
    case SDL_WINDOWEVENT:  // the game has one window
      handleWindow(app, e.window);
      break;
    case SDL_DISPLAYEVENT:  // a phone turned: the drawing size follows at once
      if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) syncScreen();
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Textures are gone with the device: the libraries make them again on their next use.
      sprites_->setRenderer(nullptr);
      sprites_->setRenderer(renderer_);
      if (auto* ui = engine_.system<UiSystem>()) ui->rendererLost();
      break;
    default:
      break;
  }
}

void WindowLoop::handleWindow(AppLoop& app, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      app.focusLost();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      app.setBackground(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      app.setBackground(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:  // resized, or full screen on and off
      syncScreen();
      break;
    default:
      break;
  }
}

void WindowLoop::toggleFullscreen() {
  setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

// An X server without a window manager ignores the full-screen request while SDL reports the
// display's size all the same: frames were drawn that size into the unchanged window, cut off. On
// X11 the window therefore covers the display itself first (borderless, moved and resized, which
// needs no window manager), and gets its place and size back itself on the way out.
void WindowLoop::setFullscreen(bool on) {
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (SDL_GetWindowBordersSize(window_, &frame_.y, &frame_.x, nullptr, nullptr) != 0) frame_ = {};
    SDL_Rect display{};
    if (x11 && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    engine_.log().warning(std::string("cannot switch full screen: ") + SDL_GetError());
  if (!on && x11 && windowed_.w > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    // Still borderless here, so SDL places the frame where the window should be: step back by it.
    SDL_SetWindowPosition(window_, windowed_.x - frame_.x, windowed_.y - frame_.y);
    SDL_SetWindowBordered(window_, SDL_TRUE);
  }
  syncScreen();
}

void WindowLoop::syncScreen() {
  if (!render_) return;  // attach() syncs once it has made the render system
  int pw = 0, ph = 0, ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (hooks_.fixedScreen) {
    // SDL scales the game's screen into the window and maps the pointer back onto it.
    const Screen& game = render_->screen();
    SDL_RenderSetLogicalSize(renderer_, game.width, game.height);
    input_->setViewport(game.width, game.height, game.width, game.height);
    return;
  }
  input_->setViewport(ww, wh, pw, ph);
  if (pw == pixelWidth_ && ph == pixelHeight_) return;
  pixelWidth_ = pw;
  pixelHeight_ = ph;
  render_->setScreenSize(pw, ph);
  engine_.log().info("drawing at " + std::to_string(pw) + "x" + std::to_string(ph));
  if (options_.safeArea) {
    const auto& a = *options_.safeArea;
    render_->screen().safeArea = {a[0], a[1], a[2], a[3]};
  }
}

void WindowLoop::pace(uint64_t frameStart) {
  const int fps = vsync_ ? kVsyncSafetyCap : std::max(engine_.quality().current().frameCap, 1);
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / uint64_t(fps);
  // Keep the cadence; a frame that started a whole period late sets a new one instead of a burst.
  deadline_ = frameStart > deadline_ + period ? frameStart + period : deadline_ + period;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (now + frequency / 1000 < deadline_) SDL_Delay(Uint32((deadline_ - now) * 1000 / frequency));
}

void WindowLoop::logFirstFrame() {
  firstFrame_ = false;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProcessStart);
  engine_.log().info("first frame after " + std::to_string(ms.count()) + " ms");
}

void WindowLoop::close() {
  ownLoop_.reset();
  if (sourceSet_) engine_.input().setSource(nullptr);
  sourceSet_ = false;
  input_.reset();  // its controllers close before their subsystem does
  if (renderer_) {
    // Textures belong to the renderer: let go of them while it still exists.
    if (render_) render_->rendererDestroyed();
    if (sprites_ && sprites_->renderer() == renderer_) sprites_->setRenderer(nullptr);
    if (auto* ui = engine_.system<UiSystem>()) ui->rendererLost();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (initialised_) SDL_QuitSubSystem(initialised_);
  initialised_ = 0;
}

}  // namespace

int runWindow(Engine& engine, const Options& options, const WindowHooks& hooks) {
  WindowLoop loop(engine, options, hooks);
  return loop.run();
}

}  // namespace sky
