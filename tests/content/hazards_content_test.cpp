#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/setup.h"
#include "content/level_templates.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/animal_enemy.h"
#include "game/platforms/coin.h"
#include "game/platforms/fire_platform.h"
#include "game/platforms/platform.h"
#include "game/platforms/s_u_coins.h"
#include "game/powerups/pickups.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// The real run scene emptied of its level (no spawner, no start platform): templates are placed
// by hand and the real player drops onto them through the physics. Until its drop the player
// bounces on a perch at the side, away from what the tests build and above the bottom zone.
struct Hazards : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  GameObject* player = nullptr;

  void SetUp() override {
    app = test::quietApp(dir.path());
    ASSERT_TRUE(app);
    reload();
  }
  // A fresh run scene, from what the store holds now.
  void reload() {
    ASSERT_EQ(app->load(1), "");
    World& w = world();
    w.find("Spawner", true)->setActive(false);  // before its start: it places nothing
    w.find("StartPlatform", true)->setActive(false);
    player = w.find(tags::kPlayerName, true);
    place(plainPlatformTemplate(), {kPerchX, -3, 0});
    player->transform().setPosition({kPerchX, -2.4f, 0});
  }
  static constexpr float kPerchX = -2.3f;
  Engine& engine() { return *app->engine; }
  World& world() { return engine().world(); }
  Player& controller() { return *player->get<Player>(); }
  Rigidbody2D& body() { return *player->get<Rigidbody2D>(); }
  GameObject& place(const Template& t, Vec3 at) { return *engine().instantiate(t, at).get(); }
  // Frames of a 50th of a second (one physics step each), steering for `steerTo` when it gives an x.
  void frames(int n, const std::function<float()>& steerTo = {}) {
    for (int i = 0; i < n; ++i) {
      if (steerTo) {
        const float dx = steerTo() - player->transform().position().x;
        app->scripted.setAxis(std::clamp(dx * 5, -1.0f, 1.0f));
      }
      engine().frame(0.02);
    }
    app->scripted.setAxis(0);
  }
  // Starts a drop from (x, y); what the player met before (it starts where the tests build) is
  // forgotten.
  void dropAt(float x, float y) {
    player->transform().setPosition({x, y, 0});
    body().setVelocity({0, 0});
    controller().deadth = false;
  }
  // Bounces (a fall turned into a rise) while `n` frames run.
  int bounces(int n, const std::function<float()>& steerTo = {}) {
    int count = 0;
    float vy = body().velocity().y;
    for (int i = 0; i < n; ++i) {
      frames(1, steerTo);
      const float now = body().velocity().y;
      if (vy < 0 && now > 5) ++count;
      vy = now;
    }
    return count;
  }
};

GameObject* walkerOf(GameObject& enemy) {
  GameObject* found = nullptr;
  enemy.world().forEach([&](GameObject& o) {
    if (!found && o.compareTag(tags::kAnimalEnemy) && o.parent() &&
        (o.parent() == &enemy || o.parent()->parent() == &enemy))
      found = &o;
  });
  return found;
}

// What the behaviours rely on, in every template the spawner places.
TEST_F(Hazards, TemplatesHoldWhatTheirBehavioursRelyOn) {
  GameObject& fire = place(firePlatformTemplate(), {0, 0, 0});
  auto* fp = fire.get<firePlatform>();
  ASSERT_NE(fp, nullptr);
  for (size_t i : {0, 1, 2}) EXPECT_NE(fire.child(i)->get<SpriteRenderer>(), nullptr) << "fading child " << i;
  for (GameObject* flame : {fp->fire1.get(), fp->fire2.get()}) {
    ASSERT_NE(flame, nullptr);
    EXPECT_TRUE(flame->get<BoxCollider2D>()->isTrigger());
    EXPECT_NE(flame->get<DeathZone>(), nullptr);
    EXPECT_TRUE(flame->get<Animator>()->getBool(params::kIsOn));
  }
  for (int kind : {0, 1, 2}) {
    GameObject& enemy = place(enemyTemplate(kind), {0, 10.0f * (kind + 1), 0});
    GameObject* walker = walkerOf(enemy);
    ASSERT_NE(walker, nullptr) << kind;
    auto* death = walker->get<AnimalEnemyDeath>();
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(walker->get<Platform>(), nullptr) << "the stomp is the enemy's own bounce";
    EXPECT_NE(death->audio_dead.get(), nullptr);
    EXPECT_NE(death->anim_.get(), nullptr);
    EXPECT_TRUE(death->enemy);
    EXPECT_NE(walker->child(0)->get<DeathZone>(), nullptr) << "child 0 harms";
    EXPECT_TRUE(walker->child(0)->get<BoxCollider2D>()->isTrigger());
    EXPECT_FALSE(walker->child(1)->activeSelf()) << "child 1, the burst, waits";
    EXPECT_NE(walker->child(1)->get<ParticleSystem>(), nullptr);
    const auto* script = death->enemy->get<AnimalEnemyScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_LT(script->speed, 0) << "towards -x, the way the art faces unturned";
    int markers = 0;
    world().forEach([&](GameObject& o) {
      if (auto* m = o.get<ChangeDirectionENemy>(); m && m->enemy.get() == script) ++markers;
      if (auto* m = o.get<ChangeDirectionEnemyTurtle>(); m && m->enemy.get() == script) ++markers;
    });
    EXPECT_EQ(markers, 2) << kind;
  }
  for (const Template& t : {propellerHatTemplate(), rocketTemplate(), shieldTemplate()}) {
    GameObject& p = place(t, {0, 40, 0});
    EXPECT_TRUE(p.get<BoxCollider2D>()->isTrigger());
    ObjectRef child;
    if (auto* b = p.get<Borrocopter>()) child = b->child;
    if (auto* b = p.get<RocketScript>()) child = b->child;
    if (auto* b = p.get<Inbulnerable>()) child = b->child;
    EXPECT_TRUE(child) << t.name();
    EXPECT_NE(child.get(), &p) << "the visible part is not the object the sequences run on";
  }
  GameObject& coin = place(coinTemplate(), {0, 50, 0});
  EXPECT_NE(coin.get<Coin_Behaviour>(), nullptr);
  EXPECT_FALSE(coin.child(1)->activeSelf());
  EXPECT_NE(coin.child(1)->get<ParticleSystem>(), nullptr);
  // The player's children show the powers.
  for (size_t i : {2, 3, 5}) {
    EXPECT_FALSE(player->child(i)->activeSelf()) << i;
    EXPECT_NE(player->child(i)->get<SpriteRenderer>(), nullptr) << i;
  }
}

// Feet coming down onto a crab or a beetle stomp it: one bounce of exactly its jumpForce, one
// stomp sound, no harm; rising into it from below is deadly.
TEST_F(Hazards, AStompBouncesOnceAndAnEnemyHurtsFromBelow) {
  for (int kind : {0, 1}) {
    reload();
    place(enemyPlatformTemplate(), {0, 0, 0});
    const ObjectRef enemy(place(enemyTemplate(kind), {0, 0.4f, 0}));
    GameObject* walker = walkerOf(*enemy.get());
    auto* death = walker->get<AnimalEnemyDeath>();
    frames(5);
    dropAt(walker->transform().position().x, 2.2f);
    const auto target = [&] { return walker->transform().position().x; };
    int count = 0;
    float vy = 0, leftWith = 0;
    for (int i = 0; i < 50 && count == 0; ++i) {
      frames(1, target);
      const float now = body().velocity().y;
      if (vy < 0 && now > 5) ++count, leftWith = now;
      vy = now;
    }
    EXPECT_EQ(count, 1) << kind;
    EXPECT_TRUE(death->is_dead) << kind;
    EXPECT_NEAR(leftWith, death->jumpForce, 0.5f) << kind << ": one step of gravity after the bounce";
    EXPECT_EQ(bounces(20), 0) << kind << ": no second bounce on the way up";
    EXPECT_EQ(death->audio_dead->plays(), 1) << kind;
    EXPECT_FALSE(controller().deadth) << kind << ": the stomp comes before the harm";
    frames(60);
    EXPECT_FALSE(enemy) << kind << ": gone 1.5 s after the stomp";

    reload();
    place(enemyPlatformTemplate(), {0, 0, 0});
    GameObject& other = place(enemyTemplate(kind), {0, 0.4f, 0});
    frames(1);
    dropAt(walkerOf(other)->transform().position().x, -1.5f);
    body().setVelocity({0, 9});
    frames(20);
    EXPECT_TRUE(controller().deadth) << kind;
    EXPECT_FALSE(walkerOf(other)->get<AnimalEnemyDeath>()->is_dead) << kind;
  }
}

// The turtle paces its own ledge at x = 0 whatever its platform's x, its spikes out while it walks
// towards -x and in towards +x.
TEST_F(Hazards, TheTurtleWalksItsOwnLedge) {
  place(enemyPlatformTemplate(), {2.1f, 5, 0});
  GameObject& turtle = place(enemyTemplate(2), {0, 5.6f, 0});  // its ledge stays: the reference holds
  GameObject* walker = walkerOf(turtle);
  GameObject& shell = *walker->child(0);
  const BoxCollider2D& ledge = *turtle.get<BoxCollider2D>();
  const float ledgeTop = turtle.transform().position().y + ledge.offset().y + ledge.size().y / 2;
  auto* anim = walker->get<AnimalEnemyDeath>()->anim_.get();
  int flips = 0;
  bool spikesIn = anim->getBool(params::kSpikesIn);
  for (int i = 0; i < 1500; ++i) {
    frames(1);
    const Vec3 at = walker->transform().position();
    ASSERT_LT(std::fabs(at.x), ledge.size().x / 2 - 0.25f) << "on its ledge, frame " << i;
    ASSERT_NEAR(at.y - 0.25f, ledgeTop, 1e-4) << "standing on it";
    const bool now = anim->getBool(params::kSpikesIn);
    if (now != spikesIn) ++flips;
    spikesIn = now;
    ASSERT_EQ(shell.get<BoxCollider2D>()->enabled(), !now) << "the spikes' box is out with the spikes";
    ASSERT_EQ(shell.transform().rotation().y > 0.99f, now) << "turned towards +x with the spikes in";
  }
  EXPECT_GT(flips, 10);
}

// Spikes out (walking towards -x), a landing meets them before its feet stop; spikes in (towards
// +x), it stomps the turtle. The ledge outlives the turtle.
TEST_F(Hazards, TheTurtlesSpikesDecideWhatALandingDoes) {
  for (const bool spikesIn : {false, true}) {
    reload();
    GameObject& turtle = place(enemyTemplate(2), {0, 5.6f, 0});  // the ledge: it stays
    GameObject* walker = walkerOf(turtle);
    auto* anim = walker->get<AnimalEnemyDeath>()->anim_.get();
    for (int i = 0; i < 500 && anim->getBool(params::kSpikesIn) == spikesIn; ++i) frames(1);
    for (int i = 0; i < 500 && anim->getBool(params::kSpikesIn) != spikesIn; ++i)
      frames(1);  // it just turned
    dropAt(walker->transform().position().x, 6.2f);
    frames(25, [&] { return walker->transform().position().x; });
    EXPECT_EQ(controller().deadth, !spikesIn) << "spikes in: " << spikesIn;
    if (!spikesIn) continue;
    EXPECT_TRUE(walker->get<AnimalEnemyDeath>()->is_dead);
    frames(80);
    EXPECT_TRUE(ObjectRef(turtle)) << "the ledge stays";
    EXPECT_EQ(walkerOf(turtle), nullptr) << "the turtle is gone";
  }
}

// The flames burn in the middle of the fire platform: landing there kills, landing to either side
// bounces and sets the platform burning.
TEST_F(Hazards, LandOnAFirePlatformBesideItsFlames) {
  struct Case {
    float x;
    bool dies;
  };
  for (const Case c :
       {Case{0, true}, Case{0.15f, true}, Case{-0.55f, false}, Case{0.55f, false}, Case{0.9f, false}}) {
    reload();
    const ObjectRef fire(place(firePlatformTemplate(), {0, 0, 0}));
    dropAt(c.x, 1.5f);
    const int count = bounces(30);
    EXPECT_EQ(controller().deadth, c.dies) << c.x;
    if (c.dies) continue;
    EXPECT_EQ(count, 1) << c.x;
    EXPECT_LT(fire->child(0)->get<SpriteRenderer>()->color.a, 1.0f) << c.x << ": burning";
    frames(30);
    EXPECT_FALSE(fire) << c.x << ": gone half a second after the landing";
  }
}

// A coin the body passes through goes to the purse and shows in the HUD's counter.
TEST_F(Hazards, ACoinTakenShowsInTheCounter) {
  engine().store().setInt(keys::kPlayerCoins, 122);
  reload();
  GameObject* counter = world().find(tags::kCoinsTextPath);
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(counter->get<S_U_Coins>(), nullptr);
  place(plainPlatformTemplate(), {0, 0, 0});
  const ObjectRef coin(place(coinTemplate(), {0, 0.4f, 0}));
  dropAt(0, 1.2f);
  frames(2);
  EXPECT_EQ(counter->get<Text>()->text, "122");
  frames(40);
  EXPECT_EQ(engine().store().getInt(keys::kPlayerCoins), 123);
  EXPECT_EQ(counter->get<Text>()->text, "123");
  EXPECT_FALSE(coin);
}

// Below the recycling line everything placed goes at once, except a pickup that was taken: it
// stays until its grace period has ended, so its power ends as it should.
TEST_F(Hazards, OnlyTakenPickupsOutliveTheRecyclingArea) {
  const float line = world().find("DeathPlatformZone", true)->get<DeathPlatformZone>()->line();
  std::vector<ObjectRef> taken, untaken;
  for (const Template& t : {propellerHatTemplate(), shieldTemplate(), rocketTemplate()}) {
    taken.push_back(ObjectRef(place(t, {-1, 3, 0})));
    untaken.push_back(ObjectRef(place(t, {1, 3, 0})));
  }
  for (const Template& t :
       {coinTemplate(), firePlatformTemplate(), enemyTemplate(0), enemyTemplate(2), plainPlatformTemplate()})
    untaken.push_back(ObjectRef(place(t, {0, 6, 0})));
  frames(1);  // starts
  Collider2D& hitArea = *player->child(0)->get<BoxCollider2D>();
  for (const ObjectRef& p : taken)  // as the trigger entry would: every behaviour on the pickup
    for (auto& c : p->components())
      if (c->isBehaviour()) static_cast<Behaviour*>(c.get())->onTriggerEnter(hitArea);
  for (const auto& list : {taken, untaken})
    for (const ObjectRef& o : list) o->transform().setPosition({0, line - 3, 0});
  player->setActive(false);  // out of the way (its powers still switch): the test watches the pickups
  frames(3);
  for (const ObjectRef& o : untaken) EXPECT_FALSE(o) << "recycled";
  for (const ObjectRef& o : taken) EXPECT_TRUE(o) << "spared while its power runs";
  frames(int((4.0f + 0.7f) / 0.02f) + 5);
  EXPECT_TRUE(taken[1]) << "invulnerability lasts 5.4 s and its grace";
  EXPECT_FALSE(taken[0]);
  EXPECT_FALSE(taken[2]);
  EXPECT_TRUE(player->child(0)->get<BoxCollider2D>()->enabled()) << "the rocket's grace turned it back on";
  frames(int(1.4f / 0.02f) + 5);
  EXPECT_FALSE(taken[1]);
  EXPECT_FALSE(controller().noDamage);
}

}  // namespace
}  // namespace sky
