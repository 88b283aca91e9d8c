#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/window.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"

// Last: the X headers define short macro names.
#include <SDL_syswm.h>

extern char** environ;

// The game window under a real X server (Xvfb). Without a window manager nobody carries out a
// full-screen request, and SDL reports the display's size all the same; the window must still end
// up as large as what the game draws, after F11 on and off and with --fullscreen.

namespace sky {
namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

/// A program started in the background, ended (SIGTERM) with this object.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }
  /// Starts argv with its output thrown away (the child inherits open pipes).
  bool start(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const bool ok = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) pid_ = -1;
    return ok;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

/// Xvfb on a free display of the given size; the display name is empty when it did not start.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: by default the server resets when its last client leaves, and a window opened
    // during that reset finds no display (the second case here opens right after the first closes).
    if (server_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                       "tcp", "-noreset"})) {
      // The server writes its display number once it accepts clients.
      pollfd p{fds[0], POLLIN, 0};
      std::string number;
      char c = 0;
      while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      if (!number.empty()) name_ = ":" + number;
    }
    close(fds[0]);
    close(fds[1]);
  }
  const std::string& name() const { return name_; }

 private:
  Child server_;
  std::string name_;
};

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.w << "x" << s.h; }

/// The window's size as the X server has it, not as SDL remembers it.
Size serverSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  XWindowAttributes a{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return {};
  return {a.width, a.height};
}

/// Runs a function every frame.
class Script : public Behaviour {
  SKY_COMPONENT(Script)
 public:
  std::function<void(Engine&)> step;
  void onFrame() override { step(engine()); }
};

void pressF11() {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  key.key.keysym.scancode = SDL_SCANCODE_F11;
  SDL_PushEvent(&key);
}

constexpr Size kDisplay{1280, 800}, kWindow{400, 700};

struct Case {
  const char* name;
  bool startFull;
  std::vector<Size> afterEachF11;  // the first entry: before any F11
};

// A stage fails when its size does not come in this many frames, however long they take: each
// frame asks the X server for the size (a round trip, so the server has done what it was asked)
// and pumps the events that tell SDL, so a loaded machine is slower but needs no more frames.
constexpr int kStuckFrames = 600;

/// Runs the window once; at each stage waits until the X window has the stage's size and the game
/// draws at exactly that size, then presses F11 for the next stage. Returns what went wrong, with
/// the window's log when anything did.
std::vector<std::string> runStages(const Case& c) {
  Engine engine;
  engine.log().setEcho(false);
  SpriteLibrary sprites(defaultAssetDir(), engine.log());
  std::vector<std::string> failures;
  size_t stage = 0;
  int frames = 0;  // in this stage
  auto check = [&](Engine& e) {
    auto* render = e.system<RenderSystem>();
    Size output;
    SDL_GetRendererOutputSize(render->sdl(), &output.w, &output.h);
    const Size server = serverSize(SDL_RenderGetWindow(render->sdl()));
    const Size screen{render->screen().width, render->screen().height};
    const Size want = c.afterEachF11[stage];
    ++frames;
    if (server == want && output == server && screen == server) {
      if (++stage == c.afterEachF11.size()) return e.device().quit();
      pressF11();
      frames = 0;
    } else if (frames > kStuckFrames) {
      std::ostringstream line;
      line << "stage " << stage << ": the window is " << server << ", the game draws at " << output
           << " (screen " << screen << "), wanted " << want << ", after " << frames << " frames";
      failures.push_back(line.str());
      e.device().quit();
    }
  };
  engine.scenes().add(0, "test", [&](Engine& e) { e.world().create("Script").add<Script>().step = check; });
  Options options;
  options.width = kWindow.w;
  options.height = kWindow.h;
  options.fullscreen = c.startFull;
  if (runWindow(engine, options, WindowHooks{&sprites, {}}) != 0)
    failures.push_back("the window did not run");
  if (!failures.empty()) {
    std::string log = "the window's log:";
    for (const LogLine& l : engine.log().pending()) log += "\n  " + l.text;
    failures.push_back(log);
  }
  return failures;
}

/// The parameter names a window manager to run ("" for none).
class FullscreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  ~FullscreenTest() override {
    for (auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  void setVar(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(FullscreenTest, TheWindowIsAsLargeAsWhatTheGameDraws) {
  const std::string manager = GetParam();
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!manager.empty() && !onPath(manager)) GTEST_SKIP() << manager << " is not installed";
  VirtualDisplay display(kDisplay.w, kDisplay.h);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  setVar("DISPLAY", display.name());
  setVar("SDL_VIDEODRIVER", "x11");
  Child wm;
  if (!manager.empty()) {
    ASSERT_TRUE(wm.start({manager}));
    SDL_Delay(500);  // let it take the screen over before the window maps
  }
  const Case cases[] = {
      {"F11 on, off, on", false, {kWindow, kDisplay, kWindow, kDisplay}},
      {"--fullscreen, then F11 off and on", true, {kDisplay, kWindow, kDisplay}},
  };
  for (const Case& c : cases)
    for (const std::string& f : runStages(c)) ADD_FAILURE() << c.name << ": " << f;
}

// No window manager (what CI has), and one that carries out full screen itself when installed.
INSTANTIATE_TEST_SUITE_P(Managers, FullscreenTest, ::testing::Values("", "openbox"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "none"); });

}  // namespace
}  // namespace sky
