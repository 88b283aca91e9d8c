#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/setup.h"
#include "content/level_templates.h"
#include "engine/physics/physics.h"
#include "game/bot/bot_input.h"
#include "game/bot/level_reader.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/animal_enemy.h"
#include "game/run/player.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

struct BotPlays : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<bot::BotInput> bot;

  // The bot playing scene `scene` over the app's scripted input, before the scene's first frame.
  void start(int scene, bool yieldToPerson = false, const std::function<void(Engine&)>& before = {}) {
    Options o;
    o.dataDir = dir.path().string();
    o.seed = 3;
    app = makeApp(o, true);
    ASSERT_TRUE(app);
    app->engine->log().setEcho(false);
    if (before) before(*app->engine);
    bot = std::make_unique<bot::BotInput>(*app->engine, &app->scripted, yieldToPerson);
    app->engine->input().setSource(bot.get());
    ASSERT_EQ(app->load(scene), "");
  }
  void TearDown() override {
    if (app) app->engine->input().setSource(nullptr);
    bot.reset();
    app.reset();
  }
  Engine& engine() { return *app->engine; }
  GameObject* player() { return engine().world().find(tags::kPlayerName); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
  }

  // The run scene emptied of its level: the player stands over a platform at (x0, 0). The hazards
  // these levels put right over the start are for the bot's skill, not a fair start: it steers at
  // once.
  void emptyLevel(float x0) {
    start(1);
    bot->settings().reactionSeconds = 0;
    World& w = engine().world();
    w.find("Spawner", true)->setActive(false);  // before its start: it places nothing
    w.find("StartPlatform", true)->setActive(false);
    engine().instantiate(plainPlatformTemplate(), {x0, 0, 0});
    player()->transform().setPosition({x0, 0.6f, 0});
  }
};

TEST_F(BotPlays, SteersThroughTheInputAndNeverMovesThePlayerItself) {
  start(1);
  float mostAxis = 0;
  for (int i = 0; i < 1800; ++i) {
    // A poll between frames is what the frame loop does first: it must leave the player as it is.
    GameObject* p = player();
    const Vec3 at = p->transform().position();
    const Vec2 v = p->get<Rigidbody2D>()->velocity();
    InputFrame f;
    bot->poll(f);
    ASSERT_EQ(p->transform().position(), at);
    ASSERT_EQ(p->get<Rigidbody2D>()->velocity(), v);
    engine().frame(1.0 / 60);
    mostAxis = std::max(mostAxis, std::fabs(engine().input().getAxis("Horizontal")));
    ASSERT_FALSE(player()->get<Player>()->deadth) << "frame " << i;
  }
  EXPECT_EQ(mostAxis, 1.0f) << "it steers with the keyboard's axis";
  EXPECT_GT(player()->get<Player>()->lastScore, 60) << "and climbs";
}

TEST_F(BotPlays, WithTiltSteeringItTiltsInstead) {
  start(1, false, [](Engine& e) { e.store().setInt(keys::kInput, 1); });
  float mostTilt = 0;
  for (int i = 0; i < 1800; ++i) {
    engine().frame(1.0 / 60);
    ASSERT_EQ(engine().input().getAxis("Horizontal"), 0.0f);
    mostTilt = std::max(mostTilt, std::fabs(engine().input().acceleration().x));
  }
  EXPECT_TRUE(engine().input().gyroEnabled());
  EXPECT_GT(mostTilt, 0.3f);
  EXPECT_GT(player()->get<Player>()->lastScore, 60);
}

TEST_F(BotPlays, AKeyOrATouchFromAPersonTakesOver) {
  struct Case {
    const char* name;
    std::function<void(ScriptedInput&)> act;
  };
  const Case cases[] = {
      {"a key", [](ScriptedInput& in) { in.setKey(Key::Left, true); }},
      {"a touch", [](ScriptedInput& in) { in.setTouch(TouchPhase::Began); }},
      {"a stick", [](ScriptedInput& in) { in.setAxis(-0.5f); }},
  };
  for (const Case& c : cases) {
    start(1, true);
    frames(120);
    ASSERT_TRUE(bot->playing()) << c.name;
    c.act(app->scripted);
    frames(1);
    EXPECT_FALSE(bot->playing()) << c.name;
    // From now on what the person does is what the game gets.
    app->scripted = ScriptedInput{};
    app->scripted.setAxis(0.25f);
    frames(1);
    EXPECT_EQ(engine().input().getAxis("Horizontal"), 0.25f) << c.name;
    TearDown();
  }
}

TEST_F(BotPlays, ItTapsRetryAfterADeath) {
  start(1);
  frames(60);
  const ObjectRef first(player());
  first->get<Player>()->deadth = true;
  int waited = 0;
  while (first && waited < 600) frames(1), ++waited;
  ASSERT_FALSE(first) << "the run was retried";
  ASSERT_NE(player(), nullptr);
  EXPECT_EQ(engine().activeScene(), 1);
  // The retry button shows 1.5 s after the death, and the bot looks at it a moment first.
  EXPECT_GT(waited, 60 * Player::kButtonsAfter);
  EXPECT_LT(waited, 60 * (Player::kButtonsAfter + bot::BotInput::kTapDelay + 1));
}

TEST_F(BotPlays, InTheTutorialItTapsTheButtonThatLetsTimeRun) {
  start(2);
  frames(1);
  ASSERT_EQ(engine().time().timeScale(), 0.0f);
  frames(120);
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  frames(600);
  EXPECT_GT(player()->get<Player>()->lastScore, 10) << "then it plays the practice run";
}

// In the physics: the saw hangs over the straight way up to the platform.
TEST_F(BotPlays, ItGoesRoundASawToThePlatformAboveIt) {
  emptyLevel(1.8f);
  engine().instantiate(sawTemplate(), {0.9f, 1.6f, 0});  // where the quickest way passes
  engine().instantiate(plainPlatformTemplate(), {0, 3.3f, 0});
  const ObjectRef body(player());
  frames(600);
  ASSERT_TRUE(body) << "a death would have retried the run by now";
  EXPECT_FALSE(body->get<Player>()->deadth);
  EXPECT_GT(body->get<Player>()->lastScore, 3.3f + 0.4f) << "it bounced on the platform above";
}

TEST_F(BotPlays, ItStompsTheEnemyInItsWay) {
  emptyLevel(0);
  engine().instantiate(enemyPlatformTemplate(), {1.5f, 1.6f, 0});
  const ObjectRef enemy = engine().instantiate(enemyTemplate(1), {1.5f, 2.0f, 0});
  GameObject* walker = enemy->child(0);
  const float back = walker->transform().position().y + 0.2f;
  const ObjectRef body(player());
  bool stomped = false;
  float vy = 0;
  for (int i = 0; i < 600 && !stomped && body; ++i) {
    frames(1);
    const float now = body->get<Rigidbody2D>()->velocity().y;
    const float feet = body->transform().position().y - 0.28f;
    stomped = now > vy + 5 && std::fabs(feet - back) < 0.1f;
    vy = now;
  }
  EXPECT_TRUE(stomped);
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->get<Player>()->deadth);
}

// In the physics: a turtle paces its ledge across the way up, its spikes out, or in and about to
// come out, or just gone in. The bot gets past it alive to the platform above; where only the
// turtle's back bounces high enough to reach that platform, it stomps the turtle, spikes in.
TEST_F(BotPlays, ItGetsPastATurtleWhateverItsSpikesDo) {
  struct Case {
    const char* name;
    float offset, speed;  // the walker's x and speed at the start
    Vec3 above;           // the platform to reach
    bool mustStomp;
  };
  const Case cases[] = {
      {"spikes out, walking back", 0, -0.5f, {0.9f, 4.2f, 0}, false},
      {"spikes in, about to turn", 0.05f, 0.5f, {0.9f, 4.2f, 0}, false},
      {"spikes in, just turned", -0.17f, 0.5f, {-0.9f, 4.2f, 0}, false},
      {"only its back bounces high enough", 0, -0.5f, {0, 5.8f, 0}, true},
  };
  for (const Case& c : cases) {
    emptyLevel(0);
    engine().instantiate(enemyTemplate(2), {0, 2.2f, 0});  // its ledge's top at 1.725
    engine().instantiate(plainPlatformTemplate(), c.above);
    GameObject* walker = engine().world().findWithTag(tags::kAnimalEnemy);
    ASSERT_NE(walker, nullptr);
    const ObjectRef walkerRef(walker);
    walker->transform().setPosition({c.offset, walker->transform().position().y, 0});
    walker->parent()->get<AnimalEnemyScript>()->speed = c.speed;
    if (c.speed > 0) {  // as its marker leaves it walking towards +x
      walker->child(0)->get<BoxCollider2D>()->setEnabled(false);
      walker->get<AnimalEnemyDeath>()->anim_->setBool(params::kSpikesIn, true);
    }
    const ObjectRef body(player());
    bool stomped = false;
    for (int i = 0; i < 900 && body && !body->get<Player>()->deadth; ++i) {
      frames(1);
      if (walkerRef && walkerRef->get<AnimalEnemyDeath>()->is_dead) stomped = true;
    }
    ASSERT_TRUE(body) << c.name;
    EXPECT_FALSE(body->get<Player>()->deadth) << c.name;
    EXPECT_GT(body->get<Player>()->lastScore, c.above.y + 0.4f)
        << c.name << ": it bounced on the platform above";
    if (c.mustStomp) {
      EXPECT_TRUE(stomped) << c.name;
    }
    TearDown();
  }
}

// One timed look at a walking enemy foretells, for four seconds of its walk, where its back surely
// is and where it may be, and a turtle's spikes as in only while they are.
TEST_F(BotPlays, ItForetellsWhereAWalkerGoesAndWhenATurtleShowsItsSpikes) {
  for (const int kind : {1, 2}) {
    const bool turtle = kind == 2;
    emptyLevel(0);
    if (!turtle) engine().instantiate(enemyPlatformTemplate(), {1, 20, 0});
    engine().instantiate(enemyTemplate(kind), {turtle ? 0.0f : 1.0f, turtle ? 20.6f : 20.4f, 0});
    frames(20);  // under way
    bot::ReadOptions read;
    read.timed = true;
    read.below = 15;
    const bot::Level level = bot::readLevel(engine().world(), read);
    const bot::Jumper j = bot::readJumper(engine().world());
    const bot::FlightModel model(level, j, j.sideSpeed);
    ASSERT_EQ(level.walking.size(), 1u) << kind;
    EXPECT_EQ(level.walking.front().harmlessRight, turtle);
    const bot::Surface* back = nullptr;
    for (const bot::Surface& s : level.surfaces)
      if (s.stomp) back = &s;
    ASSERT_NE(back, nullptr) << kind;
    GameObject* walker = engine().world().findWithTag(tags::kAnimalEnemy);
    ASSERT_NE(walker, nullptr);
    const BoxCollider2D& shell = *walker->child(0)->get<BoxCollider2D>();
    const bot::Rect harm = bot::worldBox(shell);
    // The object's height at which the hit area lies across the harm.
    const float y = (harm.bottom + harm.top - j.hitBottom - j.hitTop) / 2;
    int spikesIn = 0;
    constexpr float kHair = 1e-3f;
    for (int frame = 1; frame <= 240; ++frame) {
      frames(1);
      const float t = float(frame) / 60;
      const bot::Rect now = bot::worldBox(*walker->get<BoxCollider2D>());
      const bot::Rect sure = model.boxAt(*back, t, true), may = model.boxAt(*back, t, false);
      EXPECT_GE(now.left, may.left - kHair) << kind << " at " << t;
      EXPECT_LE(now.right, may.right + kHair) << kind << " at " << t;
      if (sure.left <= sure.right) {
        EXPECT_LE(now.left, sure.left + kHair) << kind << " at " << t;
        EXPECT_GE(now.right, sure.right - kHair) << kind << " at " << t;
      }
      bot::Span clear(-3, 3);
      model.cutHazards(clear, y, t);
      const bot::Rect h = bot::worldBox(shell);
      const bool harmless = clear.contains(h.centreX());
      spikesIn += harmless;
      if (shell.enabled()) {
        EXPECT_FALSE(harmless) << kind << " at " << t;
        EXPECT_FALSE(clear.contains(h.left - j.hitHalfWidth + kHair)) << kind << " at " << t;
        EXPECT_FALSE(clear.contains(h.right + j.hitHalfWidth - kHair)) << kind << " at " << t;
      }
    }
    if (turtle)
      EXPECT_GT(spikesIn, 60) << "most of the time it walks towards +x, its spikes are known to be in";
    else
      EXPECT_EQ(spikesIn, 0) << "a beetle harms all along";
    TearDown();
  }
}

TEST_F(BotPlays, ItTakesTheCoinOnItsWay) {
  emptyLevel(0);
  engine().instantiate(plainPlatformTemplate(), {0, 2.5f, 0});
  const ObjectRef coin = engine().instantiate(coinTemplate(), {1.6f, 3.2f, 0});
  bool touched = false;
  for (int i = 0; i < 300 && !touched; ++i) {
    frames(1);
    const Vec3 p = player()->transform().position(), c = coin->transform().position();
    // The hit area (0.36 x 0.42) meets the coin's box (0.35 square).
    touched = std::fabs(p.x - c.x) < 0.18f + 0.175f && std::fabs(p.y - c.y) < 0.21f + 0.175f;
  }
  EXPECT_TRUE(touched);
}

}  // namespace
}  // namespace sky
