#pragma once
// Reads what a component describes, for tests that check its fields by name.
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace sky::test {

/// Every field a component describes, by name, as read-only values.
inline std::map<std::string, FieldValue> described(Component& c) {
  struct Capture : Describer {
    std::map<std::string, FieldValue> out;
    void field(const char* n, bool& v) override { out[n] = FieldValue::of(v); }
    void field(const char* n, int& v) override { out[n] = FieldValue::of(v); }
    void field(const char* n, float& v) override { out[n] = FieldValue::of(v); }
    void field(const char* n, std::string& v) override { out[n] = FieldValue::of(v); }
    void field(const char* n, Vec3& v) override { out[n] = FieldValue::of(v); }
    void value(const char* n, const FieldValue& v) override { out[n] = v; }
  } capture;
  c.describe(capture);
  return capture.out;
}

}  // namespace sky::test
