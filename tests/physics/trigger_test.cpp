#include <optional>
#include <tuple>

#include <box2d/box2d.h>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

using Names = std::vector<std::string>;

// What carries a collider: nothing (a static body of its own) or a Rigidbody2D of some type.
enum class Carrier { Collider, Static, Kinematic, Dynamic };

// The empty result for Collider makes box() leave out the Rigidbody2D, which is how a test gets a
// bare collider.
std::optional<BodyType> bodyTypeOf(Carrier carrier) {
  switch (carrier) {
    case Carrier::Static:
      return BodyType::Static;
    case Carrier::Kinematic:
      return BodyType::Kinematic;
    case Carrier::Dynamic:
      return BodyType::Dynamic;
    case Carrier::Collider:
      break;
  }
  return std::nullopt;
}

// Decides how a test drives its mover: by setVelocity when this holds, else by writing the
// transform in a StepHook.
bool hasVelocity(Carrier carrier) { return carrier == Carrier::Kinematic || carrier == Carrier::Dynamic; }

// ---- every pair with a trigger reports one entry to both sides ----

struct PairCase {
  const char* name;
  Carrier mover;
  bool moverTrigger;
  Carrier target;
  bool targetTrigger;
  // Used as a yes or no: anything but 0 makes the test expect exactly one name on both sides.
  size_t entries;
};

class PhysicsTriggerPair : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PhysicsTriggerPair, OneEntryOnEachSide) {
  const PairCase& c = GetParam();
  GameObject& target = box("Target", {0, 0}, {2, 1}, bodyTypeOf(c.target));
  collider(target).setTrigger(c.targetTrigger);
  GameObject& mover = box("Mover", {0, 3}, {0.5f, 0.5f}, bodyTypeOf(c.mover));
  collider(mover).setTrigger(c.moverTrigger);
  // Without this a dynamic target would fall away and a dynamic mover would gain speed on its way
  // across.
  for (GameObject* o : {&target, &mover})
    if (Rigidbody2D* rb = o->get<Rigidbody2D>()) rb->setGravityScale(0);
  // From y = 3 to y = -3, across the target once: by velocity when it has one, else moved by code.
  if (hasVelocity(c.mover)) {
    body(mover).setVelocity({0, -3});
  } else {
    // A hundred steps of 0.06 cover the 6 units from y = 3 to y = -3, which clears the -2.5
    // checked below.
    mover.add<StepHook>([&] { mover.transform().setPosition({0, at(mover).y - 0.06f, 0}); });
  }
  // Both Recorders are in place before the first step, so no entry can come too early to be
  // written down.
  Recorder& onTarget = recorder(target);
  Recorder& onMover = recorder(mover);

  steps(100);

  EXPECT_LT(at(mover).y, -2.5f);  // nothing stopped it
  // Compares the whole list, so a repeated entry fails the test just as a missing one does.
  EXPECT_EQ(onTarget.entries, c.entries ? Names{"Mover"} : Names{});
  EXPECT_EQ(onMover.entries, c.entries ? Names{"Target"} : Names{});
  // A pair with a trigger must report an entry and no contact; the solid pair without bodies
  // reports neither.
  EXPECT_TRUE(onTarget.contacts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PhysicsTriggerPair,
    ::testing::Values(
        PairCase{"DynamicIntoArea", Carrier::Dynamic, false, Carrier::Collider, true, 1},
        PairCase{"DynamicTriggerThroughPlatform", Carrier::Dynamic, true, Carrier::Collider, false, 1},
        PairCase{"DynamicTriggerIntoDynamicTrigger", Carrier::Dynamic, true, Carrier::Dynamic, true, 1},
        PairCase{"KinematicIntoArea", Carrier::Kinematic, false, Carrier::Collider, true, 1},
        PairCase{"KinematicTriggerOverStaticBody", Carrier::Kinematic, true, Carrier::Static, false, 1},
        PairCase{"KinematicTriggerOverKinematic", Carrier::Kinematic, true, Carrier::Kinematic, false, 1},
        PairCase{"MovedAreaOverPlatform", Carrier::Collider, true, Carrier::Collider, false, 1},
        PairCase{"MovedPlatformIntoArea", Carrier::Collider, false, Carrier::Collider, true, 1},
        PairCase{"MovedStaticBodyAreaOverArea", Carrier::Static, true, Carrier::Collider, true, 1},
        PairCase{"MovedSolidOverSolidIsNoEntry", Carrier::Collider, false, Carrier::Collider, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- areas moved by code ----

using PhysicsMovedArea = PhysicsTest;

TEST_F(PhysicsMovedArea, MovingAwayAndBackIsASecondEntry) {
  GameObject& area = trigger("Area", {10, 0}, {1, 1});
  GameObject& platform = box("Platform", {0, 0}, {2, 0.5f});
  Recorder& onArea = recorder(area);
  Recorder& onPlatform = recorder(platform);
  steps(2);
  EXPECT_TRUE(onArea.entries.empty());

  // The area now spans x from 0 to 1, inside the platform's -1 to 1.
  area.transform().setPosition({0.5f, 0, 0});
  steps(1);
  EXPECT_EQ(onArea.entries, Names{"Platform"});
  EXPECT_EQ(onPlatform.entries, Names{"Area"});

  steps(10);  // staying inside is no new entry
  // Moves but still overlaps: the area spans x from 0.3 to 1.3 and the platform ends at 1.
  area.transform().setPosition({0.8f, 0.1f, 0});
  steps(1);
  EXPECT_EQ(onArea.entries.size(), 1u);

  // The step between the two moves lets physics see the pair apart, which is what makes the return
  // a second entry.
  area.transform().setPosition({10, 0, 0});
  steps(1);
  area.transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(onArea.entries, (Names{"Platform", "Platform"}));
  EXPECT_EQ(onPlatform.entries, (Names{"Area", "Area"}));
}

// After the setup only the parent's transform is written, so the entry depends on the collider
// following its world position.
TEST_F(PhysicsMovedArea, MovingTheParentCarriesAChildArea) {
  GameObject& spawner = engine.world().create("Spawner");
  spawner.transform().setPosition({0, 10, 0});
  GameObject& area = engine.world().create("Area", &spawner);
  // Local to the spawner at y = 10, so the area starts at y = 9, well clear of the platform's top
  // at 0.25.
  area.transform().setLocalPosition({0, -1, 0});
  area.add<BoxCollider2D>(Vec2{1, 1}).setTrigger(true);
  GameObject& platform = box("Platform", {0, 0}, {2, 0.5f});
  Recorder& onPlatform = recorder(platform);
  steps(2);
  EXPECT_TRUE(onPlatform.entries.empty());

  spawner.transform().setPosition({0, 1, 0});  // the area now sits at y = 0
  steps(1);
  EXPECT_EQ(onPlatform.entries, Names{"Area"});
}

TEST_F(PhysicsMovedArea, GrowingOverAPlatformShrinkingAndGrowingAgainIsASecondEntry) {
  GameObject& area = trigger("Area", {0, 2}, {1, 1});
  GameObject& platform = box("Platform", {0, 0}, {2, 0.5f});
  Recorder& onPlatform = recorder(platform);
  steps(2);
  // The area is centred on y = 2. At height 5 it reaches down to -0.5 and overlaps the platform,
  // whose top is at 0.25; at height 1 it ends at 1.5 and is clear. Growing, shrinking and growing
  // thus gives two entries.
  for (float height : {5.0f, 1.0f, 5.0f}) {
    collider(area).setSize({1, height});
    steps(2);
  }
  EXPECT_EQ(onPlatform.entries, (Names{"Area", "Area"}));
}

TEST_F(PhysicsMovedArea, ABodyChangingTypeInsideIsNoNewEntry) {
  // The overlap first comes from the engine's own test, then from Box2D's sensor contact.
  GameObject& area = trigger("Area", {0, 0}, {1, 1}, BodyType::Kinematic);
  GameObject& platform = box("Platform", {0, 0}, {2, 0.5f});
  Recorder& onPlatform = recorder(platform);
  steps(2);
  ASSERT_EQ(onPlatform.entries, Names{"Area"});
  body(area).setBodyType(BodyType::Dynamic);
  // A dynamic area would start to fall; without gravity it stays put and the type is all that
  // changes.
  body(area).setGravityScale(0);
  steps(3);
  // With neither side dynamic the pair goes back to the engine's own test, so the handover is
  // tried in both directions.
  body(area).setBodyType(BodyType::Static);
  steps(3);
  EXPECT_EQ(onPlatform.entries, Names{"Area"});
}

// ---- switching a collider off and on ----

enum class Path { SensorContact, OverlapTest };
// Component switches the collider, Object the whole game object, and WithinOneStep the collider
// off and on again with no step in between.
enum class Toggle { Component, Object, WithinOneStep };

class PhysicsSwitchedOff : public PhysicsTest,
                           public ::testing::WithParamInterface<std::tuple<Path, Toggle>> {
 protected:
  // WithinOneStep takes the collider branch; what sets it apart is that the test skips the steps
  // between the two calls.
  void setOn(GameObject& o, bool on, Toggle how) {
    if (how == Toggle::Object)
      o.setActive(on);
    else
      collider(o).setEnabled(on);
  }
};

TEST_P(PhysicsSwitchedOff, EnabledAgainInsideIsANewEntry) {
  const auto [path, toggle] = GetParam();
  GameObject& area = trigger("Area", {0, 0}, {2, 2});
  // A visitor at rest inside the area: a dynamic body (Box2D's sensor contact) or a static collider.
  GameObject& visitor = box("Visitor", {0.2f, 0}, {0.5f, 0.5f},
                            path == Path::SensorContact ? std::optional(BodyType::Dynamic) : std::nullopt);
  // Keeps the visitor at rest, so that switching it off and on is the only thing that can end or
  // renew the overlap.
  if (path == Path::SensorContact) body(visitor).setGravityScale(0);
  Recorder& onArea = recorder(area);
  Recorder& onVisitor = recorder(visitor);
  steps(2);
  ASSERT_EQ(onArea.entries, Names{"Visitor"});

  setOn(visitor, false, toggle);
  // For WithinOneStep no step ever sees the visitor off, yet a second entry is still expected:
  // switching off has to end the pair by itself.
  if (toggle != Toggle::WithinOneStep) {
    steps(3);
    EXPECT_EQ(onArea.entries.size(), 1u);
  }
  setOn(visitor, true, toggle);
  steps(3);

  EXPECT_EQ(onArea.entries, (Names{"Visitor", "Visitor"}));
  EXPECT_EQ(onVisitor.entries, (Names{"Area", "Area"}));
}

std::string switchedOffName(const ::testing::TestParamInfo<std::tuple<Path, Toggle>>& info) {
  // Indexed by the enum's value, so the order must match the declaration of Toggle.
  const char* how[] = {"Component", "Object", "WithinOneStep"};
  const Path path = std::get<0>(info.param);
  return std::string(path == Path::SensorContact ? "Sensor_" : "Overlap_") +
         how[int(std::get<1>(info.param))];
}

// Two paths by three toggles give six cases, with names such as Sensor_Component and
// Overlap_WithinOneStep.
INSTANTIATE_TEST_SUITE_P(All, PhysicsSwitchedOff,
                         ::testing::Combine(::testing::Values(Path::SensorContact, Path::OverlapTest),
                                            ::testing::Values(Toggle::Component, Toggle::Object,
                                                              Toggle::WithinOneStep)),
                         switchedOffName);

using PhysicsDisabled = PhysicsTest;

TEST_F(PhysicsDisabled, TouchesAndTriggersNothing) {
  GameObject& area = trigger("Area", {0, 2}, {2, 1});
  GameObject& platform = box("Platform", {0, 0}, {4, 0.5f});
  GameObject& movedArea = trigger("PhysicsMovedArea", {10, 0}, {1, 1});
  GameObject& ghost = box("Ghost", {0, 4}, {0.5f, 0.5f}, BodyType::Dynamic);
  // Both colliders go off before the first step, so there is no earlier overlap that could leave
  // an entry behind.
  collider(ghost).setEnabled(false);
  collider(movedArea).setEnabled(false);
  Recorder& onArea = recorder(area);
  Recorder& onPlatform = recorder(platform);
  Recorder& onGhost = recorder(ghost);

  // Puts the disabled area right over the platform, where an enabled one would enter. The ghost's
  // fall likewise takes it through the other area and the platform.
  movedArea.transform().setPosition({0, 0, 0});
  steps(100);

  EXPECT_LT(at(ghost).y, -5);  // fell through the platform
  EXPECT_TRUE(onArea.entries.empty());
  EXPECT_TRUE(onPlatform.entries.empty());
  EXPECT_TRUE(onPlatform.contacts.empty());
  EXPECT_TRUE(onGhost.entries.empty());
  EXPECT_TRUE(onGhost.contacts.empty());
}

// ---- idle triggers: found by whatever moves into them ----

std::string carrierName(Carrier carrier) {
  // Indexed by the enum's value, so a new Carrier needs its name at the same position.
  const char* names[] = {"Collider", "Static", "Kinematic", "Dynamic"};
  return names[int(carrier)];
}

class PhysicsIdleCoins : public PhysicsTest,
                         public ::testing::WithParamInterface<std::tuple<Carrier, Carrier>> {
 protected:
  static constexpr float kSpeed = 3;
  // Across the row and back, by velocity when the mover has one, else moved by code.
  void walk(GameObject& mover) {
    // Read from the test parameter, so walk works only in tests of this suite, whose first tuple
    // element is the mover's carrier.
    const bool byVelocity = hasVelocity(std::get<0>(GetParam()));
    float direction = 1;
    auto turn = [&] {
      // Turns once, past x = 3, when the mover is clear of the last coin, whose right edge is at
      // 2.2. Nothing sets direction back to 1.
      if (direction > 0 && at(mover).x > 3) direction = -1;
      if (byVelocity) body(mover).setVelocity({direction * kSpeed, 0});
    };
    // The hook refers to walk's own locals, so steps belong inside walk; the test takes none after
    // it returns.
    mover.add<StepHook>([&] {
      turn();
      // Moves 3 * 0.02 = 0.06 a step, small against a coin's width of 0.4, so no coin is jumped
      // over.
      if (!byVelocity) mover.transform().setPosition({at(mover).x + direction * kSpeed * 0.02f, 0, 0});
    });
    // Also ends at stepUntil's limit of 1000 steps. The count is not looked at, so a mover that
    // never came back shows up in the entry lists instead.
    stepUntil([&] { return direction < 0 && at(mover).x < -3; });
  }
};

TEST_P(PhysicsIdleCoins, EachIsEnteredOnTheWayThereAndAgainOnTheWayBack) {
  const auto [moverCarrier, coinCarrier] = GetParam();
  std::vector<Recorder*> coins;
  // Coins stand at x = -2 to 2 with gaps of 0.6, and the mover is 0.3 wide. It leaves one before
  // it reaches the next, which makes the order of entries definite.
  for (int i = 0; i < 5; ++i) {
    GameObject& coin =
        trigger("Coin" + std::to_string(i), {float(i - 2), 0}, {0.4f, 0.4f}, bodyTypeOf(coinCarrier));
    if (Rigidbody2D* rb = coin.get<Rigidbody2D>()) rb->setGravityScale(0);
    coins.push_back(&recorder(coin));
  }
  GameObject& mover = box("Mover", {-3.5f, 0}, {0.3f, 0.3f}, bodyTypeOf(moverCarrier));
  if (Rigidbody2D* rb = mover.get<Rigidbody2D>()) rb->setGravityScale(0);
  Recorder& onMover = recorder(mover);
  steps(10);  // the coins sit idle before anything comes
  ASSERT_TRUE(onMover.entries.empty());

  walk(mover);

  for (Recorder* coin : coins) EXPECT_EQ(coin->entries, (Names{"Mover", "Mover"}));
  // Coin4 comes twice in a row because the last coin on the way out is the first on the way back;
  // the mover has left it in between.
  EXPECT_EQ(onMover.entries, (Names{"Coin0", "Coin1", "Coin2", "Coin3", "Coin4", "Coin4", "Coin3", "Coin2",
                                    "Coin1", "Coin0"}));
}

INSTANTIATE_TEST_SUITE_P(Movers, PhysicsIdleCoins,
                         ::testing::Combine(::testing::Values(Carrier::Dynamic, Carrier::Kinematic,
                                                              Carrier::Static, Carrier::Collider),
                                            ::testing::Values(Carrier::Collider, Carrier::Kinematic)),
                         [](const auto& info) {
                           // Joins both carriers, as in DynamicThroughKinematicCoins, so that the
                           // eight combinations get distinct names.
                           return carrierName(std::get<0>(info.param)) + "Through" +
                                  carrierName(std::get<1>(info.param)) + "Coins";
                         });

// One jump, no motion in between: the side that moved finds the idle side.
class PhysicsTeleport : public PhysicsTest,
                        public ::testing::WithParamInterface<std::tuple<Carrier, bool>> {};

// The two start apart on both axes. Either the area jumps to just above the platform's centre or
// the platform jumps onto the area, so each side takes a turn as the idle one.
TEST_P(PhysicsTeleport, LandingOnAnIdleColliderIsOneEntry) {
  const auto [areaCarrier, areaJumps] = GetParam();
  GameObject& area = trigger("Area", {0, 20}, {1, 1}, bodyTypeOf(areaCarrier));
  GameObject& platform = box("Platform", {5, 0}, {2, 0.5f});
  Recorder& onArea = recorder(area);
  Recorder& onPlatform = recorder(platform);
  steps(3);
  (areaJumps ? area : platform).transform().setPosition(areaJumps ? Vec3{5, 0.3f, 0} : Vec3{0, 20, 0});
  // More steps than the entry needs, so that a pair reported again while at rest would show up as
  // a second name.
  steps(5);
  EXPECT_EQ(onArea.entries, Names{"Platform"});
  EXPECT_EQ(onPlatform.entries, Names{"Area"});
}

INSTANTIATE_TEST_SUITE_P(Carriers, PhysicsTeleport,
                         ::testing::Combine(::testing::Values(Carrier::Collider, Carrier::Static,
                                                              Carrier::Kinematic),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return carrierName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "AreaJumps" : "PlatformJumps");
                         });

// ---- what goes away leaves its overlaps behind ----

using PhysicsLeaving = PhysicsTest;

TEST_F(PhysicsLeaving, ADestroyedColliderLeavesAndItsSuccessorEntersAfresh) {
  // The successor may take over the slot the destroyed one held: it must not inherit its pair.
  GameObject& area = trigger("Area", {0, 0}, {3, 3});
  Recorder& onArea = recorder(area);
  ObjectRef first = box("First", {0, 0}, {0.5f, 0.5f});
  steps(2);
  ASSERT_EQ(onArea.entries, Names{"First"});
  engine.destroy(first);
  steps(2);
  // Stands exactly where First stood, so an inherited pair would look like an overlap already
  // known and give no entry.
  GameObject& second = box("Second", {0, 0}, {0.5f, 0.5f});
  Recorder& onSecond = recorder(second);
  steps(2);
  EXPECT_EQ(onArea.entries, (Names{"First", "Second"}));
  EXPECT_EQ(onSecond.entries, Names{"Area"});
}

TEST_F(PhysicsLeaving, ABodySwitchedOffInsideAnIdleAreaEntersAgainWhenOn) {
  // Only the Rigidbody2D goes off: its collider keeps its fixture, out of the world with the body.
  GameObject& area = trigger("Area", {0, 0}, {3, 3});
  GameObject& visitor = box("Visitor", {0, 0}, {0.5f, 0.5f}, BodyType::Kinematic);
  Recorder& onArea = recorder(area);
  steps(2);
  ASSERT_EQ(onArea.entries, Names{"Visitor"});
  // Switches the body component alone, unlike setOn above, which switches the collider or the
  // whole object.
  body(visitor).setEnabled(false);
  steps(2);
  EXPECT_EQ(onArea.entries.size(), 1u);
  // Neither object has moved, so the second entry can come only from the body being switched back
  // on.
  body(visitor).setEnabled(true);
  steps(2);
  EXPECT_EQ(onArea.entries, (Names{"Visitor", "Visitor"}));
}

// A handler that makes many colliders while a step's entries are handed out: the world takes room
// for them then, and the entries still waiting in that step must all arrive.
using PhysicsGrowingWorld = PhysicsTest;

TEST_F(PhysicsGrowingWorld, AnEntryHandlerThatMakesManyCollidersLeavesTheRestOfTheStepsEntries) {
  std::vector<Recorder*> coins;
  for (int i = 0; i < 5; ++i)
    coins.push_back(&recorder(trigger("Coin" + std::to_string(i), {float(i - 2), 0}, {0.4f, 0.4f})));
  // Six wide, so once at the origin it spans x from -3 to 3 and covers the coins, which reach from
  // -2.2 to 2.2.
  GameObject& area = trigger("Area", {0, 20}, {6, 1});
  Recorder& onArea = recorder(area);
  int made = 0;
  // The counter lives outside the handler, so the first entry makes all 300 boxes and the later
  // ones make none. They stand around x = 100 and y = 100, far from the area, and add no entries
  // of their own.
  onArea.onEnter = [&](Collider2D&) {
    for (; made < 300; ++made) box("Made" + std::to_string(made), {100.0f + float(made), 100}, {0.1f, 0.1f});
  };
  steps(2);
  area.transform().setPosition({0, 0, 0});  // onto every coin in one step
  steps(2);
  EXPECT_EQ(made, 300);
  EXPECT_EQ(onArea.entries.size(), 5u);
  // Checks the other side as well: coins whose entry was still waiting when the boxes were made
  // must have received it, and just once.
  for (Recorder* coin : coins) EXPECT_EQ(coin->entries, Names{"Area"});
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// Two areas meet once their gap (straight, or across a corner) is within Box2D's skins: square
// boxes are told without its distance solver, a quarter-turned one (the same box) with it, and
// the two must agree at the edge.
TEST_F(PhysicsMovedArea, SquareBoxesMeetWhereTurnedOnesDo) {
  struct Case {
    const char* what;
    Vec2 gap;
    bool meets;
  };
  const float skins = 2 * b2_polygonRadius;  // a skin on each
  const Case cases[] = {
      {"side by side, within the skins", {skins * 0.95f, -0.5f}, true},
      {"side by side, past the skins", {skins * 1.05f, -0.5f}, false},
      {"corner to corner, within", {skins * 0.68f, skins * 0.68f}, true},
      {"corner to corner, past", {skins * 0.74f, skins * 0.74f}, false},
  };
  for (const Case& c : cases)
    for (const bool turned : {false, true}) {
      for (GameObject* o : engine.world().roots()) engine.destroy(o->ref());
      steps(1);
      GameObject& a = trigger("A", {0, 0}, {1, 1});
      GameObject& b = trigger("B", {1 + c.gap.x, 1 + c.gap.y}, {1, 1});
      if (turned) b.transform().setRotation(Quat::fromEuler({0, 0, 90}));
      Recorder& onA = recorder(a);
      steps(1);
      EXPECT_EQ(onA.entries.size(), c.meets ? 1u : 0u) << c.what << (turned ? ", one turned" : "");
    }
}

// The colliders of one body are looked up in the world together; each still meets only what its
// own box meets: the walker the marker on its line, its harm the ledge on the harm's, neither the
// rock between them, and a solid walker no solid thing.
TEST_F(PhysicsMovedArea, EachColliderOfABodyMeetsOnlyWhatItsOwnBoxMeets) {
  GameObject& walker = box("Walker", {-6, 0}, {1, 1}, BodyType::Kinematic);
  GameObject& harm = engine.world().create("Harm", &walker);
  harm.transform().setLocalPosition({0, 3, 0});
  harm.add<BoxCollider2D>(Vec2{1, 1}).setTrigger(true);
  GameObject& marker = trigger("Marker", {0, 0}, {1, 1});
  GameObject& ledge = box("Ledge", {0, 3}, {1, 1});
  GameObject& rock = box("Rock", {2, 1.6f}, {1, 0.2f});
  GameObject& wall = box("Wall", {3, 0}, {1, 1});
  Recorder& onWalker = recorder(walker);
  Recorder& onHarm = recorder(harm);
  Recorder& onMarker = recorder(marker);
  Recorder& onLedge = recorder(ledge);
  Recorder& onRock = recorder(rock);
  Recorder& onWall = recorder(wall);
  body(walker).setVelocity({3, 0});

  steps(200);  // from x = -6 to x = 6, across all of them

  EXPECT_GT(at(walker).x, 5.0f);
  EXPECT_EQ(onWalker.entries, Names{"Marker"});
  EXPECT_EQ(onHarm.entries, Names{"Ledge"});
  EXPECT_EQ(onMarker.entries, Names{"Walker"});
  EXPECT_EQ(onLedge.entries, Names{"Harm"});
  EXPECT_TRUE(onRock.entries.empty());
  EXPECT_TRUE(onWall.entries.empty());
}

}  // namespace
}  // namespace sky::test
