/*
 * Kills a player in a hand-built scene and checks what follows over the next seconds: stored score
 * and counters, panel, buttons, sounds, ghost and ads. A test writes its starting values to the
 * store, calls make() to build the scene, sets the death flag and then steps frames up to chosen
 * moments of game time. That order matters, because the player copies the counters when it starts.
 * Tables call restart() for each row, so no stored value or object carries over to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/platform/ads_local.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"
#include "game/run/final_level.h"
#include "game/run/player.h"

namespace sky {
namespace {

// A dead player with every object its death sequence touches, and the local ad service. No physics
// world: the character stays where the test puts it, so its height is the run's score.
struct DeathTest : ::testing::Test {
  std::unique_ptr<Engine> engine;
  LocalAds* ads = nullptr;
  GameObject *character = nullptr, *panel = nullptr, *retry = nullptr, *menu = nullptr, *shop = nullptr;
  GameObject *offer = nullptr, *score1 = nullptr, *score2 = nullptr, *adNormal = nullptr, *portrait = nullptr;
  GameObject *ground = nullptr, *pause = nullptr, *ghost = nullptr, *particles = nullptr;
  Player* player = nullptr;
  FinalLevel* level = nullptr;
  AudioSource *deathSound = nullptr, *music = nullptr;
  // Tells whether the character still exists. The raw pointers above cannot: they dangle once
  // their object is destroyed or the engine is replaced.
  ObjectRef self;

  DeathTest() { restart(); }
  // A new engine with an empty store: one per case of a table.
  void restart() {
    // The old engine goes before the new one is built, so two do not exist side by side. The
    // object pointers are stale from here until make() sets them again.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->log().setEcho(false);
    ads = &engine->addSystem(std::make_unique<LocalAds>(*engine, gamePlacements()));
    ads->initialize("test-game", true);
  }

  // Starts an object inactive, so that finding it active later proves the sequence switched it on.
  GameObject& hidden(const char* name) {
    GameObject& o = engine->world().create(name);
    o.setActive(false);
    return o;
  }

  // The store is set up first: the player copies the counters on start.
  void make(float height, bool withLevel = false, bool offerMayShow = true) {
    engine->batch([&] {
      character = &engine->world().create("Player_Blue");
      character->transform().setPosition({0, height, 0});
      character->add<Rigidbody2D>();
      character->add<SpriteRenderer>();
      player = &character->add<Player>();
      panel = &hidden("DeathPanel");
      // Alpha starts at 0, so the fade test sees the whole rise.
      panel->add<Image>().color = {0.1f, 0.1f, 0.2f, 0};
      retry = &hidden("Retry");
      menu = &hidden("Menu");
      shop = &hidden("Shop");
      offer = &hidden("Offer");
      offer->add<DeActivate_ad>().canBeActive = offerMayShow;
      score1 = &engine->world().create("Score");
      score2 = &engine->world().create("Best");
      adNormal = &engine->world().create("AdNormal");
      adNormal->add<AD_Normal>();
      portrait = &hidden("Character");
      ground = &hidden("Card");
      pause = &engine->world().create("PauseButton");
      ghost = &hidden("Ghost");
      particles = &hidden("DeathParticles");
      deathSound = &engine->world().create("DeathSound").add<AudioSource>();
      music = &engine->world().create("Music").add<AudioSource>();
      // The sequence reaches the scene through these fields. They are filled before the first
      // frame runs, and a new object the sequence touches needs its line here too.
      player->final_panel = panel;
      player->retry_butttom = retry;
      player->menu_buttom = menu;
      player->shop_buttom = shop;
      player->annoucement_buttom = offer;
      player->Score_1 = score1;
      player->Score_2 = score2;
      player->normal_annoucement = adNormal;
      player->character = portrait;
      player->FinalGround = ground;
      player->Button_Pause = pause;
      player->ghost = ghost;
      player->partycles_dead = particles;
      player->audio_dead = deathSound;
      player->sound = music;
      if (withLevel) {
        level = &engine->world().create("LevelComplete").add<FinalLevel>();
        // Player and level refer to each other, so both links are set together. Without a level,
        // final_lvl keeps its default.
        level->player_controller = player;
        player->final_lvl = level;
      }
    });
    self = ObjectRef(character);
    frames(40);  // the ads become ready meanwhile
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
  }
  // Dies, then runs frames until `seconds` of game time have passed since.
  void dieAndWait(double seconds) {
    player->deadth = true;
    waitSince(engine->time().time, seconds);
  }
  // Measures from a fixed start, so repeated calls check several moments of one death without
  // adding up their overshoot. It stops on the first frame at or past the mark, which can be up to
  // a frame late.
  void waitSince(double start, double seconds) {
    while (engine->time().time < start + seconds) engine->frame(1.0 / 60);
  }
  Store& store() { return engine->store(); }
};

TEST_F(DeathTest, ScoreCasesAndCounters) {
  struct Case {
    const char* name;
    float best;  // 0: never stored
    float height;
    int replays, normalAd;
    bool withLevel;
    float storedBest;
    int storedReplays, storedNormalAd;
    // In these rows the particles come on when the height falls short of the best. Reaching it
    // exactly counts as a new best and leaves them off.
    bool particles;
  };
  // A near miss is less than 100 short: 500 - 400.5 = 99.5 takes replays from 1 to 2, while 500 -
  // 400 = 100 leaves it at 1. Falling short also adds one to normal_ad, where 5 gives 6 but 7 goes
  // to 0. A new best leaves normal_ad alone. Adding one to INT_MAX would overflow, so those rows
  // must end at 0.
  const Case cases[] = {
      {"fresh store: the first height is the best", 0, 250, 0, 0, false, 250, 0, 0, false},
      // From its second step the stored height is the best, and a new best with a level counts.
      {"fresh store with a level-complete", 0, 250, 0, 0, true, 250, 1, 0, false},
      {"exactly the best is a new best", 300, 300, 2, 3, false, 300, 2, 3, false},
      {"a new best with a level-complete counts a replay", 300, 310, 2, 3, true, 310, 3, 3, false},
      {"99.5 short is a near miss", 500, 400.5f, 1, 1, false, 500, 2, 2, true},
      {"100 short is not", 500, 400, 1, 1, false, 500, 1, 2, true},
      {"replays from 5 go to 0 on a near miss", 500, 450, 5, 0, false, 500, 0, 1, true},
      {"... and on any other death", 500, 100, 6, 0, false, 500, 0, 1, true},
      {"normal_ad 7 wraps to 0", 500, 100, 0, 7, false, 500, 0, 0, true},
      {"normal_ad 5 becomes 6", 500, 100, 0, 5, false, 500, 0, 6, true},
      {"counters a damaged store left huge", 500, 450, INT_MAX, INT_MAX, false, 500, 0, 0, true},
      {"... or negative", 500, 450, -3, -3, false, 500, -2, -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Zero means the key was never written, so zeros are skipped and the player meets a store
    // without that key.
    if (c.best > 0) store().setFloat(keys::kPlayerScore, c.best);
    if (c.replays) store().setInt(keys::kReplays, c.replays);
    if (c.normalAd) store().setInt(keys::kNormalAd, c.normalAd);
    make(c.height, c.withLevel);
    dieAndWait(0.5);  // many steps of the branch, each repeating the same writes
    EXPECT_EQ(store().getFloat(keys::kPlayerScore), c.storedBest);
    // Half a second is about thirty frames, so a counter that moved on each of them would be far
    // off. One death may count only once.
    EXPECT_EQ(store().getInt(keys::kReplays), c.storedReplays);
    EXPECT_EQ(store().getInt(keys::kNormalAd), c.storedNormalAd);
    EXPECT_EQ(particles->activeSelf(), c.particles);
    // Both rows with a level are new bests, and there the death also marks the level as reached
    // and takes control from the player.
    if (c.withLevel) {
      EXPECT_TRUE(level->is_collision);
      EXPECT_FALSE(player->can_move);
    }
  }
}

TEST_F(DeathTest, ButtonsAfterOneAndAHalfSecondsGhostAfterThree) {
  store().setFloat(keys::kPlayerScore, 500);
  make(100);
  const double start = engine->time().time;
  player->deadth = true;
  // The first frame brings the panel and hides the two scores; the pause button and the sprite
  // have to wait for the step at 1.5 s.
  frames(1);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(score1->activeSelf());
  EXPECT_FALSE(score2->activeSelf());
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_TRUE(character->get<SpriteRenderer>()->enabled());
  // Each moment is checked 0.05 s before and after, which is three frames of slack on either side.
  waitSince(start, 1.45);
  EXPECT_FALSE(retry->activeSelf());
  waitSince(start, 1.55);
  for (GameObject* o : {retry, menu, shop, portrait, ground}) EXPECT_TRUE(o->activeSelf()) << o->name();
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_FALSE(character->get<SpriteRenderer>()->enabled()) << "the character is no longer drawn";
  EXPECT_FALSE(ghost->activeSelf());
  waitSince(start, 2.95);
  EXPECT_FALSE(ghost->activeSelf());
  EXPECT_TRUE(self);
  waitSince(start, 3.05);
  EXPECT_TRUE(ghost->activeSelf());
  EXPECT_FALSE(self) << "the character's object is gone";
  EXPECT_EQ(engine->sequences().running(), 0u) << "its sequences went with it";
}

TEST_F(DeathTest, PanelFadesToHalfAndMusicToSevenTenths) {
  store().setFloat(keys::kPlayerScore, 500);
  make(100);
  ASSERT_EQ(music->volume(), 1.0f);
  // The next step to run is the first of the death, hence the + 1. The value serves only the
  // printed count.
  const uint64_t firstStep = engine->time().stepCount + 1;
  const double start = engine->time().time;
  player->deadth = true;
  waitSince(start, 1.2);
  const Image& veil = *panel->get<Image>();
  // The fade moves in steps, so it may pass 0.5, but by less than one kPanelFade.
  EXPECT_GE(veil.color.a, 0.5f);
  EXPECT_LT(veil.color.a, 0.5f + Player::kPanelFade);
  while (self) engine->frame(1.0 / 60);
  const float volume = music->volume();
  std::printf("music volume when the character is gone: %.6f after %llu steps of the death branch\n", volume,
              (unsigned long long)(engine->time().stepCount - firstStep + 1));
  // The volume may stop up to one fade step from 0.7 on either side; the 1e-4 takes up float
  // rounding from many small changes.
  EXPECT_NEAR(volume, 0.7f, Player::kMusicFade + 1e-4f);
  frames(60);
  EXPECT_EQ(music->volume(), volume) << "the fade stops with the character";
}

TEST_F(DeathTest, QuietMusicIsNotLowered) {
  store().setFloat(keys::kPlayerScore, 500);
  make(100);
  // Already far below 0.7: the fade must neither lower this further nor raise it to its goal.
  music->setVolume(0.012f);
  dieAndWait(1);
  EXPECT_EQ(music->volume(), 0.012f);
}

TEST_F(DeathTest, DeathSoundOnceAndOnlyWithEffectsOnOrNeverSet) {
  struct Case {
    int effects;  // -1: never written
    int plays;
  };
  for (const Case c : {Case{-1, 1}, Case{2, 1}, Case{1, 0}, Case{3, 0}}) {
    restart();
    // A -1 skips the write, so the player meets a store without the key, which plays the sound
    // just as a stored 2 does.
    if (c.effects >= 0) store().setInt(keys::kEffects, c.effects);
    store().setFloat(keys::kPlayerScore, 500);
    make(100);
    // Long enough for the sound, yet short of the three seconds after which the character is
    // destroyed, so player can still be read below.
    dieAndWait(2.5);
    EXPECT_EQ(deathSound->plays(), c.plays) << "EFFECTS " << c.effects;
    EXPECT_FALSE(player->sound_dead);
  }
}

TEST_F(DeathTest, InterstitialOneAndAHalfSecondsAfterTheSixthCountedDeath) {
  store().setFloat(keys::kPlayerScore, 500);
  // This death falls short of 500, so it turns the 5 into the 6 that brings the interstitial.
  store().setInt(keys::kNormalAd, 5);
  make(100);
  const double start = engine->time().time;
  player->deadth = true;
  waitSince(start, 1.45);
  EXPECT_EQ(ads->showing(), "");
  waitSince(start, 1.55);
  EXPECT_EQ(ads->showing(), "Normal_Ad");
  EXPECT_FALSE(engine->world().find("AdNormal", true)) << "shown once: its object goes";
  // By now the character is gone, and the ad it led to stays up.
  waitSince(start, 3.1);
  EXPECT_EQ(ads->showing(), "Normal_Ad");
}

TEST_F(DeathTest, ASixLeftInTheStoreShowsTheInterstitialAgainAfterANewBest) {
  store().setFloat(keys::kPlayerScore, 500);
  store().setInt(keys::kNormalAd, 6);
  // 520 beats 500, and a new best does not touch normal_ad. The 6 stays as it was and calls the ad
  // up once more.
  make(520);
  dieAndWait(1.6);
  EXPECT_EQ(store().getInt(keys::kNormalAd), 6);
  EXPECT_EQ(ads->showing(), "Normal_Ad");
}

TEST_F(DeathTest, OfferShowsAtThreeReplaysUnlessTheSceneSwitchedItOff) {
  for (bool mayShow : {true, false}) {
    restart();
    store().setFloat(keys::kPlayerScore, 500);
    store().setInt(keys::kReplays, 2);
    // 450 is 50 short of 500, a near miss, so the stored 2 becomes the 3 at which the offer shows.
    make(450, false, mayShow);
    // Taken before the death because the offer may be destroyed during it, after which the raw
    // pointer must not be followed.
    const ObjectRef offerRef(offer);
    const double start = engine->time().time;
    player->deadth = true;
    bool everShown = false;
    while (engine->time().time < start + 2) {
      engine->frame(1.0 / 60);
      // Looks on each frame, so even a short appearance counts. The reference is tested first, as
      // the object may already be gone.
      everShown = everShown || (offerRef && offerRef->activeInHierarchy());
    }
    EXPECT_EQ(store().getInt(keys::kReplays), 3);
    EXPECT_EQ(everShown, mayShow) << "canBeActive " << mayShow;
    // With canBeActive false the offer is destroyed, not merely left hidden.
    EXPECT_EQ(bool(offerRef), mayShow);
  }
}

}  // namespace
}  // namespace sky
