#pragma once
#include <string>
#include <string_view>

#include "engine/core/describe.h"

namespace sky {

class PathNamer;

/// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view s);

/// Builds one JSON object on one line. Text is written as UTF-8 with control characters escaped;
/// bytes that are not UTF-8 are written as U+FFFD, so the line is always valid JSON. Floats are written with
/// the fewest digits that read back to the same float, so 2.0000002 stays 2.0000002.
class Json {
 public:
  Json& key(std::string_view k);
  Json& str(std::string_view s);
  Json& num(float v);
  Json& num(double v);
  Json& num(int v);
  Json& num(long long v);
  Json& boolean(bool v);
  Json& null();
  Json& beginObject();
  Json& endObject();
  Json& beginArray();
  Json& endArray();
  /// A raw, already valid JSON value.
  Json& raw(std::string_view json);
  const std::string& text() const { return out_; }

 private:
  void separate();
  std::string out_;
  bool needComma_ = false;
};

/// A field value as JSON (object references as the indexed path of the object, or null).
void writeFieldValue(Json& json, const FieldValue& v, PathNamer& names);

}  // namespace sky
