#pragma once
#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace sky {

/// A read-only view of a field: what the driver shows for references, lists and named assets.
struct FieldValue {
  enum class Kind { Null, Bool, Int, Float, Text, Vec, Object, List } kind = Kind::Null;
  bool b = false;
  int i = 0;
  float f = 0;
  std::string text;
  Vec3 vec;
  ObjectRef object;
  std::vector<FieldValue> list;

  static FieldValue null() { return {}; }
  static FieldValue of(bool v) {
    FieldValue r;
    r.kind = Kind::Bool;
    r.b = v;
    return r;
  }
  static FieldValue of(int v) {
    FieldValue r;
    r.kind = Kind::Int;
    r.i = v;
    return r;
  }
  static FieldValue of(float v) {
    FieldValue r;
    r.kind = Kind::Float;
    r.f = v;
    return r;
  }
  static FieldValue of(std::string v) {
    FieldValue r;
    r.kind = Kind::Text;
    r.text = std::move(v);
    return r;
  }
  static FieldValue of(const char* v) { return of(std::string(v ? v : "")); }
  static FieldValue of(Vec3 v) {
    FieldValue r;
    r.kind = Kind::Vec;
    r.vec = v;
    return r;
  }
  static FieldValue of(ObjectRef v) {
    FieldValue r;
    r.kind = Kind::Object;
    r.object = v;
    return r;
  }
  static FieldValue listOf(std::vector<FieldValue> items) {
    FieldValue r;
    r.kind = Kind::List;
    r.list = std::move(items);
    return r;
  }
};

/// Anything with a display name (sprites, templates, clips) shows as that name.
template <class T>
concept NamedValue = requires(const T& t) {
  { t.describeName() } -> std::convertible_to<std::string>;
};

/// Lists the fields and button handlers of a component once; the driver, the scene checks and
/// tests all read components through it. Scalars are writable; everything else is shown read-only.
class Describer {
 public:
  virtual ~Describer() = default;
  virtual void field(const char* name, bool& v) = 0;
  virtual void field(const char* name, int& v) = 0;
  virtual void field(const char* name, float& v) = 0;
  virtual void field(const char* name, std::string& v) = 0;
  virtual void field(const char* name, Vec3& v) = 0;
  /// A read-only value.
  virtual void value(const char* name, const FieldValue& v) = 0;
  /// A public method that interface buttons call by its name.
  virtual void handler(const char* /*name*/, const std::function<void()>& /*fn*/) {}

  void field(const char* name, ObjectRef& r) { value(name, FieldValue::of(r)); }
  template <class T>
  void field(const char* name, Ref<T>& r) {
    value(name, FieldValue::of(r.object()));
  }
  template <NamedValue T>
  void field(const char* name, T& v) {
    value(name, FieldValue::of(std::string(v.describeName())));
  }
  template <class T>
  void field(const char* name, std::vector<T>& items) {
    std::vector<FieldValue> out;
    for (auto& item : items) out.push_back(toValue(item));
    value(name, FieldValue::listOf(std::move(out)));
  }

  static FieldValue toValue(bool v) { return FieldValue::of(v); }
  static FieldValue toValue(int v) { return FieldValue::of(v); }
  static FieldValue toValue(float v) { return FieldValue::of(v); }
  static FieldValue toValue(const std::string& v) { return FieldValue::of(v); }
  static FieldValue toValue(Vec3 v) { return FieldValue::of(v); }
  static FieldValue toValue(ObjectRef v) { return FieldValue::of(v); }
  template <class T>
  static FieldValue toValue(const Ref<T>& r) {
    return FieldValue::of(r.object());
  }
  template <NamedValue T>
  static FieldValue toValue(const T& v) {
    return FieldValue::of(std::string(v.describeName()));
  }
};

}  // namespace sky
