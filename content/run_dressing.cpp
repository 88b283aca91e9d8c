#include "content/run_dressing.h"

#include <memory>
#include <string>

#include "content/build.h"
#include "content/dressing_tuning.h"
#include "game/levelgen/background_follow.h"
#include "game/levelgen/background_init.h"
#include "game/levelgen/c_follow_cloud_front.h"
#include "game/levelgen/random_clouds.h"
#include "game/levelgen/s_b_parallax.h"
#include "game/run/death_zones.h"

namespace sky {

namespace {

constexpr Quat kMirrored{0, 1, 0, 0};  // a half turn about the vertical axis
constexpr int kCloudKinds = 6;         // cloud_0 … cloud_5, in turn

void tallSky(GameObject& camera) {
  if (GameObject* sky = camera.findChild("Sky"))
    sky->transform().setLocalScale({dressing::kSkyScaleX, dressing::kSkyScaleY, 1});
}

// The clouds' area rides below their front and meets the wall column's top, as the platform
// spawner's does.
void buildClouds(Engine& e) {
  GameObject& o = makeObject(e, "Clouds");
  addBox(o, {8, 2}, Box::Trigger);
  auto& clouds = o.add<randomClouds>();
  clouds.minY = dressing::kCloudMinStep;
  clouds.maxY = dressing::kCloudMaxStep;
  clouds.cloud_ = cloudTemplate();
  o.add<C_SpareFromRecycling>();
  auto& follow = o.add<C_FollowCloudFront>();
  follow.clouds = Ref<randomClouds>(clouds);
  follow.below = dressing::kCloudAreaBelowFront;
}

// A range of hills as the parallax copies it: the ridge, and the ground under it down past the
// bottom of the first view.
Template hillsTemplate(const char* ridge, const char* ground, int order) {
  return Template(ridge, [=](Engine& e) -> GameObject& {
    constexpr float kGroundDepth = 12;
    GameObject& o = makeObject(e, ridge);
    const Vec2 size = addSprite(e, o, ridge, order).sprite.worldSize();
    GameObject& fill = makeObject(e, "Ground", &o, {0, -(size.y + kGroundDepth) / 2 + 0.02f, 0});
    const Vec2 cell = addSprite(e, fill, ground, order).sprite.worldSize();
    if (cell.x > 0 && cell.y > 0) fill.transform().setLocalScale({size.x / cell.x, kGroundDepth / cell.y, 1});
    return o;
  });
}

// The image the parallax copies sits inactive on the far layer, which it then follows in x.
void buildHills(Engine& e, GameObject& far, const char* name, const char* ridge, const char* ground,
                int order, float parallax) {
  GameObject& image = makeObject(e, std::string(name) + "Image", &far);
  addSprite(e, image, ridge, order);
  image.setActive(false);
  GameObject& o = makeObject(e, name);
  addSprite(e, o, ridge, order).setEnabled(false);  // only measures the image's width
  auto& init = o.add<BackgroundInit>();
  init.back_g_ = {ObjectRef(image), hillsTemplate(ridge, ground, order)};
  init.parallax = parallax;
}

GameObject& buildFarLayer(Engine& e, GameObject& player) {
  GameObject& far = makeObject(e, "Background", nullptr, {0, dressing::kFollowAbove, 0});
  auto& follow = far.add<Backgorund_follow_cam>();
  follow.player = ObjectRef(player);
  follow.time_offset = dressing::kFollowRate;
  follow.position_offset = {0, dressing::kFollowAbove};
  follow.left_limit = -dressing::kFollowLimit;
  follow.right_limit = dressing::kFollowLimit;
  follow.bottom_limit = -10;
  follow.top_limit = 10;
  GameObject& sun = makeObject(e, "Sun", &far, {2.1f, 2.9f, 0});
  addSprite(e, sun, "bg_sun", dressing::kOrderFar);
  sun.transform().setLocalScale({0.7f, 0.7f, 1});
  addSprite(e, makeObject(e, "FarCloud", &far, {-2.0f, 1.0f, 0}), "bg_far_cloud", dressing::kOrderFar);
  GameObject& low = makeObject(e, "FarCloud", &far, {1.4f, -4.6f, 0});
  addSprite(e, low, "bg_far_cloud", dressing::kOrderFar);
  low.transform().setLocalRotation(kMirrored);
  return far;
}

// Banks of cloud drifting left for ever over the start, each strip repeating every period.
void buildBanks(Engine& e) {
  struct Bank {
    float y, speed, alpha;
  };
  int i = 0;
  for (const Bank b : {Bank{5.2f, 0.22f, 0.6f}, Bank{9.6f, 0.4f, 0.45f}}) {
    GameObject& o =
        makeObject(e, "CloudBank_" + std::to_string(i++), nullptr, {-dressing::kBankPeriod / 2, b.y, 0});
    addSprite(e, o, "bg_cloud_bank", dressing::kOrderBank).color = {1, 1, 1, b.alpha};
    auto& scroll = o.add<S_B_Parallax>();
    scroll.MoveSpeed = b.speed;
    scroll.offset_ = dressing::kBankPeriod;
  }
}

}  // namespace

Template cloudTemplate() {
  auto made = std::make_shared<int>(0);
  return Template("cloud", [made](Engine& e) -> GameObject& {
    GameObject& o = makeObject(e, "Cloud");
    addSprite(e, o, "cloud_" + std::to_string((*made)++ % kCloudKinds), dressing::kOrderCloud).color = {
        1, 1, 1, dressing::kCloudAlpha};
    addBox(o, {1.4f, 0.6f}, Box::Trigger);
    return o;
  });
}

void dressRunScene(Engine& e, GameObject& camera, GameObject& player) {
  tallSky(camera);
  GameObject& far = buildFarLayer(e, player);
  buildHills(e, far, "FarHills", "bg_hills_far", "bg_ground_far", dressing::kOrderFarHills,
             dressing::kFarHillsParallax);
  buildHills(e, far, "NearHills", "bg_hills_near", "bg_ground_near", dressing::kOrderNearHills,
             dressing::kNearHillsParallax);
  buildBanks(e);
  buildClouds(e);
}

}  // namespace sky
