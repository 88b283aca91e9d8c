#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/keys.h"
#include "game/run/player.h"

namespace sky {
namespace {

// A player without a physics world: the body keeps whatever velocity was set last, so each step's
// result is exactly what Player wrote.
struct PlayerTest : ::testing::Test {
  Engine engine;
  ScriptedInput input;
  GameObject* object = nullptr;
  Player* player = nullptr;
  Rigidbody2D* body = nullptr;

  PlayerTest() {
    engine.log().setEcho(false);
    engine.input().setSource(&input);
  }
  // Builds the player after the store is set up, then runs its start.
  void make() {
    engine.batch([&] {
      object = &engine.world().create("Player_Blue");
      body = &object->add<Rigidbody2D>();
      object->add<SpriteRenderer>();
      player = &object->add<Player>();
    });
    engine.frame(0.0);
    engine.world().runStarts();
  }
  // One physics step of 0.02 s with the body moving at v beforehand.
  Vec2 step(Vec2 v) {
    body->setVelocity(v);
    engine.frame(0.02);
    return body->velocity();
  }
};

TEST_F(PlayerTest, SteeringGainsByModeAndPrecedence) {
  struct Case {
    const char* name;
    int inputMode;
    float axis, accelX;
    bool touchMoving;
    float dragX;
    float expectedMovement;
    bool accelerometer = true;  // the device has one
  };
  const Case cases[] = {
      {"axis", 0, 1, 0, false, 0, 5 * 10},
      {"axis left", 0, -0.5f, 0, false, 0, -25},
      {"drag overrides axis", 0, 1, 0, true, -4, -4 * 5},
      {"stationary touch keeps the axis", 0, 1, 0, false, 0, 50},
      {"tilt", 1, 1, 0.2f, false, 0, 0.2f * 5 * 30},
      {"tilt ignores drag and axis", 1, 1, -0.1f, true, 30, -0.1f * 150},
      // Tilt chosen on a device with nothing to tilt: the keys and the drag steer.
      {"no accelerometer: the axis", 1, 1, 0.2f, false, 0, 5 * 10, false},
      {"no accelerometer: the drag", 1, 1, 0.2f, true, -4, -4 * 5, false},
      {"touch pad without an accelerometer", 0, -1, 0, false, 0, -50, false},
  };
  for (const Case& c : cases) {
    engine.store().setInt(keys::kInput, c.inputMode);
    engine.input().setAccelerometerAvailable(c.accelerometer);
    make();
    input.setAxis(c.axis);
    input.setAcceleration({c.accelX, 0, 0});
    if (c.touchMoving)
      input.setTouch(TouchPhase::Moved, {c.dragX, 0});
    else
      input.setTouch(TouchPhase::Stationary);
    const Vec2 v = step({0, 0});
    EXPECT_FLOAT_EQ(player->movement, c.expectedMovement) << c.name;
    EXPECT_FLOAT_EQ(v.x, c.expectedMovement * 0.02f) << c.name;
    EXPECT_EQ(engine.input().gyroEnabled(), c.inputMode == 1) << c.name;
    EXPECT_EQ(engine.store().getInt(keys::kInput, -1), c.inputMode) << c.name << ": the choice is kept";
    input.setTouchNone();
    engine.destroy(ObjectRef(object));
    engine.frame(0);
  }
}

TEST_F(PlayerTest, FacingTurnsOnlyBeyondHalf) {
  make();
  player->movement_speed = 1;  // movement = the drag in pixels, exactly
  auto facingLeft = [&] { return object->transform().rotation().rotate({1, 0, 0}).x < 0; };
  struct Case {
    float drag;
    bool left;
  };
  // Exactly ±0.5 leaves the facing as it was.
  for (const Case c : {Case{0.5f, false}, Case{-0.5f, false}, Case{-0.51f, true}, Case{-0.5f, true},
                       Case{0.5f, true}, Case{3, false}, Case{-40, true}, Case{-40, true}}) {
    input.setTouch(TouchPhase::Moved, {c.drag, 0});
    step({0, 0});
    EXPECT_EQ(facingLeft(), c.left) << c.drag;
  }
  // Facing left is (very nearly) a half turn about the vertical axis, written as y = 180.
  EXPECT_GT(object->transform().rotation().y, 0.9999f);
}

TEST_F(PlayerTest, VerticalVelocityRules) {
  make();
  struct Case {
    float vy;
    bool hat, rocket;
    float expected;
  };
  for (const Case c : {Case{-20, false, false, -12}, Case{-12, false, false, -12},
                       Case{-11.9f, false, false, -11.9f}, Case{7, false, false, 7},
                       Case{-20, true, false, 6}, Case{3, false, true, 14}, Case{-12, true, true, 14}}) {
    player->borrocopter_is_active = c.hat;
    player->rocket_is_active = c.rocket;
    EXPECT_FLOAT_EQ(step({0, c.vy}).y, c.expected) << c.vy << " hat " << c.hat << " rocket " << c.rocket;
  }
}

TEST_F(PlayerTest, FastDragIsCappedAndCanMoveFalseStopsSteeringButNotFalling) {
  make();
  input.setTouch(TouchPhase::Moved, {3000, 0});
  EXPECT_FLOAT_EQ(step({0, 0}).x, 30);
  input.setTouch(TouchPhase::Moved, {-3000, 0});
  EXPECT_FLOAT_EQ(step({0, 0}).x, -30);
  const Quat facing = object->transform().rotation();
  player->can_move = false;
  input.setTouch(TouchPhase::Moved, {3000, 0});
  const Vec2 v = step({5, -20});
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, -12);
  EXPECT_EQ(object->transform().rotation(), facing);
}

// Sums the body's travel in x step by step; it is made after the player, so it runs after it.
class Travel : public Behaviour {
  SKY_COMPONENT(Travel)
 public:
  Rigidbody2D* body = nullptr;
  float x = 0;
  std::vector<float> velocities;
  void onPhysicsStep() override {
    velocities.push_back(body->velocity().x);
    x += velocities.back() * deltaTime();
  }
};

// A drag across the same part of the screen in the same time steers alike at any frame rate and on
// any screen width: the steps take the movement gathered since the last step, in pixels of a
// 1080-wide screen, and a frame with several steps shares it out by time. Reading only the current
// frame's movement, 150 pixels in 0.5 s moved 2.00 / 1.00 / 0.50 / 0.25 units at 30 / 60 / 120 /
// 240 frames a second, and half as far on a 540-wide screen.
TEST(PlayerDrag, SameDragSameSteeringAtAnyFrameRateAndScreenWidth) {
  struct Case {
    int fps;
    int screenWidth;
  };
  const Case cases[] = {{30, 1080}, {60, 1080}, {120, 1080}, {240, 1080}, {50, 1080},
                        {30, 540},  {60, 540},  {144, 540},  {240, 540},  {10, 720}};
  const float speed = 20;
  const float referenceDrag = 150;  // pixels of a 1080-wide screen, over 0.5 s
  // 6 reference pixels a step: 6 × 20 = 120, × 0.02 s = 2.4 units/s for 25 steps.
  const float steadyVelocity = referenceDrag / 25 * speed * 0.02f;
  const float expectedTravel = steadyVelocity * 0.5f;
  for (const Case& c : cases) {
    Log log;
    log.setEcho(false);
    SpriteLibrary sprites(".", log);  // outlives the engine's render system
    Engine engine;
    engine.log().setEcho(false);
    auto render = RenderSystem::offscreen(sprites, log, c.screenWidth, c.screenWidth * 16 / 9);
    ASSERT_TRUE(render);
    render->setDrawEachFrame(false);
    engine.addSystem(std::move(render));
    ScriptedInput input;
    engine.input().setSource(&input);
    Player* player = nullptr;
    Travel* travel = nullptr;
    engine.batch([&] {
      GameObject& o = engine.world().create("Player_Blue");
      player = &o.add<Player>();
      player->movement_speed = speed;
      travel = &engine.world().create("Travel").add<Travel>();
      travel->body = &o.add<Rigidbody2D>();
    });

    const int frames = c.fps / 2;
    const float perFrame = referenceDrag * float(c.screenWidth) / 1080 / float(frames);
    for (int i = 0; i < frames; ++i) {
      input.setTouch(TouchPhase::Moved, {perFrame, 0});
      engine.frame(1.0 / c.fps);
      if (c.fps == 50 && c.screenWidth == 1080) {  // a step a frame: exactly the frame's movement
        EXPECT_FLOAT_EQ(player->movement, perFrame * speed) << "frame " << i;
      }
    }
    const size_t dragSteps = travel->velocities.size();
    input.setTouch(TouchPhase::Stationary);
    for (int i = 0; i < c.fps / 5; ++i) engine.frame(1.0 / c.fps);
    input.setTouchNone();

    const std::string name = std::to_string(c.fps) + " fps, " + std::to_string(c.screenWidth) + " px";
    EXPECT_NEAR(travel->x, expectedTravel, 1e-3f) << name;
    EXPECT_NEAR(float(dragSteps), 25, 1) << name;
    // Every step of the drag moves alike, also the second and later steps of one long frame.
    for (size_t i = 0; i + 1 < dragSteps; ++i)
      EXPECT_NEAR(travel->velocities[i], steadyVelocity, 1e-3f) << name << ", step " << i;
    EXPECT_EQ(travel->velocities.back(), 0) << name << ": a still finger leaves the axis (0)";
  }
}

TEST_F(PlayerTest, ScoreIsTheGreatestHeightAndNeverDrops) {
  make();
  EXPECT_EQ(player->lastScore, 0);
  for (float y : {-3.0f, 2.0f, 5.5f, 1.0f, 5.4f}) {
    object->transform().setPosition({0, y, 0});
    step({0, 0});
  }
  EXPECT_FLOAT_EQ(player->lastScore, 5.5f);
}

// A value with no sprites (out of range, or a pair the scene left empty) takes the first skin.
TEST_F(PlayerTest, SkinPicksItsSpritePairAndOneWithoutSpritesTakesTheFirst) {
  struct Case {
    int skin;
    int pair;  // 0: the first skin's sprites s0, s1; 1: the seventh's, s2, s3
  };
  for (const Case c : {Case{0, 0}, Case{6, 1}, Case{7, 0}, Case{-1, 0}, Case{3, 0}}) {
    engine.store().setInt(keys::kPlayerSkin, c.skin);
    engine.batch([&] {
      object = &engine.world().create("Player_Blue");
      body = &object->add<Rigidbody2D>();
      object->add<SpriteRenderer>();
      player = &object->add<Player>();
      // Each pair gets a distinct fake sprite so the choice shows; skins 2..6 have none.
      Sprite* pairs[] = {&player->go_down_sprite_1, &player->go_up_sprite_1, &player->go_down_sprite_7,
                         &player->go_up_sprite_7};
      for (int i = 0; i < 4; ++i) {
        auto info = std::make_shared<Sprite::Info>();
        info->name = "s" + std::to_string(i);
        *pairs[i] = Sprite(info);
      }
    });
    engine.frame(0.0);
    engine.world().runStarts();
    const std::string down = player->go_down_sprite.describeName(), up = player->go_up_sprite.describeName();
    EXPECT_EQ(down, c.pair == 0 ? "s0" : "s2") << c.skin;
    EXPECT_EQ(up, c.pair == 0 ? "s1" : "s3") << c.skin;
    // Falling shows the falling sprite, rising the rising one, zero leaves it.
    step({0, -1});
    EXPECT_EQ(object->get<SpriteRenderer>()->sprite.describeName(), down);
    step({0, 1});
    EXPECT_EQ(object->get<SpriteRenderer>()->sprite.describeName(), up);
    engine.destroy(ObjectRef(object));
    engine.frame(0);
  }
}

TEST_F(PlayerTest, StartReadsTheCountersAndClearsNoDamage) {
  engine.store().setInt(keys::kReplays, 4);
  engine.store().setInt(keys::kNormalAd, 6);
  make();
  EXPECT_EQ(player->replays, 4);
  EXPECT_EQ(player->normal_ad, 6);
  EXPECT_FALSE(player->noDamage);
  EXPECT_TRUE(player->can_move);
  EXPECT_FALSE(player->activateGiro);
}

}  // namespace
}  // namespace sky
