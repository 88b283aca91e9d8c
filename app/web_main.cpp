// skyhop in a browser: the page steps the app's loop once per animation frame; the settings file
// lives in a folder the page keeps in the browser's storage (tools/web/pre.js), synced after every
// write.
// The page's device motion steers in tilt mode (skyhop_motion). The page also answers driver
// commands (skyhop_command) and a status line (skyhop_status) for the browser test.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app_loop.h"
#include "app/driver.h"
#include "app/flags.h"
#include "app/json.h"
#include "app/replay.h"
#include "app/setup.h"
#include "app/web_feel.h"
#include "engine/core/engine.h"
#include "engine/input/sdl_input.h"
#include "engine/render/render_system.h"

namespace sky {
namespace {

// Where the page puts the files: the art and sounds, the font, the settings folder.
constexpr const char* kAssetDir = "/assets";
constexpr const char* kFontFile = "/fonts/DejaVuSans-Bold.ttf";
constexpr const char* kDataDir = "/data";

/// SDL's input with the page's device motion as the accelerometer (SDL has no sensor in a browser).
class MotionInput : public InputSource {
 public:
  explicit MotionInput(SdlInput& sdl) : sdl_(sdl) {}
  /// In g, with gravity, the game's axes; false for values that are no reading.
  bool setMotion(float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    motion_ = {x, y, z};
    return true;
  }
  void poll(InputFrame& frame) override {
    sdl_.poll(frame);
    frame.acceleration = motion_;
  }

 private:
  SdlInput& sdl_;
  Vec3 motion_;
};

/// Milliseconds the game's own frame took (the engine's frame and the page's work around it), over
/// the latest kWindow frames since the last reset; the browser's drawing after the callback is not
/// in it.
class FrameCost {
 public:
  static constexpr size_t kWindow = 4096;  // a minute at 60 frames a second
  void add(double ms) {
    if (samples_.size() < kWindow)
      samples_.push_back(ms);
    else
      samples_[next_] = ms;
    next_ = (next_ + 1) % kWindow;
  }
  void reset() {
    samples_.clear();
    next_ = 0;
  }
  /// {"samples", "p50", "p99", "max"}: the nearest-rank percentiles.
  void write(Json& j) const {
    std::vector<double> s = samples_;
    std::sort(s.begin(), s.end());
    auto rank = [&s](double p) { return s.empty() ? 0.0 : s[size_t(std::ceil(p * double(s.size()))) - 1]; };
    j.beginObject();
    j.key("samples").num(static_cast<long long>(s.size()));
    j.key("p50").num(rank(0.5)).key("p99").num(rank(0.99)).key("max").num(s.empty() ? 0.0 : s.back());
    j.endObject();
  }

 private:
  std::vector<double> samples_;
  size_t next_ = 0;
};

/// The page's feel after each frame.
class FeelWatcher : public FrameWatcher {
 public:
  FeelWatcher(WebFeel& feel, AppLoop& loop) : feel_(feel), loop_(loop) {}
  void afterFrame() override { feel_.update(loop_.engine(), loop_.background()); }

 private:
  WebFeel& feel_;
  AppLoop& loop_;
};

/// The game in the page: the window's work, one frame per call.
class WebGame {
 public:
  explicit WebGame(std::unique_ptr<App> app)
      : app_(std::move(app)), driver_(*app_), loop_(*app_->engine, clock_, &motion_) {
    loop_.watch(feelWatcher_);
  }
  bool open();
  void frame();
  std::string command(const std::string& line);
  std::string status() const;
  void watch();
  void motion(float x, float y, float z);
  void resetFrameCost() { cost_.reset(); }

 private:
  void syncScreen();
  void syncStore();

  std::unique_ptr<App> app_;
  Driver driver_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  RenderSystem* render_ = nullptr;
  SdlInput input_;
  MotionInput motion_{input_};
  RealClock clock_;
  AppLoop loop_;
  WebFeel feel_;
  FeelWatcher feelWatcher_{feel_, loop_};
  FrameCost cost_;
  long long frames_ = 0;
  double firstFrameMs_ = -1;  // page time (since navigation) of the first frame
  uint64_t syncedWrites_ = 0;
  int pixelWidth_ = 0, pixelHeight_ = 0;
};

bool WebGame::open() {
  Engine& e = *app_->engine;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    e.log().error(std::string("cannot start the page's video: ") + SDL_GetError());
    return false;
  }
  // The page's style sizes the canvas to the screen; SDL follows it, in device pixels.
  window_ = SDL_CreateWindow("Skyhop", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (window_ && !renderer_) {
    e.log().info(std::string("no WebGL (") + SDL_GetError() + "); drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    e.log().error(std::string("cannot draw in the page: ") + SDL_GetError());
    return false;
  }
  render_ = &e.addSystem(std::make_unique<RenderSystem>(renderer_, *app_->sprites, e.log()));
  connectRenderer(*render_);
  syncScreen();
  input_.openSensors();
  // No tilt until the page has seen a device-motion reading.
  e.input().setAccelerometerAvailable(false);
  if (!e.scenes().has(app_->options.scene)) {
    e.log().error("there is no scene with build index " + std::to_string(app_->options.scene) +
                  "; starting in the menu");
    app_->options.scene = 0;
  }
  const std::string error = app_->load(app_->options.scene);
  if (!error.empty()) e.log().error(error);  // the scene is loaded all the same
  loop_.restartClock();
  return true;
}

void WebGame::frame() {
  const double start = emscripten_get_now();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loop_.focusLost();
    input_.handleEvent(event);
  }
  watch();
  syncScreen();
  loop_.step();
  cost_.add(emscripten_get_now() - start);
  if (++frames_ == 1) {
    firstFrameMs_ = emscripten_get_now();  // performance.now(): from the page's navigation
    app_->engine->log().info("first frame after " + std::to_string(int(firstFrameMs_)) + " ms of the page");
  }
}

// Runs before every frame and every quarter second, also while the tab is hidden and the browser
// runs no frames: a tab sent to the background saves, pauses the run and holds the sounds at once,
// and every write of the settings file reaches the browser's storage.
void WebGame::watch() {
  const bool hidden = EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0;
  if (hidden != loop_.background()) {
    loop_.setBackground(hidden);
    feel_.update(*app_->engine, hidden);  // no frames run in the background to let the screen go
  }
  syncStore();
}

void WebGame::syncScreen() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
  SDL_GetWindowSize(window_, &ww, &wh);
  input_.setViewport(ww, wh, pw, ph);
  if (pw == pixelWidth_ && ph == pixelHeight_) return;
  pixelWidth_ = pw;
  pixelHeight_ = ph;
  render_->setScreenSize(pw, ph);
  // The notch and rounded corners, as the page's style reports them (CSS pixels: top, right,
  // bottom, left), make the safe area; origin bottom left.
  const double scale = double(pw) / double(ww > 0 ? ww : pw);
  const float top = float(scale * EM_ASM_DOUBLE({ return Module.skyhopInset(0); }));
  const float right = float(scale * EM_ASM_DOUBLE({ return Module.skyhopInset(1); }));
  const float bottom = float(scale * EM_ASM_DOUBLE({ return Module.skyhopInset(2); }));
  const float left = float(scale * EM_ASM_DOUBLE({ return Module.skyhopInset(3); }));
  // Insets larger than the canvas must not put the interface off screen.
  const TapeScreen fit =
      fittedScreen({pw, ph, {left, bottom, float(pw) - left - right, float(ph) - top - bottom}});
  render_->screen().safeArea = {fit.safeArea[0], fit.safeArea[1], fit.safeArea[2], fit.safeArea[3]};
  app_->engine->log().info("drawing at " + std::to_string(pw) + "x" + std::to_string(ph));
}

// Each write the store's writer finished goes to the browser's storage; the page runs one sync at
// a time and another after it when more came in meanwhile.
void WebGame::syncStore() {
  const uint64_t writes = app_->engine->store().writeCount();
  if (writes == syncedWrites_) return;
  syncedWrites_ = writes;
  EM_ASM({ Module.skyhopSync(); });
}

// The first reading tells the game this device can tilt-steer.
void WebGame::motion(float x, float y, float z) {
  if (motion_.setMotion(x, y, z)) app_->engine->input().setAccelerometerAvailable(true);
}

std::string WebGame::command(const std::string& line) {
  if (line.size() > Driver::kMaxLineBytes)
    return R"({"ok":false,"error":"the command is longer than )" + std::to_string(Driver::kMaxLineBytes) +
           R"( bytes"})";
  bool quit = false;
  return driver_.execute(line, quit);  // quit means nothing in a page
}

std::string WebGame::status() const {
  Engine& e = *app_->engine;
  Json j;
  j.beginObject();
  j.key("frames").num(frames_);
  j.key("firstFrameMs").num(firstFrameMs_);
  j.key("scene").num(e.activeScene());
  j.key("width").num(pixelWidth_).key("height").num(pixelHeight_);
  j.key("storeWrites").num(static_cast<long long>(e.store().writeCount()));
  j.key("accelerometer").boolean(e.input().accelerometerAvailable());
  j.key("vibrations").num(feel_.vibrations());
  j.key("awake").boolean(feel_.keepingAwake());
  j.key("frameCostMs");
  cost_.write(j);
  j.endObject();
  return j.text();
}

std::unique_ptr<WebGame> game;

void frameCallback() { game->frame(); }
void watchCallback(void*) { game->watch(); }

// The page passes its address's query as flags: ?scene=1&seed=4&language=French&platform=phone.
// False, with a line on the console, for a value the flag does not take.
bool parseFlags(int argc, char** argv, Options& o) {
  Flags flags("skyhop", "The page's address: ?scene=N&seed=N&language=NAME&platform=NAME");
  flags.integer("--scene", "N", "start in the scene with build index N", o.scene, 0,
                std::numeric_limits<int>::max());
  flags.custom("--seed", "N", "seed the random source", [&o](std::string_view t) {
    uint32_t seed = 0;
    return readWhole(t, seed) && (o.seed = seed, true);
  });
  flags.text("--language", "NAME", "device language", o.language);
  flags.custom("--platform", "NAME", "running platform: desktop, windows-desktop or phone",
               [&o](std::string_view t) {
                 PlatformKind kind{};
                 return platformFromName(std::string(t), kind) && (o.platform = t, true);
               });
  flags.passUnknown();
  const bool read = flags.parse(argc, argv);
  for (const std::string& name : flags.ignored())
    std::fprintf(stderr, "skyhop: the page ignores '%s'\n", name.c_str());
  if (!read) std::fprintf(stderr, "%s\n", flags.error().c_str());
  return read;
}

}  // namespace
}  // namespace sky

extern "C" {
/// One driver command (see the README), answered as its JSON line.
EMSCRIPTEN_KEEPALIVE const char* skyhop_command(const char* line) {
  static std::string answer;
  answer = sky::game ? sky::game->command(line) : R"({"ok": false, "error": "the game is not running"})";
  return answer.c_str();
}

/// Frames run, the page time of the first, the scene, the drawing size, the store's writes, whether
/// motion arrived, the vibrations asked for, the wake lock wanted, and the game's cost per frame.
EMSCRIPTEN_KEEPALIVE const char* skyhop_status() {
  static std::string answer;
  answer = sky::game ? sky::game->status() : "{}";
  return answer.c_str();
}

/// The device's acceleration with gravity, in g on the game's axes (the page turns and scales it).
EMSCRIPTEN_KEEPALIVE void skyhop_motion(float x, float y, float z) {
  if (sky::game) sky::game->motion(x, y, z);
}

/// Starts a new measurement of the cost per frame.
EMSCRIPTEN_KEEPALIVE void skyhop_reset_frame_cost() {
  if (sky::game) sky::game->resetFrameCost();
}
}

int main(int argc, char** argv) {
  setenv("SKYHOP_ASSET_DIR", sky::kAssetDir, 0);
  setenv("SKYHOP_FONT", sky::kFontFile, 0);
  sky::Options options;
  if (!sky::parseFlags(argc, argv, options)) options = {};  // a wrong address still plays
  options.dataDir = sky::kDataDir;
  auto app = sky::makeApp(options, false);
  if (app) sky::game = std::make_unique<sky::WebGame>(std::move(app));
  if (!sky::game || !sky::game->open()) {
    EM_ASM({
      if (Module.skyhopFailed) Module.skyhopFailed();
    });
    return 1;
  }
  // The browser calls the frame at its display's rate; main returns to it at once.
  emscripten_set_interval(sky::watchCallback, 250, nullptr);
  emscripten_set_main_loop(sky::frameCallback, 0, false);
  return 0;
}
