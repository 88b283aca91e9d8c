/*
 * Records a run as lines of text and plays it back. A tape holds its build and start state, then
 * frames and events in play order, then an end line with a frame count and a CRC-32. Recorder
 * passes each input frame to TapeWriter and adds state hashes at intervals; Replayer feeds the
 * entries back and compares those hashes. A tape is checked in full before it plays, either kept
 * in memory or scanned and then streamed from its file. Reading errors travel as a thrown Damage
 * and end as a message or as the end of playback.
 */
#include "app/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/setup.h"
#include "build_version.h"
#include "engine/core/engine.h"
#include "engine/platform/compat.h"
#include "engine/render/render_system.h"
#include "engine/store/store_disk.h"

namespace sky {

namespace {

constexpr std::string_view kMagic = "skyhop replay 1";

// ---- the state hash: FNV-1a over the bytes of what matters ----

class Hasher {
 public:
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
  }
  void text(std::string_view s) {
    bytes(s.data(), s.size());
    // The length goes in too, so that neighbouring texts cannot trade bytes unnoticed: "ab" then
    // "c" hashes differently from "a" then "bc".
    number(uint64_t(s.size()));
  }
  template <class T>
  void number(T v) {
    // Hashes the raw bytes, so T must have no padding, and 0.0 and -0.0 count as different.
    bytes(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// ---- writing ----

template <class T>
std::string numberText(T v) {
  // The text must read back to the very same value: a frame time off by one bit could send the
  // replay down another path.
  char buf[40];
  std::to_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = floatToChars(buf, buf + sizeof buf, v);  // the shortest exact text
  else
    r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string hexText(uint64_t v, int digits) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  // Pads with zeros on the left: 0x1f with 8 digits gives "0000001f". The min() keeps the
  // subtraction from wrapping when the value has more digits than asked for; it is then written in
  // full.
  return std::string(size_t(digits) - std::min<size_t>(size_t(digits), size_t(r.ptr - buf)), '0') +
         std::string(buf, r.ptr);
}

std::string screenText(const TapeScreen& screen) {
  const TapeScreen s = fittedScreen(screen);
  std::string out = numberText(s.width) + ' ' + numberText(s.height);
  for (float v : s.safeArea) out += ' ' + numberText(v);
  return out;
}

// A length from `at` that ends inside `side`, summed as the reader sums it.
float within(float at, float length, float side) {
  // `at` must not exceed `side`, or the clamp would have its bounds reversed. With at = 40, length
  // = 1000 and side = 960 the result is 920. The float sum can still round to just above `side`,
  // so the loop steps down one representable value at a time.
  length = std::clamp(length, 0.0f, side - at);
  while (length > 0 && at + length > side) length = std::nextafter(length, 0.0f);
  return length;
}

// ---- reading ----

struct Damage {
  std::string text;
};

[[noreturn]] void damaged(size_t line, const std::string& what) {
  // Caught by readTapeFrom(), which returns the text, and by TapeStream, which ends playback; it
  // does not leave this file.
  throw Damage{"it is damaged at line " + std::to_string(line) + " (" + what + ")"};
}

template <class T>
bool readNumber(std::string_view w, T& v, int base = 10) {
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = floatFromChars(w.data(), w.data() + w.size(), v);
  else
    r = std::from_chars(w.data(), w.data() + w.size(), v, base);
  // The whole word must be used up, so "12a" fails, as does a number too large for T or a minus
  // sign before an unsigned one.
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && !w.empty();
}

// The rest of a line after its first word.
std::string_view afterWord(std::string_view line, std::string_view word) {
  // An empty result means either another word or nothing after this one; callers treat both as no
  // match. The space must come right after the word, so "focus-lost" is not taken for an "f" line.
  if (line.size() <= word.size() || line.substr(0, word.size()) != word || line[word.size()] != ' ')
    return {};
  return line.substr(word.size() + 1);
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    // Runs of spaces give no empty words. Without a further space `end` is the text's size, and
    // the next step ends the loop.
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TapeScreen readScreen(std::string_view text, size_t n) {
  const auto w = splitWords(text);
  TapeScreen s;
  // The count is tested first, since the words are then taken by index.
  if (w.size() != 6 || !readNumber(w[0], s.width) || !readNumber(w[1], s.height) || s.width < 1 ||
      s.height < 1 || s.width > 16384 || s.height > 16384)
    damaged(n, "a screen is a width, a height and a safe area");
  // Non-finite values are refused here because a NaN would slip through the bounds test below,
  // where every comparison with it is false.
  for (size_t i = 0; i < 4; ++i)
    if (!readNumber(w[2 + i], s.safeArea[i]) || !std::isfinite(s.safeArea[i]) || s.safeArea[i] < 0)
      damaged(n, "a safe area is four numbers, none negative");
  const auto& a = s.safeArea;
  if (a[0] + a[2] > float(s.width) || a[1] + a[3] > float(s.height))
    damaged(n, "the safe area leaves the screen");
  return s;
}

// Lines of a recording, from its text in memory or streamed from its file, each at most
// kMaxTapeLineBytes; the CRC-32 of everything before the line last read is kept as it goes. A line
// read stays valid until the next call.
class Reader {
 public:
  // With eof_ set from the start, fill() never touches the descriptor. The caller's text is only
  // viewed, so it must outlive the reader.
  explicit Reader(std::string_view text) : data_(text), eof_(true) {}
  explicit Reader(int fd) : fd_(fd) {}

  // The next whole line; false at the end of the text. A last line without its newline is what
  // a game cut off while writing leaves: it does not count.
  bool next(std::string_view& line) {
    // A line joins the checksum only when the next one is asked for. On reaching the end line,
    // crcBefore() thus covers everything up to it but not the line itself. This must come before
    // fill(), which drops those bytes.
    crc_ = crc32(data_.substr(lineStart_, at_ - lineStart_), crc_);
    lineStart_ = at_;
    for (;;) {
      const size_t nl = data_.find('\n', at_);
      if (nl != std::string_view::npos && nl - at_ <= kMaxTapeLineBytes) {
        line = data_.substr(at_, nl - at_);
        at_ = nl + 1;
        ++number_;
        return true;
      }
      // Also catches a long stretch with no newline yet; otherwise a file without newlines would
      // be pulled into memory whole.
      if (std::min(nl, data_.size()) - at_ > kMaxTapeLineBytes)
        damaged(number_ + 1, "a line longer than " + std::to_string(kMaxTapeLineBytes) + " bytes");
      // Reaching the end here leaves at_ before any unfinished line, which is not counted.
      if (!fill(true)) return false;
    }
  }
  size_t number() const { return number_; }
  // The checksum of the text before the line last read.
  uint32_t crcBefore() const { return crc_; }
  bool atEnd() {
    // Reads without compacting, so the offsets stay as they are. The buffer may still move, so the
    // line last read must not be used after this call.
    while (at_ == data_.size())
      if (!fill(false)) return true;
    return false;
  }

 private:
  // More of the file; false at its end. `compact` drops the lines already read.
  bool fill(bool compact) {
    if (eof_) return false;
    if (compact) {
      // next() has already moved lineStart_ up to at_, so all lines handed out go and at_ becomes
      // 0. The buffer then holds little more than one unfinished line and a chunk.
      buffer_.erase(0, lineStart_);
      at_ -= lineStart_;
      lineStart_ = 0;
    }
    constexpr size_t kChunk = 64 << 10;
    const size_t used = buffer_.size();
    buffer_.resize(used + kChunk);
    ssize_t n;
    while ((n = ::read(fd_, buffer_.data() + used, kChunk)) < 0 && errno == EINTR) {
    }
    // Cut back to what was really read, before any throw, so the zero bytes added by the first
    // resize are never taken for text.
    buffer_.resize(used + size_t(std::max<ssize_t>(n, 0)));
    // Growing the buffer can move it, so the view is taken anew after each read.
    data_ = buffer_;
    if (n < 0) throw Damage{std::string("it cannot be read (") + std::strerror(errno) + ")"};
    eof_ = n == 0;
    return n > 0;
  }

  int fd_ = -1;
  std::string buffer_;
  std::string_view data_;
  bool eof_ = false;
  // at_ is the next unread byte, lineStart_ the start of the line last returned, and number_ how
  // many lines were returned, which makes it that line's number counted from 1.
  size_t at_ = 0, lineStart_ = 0, number_ = 0;
  uint32_t crc_ = 0;
};

void readStart(Reader& r, TapeStart& s) {
  std::string_view line;
  // Takes the next line, which must start with `word`, and returns the rest. The lines have to
  // come in the order TapeWriter::open() writes them. The result points into the reader's text and
  // must be used before the next call.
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
  if (!readNumber(need("store"), lines)) damaged(r.number(), "the store's line count");
  // As large as a settings file may be, which is as large as the writer can copy in.
  std::string settings;
  // Nothing is reserved from `lines`: a huge count ends at the end of the text or at the size
  // limit. Each line gets back the newline that next() took off, as parseStore() is given the
  // settings as one text.
  for (size_t i = 0; i < lines; ++i) {
    if (!r.next(line)) damaged(r.number() + 1, "it ends inside the store");
    settings.append(line).push_back('\n');
    if (settings.size() > kMaxStoreFileBytes) damaged(r.number(), "the store is larger than a settings file");
  }
  ParsedStore parsed = parseStore(settings);
  if (!parsed.ok()) damaged(r.number(), "the store: " + parsed.error);
  s.store = std::move(parsed.data);
  if (!r.next(line) || line != "frames") damaged(r.number(), "'frames' was expected");
}

TapeEntry readEntry(std::string_view line, size_t n) {
  TapeEntry e;
  // Compared as a whole line, since this event carries no data and afterWord() would return empty
  // for it.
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
    // This branch sets no kind, so it relies on a new TapeEntry being a Frame. The text up to the
    // first space is the time, and all that follows goes to parseInputFrame().
    const size_t space = frame.find(' ');
    std::string error;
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

TapeScreen fittedScreen(TapeScreen s) {
  auto& a = s.safeArea;
  const float w = float(s.width), h = float(s.height);
  // One non-finite number gives up the whole area for the full screen, because clamp() would let a
  // NaN through.
  if (!std::all_of(a.begin(), a.end(), [](float v) { return std::isfinite(v); })) a = {0, 0, w, h};
  // The corner is clamped before the lengths, as within() needs it inside the screen. On 540x960,
  // an area of 0,40,540,1000 becomes 0,40,540,920.
  a[0] = std::clamp(a[0], 0.0f, w);
  a[1] = std::clamp(a[1], 0.0f, h);
  a[2] = within(a[0], a[2], w);
  a[3] = within(a[1], a[3], h);
  return s;
}

// Condenses the scene, the clock, each visited object's name, active flag and position, and the
// stored numbers into one value. The order of objects and keys counts too, so recording and replay
// must walk them alike. State left out, such as rotation, can differ without changing the hash
// directly.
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

uint64_t Tape::frames() const { return frameCount; }

namespace {

// A word of the file as a message may quote it: control bytes escaped, at most 64 bytes, so a
// damaged or hostile file cannot steer the terminal that shows the message.
std::string quotable(std::string_view word) {
  constexpr size_t kMost = 64;
  std::string out;
  // The limit counts bytes of the word before escaping. A byte 0x1b comes out as the four
  // characters \x1b, so the result can be longer than 64.
  for (const char c : word.substr(0, kMost)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  if (word.size() > kMost) out += "...";
  return out;
}

}  // namespace

namespace {

// The first line after the start: frames and events up to the end line.
bool isEndLine(std::string_view line) { return !afterWord(line, "end").empty(); }

// Checks a whole tape and returns an empty string, or the reason it was refused. The result is
// built in `out` and moved to `tape` only on success, so a refused file leaves the caller's tape
// as it was. Without keepEntries each entry is still parsed and counted, then dropped.
std::string readTapeFrom(Reader& r, Tape& tape, bool keepEntries) {
  Tape out;
  std::string_view line;
  try {
    if (!r.next(line) || line != kMagic) return "it is not a Skyhop recording";
    if (!r.next(line) || afterWord(line, "build").empty()) return "it names no build";
    out.start.build = std::string(afterWord(line, "build"));
    // Tested before the start is read, so a tape from another build gets this message and not one
    // about damaged lines.
    if (out.start.build != buildVersion())
      return "it was recorded by build " + quotable(out.start.build) + ", and this is build " +
             buildVersion() + ": a recording plays only on the build that made it";
    readStart(r, out.start);
    // Running out of lines without an end line is no error: the tape is accepted with `complete`
    // left false, as a game that stopped midway leaves it.
    while (r.next(line)) {
      if (isEndLine(line)) {
        const auto w = splitWords(afterWord(line, "end"));
        uint64_t frames = 0;
        uint32_t crc = 0;
        if (w.size() != 2 || !readNumber(w[0], frames) || !readNumber(w[1], crc, 16))
          damaged(r.number(), "the end line is a frame count and a checksum");
        if (crc != r.crcBefore()) damaged(r.number(), "the checksum does not match what comes before");
        if (frames != out.frameCount) damaged(r.number(), "the frame count does not match the frames");
        if (!r.atEnd()) damaged(r.number() + 1, "something follows the end line");
        out.complete = true;
        break;
      }
      TapeEntry e = readEntry(line, r.number());
      // Only frames raise the count, as the kind is tested first. Exactly kMaxTapeFrames are
      // allowed, matching where TapeWriter::frame() stops.
      if (e.kind == TapeEntry::Kind::Frame && ++out.frameCount > kMaxTapeFrames)
        damaged(r.number(), "more than " + std::to_string(kMaxTapeFrames) + " frames");
      if (keepEntries) out.entries.push_back(std::move(e));
    }
  } catch (const Damage& d) {
    return d.text;
  }
  tape = std::move(out);
  return "";
}

// A recording's file, refused unless it is a regular file: a FIFO or a device would hold the game.
class TapeFile {
 public:
  explicit TapeFile(const std::filesystem::path& file) {
    // O_NONBLOCK lets the open of a FIFO with no writer return at once; without it the game would
    // hang here before the type could be checked.
    fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = std::string("it cannot be read (") + std::strerror(errno) + ")";
      return;
    }
    struct stat st;
    // Asks the open descriptor and not the path, so the file tested is the one that will be read
    // even if the name is changed meanwhile.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) error_ = "it is not a regular file";
  }
  ~TapeFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  TapeFile(const TapeFile&) = delete;
  TapeFile& operator=(const TapeFile&) = delete;
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace

std::string parseTape(std::string_view text, Tape& tape) {
  Reader r(text);
  return readTapeFrom(r, tape, true);
}

std::string readTape(const std::filesystem::path& file, Tape& tape) {
  const TapeFile in(file);
  if (!in.error().empty()) return in.error();
  // The reader only borrows the descriptor, so `in` must stay alive until reading is done.
  Reader r(in.fd());
  return readTapeFrom(r, tape, true);
}

std::string scanTape(const std::filesystem::path& file, Tape& tape) {
  const TapeFile in(file);
  if (!in.error().empty()) return in.error();
  Reader r(in.fd());
  // The entries are checked but not kept, so a long tape takes little memory. The file name set
  // afterwards is what makes Replayer stream it.
  if (std::string why = readTapeFrom(r, tape, false); !why.empty()) return why;
  tape.file = file;
  return "";
}

// ---- TapeStream: the entries of a scanned recording, read as they are played ----

struct TapeStream {
  explicit TapeStream(const std::filesystem::path& file) : in(file), reader(in.fd()) {
    try {
      std::string_view line;
      // The magic and build lines are skipped, as the scan has checked them. The start is parsed
      // again only to bring the reader to the first entry.
      reader.next(line);
      reader.next(line);
      TapeStart start;
      readStart(reader, start);
    } catch (const Damage&) {
      over = true;
    }
    if (!in.error().empty()) over = true;
  }
  // The next entry, or null at the end line (or if the file changed since it was scanned).
  const TapeEntry* peek() {
    // An entry stays until pop(), so repeated peeks return the same one. Once `over` is set it
    // stays set and nothing more is read.
    if (has || over) return over ? nullptr : &next;
    try {
      std::string_view line;
      if (!reader.next(line) || isEndLine(line)) {
        over = true;
        return nullptr;
      }
      next = readEntry(line, reader.number());
      has = true;
      return &next;
    } catch (const Damage&) {
      over = true;
      return nullptr;
    }
  }
  // Only marks the entry as used; the next peek() reads the following line over it.
  void pop() { has = false; }

  // Must be declared before `reader`, which takes its descriptor during construction: members are
  // initialised in this order.
  TapeFile in;
  Reader reader;
  TapeEntry next;
  bool has = false, over = false;
};

TapeStart tapeStartOf(App& app, uint32_t seed, int scene) {
  TapeStart s;
  s.build = buildVersion();
  s.seed = seed;
  s.scene = scene;
  Engine& e = *app.engine;
  s.screen = {
      app.screenWidth, app.screenHeight,
      app.safeArea.value_or(std::array<float, 4>{0, 0, float(app.screenWidth), float(app.screenHeight)})};
  s.platform = app.platform;
  s.language = app.language;
  // The stored numbers are copied as they stand at this call, so it has to come before the run
  // changes them.
  for (const std::string& key : e.store().intKeys()) s.store.ints.push_back({key, e.store().getInt(key)});
  for (const std::string& key : e.store().floatKeys())
    s.store.floats.push_back({key, e.store().getFloat(key)});
  return s;
}

// ---- TapeWriter ----

TapeWriter::TapeWriter() = default;

// The message close() returns is lost here; a caller that wants to report a failed recording must
// call close() itself.
TapeWriter::~TapeWriter() { close(); }

std::string TapeWriter::open(const std::filesystem::path& file, const TapeStart& s) {
  close();
  out_ = std::make_unique<ReplacingFile>(file);
  crc_ = 0;
  frames_ = 0;
  full_ = false;
  buffer_.clear();
  line(std::string(kMagic));
  line("build " + s.build);
  line("seed " + numberText(s.seed));
  line("scene " + numberText(s.scene));
  line("screen " + screenText(s.screen));
  line(std::string("platform ") + platformName(s.platform));
  line(std::string("language ") + languageName(s.language));
  const std::string settings = formatStore(s.store);
  // The count of newlines tells the reader how many of the following lines belong to the store.
  line("store " + numberText(std::count(settings.begin(), settings.end(), '\n')));
  // The settings already end their lines and so bypass line(); their bytes must be added to the
  // checksum by hand, or the end line would not match.
  crc_ = crc32(settings, crc_);
  buffer_ += settings;
  line("frames");
  // In place from the start, so that a game that stops leaves every line up to there.
  if (!flush() || !out_->publish()) {
    // The message is built before the reset, which destroys the object that holds the error.
    const std::string error = "cannot write the recording to '" + file.string() + "' (" + out_->error() + ")";
    out_.reset();
    return error;
  }
  return "";
}

void TapeWriter::line(const std::string& text) {
  buffer_ += text;
  buffer_ += '\n';
  // Covers the bytes just appended, newline included, and must run before flush() empties the
  // buffer. The result of that flush is not looked at here; close() asks out_ for its error.
  crc_ = crc32(std::string_view(buffer_).substr(buffer_.size() - text.size() - 1), crc_);
  if (buffer_.size() >= 64 << 10) flush();
}

bool TapeWriter::flush() {
  const bool ok = out_->write(buffer_);
  // Cleared even after a failed write, so the buffer cannot grow without end while the game plays
  // on.
  buffer_.clear();
  return ok;
}

void TapeWriter::frame(double seconds, const InputFrame& input) {
  if (!isOpen() || full_) return;
  // A reader takes at most kMaxTapeFrames: the recording ends there, whole.
  if (frames_ == kMaxTapeFrames) {
    // From here on events and checks are dropped as well, so nothing follows the last allowed
    // frame but the end line.
    full_ = true;
    return;
  }
  line("f " + numberText(seconds) + ' ' + formatInputFrame(input));
  ++frames_;
}

void TapeWriter::focusLost() {
  if (isOpen() && !full_) line("focus-lost");
}

void TapeWriter::screen(const TapeScreen& screen) {
  if (isOpen() && !full_) line("screen " + screenText(screen));
}

void TapeWriter::check(uint64_t frame, uint64_t hash) {
  if (!isOpen() || full_) return;
  line("check " + numberText(frame) + ' ' + hexText(hash, 16));
  flush();  // a game that stops leaves what it played
}

std::string TapeWriter::close() {
  if (!isOpen()) return error_;
  // Added directly and not through line(), because the checksum written here covers only what
  // comes before this line, just as crcBefore() has it when reading.
  buffer_ += "end " + numberText(frames_) + ' ' + hexText(crc_, 8) + '\n';
  flush();
  out_->finish();
  error_ = out_->error().empty()
               ? ""
               : "the recording '" + out_->target().string() + "' is incomplete (" + out_->error() + ")";
  out_.reset();
  return error_;
}

// ---- the screen a frame runs on ----

TapeScreen screenOf(Engine& e, const TapeScreen& fallback) {
  const RenderSystem* render = e.system<RenderSystem>();
  // Without a render system the fallback comes back unchanged; Recorder passes its last screen, so
  // it then sees no change.
  if (!render) return fallback;
  const Screen& s = render->screen();
  return {s.width, s.height, {s.safeArea.x, s.safeArea.y, s.safeArea.width, s.safeArea.height}};
}

namespace {

void setScreen(Engine& e, const TapeScreen& s) {
  RenderSystem* render = e.system<RenderSystem>();
  if (!render) return;
  render->setScreenSize(s.width, s.height);
  render->screen().safeArea = {s.safeArea[0], s.safeArea[1], s.safeArea[2], s.safeArea[3]};
}

}  // namespace

// ---- Recorder ----

std::string Recorder::open(const std::filesystem::path& file, const TapeStart& start) {
  screen_ = start.screen;
  return tape_.open(file, start);
}

InputSource& Recorder::wrap(InputSource* source) {
  // The frame line is written when this callback runs, with the time beforeFrame() stored, so
  // beforeFrame() must come first in each frame. The callback holds `this`, so the recorder must
  // not move or go away while the source is in use.
  input_.emplace(source, [this](const InputFrame& f) { tape_.frame(seconds_, f); });
  return *input_;
}

void Recorder::beforeFrame(double seconds) {
  const TapeScreen screen = screenOf(engine_, screen_);
  // Written ahead of the frame's own line, so that the replay sets the new screen before it runs
  // that frame.
  if (!(screen == screen_)) tape_.screen(screen);
  screen_ = screen;
  seconds_ = seconds;
}

void Recorder::afterFrame() {
  if (!tape_.isOpen()) return;
  // Hashing walks the whole world, so it is done only once in kCheckEvery frames.
  if (++done_ % kCheckEvery == 0) tape_.check(done_, stateHash(engine_));
}

// ---- Replayer ----

Replayer::Replayer(Engine& engine, Tape tape) : engine_(engine), tape_(std::move(tape)) {
  if (!tape_.file.empty()) stream_ = std::make_unique<TapeStream>(tape_.file);
}

Replayer::~Replayer() = default;

const TapeEntry* Replayer::peek() {
  // A scanned tape is read from its file; otherwise next_ walks the entries in memory. Null means
  // the end in both cases.
  if (stream_) return stream_->peek();
  return next_ < tape_.entries.size() ? &tape_.entries[next_] : nullptr;
}

void Replayer::pop() {
  if (stream_)
    stream_->pop();
  else
    ++next_;
}

bool Replayer::tick(AppLoop& loop, double& seconds) {
  // Applies events until a frame turns up, then gives its time and input and returns true. At the
  // end of the tape it returns false with empty input and leaves `seconds` alone; events after the
  // last frame are still applied.
  for (const TapeEntry* e; (e = peek()) != nullptr; pop()) {
    switch (e->kind) {
      case TapeEntry::Kind::FocusLost:
        loop.pauseAsLookedAway();
        break;
      case TapeEntry::Kind::Screen:
        setScreen(engine_, e->screen);
        break;
      case TapeEntry::Kind::Check:
        // afterFrame() only peeks at a check, so this is where it is taken off the tape, on the
        // next tick.
        break;  // checked after its frame
      case TapeEntry::Kind::Frame:
        seconds = e->seconds;
        input_.setNext(e->input);
        // The return skips the loop's own pop(), and without this one the same frame would play
        // again.
        pop();
        return true;
    }
  }
  input_.setNext({});
  return false;
}

void Replayer::afterFrame() {
  ++played_;
  // The check written after this frame, if any, comes right after it.
  const TapeEntry* c = peek();
  // The hash is worked out only if a check for this very frame is next. Only the first mismatch is
  // kept: if frames 120 and 180 both differ, diverged_ stays 120. Zero can mean none because
  // played_ is at least 1 here.
  if (c && c->kind == TapeEntry::Kind::Check && c->frame == played_ && c->hash != stateHash(engine_) &&
      diverged_ == 0)
    diverged_ = played_;
}

// ---- the start of a replay ----

void applyTapeStart(App& app, const TapeStart& s) {
  Engine& e = *app.engine;
  e.random().setSeed(s.seed);
  app.screenWidth = s.screen.width;
  app.screenHeight = s.screen.height;
  app.safeArea = s.screen.safeArea;
  app.screenOfPlatform = false;  // the recorded screen, scaled into a window
  app.platform = s.platform;
  app.language = s.language;
  // Sets the recorded keys only; a key the store already holds and the tape lacks keeps its value.
  for (const auto& [key, v] : s.store.ints) e.store().setInt(key, v);
  for (const auto& [key, v] : s.store.floats) e.store().setFloat(key, v);
}

std::string writeStartSettings(const std::filesystem::path& file, const StoreData& store) {
  // As a save does: under the lock, through a file of its own renamed into place (a link there is
  // replaced, never written through).
  StoreFiles files(file);
  if (std::string error = makeFolder(files.dir); !error.empty()) return error;
  // Held to the end of the function, so that it covers the removal as well as the write.
  const FileLock lock(files.lock);
  if (lock.timedOut())
    return "another copy of the game holds " + files.lock.string() + "; try again when it quits";
  if (store.ints.empty() && store.floats.empty()) {
    // An empty store is put in place as no file at all. A file that was not there (ENOENT) already
    // is the wanted state and counts as success.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
      return "cannot remove '" + file.string() + "': " + std::strerror(errno);
    return "";
  }
  if (std::string error = writeFileAtomically(files, formatStore(store)); !error.empty())
    return "cannot write the recorded settings: " + error;
  return "";
}

}  // namespace sky
