/*
 * Checks how scores become text and how the score displays, the level slider and the
 * level-complete screen change from frame to frame. The rounding tests call displayScore,
 * displayRound and displayText directly. The others build a small scene in engine.batch, write the
 * store or move an object, run engine.frame, and read the components back through raw pointers.
 * Those pointers lead into the engine's world, so the order is build first, then frame, then
 * compare. Timing matters in the level-complete tests, which step the engine by 1/60 s and count
 * frames or seconds from the call to Exeute.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/common/keys.h"
#include "game/run/final_level.h"
#include "game/run/player.h"
#include "game/scoring/display_rounding.h"
#include "game/scoring/score_displays.h"

namespace sky {
namespace {

// A half goes to the even neighbour: 12.5 lies between 12 and 13 and shows 12, while 13.5 shows
// 14. The values 12.49 and 12.51 show that this holds for exact halves alone. Results that round
// to zero from below, such as -0.5, must show "0" without a sign.
TEST(DisplayRounding, HalvesToEvenTheRestToNearest) {
  struct Case {
    float x;
    const char* shown;
  };
  const Case cases[] = {
      {12.5f, "12"},    {13.5f, "14"},    {12.49f, "12"}, {12.51f, "13"}, {2.5f, "2"},     {3.5f, "4"},
      {0.5f, "0"},      {0, "0"},         {1234, "1234"}, {0.49f, "0"},   {-12.5f, "-12"}, {-13.5f, "-14"},
      {-12.49f, "-12"}, {-12.51f, "-13"}, {-0.5f, "0"},   {-0.4f, "0"},   {-1.5f, "-2"},   {1e7f, "10000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayScore(c.x), c.shown) << c.x;
  // Text that is not a number never reaches the screen.
  EXPECT_EQ(displayScore(std::nanf("")), "0");
  EXPECT_EQ(displayScore(INFINITY), "0");
}

TEST(DisplayRounding, EveryMagnitudeWritesThePlainDigits) {
  // Across the integer range's edge and past it, up to the largest float, either sign.
  for (float x = 1; std::isfinite(x); x *= 3.7f) {
    // The neighbour next to x on the side of zero tests values just short of a whole number: for x
    // = 1 it is 0.99999994, which must still round to 1.
    for (const float v : {x, -x, std::nextafter(x, 0.0f)}) {
      const float whole = displayRound(v);
      // The largest float has 39 digits before the point, so 64 bytes hold it with a sign and the
      // terminator.
      char expected[64];
      // Widening a float to double is exact, so printf gives a reference text that does not depend
      // on the code under test.
      std::snprintf(expected, sizeof expected, "%.0f", double(whole));
      EXPECT_EQ(displayText(whole), expected) << v;
    }
  }
  // The loop starts at 1 and does not reach zero, and printf would write "-0" here, so this case
  // stands apart.
  EXPECT_EQ(displayText(-0.0f), "0");
}

// Score texts tracking an object the test moves.
struct DisplaysTest : ::testing::Test {
  Engine engine;
  GameObject* tracked = nullptr;
  Text* scoreText = nullptr;
  Text* bestText = nullptr;

  DisplaysTest() { engine.log().setEcho(false); }
  // Called by the test and not by the constructor, so that a test can write a stored best before
  // the displays exist.
  void make() {
    engine.batch([&] {
      tracked = &engine.world().create("Player_Blue");
      GameObject& s = engine.world().create("Score");
      scoreText = &s.add<Text>();
      s.add<S_U_Score>().pos = tracked;
      GameObject& b = engine.world().create("Best");
      bestText = &b.add<Text>();
      b.add<S_U_HighScore>().pos = tracked;
    });
  }
  // Moves the tracked object and runs one frame, so the texts read afterwards belong to height y.
  void at(float y) {
    tracked->transform().setPosition({0, y, 0});
    engine.frame(1.0 / 60);
  }
};

// With a stored best of 10, falling from 4 to 2 keeps the score at 4, and reaching exactly 10 is
// not yet a new best. At 10.2 the colour changes although both texts still read 10, so the
// comparison uses the unrounded height.
TEST_F(DisplaysTest, ScoreNeverGoesDownAndBestTurnsRedOnlyAboveTheBest) {
  engine.store().setFloat(keys::kPlayerScore, 10);
  make();
  const Color dark = bestText->color;
  struct Step {
    float y;
    const char* score;
    const char* best;
    bool red;
  };
  // The order of the steps matters, because the highest point carries over: the last step is at
  // height 3 and still expects 12 from the step before.
  const Step steps[] = {
      {4, "4", "10", false},     {2, "4", "10", false},     {10, "10", "10", false},
      {10.2f, "10", "10", true}, {12.5f, "12", "12", true}, {3, "12", "12", true},
  };
  for (const Step& s : steps) {
    at(s.y);
    EXPECT_EQ(scoreText->text, s.score) << s.y;
    EXPECT_EQ(bestText->text, s.best) << s.y;
    EXPECT_EQ(bestText->color == dark, !s.red) << s.y;
  }
  EXPECT_EQ(bestText->color, (Color{255, 0, 0, dark.a})) << "red written as 255, the alpha kept";
  engine.destroy(ObjectRef(tracked));
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_EQ(scoreText->text, "12") << "both texts freeze once the character is gone";
  EXPECT_EQ(bestText->text, "12");
}

// With nothing stored the best counts as 0. Height 0 does not beat it, while 0.3 does, even though
// 0.3 would still be shown as 0.
TEST_F(DisplaysTest, NoBestYetShowsZeroAndAnyHeightAboveItIsRed) {
  make();
  at(0);
  EXPECT_EQ(bestText->text, "0");
  const Color dark = bestText->color;
  at(0.3f);
  EXPECT_NE(bestText->color, dark);
}

Sprite named(std::string name) {
  auto info = std::make_shared<Sprite::Info>();
  info->name = std::move(name);
  return Sprite(info);
}

TEST(ScoreDisplays, BestPurseAndSkinPortrait) {
  Engine engine;
  engine.store().setFloat(keys::kPlayerScore, 13.5f);
  engine.store().setInt(keys::kPlayerCoins, 120);
  Text *best = nullptr, *purse = nullptr;
  Image* portrait = nullptr;
  S_P_Death_Skin* skin = nullptr;
  const Sprite sceneSprite = named("scene");
  engine.batch([&] {
    GameObject& b = engine.world().create("Best");
    best = &b.add<Text>();
    b.add<S_S_score>();
    GameObject& p = engine.world().create("Coins");
    purse = &p.add<Text>();
    p.add<S_S_Fruit>();
    GameObject& s = engine.world().create("Portrait");
    portrait = &s.add<Image>();
    portrait->sprite = sceneSprite;
    skin = &s.add<S_P_Death_Skin>();
    // The field names count from 1 and the stored index from 0, so index 3 must give Skin_4.
    // Collecting the addresses lets one loop name the sprites to match.
    Sprite* skins[] = {&skin->Skin_1, &skin->Skin_2, &skin->Skin_3, &skin->Skin_4,
                       &skin->Skin_5, &skin->Skin_6, &skin->Skin_7};
    for (int i = 0; i < 7; ++i) *skins[i] = named("skin_" + std::to_string(i + 1));
  });
  engine.store().setInt(keys::kPlayerSkin, 7);
  engine.frame(1.0 / 60);
  EXPECT_EQ(best->text, "14");
  EXPECT_EQ(purse->text, "120");
  EXPECT_EQ(portrait->sprite, sceneSprite) << "an index outside 0..6 leaves the portrait";
  struct Case {
    int index;
    const char* sprite;
  };
  // The order carries meaning: -1 follows 6 and expects skin_7 again, because an index out of
  // range keeps the portrait of the step before.
  for (const Case c : {Case{0, "skin_1"}, Case{6, "skin_7"}, Case{-1, "skin_7"}, Case{3, "skin_4"}}) {
    engine.store().setInt(keys::kPlayerSkin, c.index);
    engine.store().setInt(keys::kPlayerCoins, 99999 + c.index);
    engine.frame(1.0 / 60);
    EXPECT_EQ(portrait->sprite.name(), c.sprite) << c.index;
    EXPECT_EQ(purse->text, std::to_string(99999 + c.index)) << "the purse every frame";
  }
  EXPECT_EQ(best->text, "14") << "the best once, on start";
}

// The height of end_level becomes the slider's maximum, 80, and the player's height its value, so
// height 20 gives 20 and 200 stops at 80. Once the player is destroyed, the last value must
// remain.
TEST(SliderLevel, HeightAgainstTheLevelsEnd) {
  Engine engine;
  GameObject *player = nullptr, *end = nullptr;
  Slider* slider = nullptr;
  engine.batch([&] {
    player = &engine.world().create("Player_Blue");
    end = &engine.world().create("LevelEnd");
    end->transform().setPosition({0, 80, 0});
    GameObject& bar = engine.world().create("Progress");
    slider = &bar.add<Slider>();
    auto& level = bar.add<SliderLevelScript>();
    level.slider = slider;
    level.player = player;
    level.end_level = end;
  });
  player->transform().setPosition({0, 20, 0});
  engine.frame(1.0 / 60);
  EXPECT_EQ(slider->maxValue(), 80);
  EXPECT_EQ(slider->value(), 20);
  player->transform().setPosition({0, 200, 0});
  engine.frame(1.0 / 60);
  EXPECT_EQ(slider->value(), 80) << "the slider clamps";
  engine.destroy(ObjectRef(player));
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_EQ(slider->value(), 80);
}

// A level-complete screen with transparent texts, image and trophy.
struct LevelScreen {
  Engine engine;
  FinalLevel* level = nullptr;
  Player* player = nullptr;
  Text *title = nullptr, *best = nullptr;
  Image *image = nullptr, *trophy = nullptr;
  GameObject *menu = nullptr, *next = nullptr, *particles = nullptr;

  LevelScreen() { engine.log().setEcho(false); }
  // imageAlpha is the image's alpha before the fade. The default 0 lets it fade in, and 0.5 is the
  // limit at which the fade must leave it alone.
  void make(float imageAlpha = 0) {
    engine.batch([&] {
      player = &engine.world().create("Player_Blue").add<Player>();
      GameObject& root = engine.world().create("LevelComplete");
      level = &root.add<FinalLevel>();
      image = &root.add<Image>();
      image->color.a = imageAlpha;
      GameObject& t = engine.world().create("Title", &root);
      title = &t.add<Text>();
      title->color.a = 0;
      GameObject& b = engine.world().create("NewBest", &root);
      best = &b.add<Text>();
      best->color.a = 0;
      GameObject& tr = engine.world().create("Trophy", &root);
      trophy = &tr.add<Image>();
      trophy->color.a = 0;
      tr.setActive(false);
      menu = &engine.world().create("Menu", &root);
      next = &engine.world().create("NextLevel", &root);
      particles = &engine.world().create("WinParticles");
      // These start hidden, so finding one active later shows that the level turned it on.
      for (GameObject* o : {menu, next, particles}) o->setActive(false);
      level->image = image;
      level->player_controller = player;
      level->level_complete = &t;
      level->high_score_text = &b;
      level->trophy = &tr;
      level->menu_buttom = menu;
      level->next_level_menu = next;
      level->partycles_win = particles;
    });
    engine.frame(1.0 / 60);
  }
};
// LevelScreen itself does not derive from the test base, so a test can also create it as a plain
// local, as the LevelComplete test does for its two runs.
struct LevelTest : LevelScreen, ::testing::Test {};

TEST_F(LevelTest, FadesFrameByFrame) {
  make();
  level->Exeute();
  EXPECT_TRUE(level->is_collision);
  EXPECT_FALSE(player->can_move);
  EXPECT_TRUE(particles->activeSelf());
  // Zero stands for "not reached yet", which is why the frames are counted from 1.
  int textFrame = 0, imageFrame = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    engine.frame(1.0 / 60);
    if (!textFrame && title->color.a >= 1) textFrame = frame;
    if (!imageFrame && image->color.a > 0.5f) imageFrame = frame;
  }
  std::printf("text alpha first reaches 1 on frame %d; the image passes 0.5 on frame %d and stays at %.7f\n",
              textFrame, imageFrame, image->color.a);
  EXPECT_EQ(textFrame, 51) << "fifty additions of 0.02 stay just below 1";
  EXPECT_EQ(imageFrame, 125);
  // The image stops after the step that takes it past 0.5, so it may overshoot a little; the bound
  // allows two steps.
  EXPECT_LT(image->color.a, 0.5f + 2 * FinalLevel::kImageFade);
  EXPECT_EQ(best->color.a, title->color.a);
  // Nothing caps the text alpha: 200 frames of 0.02 bring it to about 4.
  EXPECT_GT(title->color.a, 1) << "texts keep gaining alpha; it draws as opaque";
}

// Each moment is checked 0.05 s before and after it is due, which is three frames of slack on
// either side.
TEST_F(LevelTest, TrophyAfterHalfASecondButtonsAfterThreeAndThreeAndAHalf) {
  make();
  const double start = engine.time().time;
  level->Exeute();
  // Targets count from start and not from the previous call, so they must rise; a target already
  // passed runs no frame.
  auto until = [&](double t) {
    while (engine.time().time < start + t) engine.frame(1.0 / 60);
  };
  until(0.45);
  EXPECT_FALSE(trophy->gameObject().activeSelf());
  until(0.55);
  EXPECT_TRUE(trophy->gameObject().activeSelf());
  EXPECT_GT(trophy->color.a, 0);
  until(2.95);
  EXPECT_FALSE(next->activeSelf());
  until(3.05);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(menu->activeSelf());
  until(3.55);
  EXPECT_TRUE(menu->activeSelf());
}

TEST_F(LevelTest, AnImageAtHalfOrMoreIsLeftAlone) {
  make(0.5f);
  level->Exeute();
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
  EXPECT_EQ(image->color.a, 0.5f);
}

// The death branch calls Exeute on every step while the new best holds; a screen called once and
// one called on every frame look the same all along.
TEST(LevelComplete, LaterCallsChangeNothingVisible) {
  // Records seven values a frame for 260 frames, about 4.3 s, so the last button at 3.5 s falls
  // inside the record. The active flags become floats to share one vector with the alphas.
  auto run = [](bool everyFrame) {
    LevelScreen t;
    t.make();
    std::vector<float> seen;
    t.level->Exeute();
    for (int frame = 0; frame < 260; ++frame) {
      if (everyFrame) t.level->Exeute();
      t.engine.frame(1.0 / 60);
      seen.insert(seen.end(), {t.title->color.a, t.best->color.a, t.image->color.a, t.trophy->color.a,
                               float(t.trophy->gameObject().activeSelf()), float(t.menu->activeSelf()),
                               float(t.next->activeSelf())});
    }
    return seen;
  };
  // Floats are compared exactly, so one extra fade step or a restarted timer in either run would
  // show.
  EXPECT_EQ(run(false), run(true));
}

}  // namespace
}  // namespace sky
