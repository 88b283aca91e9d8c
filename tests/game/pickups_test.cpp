#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
  std::function<bool(PickupScene&)> on;  // the power runs (invulnerability: it protects)
  bool onThroughGrace;                   // invulnerability protects, and shows, through its grace
};
const Kind kKinds[] = {
    {"propeller hat", keys::kBorrocopterMultiplier, 3.4f,
     [](PickupScene& s) -> Behaviour& { return s.make<Borrocopter>(); },
     [](PickupScene& s) { return s.controller->borrocopter_is_active; }, false},
    {"invulnerability", keys::kInvulnerableMultiplier, 5.4f,
     [](PickupScene& s) -> Behaviour& { return s.make<Inbulnerable>(); },
     [](PickupScene& s) { return s.visual(5); }, true},
    {"rocket", keys::kRocketMultiplier, 4.0f,
     [](PickupScene& s) -> Behaviour& { return s.make<RocketScript>(); },
     [](PickupScene& s) { return s.controller->rocket_is_active; }, false},
};

// The power ends within a frame after base × multiplier, the pickup 0.7 s after that.
void expectLasts(PickupScene& s, const Kind& k, Behaviour& pickup, float seconds) {
  ObjectRef object(pickup.gameObject());
  s.take(pickup);
  const double on = seconds + (k.onThroughGrace ? kPickupGraceSeconds : 0);
  const double lasted = s.secondsWhile([&] { return k.on(s); });
  EXPECT_GE(lasted, on - 1e-4) << k.name;
  EXPECT_LT(lasted, on + 0.02 + 1e-4) << k.name;
  const double grace = s.secondsWhile([&] { return bool(object); });
  EXPECT_NEAR(grace, k.onThroughGrace ? 0 : 0.7, 0.021) << k.name;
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

// What each grace period ends: the rocket brings the hit area back; invulnerability protects, and
// shows, through it; the rocket's body box is back when the power ends.
TEST(Pickups, TheGracePeriodEndsWhatProtectionRemains) {
  {
    PickupScene s;
    Behaviour& hat = s.make<Borrocopter>();
    s.take(hat);
    s.run(3.42);
    EXPECT_FALSE(s.controller->noDamage) << "the hat's protection ends with it";
    EXPECT_FALSE(s.visual(3));
    EXPECT_TRUE(s.hitBox->enabled());
  }
  {
    PickupScene s;
    Behaviour& shield = s.make<Inbulnerable>();
    s.take(shield);
    s.run(5.42);
    s.run(0.66);
    EXPECT_TRUE(s.controller->noDamage) << "still protected in the grace period";
    EXPECT_TRUE(s.visual(5)) << "and the bubble says so";
    s.run(0.04);
    EXPECT_FALSE(s.controller->noDamage);
    EXPECT_FALSE(s.visual(5));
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
    s.engine.setTimeScale(0);
    for (int i = 0; i < 1000; ++i) s.engine.frame(0.02);
    EXPECT_TRUE(k.on(s)) << k.name;
    s.engine.setTimeScale(1);
    s.run(k.base + kPickupGraceSeconds + 0.04);
    EXPECT_FALSE(k.on(s)) << k.name;
    EXPECT_FALSE(object) << k.name;
  }
}

// A second entry repeats the taking: the power lasts from it, and the pickup stays until the last
// taking's grace is over.
TEST(Pickups, ASecondEntryRepeatsTheTakingAndThePowerRunsFromIt) {
  PickupScene s;
  Behaviour& hat = s.make<Borrocopter>();
  ObjectRef object(hat.gameObject());
  s.take(hat);
  s.run(1);
  s.take(hat);
  EXPECT_EQ(s.engine.sequences().running(), 2u);
  s.run(2.42);  // the first taking's end
  EXPECT_TRUE(s.controller->borrocopter_is_active);
  EXPECT_TRUE(s.visual(3));
  s.run(1.0);  // 4.42: the second's
  EXPECT_FALSE(s.controller->borrocopter_is_active);
  EXPECT_FALSE(s.visual(3));
  s.run(0.7);
  EXPECT_FALSE(object);
  EXPECT_EQ(s.engine.sequences().running(), 0u);
}

// What is shown is what is true, whatever the order of takings, re-takings and endings: each
// visual, flag and collider is on exactly while some taking that holds it runs. A hat lifts,
// shows and protects for 3.4 s; a rocket flies, shows and has the body's box off for 4 s, the hit
// area's 4.7 s; invulnerability protects and shows for 6.1 s. Checked on every frame.
TEST(Pickups, EveryVisualAndFlagIsOnExactlyWhileATakingHoldsIt) {
  enum K { Hat, Shield, Rocket };
  struct Case {
    K first, second;
    double apart;
    bool again;  // the second is the first pickup entered again
  };
  const Case cases[] = {
      {Hat, Hat, 2, false},         {Hat, Hat, 2, true},          {Hat, Shield, 1, false},
      {Shield, Hat, 4, false},      {Shield, Shield, 5.88, true}, {Shield, Shield, 3, false},
      {Hat, Rocket, 3, false},      {Rocket, Hat, 1, false},      {Rocket, Rocket, 4.3, true},
      {Shield, Rocket, 5.5, false}, {Rocket, Shield, 2, false},
  };
  const double kLength[] = {3.4, 6.1, 4.0};
  for (const Case& c : cases) {
    PickupScene s;
    const std::string name = std::string(kKinds[c.first].name) + " then " + kKinds[c.second].name +
                             (c.again ? " again" : "") + " after " + std::to_string(c.apart);
    std::vector<std::pair<K, double>> takings = {{c.first, 0.0}, {c.second, c.apart}};
    auto makeKind = [&](K k) -> Behaviour& { return kKinds[k].make(s); };
    Behaviour* first = &makeKind(c.first);
    Behaviour* second = c.again ? first : &makeKind(c.second);
    const double start = s.engine.time().time;
    s.take(*first);
    bool tookSecond = false;
    // Whether some taking of kind k runs at t, for `extra` seconds past its length, and how near a
    // boundary t is.
    double nearest = 1;
    auto running = [&](K k, double t, double extra = 0) {
      bool on = false;
      for (auto [kind, at] : takings) {
        if (kind != k || (at > 0 && !tookSecond)) continue;
        const double end = at + kLength[k] + extra;
        nearest = std::min({nearest, std::fabs(t - at), std::fabs(t - end)});
        on = on || (t >= at && t < end);
      }
      return on;
    };
    while (s.engine.time().time - start < 14) {
      const double t = s.engine.time().time - start;
      if (!tookSecond && t >= c.apart - 1e-9) {
        s.take(*second);
        tookSecond = true;
      }
      s.engine.frame(0.02);
      const double now = s.engine.time().time - start;
      nearest = 1;
      const bool hat = running(Hat, now), shield = running(Shield, now), rocket = running(Rocket, now);
      const bool hitOff = running(Rocket, now, kPickupGraceSeconds);
      if (nearest < 0.03) continue;  // a frame either side of a boundary
      ASSERT_EQ(s.visual(3), hat) << name << " at " << now;
      ASSERT_EQ(s.controller->borrocopter_is_active, hat) << name << " at " << now;
      ASSERT_EQ(s.visual(5), shield) << name << " at " << now;
      ASSERT_EQ(s.controller->noDamage, hat || shield) << name << " at " << now;
      ASSERT_EQ(s.visual(2), rocket) << name << " at " << now;
      ASSERT_EQ(s.controller->rocket_is_active, rocket) << name << " at " << now;
      ASSERT_EQ(s.bodyBox->enabled(), !rocket) << name << " at " << now;
      ASSERT_EQ(s.hitBox->enabled(), !hitOff) << name << " at " << now;
    }
  }
}

// A taken pickup that goes early (recycled, or its scene unloading) lets go of what it held.
TEST(Pickups, APickupThatGoesEarlyTakesItsPowerWithIt) {
  for (const Kind& k : kKinds) {
    PickupScene s;
    Behaviour& pickup = k.make(s);
    s.take(pickup);
    s.run(1);
    s.engine.destroy(ObjectRef(pickup.gameObject()));
    s.engine.frame(0.02);
    EXPECT_FALSE(s.visual(2) || s.visual(3) || s.visual(5)) << k.name;
    EXPECT_FALSE(s.controller->noDamage || s.controller->borrocopter_is_active ||
                 s.controller->rocket_is_active)
        << k.name;
    EXPECT_TRUE(s.bodyBox->enabled() && s.hitBox->enabled()) << k.name;
  }
}

}  // namespace
}  // namespace sky
