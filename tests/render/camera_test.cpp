/*
 * Checks how the main camera is chosen and how virtual cameras steer it. A frame copies the
 * position and size of the winning virtual camera onto the real one, so each change to a lens is
 * followed by a frame before the result is read. The fixture's tagged camera at z -10 is the one
 * being steered.
 */
#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"

namespace sky::test {
namespace {

using CameraTest = RenderFixture;

TEST_F(CameraTest, FollowsTheActiveVirtualCameraWithTheHighestPriority) {
  GameObject& low = engine.world().create("Low");
  low.transform().setPosition({-3, 4, 7});
  auto& lowLens = low.add<VirtualCamera>();
  lowLens.priority = 5;
  lowLens.orthographicSize = 2;
  GameObject& high = engine.world().create("High");
  high.transform().setPosition({1.5f, 20});
  auto& highLens = high.add<VirtualCamera>();
  highLens.priority = 20;
  highLens.orthographicSize = 1;

  frame();
  const Transform& cam = camera->gameObject().transform();
  EXPECT_EQ(cam.position(), (Vec3{1.5f, 20, -10})) << "x and y follow; the camera keeps its own z";
  EXPECT_EQ(camera->orthographicSize, 1);
  EXPECT_EQ(render->view().center, (Vec2{1.5f, 20}));

  high.transform().setPosition({2, 21});  // the virtual camera moves: so does the view
  frame();
  EXPECT_EQ(cam.position(), (Vec3{2, 21, -10}));

  // An inactive object drops out of the contest, so the lower priority takes over with its own
  // size. Its z of 7 is ignored like the other's.
  high.setActive(false);
  frame();
  EXPECT_EQ(cam.position(), (Vec3{-3, 4, -10}));
  EXPECT_EQ(camera->orthographicSize, 2);

  lowLens.setEnabled(false);  // none left: the camera stays where it was put
  frame();
  EXPECT_EQ(cam.position(), (Vec3{-3, 4, -10}));
}

TEST_F(CameraTest, AVirtualCameraSizeChangesWhatASpriteCovers) {
  spriteAt("white", {0, 0}).color = {1, 0, 0, 1};
  GameObject& v = engine.world().create("Lens");
  auto& lens = v.add<VirtualCamera>();
  // Half the screen height is 0.5 units, giving 128 px per unit. The sprite reaches 0.0625 from
  // its centre, so 0.07 lies just outside it.
  lens.orthographicSize = 0.5f;
  frame();
  EXPECT_EQ(at({0.07f, 0}), kSky) << "16 px of 128 cover 0.0625 units each side";
  lens.orthographicSize = 0.0625f;  // the sprite fills the screen
  frame();
  // The full height is now 0.125 units, exactly the sprite's, so even a pixel near the corner is
  // red.
  EXPECT_EQ(pixelAt(render->frameSurface(), 2, 2), kRed);
}

TEST_F(CameraTest, TheTaggedCameraWinsAndBadSizesFallBack) {
  GameObject& other = engine.world().create("Other");
  other.add<Camera>();
  // Put the tagged camera after the untagged one in scene order.
  camera->gameObject().setParent(&engine.world().create("Rig"));
  EXPECT_EQ(Camera::main(engine.world()), camera);
  camera->gameObject().setActive(false);
  // With the tagged camera inactive, an untagged one is accepted.
  EXPECT_EQ(Camera::main(engine.world()), other.get<Camera>());

  for (float bad : {0.0f, -3.0f, std::nanf(""), INFINITY}) {
    Camera c;
    c.orthographicSize = bad;
    EXPECT_EQ(c.usableSize(), Camera::kDefaultSize) << bad;
  }
}

// 128 px of height over twice 128 px per unit gives 0.5.
TEST_F(CameraTest, DescribesItsSize) { EXPECT_EQ(described(*camera).at("orthographicSize").f, 0.5f); }

}  // namespace
}  // namespace sky::test
