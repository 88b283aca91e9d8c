#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/physics/physics.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/powerups/pickups.h"

namespace sky {
namespace {

// The player object the pickups rely on: "Player_Blue" tagged "Player" with its body box, and the
// children by index (0 hit area, 2 rocket, 3 propeller hat, 5 shield). Entries are handed over.
struct PickupScene {
  Engine engine;
  GameObject* player = nullptr;
  Player* controller = nullptr;
  BoxCollider2D* bodyBox = nullptr;
  BoxCollider2D* hitBox = nullptr;

  PickupScene() {
    engine.log().setEcho(false);
    engine.batch([&] {
      player = &engine.world().create(tags::kPlayerName);
      player->setTag(tags::kPlayer);
      player->add<Rigidbody2D>();
      bodyBox = &player->add<BoxCollider2D>();
      controller = &player->add<Player>();
      const char* names[] = {"HitArea", "Head", "Rocket", "PropellerHat", "Dust", "Shield"};
      for (const char* n : names) engine.world().create(n, player);
      player->child(0)->setTag(tags::kDeathPlayerZone);
      hitBox = &player->child(0)->add<BoxCollider2D>();
      hitBox->setTrigger(true);
      for (size_t i : {2, 3, 5}) player->child(i)->setActive(false);
    });
  }
  template <class Power>
  Power& make() {
    Power* p = nullptr;
    engine.batch([&] {
      GameObject& o = engine.world().create("Pickup");
      o.add<BoxCollider2D>().setTrigger(true);
      p = &o.add<Power>();
      p->child = ObjectRef(engine.world().create("Icon", &o));
    });
    engine.frame(0.02);  // starts: look-ups and the multiplier
    return *p;
  }
  void take(Behaviour& pickup) { pickup.onTriggerEnter(*hitBox); }
  bool visual(size_t child) { return player->child(child)->activeSelf(); }
  // Runs 0.02 s frames while `on` holds; the seconds it held.
  double secondsWhile(const std::function<bool()>& on, double most = 30) {
    const double start = engine.time().time;
    while (on() && engine.time().time - start < most) engine.frame(0.02);
    return engine.time().time - start;
  }
  void run(double seconds) {
    const double end = engine.time().time + seconds - 1e-9;
    while (engine.time().time < end) engine.frame(0.02);
  }
};

// What tells each kind apart, for tables over all three.
struct Kind {
  const char* name;
  const char* key;
  float base;
  std::function<Behaviour&(PickupScene&)> make;
  std::function<bool(PickupScene&)> on;  // the power runs
};
const Kind kKinds[] = {
    {"propeller hat", keys::kBorrocopterMultiplier, 3.4f,
     [](PickupScene& s) -> Behaviour& { return s.make<Borrocopter>(); },
     [](PickupScene& s) { return s.controller->borrocopter_is_active; }},
    {"invulnerability", keys::kInvulnerableMultiplier, 5.4f,
     [](PickupScene& s) -> Behaviour& { return s.make<Inbulnerable>(); },
     [](PickupScene& s) { return s.visual(5); }},
    {"rocket", keys::kRocketMultiplier, 4.0f,
     [](PickupScene& s) -> Behaviour& { return s.make<RocketScript>(); },
     [](PickupScene& s) { return s.controller->rocket_is_active; }},
};

// The power ends within a frame after base × multiplier, the pickup 0.7 s after that.
void expectLasts(PickupScene& s, const Kind& k, Behaviour& pickup, float seconds) {
  ObjectRef object(pickup.gameObject());
  s.take(pickup);
  const double lasted = s.secondsWhile([&] { return k.on(s); });
  EXPECT_GE(lasted, seconds - 1e-4) << k.name;
  EXPECT_LT(lasted, seconds + 0.02 + 1e-4) << k.name;
  const double grace = s.secondsWhile([&] { return bool(object); });
  EXPECT_NEAR(grace, 0.7, 0.021) << k.name;
}

TEST(Pickups, AnAbsentOrZeroMultiplierIsStoredAsOneAndGivesTheBaseDuration) {
  for (const Kind& k : kKinds)
    for (const std::optional<float> stored : {std::optional<float>(), std::optional<float>(0.0f)}) {
      PickupScene s;
      if (stored) s.engine.store().setFloat(k.key, *stored);
      Behaviour& pickup = k.make(s);
      EXPECT_EQ(s.engine.store().getFloat(k.key), 1.0f) << k.name;
      expectLasts(s, k, pickup, k.base);
    }
}

// Ten upgrades of 0.1 added in single precision: 2.0000002, so 6.8, 10.8 and 8.0 s.
TEST(Pickups, TenUpgradesDoubleEachDurationToSinglePrecision) {
  float m = 1.0f;
  for (int i = 0; i < 10; ++i) m += 0.1f;
  EXPECT_EQ(m, 2.0000002f);
  for (const Kind& k : kKinds) {
    PickupScene s;
    s.engine.store().setFloat(k.key, m);
    Behaviour& pickup = k.make(s);
    EXPECT_EQ(s.engine.store().getFloat(k.key), m) << "left as it was";
    expectLasts(s, k, pickup, m * k.base);
  }
}

TEST(Pickups, OnlyTheHitAreaTakesThem) {
  for (const Kind& k : kKinds) {
    PickupScene s;
    Behaviour& pickup = k.make(s);
    pickup.onTriggerEnter(*s.bodyBox);  // the body is tagged "Player"
    GameObject& coin = s.engine.world().create("Coin");
    coin.setTag("Coin");
    pickup.onTriggerEnter(coin.add<BoxCollider2D>());
    s.engine.frame(0.02);
    EXPECT_FALSE(k.on(s)) << k.name;
    EXPECT_TRUE(pickup.gameObject().child(0)) << k.name << ": its visible part stays";
    EXPECT_EQ(s.engine.sequences().running(), 0u) << k.name;
  }
}

// Taking: the visual on, protection or colliders, the visible part gone, then the movement flag.
TEST(Pickups, TakingSwitchesThePowerOnAsEachKindDoes) {
  struct Case {
    size_t kind, visual;
    bool noDamage, bodyBox, hitBox;
  };
  for (const Case c :
       {Case{0, 3, true, true, true}, Case{1, 5, true, true, true}, Case{2, 2, false, false, false}}) {
    const Kind& k = kKinds[c.kind];
    PickupScene s;
    Behaviour& pickup = k.make(s);
    s.take(pickup);
    EXPECT_TRUE(s.visual(c.visual)) << k.name;
    EXPECT_EQ(s.controller->noDamage, c.noDamage) << k.name;
    EXPECT_EQ(s.bodyBox->enabled(), c.bodyBox) << k.name;
    EXPECT_EQ(s.hitBox->enabled(), c.hitBox) << k.name;
    EXPECT_EQ(s.controller->borrocopter_is_active, c.kind == 0) << k.name;
    EXPECT_EQ(s.controller->rocket_is_active, c.kind == 2) << k.name;
    s.engine.frame(0.02);
    EXPECT_EQ(pickup.gameObject().childCount(), 0u) << k.name << ": the visible part is destroyed";
  }
}

// What each grace period ends: the hat and the rocket bring the hit area back; invulnerability
// protects through it; the rocket's body box is back when the power ends.
TEST(Pickups, TheGracePeriodEndsWhatProtectionRemains) {
  {
    PickupScene s;
    Behaviour& hat = s.make<Borrocopter>();
    s.take(hat);
    s.hitBox->setEnabled(false);  // as a rocket would leave it
    s.run(3.42);
    EXPECT_FALSE(s.controller->noDamage) << "the hat's protection ends with it";
    EXPECT_FALSE(s.visual(3));
    EXPECT_FALSE(s.hitBox->enabled());
    s.run(0.66);
    EXPECT_FALSE(s.hitBox->enabled());
    s.run(0.04);
    EXPECT_TRUE(s.hitBox->enabled());
  }
  {
    PickupScene s;
    Behaviour& shield = s.make<Inbulnerable>();
    s.take(shield);
    s.run(5.42);
    EXPECT_FALSE(s.visual(5));
    s.run(0.66);
    EXPECT_TRUE(s.controller->noDamage) << "still protected in the grace period";
    s.run(0.04);
    EXPECT_FALSE(s.controller->noDamage);
  }
  {
    PickupScene s;
    Behaviour& rocket = s.make<RocketScript>();
    s.take(rocket);
    s.run(4.02);
    EXPECT_FALSE(s.visual(2));
    EXPECT_TRUE(s.bodyBox->enabled());
    s.run(0.66);
    EXPECT_FALSE(s.hitBox->enabled()) << "the hit area stays off 0.7 s longer";
    s.run(0.04);
    EXPECT_TRUE(s.hitBox->enabled());
  }
}

TEST(Pickups, AFrozenGameFreezesTheWaits) {
  for (const Kind& k : kKinds) {
    PickupScene s;
    Behaviour& pickup = k.make(s);
    ObjectRef object(pickup.gameObject());
    s.take(pickup);
    s.engine.time().setTimeScale(0);
    for (int i = 0; i < 1000; ++i) s.engine.frame(0.02);
    EXPECT_TRUE(k.on(s)) << k.name;
    s.engine.time().setTimeScale(1);
    s.run(k.base + kPickupGraceSeconds + 0.04);
    EXPECT_FALSE(k.on(s)) << k.name;
    EXPECT_FALSE(object) << k.name;
  }
}

// No record of having been taken: a second entry repeats the taking and starts a second pair of
// sequences; the first pair still ends the power, and its grace period removes the pickup with the
// second pair.
TEST(Pickups, ASecondEntryRepeatsTheTaking) {
  PickupScene s;
  Behaviour& hat = s.make<Borrocopter>();
  ObjectRef object(hat.gameObject());
  s.take(hat);
  s.run(1);
  s.take(hat);
  EXPECT_EQ(s.engine.sequences().running(), 2u);
  s.run(2.42);
  EXPECT_FALSE(s.controller->borrocopter_is_active);
  s.run(0.7);
  EXPECT_FALSE(object);
  EXPECT_EQ(s.engine.sequences().running(), 0u);
}

// Shared flags are not counted: the first power to end clears them, whatever else still runs.
TEST(Pickups, PowersThatShareAFlagDoNotStack) {
  {
    PickupScene s;
    s.take(s.make<Borrocopter>());
    s.run(1);
    s.take(s.make<Inbulnerable>());
    s.run(2.42);  // the hat ends at 3.4
    EXPECT_FALSE(s.controller->noDamage);
    EXPECT_TRUE(s.visual(5)) << "the shield still shows";
    s.run(3.0);  // the shield at 6.4, its grace at 7.1
    EXPECT_FALSE(s.visual(5));
    s.controller->noDamage = true;
    s.run(0.7);
    EXPECT_FALSE(s.controller->noDamage) << "the shield's grace clears it again";
  }
  {
    PickupScene s;
    s.take(s.make<Borrocopter>());
    s.run(2);
    s.take(s.make<Borrocopter>());
    s.run(1.42);
    EXPECT_FALSE(s.controller->borrocopter_is_active) << "the first hat's end, the second still running";
    EXPECT_FALSE(s.visual(3));
  }
}

// A hat taken before a rocket: its grace ends during the rocket and turns the hit area back on.
TEST(Pickups, TheHatsGraceTurnsTheHitAreaBackOnDuringARocket) {
  PickupScene s;
  s.take(s.make<Borrocopter>());
  s.run(3);
  s.take(s.make<RocketScript>());
  EXPECT_FALSE(s.hitBox->enabled());
  s.run(1.12);  // 4.12: the hat's grace is over
  EXPECT_TRUE(s.controller->rocket_is_active);
  EXPECT_TRUE(s.hitBox->enabled());
  EXPECT_FALSE(s.bodyBox->enabled()) << "the body's box waits for the rocket's end";
}

}  // namespace
}  // namespace sky
