// Driver command lines, as a tool or a careless script might send them. An input is a few lines;
// each is split into words as the driver splits it, then run on a headless game that starts every
// input in a fresh run scene. Every answer must be one line of UTF-8 JSON that says whether the
// command was done, and no command may crash the game or trip an engine check.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/json.h"
#include "app/setup.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/json_check.h"

namespace sky::fuzz {
namespace {

// Beyond these an input only costs time: many frames, scene loads or lines.
constexpr int kMaxFramesPerInput = 90;
constexpr int kMaxLoadsPerInput = 3;
constexpr int kMaxLinesPerInput = 40;
// The store keeps every key an input sets; a fresh game now and then keeps memory flat.
constexpr size_t kMaxStoreKeys = 300;

class Game {
 public:
  Game() { make(); }
  App& app() { return *app_; }

  // A fresh run scene with the driver's start-up settings, as a new driver would begin.
  void reset() {
    Store& store = app_->engine->store();
    if (store.intKeys().size() + store.floatKeys().size() > kMaxStoreKeys) make();
    App& a = *app_;
    a.screenWidth = 1080;
    a.screenHeight = 1920;
    a.safeArea.reset();
    a.platform = PlatformKind::Desktop;
    a.language = Language::Other;
    a.scripted = ScriptedInput{};
    a.engine->setTimeScale(1);
    a.engine->random().setSeed(1);
    require(a.load(1).empty(), "the run scene loads");
    a.engine->log().take();
  }

 private:
  void make() {
    app_.reset();
    std::string dir = (std::filesystem::temp_directory_path() / "skyhop-fuzz-XXXXXX").string();
    require(::mkdtemp(dir.data()) != nullptr, "a temporary folder can be made");
    Options options;
    options.dataDir = dir;
    app_ = makeApp(options, true);
    require(app_ != nullptr, "the game can be made headless");
    app_->engine->log().setEcho(false);
    // Memory only from here: no command of an input reaches the disk.
    app_->engine->store().close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::unique_ptr<App> app_;
};

Game* game = nullptr;

std::string quoted(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Splitting is the driver's own: words written back in quotes split into the same words.
void checkWords(const std::string& line, std::vector<std::string>& words) {
  std::string error;
  if (!splitCommand(line, words, error)) {
    require(!error.empty(), "a line that does not split says why", line);
    words.clear();
    return;
  }
  std::string again;
  for (const std::string& w : words) again += quoted(w) + ' ';
  std::vector<std::string> reread;
  require(splitCommand(again, reread, error) && reread == words, "quoted words split back into themselves",
          line);
}

struct Budget {
  int frames = kMaxFramesPerInput;
  int loads = kMaxLoadsPerInput;
};

// Commands a fuzz run must not send: files written anywhere, frames by the million, load after load.
bool worthRunning(const std::vector<std::string>& words, Budget& budget) {
  if (words.empty()) return true;
  if (words[0] == "screenshot") return false;
  if (words[0] == "load") return budget.loads-- > 0;
  int& framesLeft = budget.frames;
  if (words[0] != "frame" || words.size() < 2) return words[0] != "frame" || framesLeft-- > 0;
  int k = 0;
  const auto r = std::from_chars(words[1].data(), words[1].data() + words[1].size(), k);
  if (r.ec != std::errc() || r.ptr != words[1].data() + words[1].size()) return true;  // refused anyway
  if (k > framesLeft) return false;
  framesLeft -= std::max(k, 0);
  return true;
}

void checkAnswer(const std::string& line, const std::string& answer) {
  const std::string detail = line + "\n  -> " + answer;
  require(answer.find('\n') == std::string::npos, "an answer is one line", detail);
  require(isUtf8(answer), "an answer is UTF-8", detail);
  require(JsonCheck::isObject(answer), "an answer is one JSON object", detail);
  require(answer.starts_with(R"({"ok":true)") || answer.starts_with(R"({"ok":false,"error":")"),
          "an answer says ok true, or ok false with an error", detail);
}

}  // namespace
}  // namespace sky::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // As the test suites run: no device, and an engine check stops the run.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SKYHOP_ASSERT", "abort", 0);
  static sky::fuzz::Game made;
  sky::fuzz::game = &made;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sky::fuzz;
  game->reset();
  sky::Driver driver(game->app());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Budget budget;
  int lines = 0;
  std::vector<std::string> words;
  for (size_t pos = 0; pos <= input.size() && lines++ < kMaxLinesPerInput;) {
    const size_t nl = std::min(input.find('\n', pos), input.size());
    const std::string line(input.substr(pos, nl - pos));
    pos = nl + 1;
    checkWords(line, words);
    if (!worthRunning(words, budget)) continue;
    bool quit = false;
    checkAnswer(line, driver.execute(line, quit));
    if (quit) break;
  }
  return 0;
}
