/*
 * Hands tagged colliders straight to a coin's trigger handler and follows the pickup through the
 * stored purse, the counter's number, its text, the sound and the particle burst. The purse and
 * the counter change during the call, the text follows on the next frame, and the coin itself goes
 * about 0.2 s later. CoinScene writes the purse before it creates anything and ends with one
 * frame, so the counter has already read the purse when a test begins.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/text.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/coin.h"
#include "game/platforms/s_u_coins.h"

namespace sky {
namespace {

// The coin counter at "Canvas/HUD/CoinsText" and one coin (child 1 its burst), with the purse
// set before anything starts. Entries are handed to the coin.
struct CoinScene {
  Engine engine;
  S_U_Coins* counter = nullptr;
  Text* text = nullptr;
  Coin_Behaviour* coin = nullptr;
  ObjectRef coinObject;
  AudioSource* sound = nullptr;

  // With nullopt the purse key stays unwritten, which is a different case from a stored 0. Without
  // the counter, `counter` and `text` stay null and a test must not touch them.
  explicit CoinScene(std::optional<int> purse = std::nullopt, bool withCounter = true) {
    engine.log().setEcho(false);
    if (purse) engine.store().setInt(keys::kPlayerCoins, *purse);
    engine.batch([&] {
      if (withCounter) {
        GameObject& canvas = engine.world().create("Canvas");
        GameObject& hud = engine.world().create("HUD", &canvas);
        GameObject& t = engine.world().create("CoinsText", &hud);
        text = &t.add<Text>();
        counter = &t.add<S_U_Coins>();
      }
      GameObject& c = engine.world().create("Coin");
      c.add<BoxCollider2D>().setTrigger(true);
      coin = &c.add<Coin_Behaviour>();
      sound = &c.add<AudioSource>();
      coin->audio_dead = Ref<AudioSource>(sound);
      // Created before the burst so that it becomes child 0. burst() takes child 1, so swapping
      // these two lines would hand it the wrong object.
      engine.world().create("Spin", &c);
      GameObject& burst = engine.world().create("Burst", &c);
      burst.add<ParticleSystem>().burstCount = 6;
      // Starts inactive, so an active burst later can only be the result of a pickup.
      burst.setActive(false);
      coinObject = ObjectRef(c);
    });
    engine.frame(0.02);  // starts
  }
  BoxCollider2D& tagged(const char* tag) {
    GameObject& o = engine.world().create(std::string("thing-") + tag);
    o.setTag(tag);
    return o.add<BoxCollider2D>();
  }
  // The default -1 shows that the key was never written, which a plain 0 would hide.
  int purse() { return engine.store().getInt(keys::kPlayerCoins, -1); }
  GameObject& burst() { return *coinObject->child(1); }
};

TEST(Coins, APickupAddsOneToThePurseButNeverStoresMoreThan99999) {
  struct Case {
    std::optional<int> purse;
    int stored, shown;
  };
  // The limit applies to the stored value alone: from 99999 the counter goes on to 100000 while
  // the purse stays put. A purse already above the limit, such as 150000, is neither raised nor
  // cut back to 99999.
  for (const Case c : {Case{std::nullopt, 1, 1}, Case{0, 1, 1}, Case{41, 42, 42}, Case{99998, 99999, 99999},
                       Case{99999, 99999, 100000}, Case{150000, 150000, 150001}}) {
    CoinScene s(c.purse);
    const int before = c.purse.value_or(0);
    EXPECT_EQ(s.text->text, std::to_string(before)) << "the whole purse from the first frame";
    s.coin->onTriggerEnter(s.tagged(tags::kPlayer));
    EXPECT_EQ(s.counter->coin, c.shown) << "at once";
    EXPECT_EQ(s.purse(), c.stored) << before;
    s.engine.frame(0.02);
    EXPECT_EQ(s.text->text, std::to_string(c.shown)) << "plain digits, from the next frame";
  }
}

TEST(Coins, EffectsOffSilencesThePickupAndNothingElse) {
  struct Case {
    std::optional<int> effects;
    int plays;
  };
  // A stored 1 means silence. A key that was never written behaves like 2 and plays.
  for (const Case c : {Case{std::nullopt, 1}, Case{2, 1}, Case{1, 0}}) {
    CoinScene s;
    if (c.effects) s.engine.store().setInt(keys::kEffects, *c.effects);
    s.coin->onTriggerEnter(s.tagged(tags::kPlayer));
    EXPECT_EQ(s.sound->plays(), c.plays);
    EXPECT_TRUE(s.burst().activeSelf());
    EXPECT_GT(s.burst().get<ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(s.purse(), 1);
  }
}

TEST(Coins, OtherCollidersPassThrough) {
  CoinScene s(7);
  for (const char* tag : {tags::kAnimalEnemy, "Platform", tags::kDeathPlayerZone, "Untagged"})
    s.coin->onTriggerEnter(s.tagged(tag));
  // 20 frames of 0.02 s make 0.4 s, twice the removal delay, so a coin wrongly set to go would be
  // gone by the check.
  for (int i = 0; i < 20; ++i) s.engine.frame(0.02);
  EXPECT_TRUE(s.coinObject);
  EXPECT_FALSE(s.burst().activeSelf());
  EXPECT_EQ(s.sound->plays(), 0);
  EXPECT_EQ(s.purse(), 7);
}

// Every entry of the body counts, also a second one before the coin is gone; the first request
// still removes it 0.2 s after the first pickup.
TEST(Coins, ASecondEntryWithinTheFifthOfASecondCountsAgain) {
  CoinScene s(10);
  BoxCollider2D& body = s.tagged(tags::kPlayer);
  s.coin->onTriggerEnter(body);
  // Puts the second entry 0.1 s after the first. If it restarted the delay, the coin would last
  // until 0.3 s and the final check at 0.22 s would fail.
  for (int i = 0; i < 5; ++i) s.engine.frame(0.02);
  s.coin->onTriggerEnter(body);
  EXPECT_EQ(s.purse(), 12);
  EXPECT_EQ(s.counter->coin, 12);
  EXPECT_EQ(s.sound->plays(), 2);
  for (int i = 0; i < 4; ++i) s.engine.frame(0.02);
  EXPECT_TRUE(s.coinObject) << "0.18 s";
  // Steps over 0.20 s without checking there, since ten additions of 0.02 need not give exactly
  // that sum.
  for (int i = 0; i < 2; ++i) s.engine.frame(0.02);
  EXPECT_FALSE(s.coinObject) << "0.22 s after the first";
}

// The counter reads the purse on start only; another change shows after the next pickup.
TEST(Coins, ThePurseChangedElsewhereShowsAfterTheNextPickup) {
  CoinScene s(5);
  s.engine.store().setInt(keys::kPlayerCoins, 205);  // a finished ad
  s.engine.frame(0.02);
  EXPECT_EQ(s.text->text, "5");
  // The pickup adds to the stored 205 and the counter takes over the result. Counting on from its
  // own 5 would show 6.
  s.coin->onTriggerEnter(s.tagged(tags::kPlayer));
  s.engine.frame(0.02);
  EXPECT_EQ(s.text->text, "206");
}

TEST(Coins, WithoutACounterThePurseStillGrows) {
  CoinScene s(3, false);
  s.coin->onTriggerEnter(s.tagged(tags::kPlayer));
  EXPECT_EQ(s.purse(), 4);
}

}  // namespace
}  // namespace sky
