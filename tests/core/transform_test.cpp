/*
 * Checks the arithmetic of transforms through their setters and getters. Rotations are scaled to
 * unit length when written, a child's world position is worked out from its parent's, and a
 * position that is not finite is refused. Euler angles are in degrees, and most computed results
 * are compared with a small tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace sky {
namespace {

TEST(Transform, WrittenRotationIsNormalised) {
  Engine engine;
  GameObject& o = engine.world().create("o");
  // These are the raw parts x, y, z, w and not angles. Divided by the length, about 180.003, they
  // give y near 1 and w near 0.0056, a turn of 179.36 degrees.
  o.transform().setRotation({0, 180, 0, 1});
  const Quat q = o.transform().rotation();
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
  EXPECT_NEAR(q.y, 180.0f / std::sqrt(180.0f * 180.0f + 1.0f), 1e-6f);
  // Very nearly a half turn about the vertical axis: the right vector points left.
  const Vec3 right = q.rotate({1, 0, 0});
  EXPECT_LT(right.x, -0.99f);
  EXPECT_NEAR(o.transform().eulerAngles().y, 179.36f, 0.01f);
  // Writing y = 0 back brings it home.
  Quat back = q;
  // Only the small w is left, and scaling to unit length makes it 1, which is no rotation.
  back.y = 0;
  o.transform().setRotation(back);
  EXPECT_NEAR(o.transform().rotation().rotate({1, 0, 0}).x, 1.0f, 1e-6f);
  o.transform().setRotation({0, 0, 0, 0});  // degenerate: identity, not NaN
  EXPECT_EQ(o.transform().rotation(), Quat::identity());
}

TEST(Transform, ChildrenFollowTheirParent) {
  Engine engine;
  GameObject& parent = engine.world().create("p");
  GameObject& child = engine.world().create("c", &parent);
  child.transform().setLocalPosition({1, 0, 0});
  parent.transform().setPosition({2, 3, 0});
  EXPECT_EQ(child.transform().position(), Vec3(3, 3, 0));
  parent.transform().setRotation(Quat::fromEuler({0, 0, 90}));
  // The quarter turn carries the local offset (1, 0, 0) to (0, 1, 0), so the child stands at (2,
  // 4, 0).
  EXPECT_NEAR(child.transform().position().x, 2, 1e-5);
  EXPECT_NEAR(child.transform().position().y, 4, 1e-5);
  child.transform().setPosition({0, 0, 0});
  EXPECT_NEAR(child.transform().position().x, 0, 1e-5);
  EXPECT_NEAR(child.transform().position().y, 0, 1e-5);
  EXPECT_NEAR(child.transform().up().x, -1, 1e-5);
}

TEST(Transform, NonFinitePositionIsIgnored) {
  Engine engine;
  GameObject& o = engine.world().create("o");
  o.transform().setPosition({1, 2, 3});
  o.transform().setPosition({std::nanf(""), 0, 0});
  // The whole write is dropped, not just the bad x: y and z keep 2 and 3.
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
}

TEST(Transform, EulerRoundTrip) {
  // 270 must come back as 270 and not as the equal turn of -90.
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{0, 90, 0}, Vec3{30, 45, 60}, Vec3{0, 0, 270}}) {
    const Vec3 back = Quat::fromEuler(e).toEuler();
    EXPECT_NEAR(back.x, e.x, 1e-3);
    EXPECT_NEAR(back.y, e.y, 1e-3);
    EXPECT_NEAR(back.z, e.z, 1e-3);
  }
}

}  // namespace
}  // namespace sky
