// The recording reader and writer, and the replay of what the reader takes. The first byte of an
// input picks what the rest is:
//   0: a whole recording, read as `skyhop --replay` reads one;
//   1: a recording with its build line made this build's, read as it is: cut off, or with an end
//      line that no longer matches;
//   2: the same, sealed with the end line the writer would give it (frame count and checksum), so
//      the line readers behind the checksum are reached;
//   3: as 2, and if the reader takes it, played twice for a few frames, each time in a fresh
//      headless game, the same way both times;
//   4: values for the writer, whose recording the reader must give back exactly.
// A recording the reader accepts must say the same once written again; a refused one gives a
// one-line reason and leaves the caller's tape as it was. Real recordings name the build that made
// them, so without modes 1 to 3 the seeds would stop reaching past the build line at the next commit.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay.h"
#include "app/setup.h"
#include "engine/render/render_system.h"
#include "tests/fuzz/fuzz_check.h"

namespace sky::fuzz {
namespace {

// A replay costs a fresh game and its frames: the few that reach a scene's first moves are enough.
constexpr int kMaxPlayedFrames = 120;
constexpr std::string_view kMagicLine = "skyhop replay 1\n";

std::filesystem::path scratch;  // the writer's recordings, one at a time

// ---- texts ----

// The second line names this build, when the text has one.
std::string thisBuild(std::string_view text) {
  if (!text.starts_with(kMagicLine) || !text.substr(kMagicLine.size()).starts_with("build "))
    return std::string(text);
  const size_t name = kMagicLine.size() + 6;
  const size_t nl = std::min(text.find('\n', name), text.size());
  return std::string(text.substr(0, name)) + buildVersion() + std::string(text.substr(nl));
}

// The end line the writer gives a recording of this body: its frames, and the checksum of it all.
std::string seal(std::string body) {
  if (!body.empty() && body.back() != '\n') body += '\n';
  size_t frames = 0;
  for (size_t pos = 0; pos < body.size(); pos = body.find('\n', pos) + 1)
    frames += body.compare(pos, 2, "f ") == 0;
  char end[40];
  std::snprintf(end, sizeof end, "end %zu %08x\n", frames, crc32(body));
  return body + end;
}

// ---- comparing what was written with what was read ----

// NaN keeps only its sign through the text; every other float keeps its bits.
template <class T>
bool same(T a, T b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

bool sameScreen(const TapeScreen& a, const TapeScreen& b) {
  if (a.width != b.width || a.height != b.height) return false;
  return std::equal(a.safeArea.begin(), a.safeArea.end(), b.safeArea.begin(), same<float>);
}

bool sameStore(StoreData a, StoreData b) {
  const auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
  std::sort(a.ints.begin(), a.ints.end(), byKey);
  std::sort(b.ints.begin(), b.ints.end(), byKey);
  std::sort(a.floats.begin(), a.floats.end(), byKey);
  std::sort(b.floats.begin(), b.floats.end(), byKey);
  return a.ints == b.ints && std::equal(a.floats.begin(), a.floats.end(), b.floats.begin(), b.floats.end(),
                                        [](const auto& x, const auto& y) {
                                          return x.first == y.first && same(x.second, y.second);
                                        });
}

bool sameInput(const InputFrame& a, const InputFrame& b) {
  const auto sameVec = [](Vec2 x, Vec2 y) { return same(x.x, y.x) && same(x.y, y.y); };
  const auto sameTouch = [&](const Touch& x, const Touch& y) {
    return x.phase == y.phase && sameVec(x.position, y.position) && sameVec(x.deltaPosition, y.deltaPosition);
  };
  return same(a.horizontal, b.horizontal) && same(a.acceleration.x, b.acceleration.x) &&
         same(a.acceleration.y, b.acceleration.y) && same(a.acceleration.z, b.acceleration.z) &&
         a.keysHeld == b.keysHeld &&
         std::equal(a.touches.begin(), a.touches.end(), b.touches.begin(), b.touches.end(), sameTouch);
}

bool sameEntry(const TapeEntry& a, const TapeEntry& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TapeEntry::Kind::Frame:
      return same(a.seconds, b.seconds) && sameInput(a.input, b.input);
    case TapeEntry::Kind::Screen:
      return sameScreen(a.screen, b.screen);
    case TapeEntry::Kind::Check:
      return a.frame == b.frame && a.hash == b.hash;
    case TapeEntry::Kind::FocusLost:
      return true;
  }
  return false;
}

bool sameTape(const Tape& a, const Tape& b) {
  const TapeStart &x = a.start, &y = b.start;
  return x.build == y.build && x.seed == y.seed && x.scene == y.scene && sameScreen(x.screen, y.screen) &&
         x.platform == y.platform && x.language == y.language && sameStore(x.store, y.store) &&
         std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(), sameEntry);
}

// ---- the reader ----

// What the writer makes of a tape, read back. Writing closes it: the end line is always there.
Tape writtenAndRead(const Tape& tape) {
  TapeWriter writer;
  const std::string error = writer.open(scratch, tape.start);
  require(error.empty(), "the writer can write its recording", error);
  for (const TapeEntry& e : tape.entries) {
    switch (e.kind) {
      case TapeEntry::Kind::Frame:
        writer.frame(e.seconds, e.input);
        break;
      case TapeEntry::Kind::FocusLost:
        writer.focusLost();
        break;
      case TapeEntry::Kind::Screen:
        writer.screen(e.screen);
        break;
      case TapeEntry::Kind::Check:
        writer.check(e.frame, e.hash);
        break;
    }
  }
  writer.close();
  Tape read;
  const std::string why = readTape(scratch, read);
  require(why.empty(), "the reader takes every recording the writer writes", why);
  require(read.complete, "a closed recording has its end line");
  return read;
}

// The end line of an accepted whole recording, checked apart from the reader: the last line, with
// the frames and the checksum of everything above it.
void checkEndLine(std::string_view text, const Tape& tape) {
  require(text.ends_with('\n'), "a complete recording ends with its end line's newline", text);
  const size_t start = text.rfind('\n', text.size() - 2) + 1;
  const std::string_view end = text.substr(start, text.size() - 1 - start);
  std::vector<std::string_view> words;
  for (size_t at = 0; at < end.size(); at = std::min(end.find(' ', at), end.size()) + 1)
    if (const size_t stop = std::min(end.find(' ', at), end.size()); stop > at)
      words.push_back(end.substr(at, stop - at));
  uint64_t frames = 0;
  uint32_t crc = 0;
  const auto number = [](std::string_view w, auto& v, int base) {
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v, base);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
  };
  require(words.size() == 3 && words[0] == "end" && number(words[1], frames, 10) && number(words[2], crc, 16),
          "the last line of a complete recording is its end line", end);
  require(crc == crc32(text.substr(0, start)), "an accepted end line's checksum matches", text);
  require(frames == tape.frames(), "an accepted end line counts the frames", text);
}

// Returns the tape when the reader took it.
std::unique_ptr<Tape> checkRead(std::string_view text) {
  auto tape = std::make_unique<Tape>();
  tape->start.build = "untouched";
  tape->entries.resize(1);
  const std::string why = parseTape(text, *tape);
  if (!why.empty()) {
    require(why.find('\n') == std::string::npos, "a refusal is one line", why);
    require(tape->start.build == "untouched" && tape->entries.size() == 1 && !tape->complete,
            "a refused recording leaves the tape as it was", text);
    return nullptr;
  }
  require(tape->start.build == buildVersion(), "an accepted recording is this build's", text);
  for (const TapeEntry& e : tape->entries)
    require(e.kind != TapeEntry::Kind::Frame || (std::isfinite(e.seconds) && e.seconds >= 0),
            "an accepted frame's time is a time", text);
  if (tape->complete) checkEndLine(text, *tape);
  const Tape again = writtenAndRead(*tape);
  require(sameTape(*tape, again), "an accepted recording says the same once written again", text);
  return tape;
}

// ---- the replay ----

// A headless game for a replay, its settings in memory. Making it reads nothing of the input, so
// the line it writes on standard error is kept off the fuzzer's output.
std::unique_ptr<App> quietApp() {
  std::fflush(stderr);
  const int saved = ::dup(2), nowhere = ::open("/dev/null", O_WRONLY);
  if (saved >= 0 && nowhere >= 0) ::dup2(nowhere, 2);
  Options options;
  options.replay = "fuzz";
  std::unique_ptr<App> app = makeApp(options, true);
  if (saved >= 0 && nowhere >= 0) ::dup2(saved, 2);
  for (int fd : {saved, nowhere})
    if (fd >= 0) ::close(fd);
  require(app != nullptr, "the game can be made headless");
  return app;
}

// As a headless `skyhop --replay` plays: a game whose store holds only what the recording brings.
// The state after each frame.
std::vector<uint64_t> play(const Tape& tape) {
  const std::unique_ptr<App> app = quietApp();
  Engine& e = *app->engine;
  e.log().setEcho(false);
  applyTapeStart(*app, tape.start);
  Replayer replayer(e, tape);
  AppLoop loop(e, replayer, &replayer.input());
  loop.watch(replayer);
  loop.setPauseOnFocusLoss(false);
  app->load(tape.start.scene);  // an unknown scene is refused with a message, not played
  std::vector<uint64_t> states;
  for (int i = 0; i < kMaxPlayedFrames && !e.device().quitRequested() && loop.step(); ++i)
    states.push_back(stateHash(e));
  return states;
}

// A recording is a bug report only if it plays the same way every time.
void checkReplay(const Tape& tape) {
  const std::vector<uint64_t> first = play(tape), second = play(tape);
  const auto differs = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  require(differs.first == first.end() && differs.second == second.end(),
          "a recording plays the same way twice",
          "after frame " + std::to_string(differs.first - first.begin() + 1));
}

// ---- the writer ----

// Values taken from the front of the input; zeros once it runs out.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  T take() {
    T v{};
    const size_t n = std::min(sizeof v, bytes_.size());
    std::memcpy(&v, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return v;
  }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// A screen as a window can have one: a size the render system gives, any safe area.
TapeScreen screenFrom(Bytes& in) {
  TapeScreen s;
  s.width = 1 + in.take<uint16_t>() % 16384;
  s.height = 1 + in.take<uint16_t>() % 16384;
  for (float& v : s.safeArea) v = in.take<float>();
  return fittedScreen(s);  // as the game keeps every screen, and so as the writer writes it
}

InputFrame inputFrom(Bytes& in) {
  InputFrame f;
  f.horizontal = in.take<float>();
  f.acceleration = {in.take<float>(), in.take<float>(), in.take<float>()};
  const auto keys = in.take<uint16_t>();
  for (size_t i = 0; i < f.keysHeld.size(); ++i) f.keysHeld[i] = (keys >> i) & 1u;
  f.touches.resize(in.take<uint8_t>() % 4);
  for (Touch& t : f.touches) {
    t.phase = TouchPhase(in.take<uint8_t>() % 4);
    t.position = {in.take<float>(), in.take<float>()};
    t.deltaPosition = {in.take<float>(), in.take<float>()};
  }
  return f;
}

// A frame's time as the window loop measures one: never negative, never endless.
double secondsFrom(Bytes& in) {
  const double s = std::fabs(in.take<double>());
  return std::isfinite(s) ? s : 0;
}

void checkWriter(std::string_view bytes) {
  Bytes in(bytes);
  Tape tape;
  TapeStart& s = tape.start;
  s.build = buildVersion();
  s.seed = in.take<uint32_t>();
  s.scene = in.take<int32_t>();
  s.screen = screenFrom(in);
  s.platform = PlatformKind(in.take<uint8_t>() % 3);
  s.language = Language(in.take<uint8_t>() % 5);
  for (int keys = in.take<uint8_t>() % 4, i = 0; i < keys; ++i) {
    const std::string key = "key" + std::to_string(i) + std::string(1, char(in.take<uint8_t>() | 0x20));
    if (i % 2)
      s.store.floats.emplace_back(key, in.take<float>());
    else
      s.store.ints.emplace_back(key, in.take<int32_t>());
  }
  while (!in.empty() && tape.entries.size() < 200) {
    TapeEntry e;
    switch (in.take<uint8_t>() % 8) {
      case 0:
        e.kind = TapeEntry::Kind::FocusLost;
        break;
      case 1:
        e.kind = TapeEntry::Kind::Screen;
        e.screen = screenFrom(in);
        break;
      case 2:
        e.kind = TapeEntry::Kind::Check;
        e.frame = in.take<uint64_t>();
        e.hash = in.take<uint64_t>();
        break;
      default:
        e.seconds = secondsFrom(in);
        e.input = inputFrom(in);
    }
    tape.entries.push_back(std::move(e));
  }
  require(sameTape(tape, writtenAndRead(tape)), "the reader gives back what the writer wrote");
}

}  // namespace
}  // namespace sky::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // As the test suites run: no device, and an engine check stops the run.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SKYHOP_ASSERT", "abort", 0);
  std::string dir = (std::filesystem::temp_directory_path() / "skyhop-fuzz-replay-XXXXXX").string();
  sky::fuzz::require(::mkdtemp(dir.data()) != nullptr, "a temporary folder can be made");
  sky::fuzz::scratch = std::filesystem::path(dir) / "recording";
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(sky::fuzz::scratch.parent_path(), ignored);
    }
  } cleanup;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sky::fuzz;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      checkRead(rest);
      break;
    case 1:
      checkRead(thisBuild(rest));
      break;
    case 2:
      checkRead(seal(thisBuild(rest)));
      break;
    case 3:
      if (const auto tape = checkRead(seal(thisBuild(rest)))) checkReplay(*tape);
      break;
    default:
      checkWriter(rest);
  }
  return 0;
}
