/*
 * Turns a run into a line-based text recording, reads it back, and checks during playback that the
 * game still goes the same way. TapeWriter writes the start, then frames and events, then a count
 * and checksum; parseTape rebuilds a Tape from that text and turns a thrown Damage into its
 * message. Recorder and Replayer wrap the engine's frame: their beforeFrame must run first and
 * their afterFrame last, because time, input and state hash are paired by that order. Writer and
 * reader share the word order of the lines, so a change to one needs the same change in the other.
 */
#include "app/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/setup.h"
#include "build_version.h"
#include "engine/core/engine.h"
#include "engine/platform/compat.h"
#include "game/menus/c_pause_panel.h"

namespace sky {

namespace {

// open() writes this as the first line and parseTape compares the whole line with it, so a changed
// text turns down the recordings that carry the old one.
constexpr std::string_view kMagic = "skyhop replay 1";

// ---- the state hash: FNV-1a over the bytes of what matters ----

class Hasher {
 public:
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    // With n = 0 the hash stays as it was, so an empty string leaves no mark here; text() adds the
    // length for that reason.
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
  }
  void text(std::string_view s) {
    bytes(s.data(), s.size());
    // The length marks where a string ends: without it "ab" then "c" would hash the same as "a"
    // then "bc".
    number(uint64_t(s.size()));
  }
  template <class T>
  void number(T v) {
    // Takes the raw bytes, so the width of T matters (an int 1 and a uint64_t 1 hash differently)
    // and so does the sign of a zero float. T must have no padding, whose bytes are not defined.
    bytes(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// ---- writing ----

template <class T>
std::string numberText(T v) {
  // A 64-bit integer needs at most 20 characters and the shortest form of a double at most 24, so
  // 40 leaves room.
  char buf[40];
  std::to_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = floatToChars(buf, buf + sizeof buf, v);  // the shortest exact text
  else
    r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero; the end pointer is what bounds the text.
  return std::string(buf, r.ptr);
}

std::string hexText(uint64_t v, int digits) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  // Pads on the left: 0x1f with 8 digits gives 2 characters and 6 zeros, "0000001f". The min keeps
  // the subtraction from wrapping when the number is longer than `digits`; it is then written
  // whole, not cut.
  return std::string(size_t(digits) - std::min<size_t>(size_t(digits), size_t(r.ptr - buf)), '0') +
         std::string(buf, r.ptr);
}

// Six words in the order readScreen takes them, used both for the start's screen and for a change
// during the run.
std::string screenText(const TapeScreen& s) {
  std::string out = numberText(s.width) + ' ' + numberText(s.height);
  for (float v : s.safeArea) out += ' ' + numberText(v);
  return out;
}

// ---- reading ----

struct Damage {
  std::string text;
};

[[noreturn]] void damaged(size_t line, const std::string& what) {
  throw Damage{"it is damaged at line " + std::to_string(line) + " (" + what + ")"};
}

template <class T>
bool readNumber(std::string_view w, T& v, int base = 10) {
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = floatFromChars(w.data(), w.data() + w.size(), v);
  else
    r = std::from_chars(w.data(), w.data() + w.size(), v, base);
  // The whole word has to be the number: "12x" stops at the x and fails. `v` may already hold 12
  // by then, so a caller must not use it after false. `base` counts for integers only.
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && !w.empty();
}

// The rest of a line after its first word.
std::string_view afterWord(std::string_view line, std::string_view word) {
  // The space is part of the match: "f 0.5" after "f" gives "0.5", while "frames" gives nothing
  // because its second character is 'r'. The size test comes first so that line[word.size()]
  // exists. A word without a value also gives an empty view, which callers treat as no match.
  if (line.size() <= word.size() || line.substr(0, word.size()) != word || line[word.size()] != ' ')
    return {};
  return line.substr(word.size() + 1);
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < text.size();) {
    // At the last word find() gives npos and the min turns it into the end of the text. Two spaces
    // in a row make end equal to at, so no empty word is stored. The words are views into `text`
    // and live only as long as it does.
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TapeScreen readScreen(std::string_view text, size_t n) {
  const auto w = splitWords(text);
  TapeScreen s;
  // The word count is tested first, as the indexing after it relies on six words. Both sides must
  // lie in 1 to 16384.
  if (w.size() != 6 || !readNumber(w[0], s.width) || !readNumber(w[1], s.height) || s.width < 1 ||
      s.height < 1 || s.width > 16384 || s.height > 16384)
    damaged(n, "a screen is a width, a height and a safe area");
  for (size_t i = 0; i < 4; ++i)
    if (!readNumber(w[2 + i], s.safeArea[i])) damaged(n, "a safe area is four numbers");
  return s;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The next whole line; false at the end of the text. A last line without its newline is what
  // a game cut off while writing leaves: it does not count.
  bool next(std::string_view& line) {
    const size_t nl = text_.find('\n', at_);
    if (nl == std::string_view::npos) return false;
    line = text_.substr(at_, nl - at_);
    // Kept so that before() can stop just ahead of the line last read, which is the stretch the
    // end line's checksum covers.
    lineStart_ = at_;
    at_ = nl + 1;
    // Lines count from 1. A failed next() does not count, so callers name the line that should
    // have come as number() + 1.
    ++number_;
    return true;
  }
  size_t number() const { return number_; }
  // The text before the line last read.
  std::string_view before() const { return text_.substr(0, lineStart_); }
  // Looks at bytes, not whole lines: a tail without a newline also counts as something left.
  bool atEnd() const { return at_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0, lineStart_ = 0, number_ = 0;
};

// Takes the lines strictly in the order TapeWriter::open writes them; the first one that does not
// fit throws, leaving `s` partly filled.
void readStart(Reader& r, TapeStart& s) {
  std::string_view line;
  auto need = [&](std::string_view word) {
    if (!r.next(line)) damaged(r.number() + 1, "it ends before its frames");
    const std::string_view rest = afterWord(line, word);
    if (rest.empty()) damaged(r.number(), "'" + std::string(word) + "' was expected");
    return rest;
  };
  if (!readNumber(need("seed"), s.seed)) damaged(r.number(), "the seed is a whole number");
  if (!readNumber(need("scene"), s.scene)) damaged(r.number(), "the scene is a whole number");
  s.screen = readScreen(need("screen"), r.number());
  if (!platformFromName(need("platform"), s.platform)) damaged(r.number(), "an unknown platform");
  s.language = languageFromName(need("language"));
  size_t lines = 0;
  if (!readNumber(need("store"), lines) || lines > 100000) damaged(r.number(), "the store's line count");
  std::string settings;
  for (size_t i = 0; i < lines; ++i) {
    if (!r.next(line)) damaged(r.number() + 1, "it ends inside the store");
    // next() strips the newline, so it is put back to give parseStore the text formatStore made.
    // "store 3" means the three lines after it are settings, whatever they look like.
    settings.append(line).push_back('\n');
  }
  ParsedStore parsed = parseStore(settings);
  if (!parsed.ok()) damaged(r.number(), "the store: " + parsed.error);
  s.store = std::move(parsed.data);
  if (!r.next(line) || line != "frames") damaged(r.number(), "'frames' was expected");
}

// The order of the tests does not matter, since afterWord wants a space after the word and the
// words differ. Fields that do not belong to the entry's kind keep their defaults.
TapeEntry readEntry(std::string_view line, size_t n) {
  TapeEntry e;
  if (line == "focus-lost") {
    e.kind = TapeEntry::Kind::FocusLost;
  } else if (const std::string_view rest = afterWord(line, "screen"); !rest.empty()) {
    e.kind = TapeEntry::Kind::Screen;
    e.screen = readScreen(rest, n);
  } else if (const std::string_view check = afterWord(line, "check"); !check.empty()) {
    const auto w = splitWords(check);
    e.kind = TapeEntry::Kind::Check;
    if (w.size() != 2 || !readNumber(w[0], e.frame) || !readNumber(w[1], e.hash, 16))
      damaged(n, "a check is a frame count and a hash");
  } else if (const std::string_view frame = afterWord(line, "f"); !frame.empty()) {
    const size_t space = frame.find(' ');
    std::string error;
    // isfinite is needed beside the sign test because NaN < 0 is false. Zero is allowed. What
    // follows the first space goes to parseInputFrame in one piece, spaces included.
    if (space == std::string_view::npos || !readNumber(frame.substr(0, space), e.seconds) ||
        !std::isfinite(e.seconds) || e.seconds < 0)
      damaged(n, "a frame starts with its real time in seconds");
    if (!parseInputFrame(frame.substr(space + 1), e.input, error)) damaged(n, error);
  } else {
    damaged(n, "an unknown line");
  }
  return e;
}

}  // namespace

const char* buildVersion() { return SKYHOP_BUILD_VERSION; }

// Hashes in the order the world and the store hand things out, so the same objects in another
// order give another number. Velocity and rotation are not taken in; a difference there shows once
// it changes a position or another hashed value.
uint64_t stateHash(Engine& engine) {
  Hasher h;
  h.number(engine.activeScene());
  h.number(engine.time().time);
  engine.world().forEach([&](GameObject& o) {
    h.text(o.name());
    h.number(o.activeSelf());
    const Vec3 p = o.transform().position();
    h.number(p.x), h.number(p.y), h.number(p.z);
  });
  const Store& store = engine.store();
  for (const std::string& key : store.intKeys()) {
    h.text(key);
    h.number(store.getInt(key));
  }
  for (const std::string& key : store.floatKeys()) {
    h.text(key);
    h.number(bitCast<uint32_t>(store.getFloat(key)));
  }
  return h.value();
}

// Walks the entries on each call; screen changes, focus losses and checks are not counted, just as
// the writer's own count leaves them out.
uint64_t Tape::frames() const {
  return uint64_t(std::count_if(entries.begin(), entries.end(),
                                [](const TapeEntry& e) { return e.kind == TapeEntry::Kind::Frame; }));
}

namespace {

// A word of the file as a message may quote it: control bytes escaped, at most 64 bytes, so a
// damaged or hostile file cannot steer the terminal that shows the message.
std::string quotable(std::string_view word) {
  constexpr size_t kMost = 64;
  std::string out;
  for (const char c : word.substr(0, kMost)) {
    // Plain char may be signed, and a byte from 0x80 up would then be negative and pass the test
    // for control bytes. As unsigned such bytes go through unchanged, which keeps UTF-8 readable.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  // The limit counts bytes before escaping: 64 control bytes become 256 characters, and the dots
  // come on top.
  if (word.size() > kMost) out += "...";
  return out;
}

}  // namespace

std::string parseTape(std::string_view text, Tape& tape) {
  Tape out;
  Reader r(text);
  std::string_view line;
  if (!r.next(line) || line != kMagic) return "it is not a Skyhop recording";
  if (!r.next(line) || afterWord(line, "build").empty()) return "it names no build";
  out.start.build = std::string(afterWord(line, "build"));
  // Compared before the rest is read, so a recording of another build is reported as that and not
  // as damaged.
  if (out.start.build != buildVersion())
    return "it was recorded by build " + quotable(out.start.build) + ", and this is build " + buildVersion() +
           ": a recording plays only on the build that made it";
  try {
    readStart(r, out.start);
    // Running out of lines without an end line is no error: the entries read so far are kept and
    // `complete` stays false.
    while (r.next(line)) {
      if (const std::string_view end = afterWord(line, "end"); !end.empty()) {
        const auto w = splitWords(end);
        uint64_t frames = 0;
        uint32_t crc = 0;
        if (w.size() != 2 || !readNumber(w[0], frames) || !readNumber(w[1], crc, 16))
          damaged(r.number(), "the end line is a frame count and a checksum");
        if (crc != crc32(r.before())) damaged(r.number(), "the checksum does not match what comes before");
        if (frames != out.frames()) damaged(r.number(), "the frame count does not match the frames");
        if (!r.atEnd()) damaged(r.number() + 1, "something follows the end line");
        out.complete = true;
        break;
      }
      out.entries.push_back(readEntry(line, r.number()));
    }
  } catch (const Damage& d) {
    return d.text;
  }
  // `tape` is assigned only here, so after an error the caller's tape is as it was.
  tape = std::move(out);
  return "";
}

std::string readTape(const std::filesystem::path& file, Tape& tape) {
  // Binary, so that the bytes are the ones the checksum was taken over, with no newline
  // translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) return "it cannot be read";
  std::ostringstream text;
  text << in.rdbuf();
  return parseTape(text.str(), tape);
}

TapeStart tapeStartOf(App& app, uint32_t seed, int scene) {
  TapeStart s;
  s.build = buildVersion();
  s.seed = seed;
  s.scene = scene;
  Engine& e = *app.engine;
  // Without a safe area the whole screen stands in: 540 by 960 gives 0, 0, 540, 960.
  s.screen = {
      app.screenWidth, app.screenHeight,
      app.safeArea.value_or(std::array<float, 4>{0, 0, float(app.screenWidth), float(app.screenHeight)})};
  s.platform = app.platform;
  s.language = app.language;
  for (const std::string& key : e.store().intKeys()) s.store.ints.push_back({key, e.store().getInt(key)});
  for (const std::string& key : e.store().floatKeys())
    s.store.floats.push_back({key, e.store().getFloat(key)});
  return s;
}

// ---- TapeWriter ----

std::string TapeWriter::open(const std::filesystem::path& file, const TapeStart& s) {
  // A recording still open gets its end line before the new file is started.
  close();
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) return "cannot write the recording to '" + file.string() + "'";
  written_.clear();
  frames_ = 0;
  line(std::string(kMagic));
  line("build " + s.build);
  line("seed " + numberText(s.seed));
  line("scene " + numberText(s.scene));
  line("screen " + screenText(s.screen));
  line(std::string("platform ") + platformName(s.platform));
  line(std::string("language ") + languageName(s.language));
  const std::string settings = formatStore(s.store);
  // The count tells readStart how many lines to take as settings, so it must be of newlines in the
  // very text written next. That text brings its own newlines and therefore does not go through
  // line().
  line("store " + numberText(std::count(settings.begin(), settings.end(), '\n')));
  written_ += settings;
  out_ << settings;
  line("frames");
  // From here on the file holds a complete start, even if the game stops before the first check.
  out_.flush();
  return "";
}

// Both copies must get the same bytes, or the checksum in close() would not match the file.
void TapeWriter::line(const std::string& text) {
  written_ += text;
  written_ += '\n';
  out_ << text << '\n';
}

void TapeWriter::frame(double seconds, const InputFrame& input) {
  if (!isOpen()) return;
  line("f " + numberText(seconds) + ' ' + formatInputFrame(input));
  ++frames_;
}

void TapeWriter::focusLost() {
  if (isOpen()) line("focus-lost");
}

void TapeWriter::screen(const TapeScreen& screen) {
  if (isOpen()) line("screen " + screenText(screen));
}

void TapeWriter::check(uint64_t frame, uint64_t hash) {
  if (!isOpen()) return;
  line("check " + numberText(frame) + ' ' + hexText(hash, 16));
  out_.flush();  // a game that stops leaves what it played
}

void TapeWriter::close() {
  if (!isOpen()) return;
  // Goes to the file only, not to written_, as the checksum cannot cover its own line. frames_ is
  // kept, so frames() still answers after closing.
  out_ << "end " << frames_ << ' ' << hexText(crc32(written_), 8) << '\n';
  out_.close();
  written_.clear();
}

// ---- Recorder ----

std::string Recorder::open(const std::filesystem::path& file, const TapeStart& start) {
  // The start already names this screen, so the first frame gets a screen line only if its screen
  // is another.
  screen_ = start.screen;
  return tape_.open(file, start);
}

InputSource& Recorder::wrap(InputSource* source) {
  // The callback reads seconds_ when the input arrives, so beforeFrame must have set it for that
  // frame. It holds `this`: the Recorder must stay in place while the source is in use.
  input_.emplace(source, [this](const InputFrame& f) { tape_.frame(seconds_, f); });
  return *input_;
}

void Recorder::beforeFrame(double seconds, const TapeScreen& screen) {
  if (!(screen == screen_)) tape_.screen(screen);
  screen_ = screen;
  seconds_ = seconds;
}

void Recorder::afterFrame() {
  if (!tape_.isOpen()) return;
  // Counts first, so the check carries the number of frames finished: 60, 120 and so on.
  if (++done_ % kCheckEvery == 0) tape_.check(done_, stateHash(engine_));
}

// ---- Replayer ----

bool Replayer::beforeFrame(double& seconds, const std::function<void(const TapeScreen&)>& onScreen) {
  for (; next_ < tape_.entries.size(); ++next_) {
    const TapeEntry& e = tape_.entries[next_];
    switch (e.kind) {
      case TapeEntry::Kind::FocusLost:
        C_PausePanel::pauseOnFocusLoss(engine_);
        break;
      case TapeEntry::Kind::Screen:
        if (onScreen) onScreen(e.screen);
        break;
      case TapeEntry::Kind::Check:
        break;  // checked after its frame
      case TapeEntry::Kind::Frame:
        seconds = e.seconds;
        input_.setNext(e.input);
        // The return skips the loop's own step; without this one the same frame would play again.
        // It also leaves next_ on the entry afterFrame() looks at.
        ++next_;
        return true;
    }
  }
  // `seconds` is left alone here; the empty input keeps the last frame's input from being held.
  input_.setNext({});
  return false;
}

void Replayer::afterFrame() {
  ++played_;
  // The check written after this frame, if any, comes right after it.
  if (next_ < tape_.entries.size() && tape_.entries[next_].kind == TapeEntry::Kind::Check) {
    const TapeEntry& c = tape_.entries[next_];
    // Keeps the first difference only. With a check every 60 frames, a run that goes astray at
    // frame 75 is reported at 120. The check stays in place and the next beforeFrame() steps over
    // it.
    if (c.frame == played_ && c.hash != stateHash(engine_) && diverged_ == 0) diverged_ = played_;
  }
}

// ---- the start of a replay ----

void applyTapeStart(App& app, const TapeStart& s) {
  Engine& e = *app.engine;
  e.random().setSeed(s.seed);
  app.screenWidth = s.screen.width;
  app.screenHeight = s.screen.height;
  app.safeArea = s.screen.safeArea;
  app.platform = s.platform;
  app.language = s.language;
  for (const auto& [key, v] : s.store.ints) e.store().setInt(key, v);
  for (const auto& [key, v] : s.store.floats) e.store().setFloat(key, v);
}

std::string writeStartSettings(const std::filesystem::path& file, const StoreData& store) {
  std::error_code ec;
  if (store.ints.empty() && store.floats.empty()) {
    // A file that was not there is no error for remove(), so the result is "" then too.
    std::filesystem::remove(file, ec);
    return ec ? "cannot remove '" + file.string() + "': " + ec.message() : "";
  }
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << formatStore(store);
  out.close();
  // One look at the stream after close() covers a failed open, write or final flush.
  return out ? "" : "cannot write '" + file.string() + "'";
}

}  // namespace sky
