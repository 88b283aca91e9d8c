#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace sky {

/// A scene object that can be copied: the live object, and the builder that makes another like it
/// (objects are copied through templates here).
struct CopyableObject {
  ObjectRef object;
  Template copy;
};
/// Shows as its live object.
inline FieldValue describeValue(const CopyableObject& c) { return FieldValue::of(c.object); }

/// Keeps a copy of a background image moving at a parallax factor against a reference object, and
/// moves the copy's wrap origin on by one image width whenever the reference has got that far ahead.
class BackgroundInit : public Behaviour {
  SKY_COMPONENT(BackgroundInit)
 public:
  SKY_FIELD(static constexpr int, array_size_) = 1;
  SKY_FIELD(CopyableObject, back_g_);  // copied on start; its x is the parallax reference
  SKY_FIELD(std::vector<ObjectRef>, background_array_) = std::vector<ObjectRef>(array_size_);

 private:
  SKY_FIELD(float, lenght_) = 0;    // this object's sprite width, taken on start
  SKY_FIELD(float, startpos_) = 0;  // the wrap origin

 public:
  SKY_FIELD(float, parallax) = 0;

  void onStart() override;
  void onFrame() override;
  void check(std::vector<std::string>& errors) const override;

  float wrapOrigin() const { return startpos_; }
  float imageWidth() const { return lenght_; }

  /// The start position of the copy; on start it moves to its parallax place at once.
  static constexpr Vec3 kCopyAt{-5, 0, -0.52f};
};

}  // namespace sky
