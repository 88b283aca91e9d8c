/*
 * Writes an input frame as one line of text, reads such a line back, and lets a listener see
 * frames as they pass from a source. Parsing checks the word count before it indexes the touches
 * and builds a local frame, so the caller's frame changes only on success. Both directions share
 * the phase letters, the key bit order and the word order, so a change to one needs the same
 * change to the other.
 */
#include "engine/input/input_tape.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/platform/compat.h"

namespace sky {

namespace {

// The order must match TouchPhase: writing indexes by the enum value, and reading casts the
// letter's position back to it.
constexpr char kPhases[] = {'b', 'm', 's', 'e'};  // by TouchPhase
constexpr size_t kMaxTouches = 64;

void put(std::string& out, float v) {
  char buf[32];
  const auto r = floatToChars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  out.append(buf, r.ptr);
}

// Runs of spaces give no empty words. The results are views into `text`, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > at) out.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return out;
}

template <class T>
bool read(std::string_view w, T& v) {
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = floatFromChars(w.data(), w.data() + w.size(), v);
  else
    r = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word must be used up, so "12x" fails, as does a number too large for its type.
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

}  // namespace

std::string formatInputFrame(const InputFrame& f) {
  std::string out;
  put(out, f.horizontal);
  for (float v : {f.acceleration.x, f.acceleration.y, f.acceleration.z}) {
    out += ' ';
    put(out, v);
  }
  unsigned keys = 0;
  // With Digit1 (bit 0) and Left (bit 6) held, the mask is 1 + 64 = 65.
  for (size_t i = 0; i < f.keysHeld.size(); ++i)
    if (f.keysHeld[i]) keys |= 1u << i;
  out += ' ' + std::to_string(keys) + ' ' + std::to_string(f.touches.size());
  for (const Touch& t : f.touches) {
    out += ' ';
    out += kPhases[size_t(t.phase)];
    for (float v : {t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y}) {
      out += ' ';
      put(out, v);
    }
  }
  return out;
}

bool parseInputFrame(std::string_view text, InputFrame& f, std::string& error) {
  const std::vector<std::string_view> w = words(text);
  InputFrame out;
  unsigned keys = 0;
  size_t touches = 0;
  // The size test comes first, so w[0] to w[5] exist when they are read.
  if (w.size() < 6 || !read(w[0], out.horizontal) || !read(w[1], out.acceleration.x) ||
      !read(w[2], out.acceleration.y) || !read(w[3], out.acceleration.z) || !read(w[4], keys) ||
      !read(w[5], touches)) {
    error = "an input frame starts with the axis, three accelerometer values, the keys and a touch count";
    return false;
  }
  // With ten keys the largest mask is 1023; 1024 >> 10 leaves 1 and is refused.
  if (keys >> out.keysHeld.size() != 0) {
    error = "the keys name a key that does not exist";
    return false;
  }
  // Testing the cap first keeps 5 * touches from overflowing. Two touches need exactly 6 + 10 = 16
  // words.
  if (touches > kMaxTouches || w.size() != 6 + 5 * touches) {
    error = "the touch count does not match the touches that follow";
    return false;
  }
  for (size_t i = 0; i < out.keysHeld.size(); ++i) out.keysHeld[i] = (keys >> i) & 1u;
  for (size_t i = 0; i < touches; ++i) {
    const std::string_view* t = &w[6 + 5 * i];
    Touch touch;
    const std::string_view phases(kPhases, sizeof kPhases);
    const size_t phase = t[0].size() == 1 ? phases.find(t[0][0]) : std::string_view::npos;
    if (phase == std::string_view::npos || !read(t[1], touch.position.x) || !read(t[2], touch.position.y) ||
        !read(t[3], touch.deltaPosition.x) || !read(t[4], touch.deltaPosition.y)) {
      error = "a touch is a phase (b, m, s or e), a position and a movement";
      return false;
    }
    touch.phase = TouchPhase(phase);
    out.touches.push_back(touch);
  }
  f = std::move(out);
  return true;
}

void RecordingInput::poll(InputFrame& frame) {
  // The listener runs as soon as the source has filled the frame, so under Input it sees values
  // not yet sanitized. With no source, the frame is handed on as it came in.
  if (source_) source_->poll(frame);
  if (onFrame_) onFrame_(frame);
}

}  // namespace sky
