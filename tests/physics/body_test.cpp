/*
 * Steps the physics through the engine and compares where bodies end up with numbers worked out by
 * hand. The fixture supplies the objects, the recorders and the stepping; a step lasts 0.02 s. Box
 * sizes are full widths and heights, so a box 0.5 high on a platform 0.5 thick at height 0 rests
 * at 0.25 + 0.25 = 0.5, a figure many tests expect. Tests that change a collider later first run a
 * step or more, so that the change meets a box that already exists.
 */
#include <cmath>
#include <functional>
#include <map>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

// Must equal the gravity the physics uses by default, since the expected speeds and heights are
// computed from it.
constexpr float kG = 9.81f;

using PhysicsBodies = PhysicsTest;

// Ten steps are 0.2 s, so the speed must be about -1.962. The z of 3 plays no part in the
// simulation and has to come through untouched.
TEST_F(PhysicsBodies, StepWritesThePositionBackAndKeepsZ) {
  GameObject& o = box("Box", {1, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  o.transform().setPosition({1, 5, 3});
  steps(10);
  EXPECT_EQ(o.transform().position().z, 3);
  EXPECT_EQ(at(o), body(o).position());
  EXPECT_LT(at(o).y, 5);
  EXPECT_EQ(at(o).x, 1);
  EXPECT_NEAR(body(o).velocity().y, -kG * 0.2f, 1e-4f);
}

TEST_F(PhysicsBodies, MovingADynamicObjectByCodeMovesItsBodyAndKeepsItsVelocity) {
  GameObject& o = box("Box", {0, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  body(o).setVelocity({2, 0});
  steps(5);
  const Vec2 before = body(o).velocity();
  o.transform().setPosition({-20, 30, 0});
  steps(1);
  EXPECT_NEAR(at(o).x, -20 + 2 * 0.02f, 1e-4f);
  // Gravity changes the speed before the speed moves the body. After five steps the speed is
  // -0.981, the next step makes it -1.1772, and y becomes 30 - 0.0235.
  EXPECT_NEAR(at(o).y, 30 + (before.y - kG * 0.02f) * 0.02f, 1e-4f);
  EXPECT_NEAR(body(o).velocity().x, 2, 1e-6f);
}

// The loose box falls beside the child as a reference: both must drop alike while the holder is
// still and also after it moves.
TEST_F(PhysicsBodies, AParentMoveCarriesADynamicChildButAStillParentNeverDragsIt) {
  GameObject& holder = engine.world().create("Holder");
  GameObject& child = box("Child", {0, 5}, {0.5f, 0.5f}, BodyType::Dynamic, &holder);
  GameObject& loose = box("Loose", {3, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  steps(20);
  EXPECT_NEAR(at(child).y, at(loose).y, 1e-5f);  // falls freely like a root body

  // Moves sideways only, so the heights of the two boxes remain comparable.
  holder.transform().setPosition({-10, 0, 0});
  steps(1);
  EXPECT_NEAR(at(child).x, -10, 1e-5f);
  EXPECT_NEAR(at(child).y, at(loose).y, 1e-4f);
}

TEST_F(PhysicsBodies, APlatformMovedByCodeCatchesWhatFallsOnIt) {
  GameObject& platform = box("Platform", {0, 0}, {1, 0.5f});
  GameObject& faller = box("Faller", {3, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  Recorder& onPlatform = recorder(platform);
  // At its first place the platform spans -0.5 to 0.5 and the faller at 2.75 to 3.25 would miss
  // it; moved, it lies right underneath.
  platform.transform().setPosition({3, 0, 0});
  steps(80);
  // A box that goes on resting must not report its contact again.
  EXPECT_EQ(onPlatform.contacts.size(), 1u);
  EXPECT_NEAR(at(faller).y, 0.5f, 0.02f);
}

// A hundred still platforms cost two bodies; one moved after it stood gets its own, and the coin
// it carries keeps its overlap with the one beside it (no second entry) while what falls lands
// on the platforms where they are.
TEST_F(PhysicsBodies, StillCollidersShareBodiesAndOneMovedAfterItStoodGetsItsOwn) {
  std::vector<GameObject*> platforms;
  // Platforms 1 wide stand 3 apart, so none touches its neighbour.
  for (int i = 0; i < 100; ++i) platforms.push_back(&box("Platform", {3.0f * float(i), 0}, {1, 0.5f}));
  platforms[7]->transform().setPosition({0, -4, 0});  // placed before any step: still counts as still
  GameObject& coin = trigger("Coin", {20, 3}, {0.4f, 0.4f});
  // The coin spans 19.8 to 20.2 and this one 20.1 to 20.5, so they overlap from the first step.
  GameObject& beside = trigger("Beside", {20.3f, 3}, {0.4f, 0.4f});
  Recorder& onCoin = recorder(coin);
  steps(1);
  EXPECT_EQ(physics.bodyCount(), 2);
  ASSERT_EQ(onCoin.entries, std::vector<std::string>{"Beside"});

  platforms[1]->transform().setPosition({3, -2, 0});
  // Now 19.9 to 20.3: the coin changes place without ever leaving its neighbour, so a second entry
  // could only come from the change of body.
  coin.transform().setPosition({20.1f, 3, 0});
  GameObject& onStill = box("OnStill", {0, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  // Starts exactly where the moved platform stood. Were the old box still there, it could not fall
  // to -2 + 0.25 + 0.25 = -1.5.
  GameObject& onMoved = box("OnMoved", {3, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
  GameObject& onPlaced = box("OnPlaced", {0, -3}, {0.5f, 0.5f}, BodyType::Dynamic);
  steps(100);
  EXPECT_EQ(physics.bodyCount(), 2 + 2 + 3);  // the shared ones, the two moved, the fallers
  EXPECT_NEAR(at(onStill).y, 0.5f, 0.02f);
  EXPECT_NEAR(at(onMoved).y, -1.5f, 0.02f);
  EXPECT_NEAR(at(onPlaced).y, -3.5f, 0.02f);
  EXPECT_EQ(onCoin.entries.size(), 1u) << "moving onto its own body kept the overlap";
  (void)beside;
}

// 50 steps at 1 m/s cover 1 m, and the speed stays exactly as set because gravity does not act on
// a kinematic body.
TEST_F(PhysicsBodies, KinematicBodyMovesByItsVelocity) {
  GameObject& o = box("Lift", {0, 0}, {1, 0.2f}, BodyType::Kinematic);
  body(o).setVelocity({0, 1});
  steps(50);
  EXPECT_NEAR(at(o).y, 1, 1e-4f);
  EXPECT_EQ(body(o).velocity(), (Vec2{0, 1}));
}

TEST_F(PhysicsBodies, InterpolatesBetweenTheLastTwoSteps) {
  GameObject& o = box("Box", {0, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  o.transform().setPosition({0, 5, 2});
  steps(4);
  const Vec2 before = body(o).position();
  steps(1);
  const Vec2 last = body(o).position();
  // Half a step's time is carried over, which gives the interpolation factor of 0.5 checked next.
  engine.frame(Time::kFixedStep / 2);  // no step: half way to the next one
  ASSERT_NEAR(engine.interpolation(), 0.5f, 1e-4f);
  const Vec3 drawn = body(o).interpolatedPosition(engine.interpolation());
  EXPECT_NEAR(drawn.y, (before.y + last.y) / 2, 1e-5f);
  EXPECT_EQ(drawn.z, 2);
  EXPECT_EQ(body(o).interpolatedPosition(1).y, last.y);
  // A factor that is not a number counts as 1 and gives the place of the last step.
  EXPECT_EQ(body(o).interpolatedPosition(NAN).y, last.y);

  // Moved by code since the step: drawn where it was put, not smeared from the old place.
  o.transform().setPosition({4, 1, 2});
  EXPECT_EQ(body(o).interpolatedPosition(0.5f), (Vec3{4, 1, 2}));
}

// ---- the object's scale scales the box ----

struct ScaleCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  Vec3 scale;
  // Whether the platform reaches under the faller, whose left edge is at 0.95.
  bool lands;
};

// Unscaled, the platform ends at 0.5 and the faller passes it; four times as wide it ends at 2 and
// catches it.
class PhysicsScaled : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PhysicsScaled, ScaleWidensThePlatform) {
  const ScaleCase& c = GetParam();
  GameObject& platform = box("Platform", {0, 0}, {1, 0.5f});
  platform.transform().setLocalScale(c.scale);
  GameObject& faller = box("Faller", {1.2f, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  steps(100);
  if (c.lands) {
    // Half the scaled thickness plus half the faller: at a y scale of 2 that is 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(at(faller).y, 0.25f * std::fabs(c.scale.y) + 0.25f, 0.02f);
  } else {
    EXPECT_LT(at(faller).y, -5);
  }
}

// The unscaled case is the control, showing that the others land because of the scale. The
// negative one must count by its size, without its sign.
INSTANTIATE_TEST_SUITE_P(Scales, PhysicsScaled,
                         ::testing::Values(ScaleCase{"Unscaled", {1, 1, 1}, false},
                                           ScaleCase{"Wide", {4, 1, 1}, true},
                                           ScaleCase{"WideAndThick", {4, 2, 1}, true},
                                           ScaleCase{"MirroredWide", {-4, 1, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, ScaleChangedLaterReshapesTheBox) {
  GameObject& platform = box("Platform", {0, 0}, {1, 0.5f});
  GameObject& faller = box("Faller", {1.2f, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  // Lets the box be built at its first size, so the scale and offset below have to reshape it.
  steps(2);
  platform.transform().setLocalScale({4, 1, 1});
  // A small shift to the right, which leaves the widened platform under the faller at 0.95 to
  // 1.45.
  collider(platform).setOffset({0.1f, 0});
  steps(100);
  EXPECT_NEAR(at(faller).y, 0.5f, 0.02f);
}

// A pillar on a body of its own under a plain holder; a box falls beside it. Only a turn or a scale of
// the holder reshapes the pillar: a shift carries it as it is.
TEST_F(PhysicsBodies, TurningOrScalingAHolderReshapesTheBoxUnderItAndShiftingDoesNot) {
  // The pillar is 0.5 wide and 4 high, and the faller's left edge is at 0.95. Shifted, the pillar
  // ends at 0.75 and is missed. Scaled by 8 it ends at 2 with its top still at 2, so the faller
  // rests at 2.25. Turned, it lies 4 wide and 0.5 high, and the faller rests at 0.5.
  struct Case {
    const char* what;
    std::function<void(Transform&)> change;
    float landsAt;  // NAN: falls past
  };
  const Case cases[] = {
      {"shifted",
       [](Transform& t) {
         t.setPosition({0.5f, 0, 0});
       },
       NAN},
      {"scaled",
       [](Transform& t) {
         t.setLocalScale({8, 1, 1});
       },
       2.25f},
      {"turned",
       [](Transform& t) {
         t.setEulerAngles({0, 0, 90});
       },
       0.5f},
      {"shifted then turned",
       [](Transform& t) {
         t.setPosition({0.5f, 0, 0}), t.setEulerAngles({0, 0, 90});
       },
       0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& holder = engine.world().create("Holder");
    box("Pillar", {0, 0}, {0.5f, 4}, std::nullopt, &holder);
    GameObject& faller = box("Faller", {1.2f, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
    // The pillar has to exist in its first shape before the holder changes.
    steps(2);
    c.change(holder.transform());
    steps(150);
    if (std::isnan(c.landsAt)) {
      EXPECT_LT(at(faller).y, -5);
    } else {
      EXPECT_NEAR(at(faller).y, c.landsAt, 0.03f);
    }
    // The next case builds its pillar and faller in the same places, so these must be gone first;
    // the step lets the physics run once without them.
    engine.world().destroy(holder);
    engine.world().destroy(faller);
    steps(1);
  }
}

TEST_F(PhysicsBodies, MovingAChildColliderMovesItsBoxOnTheParentBody) {
  GameObject& platform = engine.world().create("Platform");
  platform.add<Rigidbody2D>(BodyType::Static);
  GameObject& part = box("Part", {5, 0}, {1, 0.5f}, std::nullopt, &platform);
  // A collider without a body of its own belongs to the body of its parent.
  ASSERT_EQ(collider(part).attachedRigidbody(), &body(platform));
  steps(1);
  // Moves the box from one side to the other on a body that itself stays still: the left faller
  // must now land and the right one find nothing.
  part.transform().setLocalPosition({-5, 0, 0});
  GameObject& left = box("Left", {-5, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  GameObject& right = box("Right", {5, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  steps(100);
  EXPECT_NEAR(at(left).y, 0.5f, 0.02f);
  EXPECT_LT(at(right).y, -5);
  // The platform and the two fallers; the moved part must not have been given a body.
  EXPECT_EQ(physics.bodyCount(), 3);
}

// ---- a bounce like the game's ----

class Bouncer : public Behaviour {
  SKY_COMPONENT(Bouncer)

 public:
  void onContact(const Contact2D& c) override {
    // A falling player gives a relative y of zero or less, so one on its way up is not pushed
    // again. The x speed is kept, and the check for null covers colliders without a body.
    if (c.relativeVelocity.y <= 0 && c.otherBody) c.otherBody->setVelocity({c.otherBody->velocity().x, 10});
  }
};

// With a take-off speed of 10, the rise is 100 / 19.62, about 5.1 m, and the flight 20 / 9.81,
// about 2.04 s or 102 steps. At 0.5 m/s sideways the player stays well within the platform's half
// width of 5.
TEST_F(PhysicsBodies, BouncingOnAOneWayPlatformRisesFiveMetresAndComesBack) {
  GameObject& platform = box("Platform", {0, 0}, {10, 0.4f});
  collider(platform).setOneWay(true);
  platform.add<Bouncer>();
  GameObject& player = box("Player", {0, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  body(player).setVelocity({0.5f, 0});
  Recorder& onPlayer = recorder(player);

  ASSERT_LT(stepUntil([&] { return !onPlayer.contacts.empty(); }), 1000);
  const float landing = at(player).y;
  // Half the platform's thickness plus half the player: 0.2 + 0.25.
  EXPECT_NEAR(landing, 0.45f, 0.02f);
  float peak = landing;
  const int flight = stepUntil([&] {
    peak = std::max(peak, at(player).y);
    return onPlayer.contacts.size() == 2;
  });
  EXPECT_NEAR(peak - landing, 10 * 10 / (2 * kG), 0.15f);
  EXPECT_NEAR(flight * 0.02f, 2 * 10 / kG, 0.05f);  // up and down again
  EXPECT_NEAR(at(player).y, landing, 0.02f);
  // One further step of gravity would already bring 10 down to 9.8, so the bounce must have been
  // applied in the step that reported the contact.
  EXPECT_GT(body(player).velocity().y, 9.9f);  // and off again
}

// ---- describing, drawing, late service ----

class Capture : public Describer {
 public:
  // The value is recorded before any replacement is written, so the map holds the old state while
  // the described object receives the new one.
  void field(const char* name, bool& v) override {
    values[name] = FieldValue::of(v);
    if (auto it = bools.find(name); it != bools.end()) v = it->second;
  }
  void field(const char* name, int& v) override { values[name] = FieldValue::of(v); }
  void field(const char* name, float& v) override { values[name] = FieldValue::of(v); }
  void field(const char* name, std::string& v) override { values[name] = FieldValue::of(v); }
  void field(const char* name, Vec3& v) override { values[name] = FieldValue::of(v); }
  void value(const char* name, const FieldValue& v) override { values[name] = v; }

  std::map<std::string, FieldValue> values;
  std::map<std::string, bool> bools;  // written into the fields of those names
};

TEST_F(PhysicsBodies, DescribeShowsVelocityAndColliderFlags) {
  GameObject& o = box("Box", {0, 5}, {0.5f, 2}, BodyType::Dynamic);
  body(o).setVelocity({1.5f, 0});
  // A few steps give the velocity a y part, so both list entries carry something to compare.
  steps(3);
  Capture shown;
  body(o).describe(shown);
  const FieldValue& velocity = shown.values.at("velocity");
  ASSERT_EQ(velocity.kind, FieldValue::Kind::List);
  ASSERT_EQ(velocity.list.size(), 2u);
  EXPECT_EQ(velocity.list[0].f, body(o).velocity().x);
  EXPECT_EQ(velocity.list[1].f, body(o).velocity().y);
  EXPECT_EQ(shown.values.at("bodyType").text, "Dynamic");

  Capture flags;
  flags.bools["enabled"] = false;
  flags.bools["trigger"] = true;
  // Describing works both ways: the collider first shows its flags, then takes over what the
  // describer left in them.
  collider(o).describe(flags);
  EXPECT_TRUE(flags.values.at("enabled").b);  // shown as it was
  EXPECT_FALSE(flags.values.at("trigger").b);
  EXPECT_EQ(flags.values.at("size").vec, (Vec3{0.5f, 2, 0}));
  EXPECT_EQ(flags.values.at("offset").vec, (Vec3{0, 0, 0}));
  EXPECT_FALSE(collider(o).enabled());  // and written through
  EXPECT_TRUE(collider(o).isTrigger());
}

// A value with a part that is not finite is refused whole: the y of 2 survives a velocity of NAN
// and 0. No step runs before the comparisons, so they can be exact.
TEST_F(PhysicsBodies, BadValuesAreIgnored) {
  GameObject& o = box("Box", {0, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  body(o).setVelocity({1, 2});
  body(o).setVelocity({NAN, 0});
  body(o).setGravityScale(INFINITY);
  collider(o).setSize({NAN, 1});
  collider(o).setOffset({0, INFINITY});
  collider(o).setSize({-2, -1});  // a negative size counts as positive
  EXPECT_EQ(body(o).velocity(), (Vec2{1, 2}));
  EXPECT_EQ(body(o).gravityScale(), 1);
  EXPECT_EQ(collider(o).size(), (Vec2{2, 1}));
  EXPECT_EQ(collider(o).offset(), (Vec2{0, 0}));
  o.transform().setLocalScale({0, 0, 0});  // degenerate: a sliver, not a crash
  steps(5);
  EXPECT_TRUE(std::isfinite(at(o).y));
}

// The tests expect exactly one, so an unrelated warning fails them as well.
int warnings(Engine& engine) {
  int n = 0;
  for (const LogLine& line : engine.log().pending()) n += line.level == LogLevel::Warning;
  return n;
}

TEST_F(PhysicsBodies, ABodyBox2DBrokeComesBackAtRestWhereItWasAndWorksAgain) {
  // A gravity scale so large that the first step makes the speed infinite and the place NaN.
  GameObject& o = box("Box", {1, 5}, {0.5f, 0.5f}, BodyType::Dynamic);
  // The game steers like this every step: a broken velocity read back would be refused for ever.
  o.add<StepHook>([&] { body(o).setVelocity({0.5f, body(o).velocity().y}); });
  steps(3);
  const Vec2 before = at(o);
  // The scale is finite in itself, but times 9.81 it exceeds the largest float, about 3.4e38.
  body(o).setGravityScale(1e38f);
  steps(5);

  // Compared exactly: the body returns to the last good place, not near it.
  EXPECT_EQ(at(o), before);
  EXPECT_EQ(body(o).velocity().y, 0);
  EXPECT_EQ(warnings(engine), 1);  // once, however many steps it broke

  body(o).setGravityScale(1);
  // 20 steps are 0.4 s, so from rest the speed must reach -3.924. A body left broken or switched
  // off would fail here.
  steps(20);
  EXPECT_NEAR(body(o).velocity().x, 0.5f, 1e-5f);
  EXPECT_NEAR(body(o).velocity().y, -kG * 0.4f, 1e-3f);
  EXPECT_LT(at(o).y, before.y);
}

TEST_F(PhysicsBodies, MovedOutOfRangeByCodeStaysWhereItWas) {
  GameObject& o = box("Box", {1, 5}, {0.5f, 0.5f}, BodyType::Kinematic);
  steps(1);
  o.transform().setPosition({1, 5e7f, 2});
  steps(1);
  // The refused move is undone in x and y, while the z set by the same call remains.
  EXPECT_EQ(o.transform().position(), (Vec3{1, 5, 2}));
  EXPECT_EQ(warnings(engine), 1);
  o.transform().setPosition({3, 4, 2});  // a sane move still works
  steps(1);
  EXPECT_EQ(at(o), (Vec2{3, 4}));
}

TEST_F(PhysicsBodies, DebugDrawOutlinesEnabledColliders) {
  box("Platform", {0, 0}, {4, 0.5f});
  GameObject& off = box("Off", {0, 3}, {1, 1});
  collider(off).setEnabled(false);
  DebugDraw draw;
  physics.debugDraw(draw);
  // Four edges for the platform and none for the disabled box.
  ASSERT_EQ(draw.lines.size(), 4u);
  float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const auto& line : draw.lines) {
    // The outline is closed, so each corner is the start of some edge and the end points need not
    // be looked at.
    minX = std::min(minX, line.from.x);
    maxX = std::max(maxX, line.from.x);
    maxY = std::max(maxY, line.from.y);
  }
  EXPECT_FLOAT_EQ(minX, -2);
  EXPECT_FLOAT_EQ(maxX, 2);
  EXPECT_FLOAT_EQ(maxY, 0.25f);
}

// Uses no fixture, because the fixture already has its physics and this test must create the
// objects before adding it.
TEST(PhysicsService, ComponentsAddedBeforeTheServiceJoinAtTheFirstStep) {
  Engine engine;
  engine.log().setEcho(false);
  GameObject& platform = engine.world().create("Platform");
  platform.add<BoxCollider2D>(Vec2{4, 0.5f});
  GameObject& faller = engine.world().create("Faller");
  faller.transform().setPosition({0, 2, 0});
  faller.add<BoxCollider2D>(Vec2{0.5f, 0.5f});
  faller.add<Rigidbody2D>();
  Recorder& onPlatform = platform.add<Recorder>();
  Physics2D& physics = engine.addSystem(std::make_unique<Physics2D>());
  for (int i = 0; i < 100; ++i) engine.frame(Time::kFixedStep);
  // One body for the platform and one for the faller, although both were created before there was
  // a service to register with.
  EXPECT_EQ(physics.bodyCount(), 2);
  EXPECT_EQ(onPlatform.contacts.size(), 1u);
  EXPECT_NEAR(faller.transform().position().y, 0.5f, 0.02f);
}

// ---- scene loads ----

TEST_F(PhysicsBodies, AKeptBodyWorksInTheNextScene) {
  engine.scenes().add(0, "first", [this](Engine&) { box("Floor", {0, 0}, {4, 0.5f}); });
  engine.scenes().add(1, "second", [this](Engine&) { box("LowFloor", {0, -3}, {4, 0.5f}); });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  // Created after the load and outside the scene's builder, so loading the second scene does not
  // make another player.
  GameObject& player = box("Player", {0, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  player.keepAcrossLoads();
  Recorder& onPlayer = recorder(player);
  steps(100);
  ASSERT_EQ(onPlayer.contacts.size(), 1u);

  body(player).setVelocity({1, 0});
  EXPECT_EQ(engine.loadSceneNow(1).message(), "");
  // The kept player and the new floor; the first scene's floor must have left the physics.
  EXPECT_EQ(physics.bodyCount(), 2);
  EXPECT_EQ(body(player).velocity(), (Vec2{1, 0}));
  // Two seconds at 1 m/s shift the player by 2 m at most, so part of it is still over the floor's
  // half width of 2.
  steps(100);
  ASSERT_EQ(onPlayer.contacts.size(), 2u);
  EXPECT_EQ(onPlayer.contacts[1].other, "LowFloor");
  // The floor at -3 plus 0.25 for each half thickness.
  EXPECT_NEAR(at(player).y, -2.5f, 0.02f);
}

}  // namespace
}  // namespace sky::test
