/*
 * Checks the scenery of a run: clouds placed ahead, a background that trails the player, a strip
 * that slides against a reference object, a bank that scrolls with game time, and objects that
 * remove themselves. Each test builds its own engine, so no clock, random state or object passes
 * from one test to the next. It then changes one input, such as a position, a tag, the seed or the
 * time scale, runs frames or calls a step by hand, and compares positions. Several behaviours take
 * their starting values on their first frame, so fields, seeds and scripts are set before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "game/levelgen/background_follow.h"
#include "game/levelgen/background_init.h"
#include "game/levelgen/c_destroy_object.h"
#include "game/levelgen/random_clouds.h"
#include "game/levelgen/s_b_parallax.h"
#include "tests/common/time_for_tests.h"

namespace sky {
namespace {

// A template that makes an empty object of this name. The lambda keeps its own copy of the name,
// because it is called after this function has returned.
Template named(const std::string& name) {
  return Template(name, [name](Engine& e) -> GameObject& { return e.world().create(name); });
}

std::vector<Vec3> placedClouds(Engine& e) {
  std::vector<Vec3> out;
  e.world().forEach([&](GameObject& o) {
    // The exact name tells the clouds from their spawner, which is called "Clouds".
    if (o.name() == "cloud") out.push_back(o.transform().position());
  });
  return out;  // roots in the order they were made
}

// No frame has run when this returns, so a test can still script the random source before the
// first clouds are placed.
randomClouds& cloudSpawner(Engine& e) {
  auto& c = e.world().create("Clouds").add<randomClouds>();
  c.cloud_ = named("cloud");
  return c;
}

// ---- randomClouds ----

TEST(RandomClouds, FiveOnStartFromHalfAUnitWithTheDefaults) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Engine e;
    e.random().setSeed(seed);
    cloudSpawner(e);
    e.frame(0.02);
    const std::vector<Vec3> at = placedClouds(e);
    ASSERT_EQ(at.size(), 5u) << seed;
    // Each cloud adds 0.5 to 1.5 to the height, starting from 0.5. The first is therefore between
    // 1 and 2, and the fifth between 0.5 + 5 * 0.5 = 3 and 0.5 + 5 * 1.5 = 8.
    EXPECT_GE(at[0].y, 1.0f) << seed;
    EXPECT_LE(at[0].y, 2.0f) << seed;
    EXPECT_GE(at[4].y, 3.0f) << seed;
    EXPECT_LE(at[4].y, 8.0f) << seed;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_LE(std::fabs(at[i].x), 2.5f) << seed;
      EXPECT_EQ(at[i].z, 0) << seed;
      if (i) {
        EXPECT_GT(at[i].y, at[i - 1].y) << seed;
      }
    }
  }
}

TEST(RandomClouds, HeightIsDrawnBeforeXAndBothEndsAreReachable) {
  Engine e;
  randomClouds& c = cloudSpawner(e);
  // Height steps at both ends of [0.5, 1.5], x at both ends of [-2.5, 2.5] and past them (clamped).
  // The clouds' own stream starts as a copy of the game's, script included.
  e.random().script({0.5, 2.5, 1.5, -2.5, 1.0, 9, 0.5, -9, 1.5, 0});
  // The script went in after the component was added, so the copy of the source has to be made in
  // this frame and not earlier.
  e.frame(0.02);
  // The numbers are used in pairs, height step and then x. The heights add up as 0.5 + 0.5 = 1,
  // then 2.5, 3.5, 4 and 5.5, and the 9 and -9 end at 2.5 and -2.5.
  const std::vector<Vec3> want = {
      {2.5f, 1, 0}, {-2.5f, 2.5f, 0}, {2.5f, 3.5f, 0}, {-2.5f, 4, 0}, {0, 5.5f, 0}};
  EXPECT_EQ(placedClouds(e), want);
  EXPECT_EQ(c.cloudFront(), want.back());
}

TEST(RandomClouds, EachWallSegmentPlacesFiveMoreAndOtherTagsNone) {
  Engine e;
  randomClouds& c = cloudSpawner(e);
  e.frame(0.02);
  struct Case {
    const char* tag;
    size_t more;
  };
  for (const Case k :
       {Case{"Coin", 0}, Case{"LeftWall", 5}, Case{"Untagged", 0}, Case{"Wall", 5}, Case{"Player", 0}}) {
    GameObject& other = e.world().create("other");
    other.setTag(k.tag);
    auto& box = other.add<BoxCollider2D>();
    // One spawner serves the whole table, so count and front are compared with their values just
    // before the call.
    const size_t before = placedClouds(e).size();
    const float front = c.cloudFront().y;
    c.onTriggerEnter(box);
    EXPECT_EQ(placedClouds(e).size(), before + k.more) << k.tag;
    if (k.more) {
      // Five more steps of 0.5 to 1.5 raise the front by 2.5 to 7.5.
      EXPECT_GE(c.cloudFront().y, front + 2.5f) << k.tag;
      EXPECT_LE(c.cloudFront().y, front + 7.5f) << k.tag;
    } else {
      EXPECT_EQ(c.cloudFront().y, front) << k.tag;
    }
  }
}

TEST(RandomClouds, TakesNoDrawFromTheGamesSourceAndFollowsItsSeed) {
  // Places ten clouds under a seed, five on start and five for a wall, and can hand back the
  // game's random source as it stands afterwards.
  auto fronts = [](uint32_t seed, Random* after) {
    Engine e;
    e.random().setSeed(seed);
    randomClouds& c = cloudSpawner(e);
    e.frame(0.02);
    GameObject& wall = e.world().create("wall");
    wall.setTag("Wall");
    c.onTriggerEnter(wall.add<BoxCollider2D>());
    if (after) *after = e.random();
    return placedClouds(e);
  };
  Random after;
  const std::vector<Vec3> a = fronts(4, &after);
  // A fresh source with the same seed has had nothing drawn from it. If both give the same next
  // number, the clouds drew nothing from the game's.
  Random untouched(4);
  EXPECT_EQ(after.next(), untouched.next()) << "the game's source is where it was";
  EXPECT_EQ(fronts(4, nullptr), a) << "the same seed, the same clouds";
  EXPECT_NE(fronts(5, nullptr), a);
  // Not the numbers the game's source gives next: the clouds do not echo the spawner's steps.
  Random game(4);
  EXPECT_NE(a[0].y, 0.5f + game.range(0.5f, 1.5f));
}

TEST(RandomClouds, AMissingTemplateIsASceneFaultAndPlacesNothing) {
  Engine e;
  e.log().setEcho(false);
  auto& c = e.world().create("Clouds").add<randomClouds>();
  std::vector<std::string> errors;
  c.validate(errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Clouds: randomClouds.cloud_"), std::string::npos) << errors[0];
  e.frame(0.02);
  EXPECT_GT(c.cloudFront().y, 0.5f) << "the front still rises";
  // The one object is the spawner itself.
  EXPECT_EQ(e.world().count(), 1u);
}

// ---- Backgorund_follow_cam ----

struct FollowCase {
  const char* name;
  bool withPlayer;
  Vec3 start, player;
  // Their product is the share of the way covered in the frame: 5 * 0.2 = 1 goes the whole way and
  // 2.5 * 0.2 = 0.5 half of it. A product of 10 counts as 1, so it does not overshoot.
  float rate, frame;
  float left, right;
  Vec3 want;
};

TEST(BackgroundFollow, MovesPartWayTowardsThePlayerWithOnlyXLimited) {
  // The target is the player plus (0.5, 2), with z at 20. For a player at (-1, 4) that is (-0.5,
  // 6, 20), and half way from the origin is (-0.25, 3, 10). With crossed limits, x = -8.5 lies
  // below left_limit and takes its value, 1.
  const FollowCase cases[] = {
      {"a factor of 1 jumps onto the target", true, {0, 0, 0}, {1, 4, 0}, 5, 0.2f, -2, 2, {1.5f, 6, 20}},
      {"a factor over 1 does too", true, {0, 0, 0}, {1, 4, 0}, 50, 0.2f, -2, 2, {1.5f, 6, 20}},
      {"half way on all three axes", true, {0, 0, 0}, {-1, 4, 0}, 2.5f, 0.2f, -2, 2, {-0.25f, 3, 10}},
      {"x held at right_limit, y free", true, {0, 0, 0}, {9, 4, 0}, 5, 0.2f, -2, 2, {2, 6, 20}},
      {"x held at left_limit", true, {0, 0, 0}, {-9, -40, 0}, 5, 0.2f, -2, 2, {-2, -38, 20}},
      {"crossed limits: the left one below it", true, {0, 0, 0}, {-9, 0, 0}, 5, 0.2f, 1, -1, {1, 2, 20}},
      {"no player: it stays", false, {0.5f, 1, 3}, {9, 9, 0}, 5, 0.2f, -2, 2, {0.5f, 1, 3}},
      {"a negative rate moves nothing", true, {0.5f, 1, 3}, {9, 9, 0}, -5, 0.2f, -2, 2, {0.5f, 1, 3}},
      {"a NaN rate moves nothing", true, {0.5f, 1, 3}, {9, 9, 0}, NAN, 0.2f, -2, 2, {0.5f, 1, 3}},
  };
  for (const FollowCase& c : cases) {
    Engine e;
    GameObject& player = e.world().create("Player");
    player.transform().setPosition(c.player);
    GameObject& bg = e.world().create("Background");
    bg.transform().setPosition(c.start);
    auto& f = bg.add<Backgorund_follow_cam>();
    // Without this the reference stays empty, and the background must hold still even though a
    // Player object exists.
    if (c.withPlayer) f.player = ObjectRef(player);
    f.time_offset = c.rate;
    f.position_offset = {0.5f, 2};
    f.left_limit = c.left;
    f.right_limit = c.right;
    e.frame(c.frame);
    const Vec3 at = bg.transform().position();
    // Compared with a small float tolerance, since the factor is a rounded product.
    EXPECT_FLOAT_EQ(at.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(at.y, c.want.y) << c.name;
    EXPECT_FLOAT_EQ(at.z, c.want.z) << c.name;
  }
}

TEST(BackgroundFollow, FollowsADestroyedPlayerNoFurtherAndDrawsItsLimitsInRed) {
  Engine e;
  GameObject& player = e.world().create("Player");
  player.transform().setPosition({0, 10, 0});
  GameObject& bg = e.world().create("Background");
  auto& f = bg.add<Backgorund_follow_cam>();
  f.player = ObjectRef(player);
  // 100 * 0.1 is well over 1, so a single frame lands on the target.
  f.time_offset = 100;
  f.left_limit = -1;
  f.right_limit = 1.5f;
  f.bottom_limit = -3;
  f.top_limit = 30;
  e.frame(0.1);
  EXPECT_EQ(bg.transform().position(), Vec3(0, 10, 20));
  e.destroy(ObjectRef(player));
  e.frame(0.1);
  // A second frame makes sure that at least one runs with the player already gone.
  e.frame(0.1);
  EXPECT_EQ(bg.transform().position(), Vec3(0, 10, 20));

  DebugDraw lines;
  e.world().runDebugDraw(lines);
  // One upright line for each side limit, the left one first, from bottom_limit to top_limit.
  ASSERT_EQ(lines.lines.size(), 2u);
  EXPECT_EQ(lines.lines[0].from, Vec3(-1, -3, 0));
  EXPECT_EQ(lines.lines[0].to, Vec3(-1, 30, 0));
  EXPECT_EQ(lines.lines[1].from, Vec3(1.5f, -3, 0));
  EXPECT_EQ(lines.lines[1].to, Vec3(1.5f, 30, 0));
  for (const auto& l : lines.lines) EXPECT_TRUE(l.r == 1 && l.g == 0 && l.b == 0);
}

// ---- BackgroundInit ----

// A sprite of a given world size, known without any image.
Sprite sized(Vec2 world) {
  auto info = std::make_shared<Sprite::Info>();
  info->name = "strip";
  info->worldSize = world;
  return Sprite(info);
}

// A strip with one reference object and a template that counts its copies. The template's lambda
// holds this, so the struct must not be moved or copied once built.
struct Parallax {
  Engine e;
  GameObject* reference = nullptr;
  BackgroundInit* init = nullptr;
  int copies = 0;

  explicit Parallax(float parallax, float width = 10) {
    reference = &e.world().create("Far");
    GameObject& o = e.world().create("Hills");
    o.add<SpriteRenderer>(sized({width, 2}));
    init = &o.add<BackgroundInit>();
    init->parallax = parallax;
    // The reference comes first in the list and the thing to copy second.
    init->back_g_ = {ObjectRef(*reference), Template("hills", [this](Engine& en) -> GameObject& {
                       ++copies;
                       GameObject& c = en.world().create("HillsCopy");
                       c.setActive(false);  // the image it copies waits inactive
                       return c;
                     })};
  }
  GameObject* copy() const { return init->background_array_[0].get(); }
  // The y of 7 would show up in the copy if it followed the reference upwards; the tests expect 0
  // there.
  void at(float x) { reference->transform().setPosition({x, 7, 0}); }
};

TEST(BackgroundInit, OneActiveCopyAtItsPlaceOnStartThatSlidesAtTheParallax) {
  Parallax p(0.5f);
  p.at(2);
  p.e.frame(0.02);
  ASSERT_EQ(p.copies, 1);
  ASSERT_NE(p.copy(), nullptr);
  EXPECT_TRUE(p.copy()->activeSelf());
  EXPECT_EQ(p.init->imageWidth(), 10);
  // 2 * 0.5 = 1 for x. The copy was made inactive, so the behaviour also had to switch it on.
  EXPECT_EQ(p.copy()->transform().position(), Vec3(1, 0, -0.52f)) << "x from the parallax; y and z as placed";
  for (float x : {3.0f, -6.0f, 8.0f}) {
    p.at(x);
    p.e.frame(0.02);
    EXPECT_EQ(p.copy()->transform().position(), Vec3(x * 0.5f, 0, -0.52f));
  }
  EXPECT_EQ(p.copies, 1) << "one copy, made on start";
  // The array has its full size even though only one copy was made.
  EXPECT_EQ(p.init->background_array_.size(), size_t(BackgroundInit::array_size_));
}

TEST(BackgroundInit, TheWrapOriginMovesOnByOneImageWidthPastStrictLimits) {
  struct Case {
    float x;
    float origin;
  };
  // parallax 0.5, width 10: t = x / 2 against the origin 0 plus or minus 10.
  for (const Case c :
       {Case{20.1f, 10}, Case{-20.1f, -10}, Case{20, 0}, Case{-20, 0}, Case{19, 0}, Case{0, 0}}) {
    Parallax p(0.5f);
    // 20.1 gives t = 10.05, past 0 + 10, so the origin moves to 10. Exactly 20 gives t = 10, which
    // is on the limit and not past it.
    p.at(c.x);
    p.e.frame(0.02);
    EXPECT_EQ(p.init->wrapOrigin(), c.origin) << c.x;
    // The copy moves before the origin does: this frame it stands where the old origin puts it.
    EXPECT_FLOAT_EQ(p.copy()->transform().position().x, c.x * 0.5f) << c.x;
    // The second frame places the copy from the new origin: 10.05 + 10 = 20.05 for the first row.
    p.e.frame(0.02);
    EXPECT_FLOAT_EQ(p.copy()->transform().position().x, c.x * 0.5f + c.origin) << c.x;
  }
}

TEST(BackgroundInit, AtMostOneShiftAFrame) {
  Parallax p(0.5f);
  p.at(60.1f);  // t = 30.05: three widths ahead
  std::vector<float> origins;
  for (int i = 0; i < 4; ++i) {
    p.e.frame(0.02);
    origins.push_back(p.init->wrapOrigin());
  }
  // 30.05 is past 0 + 10, 10 + 10 and 20 + 10, one shift for each frame. It is not past 30 + 10,
  // so the fourth frame changes nothing.
  EXPECT_EQ(origins, (std::vector<float>{10, 20, 30, 30}));
}

TEST(BackgroundInit, NoReferenceOrNothingToCopyIsASceneFaultAndHarmless) {
  Engine e;
  e.log().setEcho(false);
  GameObject& o = e.world().create("Hills");
  auto& init = o.add<BackgroundInit>();
  std::vector<std::string> errors;
  init.validate(errors);
  EXPECT_EQ(errors.size(), 3u);
  e.frame(0.02);
  // Two frames, so both the start and a later update run with nothing set.
  e.frame(0.02);
  EXPECT_EQ(init.background_array_[0].get(), nullptr);
  EXPECT_EQ(init.wrapOrigin(), 0);
}

// ---- S_B_Parallax ----

TEST(Parallax, TheOffsetDependsOnTheGameTimeAlone) {
  struct Case {
    double time;
    float speed, length, offset;
  };
  // The offset is -time * speed wrapped into the range from 0 up to the length: time 1 gives -1 +
  // 4 = 3, and 7200.5 gives -0.5 + 4 = 3.5. A length of 0 or less has no range to wrap into and
  // gives 0.
  const Case cases[] = {{0, 1, 4, 0}, {1, 1, 4, 3},  {3.5, 1, 4, 0.5f},   {4, 1, 4, 0},
                        {5, 1, 4, 3}, {1, 2, 4, 2},  {0.25, 1, 4, 3.75f}, {1, -1, 4, 1},
                        {1, 1, 0, 0}, {1, 1, -4, 0}, {7200.5, 1, 4, 3.5f}};
  for (const Case& c : cases) {
    Engine e;
    GameObject& o = e.world().create("Bank");
    o.transform().setPosition({2, 3, 5});
    auto& s = o.add<S_B_Parallax>();
    s.MoveSpeed = c.speed;
    s.offset_ = c.length;
    e.frame(0);  // start: takes (2, 3)
    // Setting the clock and calling one step by hand reaches a late time such as 7200.5 at once,
    // so the result cannot rest on earlier steps.
    TimeForTests::setGameTime(e, c.time);
    s.onPhysicsStep();
    EXPECT_FLOAT_EQ(s.scrollOffset(), c.offset) << "time " << c.time << ", speed " << c.speed;
    // The start position supplies x and y only; its z of 5 becomes 0.
    EXPECT_EQ(o.transform().position(), Vec3(2 + s.scrollOffset(), 3, 0)) << c.time;
  }
}

TEST(Parallax, ScrollsInThePhysicsStepsAndHoldsWhileTimeIsFrozen) {
  Engine e;
  GameObject& o = e.world().create("Bank");
  o.transform().setPosition({-4, 6, 0});
  auto& s = o.add<S_B_Parallax>();
  s.offset_ = 4;
  for (int i = 0; i < 4; ++i) e.frame(0.25);  // game time 1
  // Time 1 with length 4 gives 3, which puts the bank at -4 + 3 = -1.
  EXPECT_FLOAT_EQ(s.scrollOffset(), 3);
  EXPECT_FLOAT_EQ(o.transform().position().x, -1);
  // The next ten frames are 2.5 real seconds without any game time, so the bank must stand still.
  e.setTimeScale(0);
  for (int i = 0; i < 10; ++i) e.frame(0.25);
  EXPECT_FLOAT_EQ(o.transform().position().x, -1);
}

// ---- C_DestroyObject ----

TEST(DestroyObject, GoesEightScaledSecondsAfterItsFirstFrame) {
  struct Case {
    float scale;
    double inactiveFor;  // real seconds before it is first active
  };
  for (const Case c : {Case{1, 0}, Case{0.5f, 0}, Case{1, 2}}) {
    Engine e;
    e.setTimeScale(c.scale);
    GameObject& o = e.world().create("Spark");
    o.add<C_DestroyObject>();
    const ObjectRef ref(o);
    // In the last row the object sleeps for two seconds first, and that time must not count
    // towards its eight.
    o.setActive(c.inactiveFor == 0);
    // A quarter, and half of it, are exact in binary, so the sums carry no rounding and 1e-9 is
    // enough below.
    constexpr double kFrame = 0.25;
    double real = 0;
    for (; real < c.inactiveFor; real += kFrame) e.frame(kFrame);
    o.setActive(true);
    // The clock still shows the last finished frame, so one scaled frame is added: 0.25 * 0.5 =
    // 0.125 in the second row.
    const double first = e.time().time + kFrame * c.scale;  // the game time of its first frame
    while (ref && e.time().time < first + 20) e.frame(kFrame);
    // The loop also gives up 20 seconds after the first frame, so an object that stays fails here
    // instead of hanging the test.
    EXPECT_NEAR(e.time().time - first, 8.0, 1e-9) << "scale " << c.scale << ", inactive " << c.inactiveFor;
  }
}

}  // namespace
}  // namespace sky
