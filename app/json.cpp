/*
 * Appends JSON text to one growing string and turns field values into it. A value method first
 * calls separate(), which writes the comma owed by the value before it. The single flag needComma_
 * carries that state for all depths: opening a bracket or writing a key clears it, closing a
 * bracket sets it. Nesting is not checked, so callers must pair begin and end calls and give a key
 * before each member's value.
 */
#include "app/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/object_path.h"
#include "engine/platform/compat.h"
#include "engine/store/escape.h"

namespace sky {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the front of `s` (not empty), or 0 with `bad`
// set to the length of its longest ill-formed prefix, which stands for one U+FFFD.
size_t wellFormedLength(std::string_view s, size_t& bad) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range rules out overlongs and surrogates
  // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they fall to
  // the last branch with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (size_t i = 1; i < n; ++i) {
    // A byte past the end reads as 0, below any `lo`, so a cut sequence fails here: E2 82 at the
    // end gives bad = 2, one U+FFFD for both bytes.
    const auto b = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    if (b < lo || b > hi) {
      bad = i;
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return n;
}

}  // namespace

void Json::separate() {
  if (needComma_) out_ += ',';
  needComma_ = true;
}

Json& Json::key(std::string_view k) {
  separate();
  // str() calls separate() too, so the flag is cleared to avoid a second comma. str() leaves it
  // set, hence the second clearing, which lets the value follow the colon directly.
  needComma_ = false;
  str(k);
  out_ += ':';
  needComma_ = false;
  return *this;
}

bool isUtf8(std::string_view s) {
  size_t bad = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = wellFormedLength(s.substr(i), bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

Json& Json::str(std::string_view s) {
  separate();
  out_ += '"';
  for (size_t i = 0; i < s.size();) {
    size_t bad = 0;
    const size_t n = wellFormedLength(s.substr(i), bad);
    if (n == 1)
      appendEscaped(out_, s[i], ControlEscape::Unicode);
    else if (n == 2 && s[i] == '\xC2' && static_cast<unsigned char>(s[i + 1]) < 0xA0)
      // U+0080..U+009F: terminals obey them
      appendControlEscape(out_, static_cast<unsigned char>(s[i + 1]), ControlEscape::Unicode);
    else if (n > 1)
      out_ += s.substr(i, n);
    else
      out_ += kReplacement;
    // `bad` is at least 1 whenever n is 0, so the loop moves on even through broken bytes.
    i += n ? n : bad;
  }
  out_ += '"';
  return *this;
}

Json& Json::num(float v) {
  separate();
  if (!std::isfinite(v)) {  // JSON has no NaN or infinity
    out_ += "null";
    return *this;
  }
  char buf[32];
  auto r = floatToChars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  return *this;
}

Json& Json::num(double v) {
  separate();
  if (!std::isfinite(v)) {
    out_ += "null";
    return *this;
  }
  char buf[40];
  auto r = floatToChars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  return *this;
}

// No separate() here: the long long overload calls it, and a second call would write a stray
// comma.
Json& Json::num(int v) { return num(static_cast<long long>(v)); }

Json& Json::num(long long v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}

Json& Json::boolean(bool v) {
  separate();
  out_ += v ? "true" : "false";
  return *this;
}

Json& Json::null() {
  separate();
  out_ += "null";
  return *this;
}

Json& Json::beginObject() {
  separate();
  out_ += '{';
  needComma_ = false;
  return *this;
}

Json& Json::endObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

Json& Json::beginArray() {
  separate();
  out_ += '[';
  needComma_ = false;
  return *this;
}

Json& Json::endArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

Json& Json::raw(std::string_view json) {
  separate();
  out_ += json;
  return *this;
}

void writeFieldValue(Json& json, const FieldValue& v, PathNamer& names) {
  using K = FieldValue::Kind;
  switch (v.kind) {
    case K::Null:
      json.null();
      break;
    case K::Bool:
      json.boolean(v.b);
      break;
    case K::Int:
      json.num(v.i);
      break;
    case K::Float:
      json.num(v.f);
      break;
    case K::Text:
      json.str(v.text);
      break;
    case K::Vec:
      // Each component goes through num(), so a vector with a NaN y comes out as [1,null,3].
      json.beginArray().num(v.vec.x).num(v.vec.y).num(v.vec.z).endArray();
      break;
    case K::Object:
      if (GameObject* o = v.object.get())
        json.str(names.path(*o));
      else
        json.null();
      break;
    case K::List:
      json.beginArray();
      for (auto& item : v.list) writeFieldValue(json, item, names);
      json.endArray();
      break;
  }
}

}  // namespace sky
