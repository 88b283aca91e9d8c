#include "app/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/object.h"

namespace sky {

void Json::separate() {
  if (needComma_) out_ += ',';
  needComma_ = true;
}

Json& Json::key(std::string_view k) {
  separate();
  needComma_ = false;
  str(k);
  out_ += ':';
  needComma_ = false;
  return *this;
}

Json& Json::str(std::string_view s) {
  separate();
  out_ += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ += buf;
        } else {
          out_ += char(c);
        }
    }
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
  auto r = std::to_chars(buf, buf + sizeof buf, v);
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
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  return *this;
}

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

void writeFieldValue(Json& json, const FieldValue& v) {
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
      json.beginArray().num(v.vec.x).num(v.vec.y).num(v.vec.z).endArray();
      break;
    case K::Object:
      if (GameObject* o = v.object.get())
        json.str(o->path());
      else
        json.null();
      break;
    case K::List:
      json.beginArray();
      for (auto& item : v.list) writeFieldValue(json, item);
      json.endArray();
      break;
  }
}

}  // namespace sky
