#pragma once
#include "engine/physics/collider.h"

namespace sky {

/// An axis-aligned box (in its object's space), scaled by the object's lossy scale in x and y.
class BoxCollider2D final : public Collider2D {
  SKY_COMPONENT(BoxCollider2D)

 public:
  /// A 1 x 1 box.
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vec2 size) { setSize(size); }

  /// Full width and height before scale.
  Vec2 size() const { return size_; }
  /// Negative sizes count as positive; non-finite values are ignored.
  void setSize(Vec2 size);

  /// Lists "enabled", "trigger", "oneWay", "size" and "offset" (all writable).
  void describe(Describer& d) override;

 protected:
  LocalBox localBox() const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace sky
