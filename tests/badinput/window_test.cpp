// The real menu and run scenes in a window (SDL's dummy video driver: a real window and software
// renderer nobody sees) under conditions a desktop can throw at the game: the window dragged down
// to 1x1 pixel and back, no sound device, the font file gone. The game goes on, says what is
// missing once, and the store keeps what it held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/setup.h"
#include "app/window.h"
#include "engine/render/render_system.h"
#include "engine/store/store.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

/// Runs a step every frame of the scene it is in; the frame number counts from 1.
class Probe : public Behaviour {
  SKY_COMPONENT(Probe)
 public:
  std::function<void(Engine&, int)> step;
  void onFrame() override { step(engine(), ++frame_); }

 private:
  int frame_ = 0;
};

/// Sets environment variables for its lifetime.
class Environment {
 public:
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Window {
  int width, height;
};

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::pair<int, Window>> resizes;  // at frame N, the window's new size
  const char* warning;                          // the one warning line expected, or nullptr
};

constexpr int kFrames = 90;
constexpr int kProbedScene = 100;

// Runs `scene` in a window for kFrames frames with the case's conditions.
void runCase(const Case& c, int scene) {
  SCOPED_TRACE(std::string(c.what) + " in scene " + std::to_string(scene));
  Environment env;
  env.set("SDL_VIDEODRIVER", "dummy");
  for (const auto& [name, value] : c.env) env.set(name, value);
  test::TempDir dir;
  Options options;
  options.dataDir = dir.path().string();
  options.seed = 3;
  options.scene = kProbedScene;
  auto app = makeApp(options, false);
  ASSERT_NE(app, nullptr);
  Engine& engine = *app->engine;
  engine.log().setEcho(false);
  engine.store().setInt("Tutorial", 1);
  engine.store().setInt("Player Coins", 55);
  engine.store().setFloat("Player Score", 12.5f);

  int frames = 0, oddFrames = 0;
  std::vector<std::string> sizes;
  const auto step = [&](Engine& e, int frame) {
    frames = frame;
    RenderSystem* render = e.system<RenderSystem>();
    SDL_Window* window = render ? SDL_RenderGetWindow(render->sdl()) : nullptr;
    for (const auto& [at, size] : c.resizes)
      if (frame == at && window) SDL_SetWindowSize(window, size.width, size.height);
    if (render)
      sizes.push_back(std::to_string(render->screen().width) + "x" + std::to_string(render->screen().height));
    const float ortho = render ? render->view().orthographicSize : 0;
    bool sane = std::isfinite(ortho) && ortho > 0;
    e.world().forEach([&](GameObject& o) { sane = sane && finite(o.transform().position()); });
    oddFrames += !sane;
    if (frame == kFrames) e.device().quit();
  };
  engine.scenes().add(kProbedScene, "probed", [scene, step](Engine& e) {
    e.scenes().build(scene, e);
    e.world().create("Probe").add<Probe>().step = step;
  });
  WindowHooks hooks{app->sprites.get(), connectRenderer};
  EXPECT_EQ(runWindow(engine, options, hooks), 0);
  EXPECT_EQ(frames, kFrames);
  EXPECT_EQ(oddFrames, 0) << "frames with a camera or an object out of the numbers";

  for (const auto& [at, size] : c.resizes) {
    const std::string want = std::to_string(size.width) + "x" + std::to_string(size.height);
    ASSERT_GT(sizes.size(), size_t(at));
    EXPECT_EQ(sizes[size_t(at)], want) << "drawn at the new size from the next frame on";
  }
  int warnings = 0;
  for (const LogLine& line : engine.log().pending()) {
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
    if (line.level != LogLevel::Warning) continue;
    ++warnings;
    EXPECT_TRUE(c.warning && line.text.find(c.warning) != std::string::npos) << line.text;
  }
  EXPECT_EQ(warnings, c.warning ? 1 : 0);

  Log log;
  log.setEcho(false);
  Store saved;
  saved.open(dir / "settings.txt", log);
  EXPECT_EQ(saved.getInt("Player Coins"), 55);
  EXPECT_EQ(saved.getFloat("Player Score"), 12.5f);
}

TEST(BadDesktop, TheGameGoesOnAndSaysWhatIsMissingOnce) {
  const Case cases[] = {
      {"a 1x1 window and back",
       {},
       {{10, {1, 1}}, {40, {540, 960}}, {60, {1, 1}}, {61, {700, 300}}},
       nullptr},
      {"no sound device", {{"SDL_AUDIODRIVER", "nosuchaudio"}}, {}, "no sound device"},
      {"the font file missing", {{"SKYHOP_FONT", "/nonexistent/NoSuchFont.ttf"}}, {}, "no usable font file"},
  };
  for (const Case& c : cases)
    for (int scene : {0, 1}) runCase(c, scene);
}

}  // namespace
}  // namespace sky
