/*
 * Plays the game's scenes headless and checks what a player meets around a run: the wiring of the
 * end, the death card, shop, purse, pause, tutorial and turned phone. The fixture starts an app on
 * its own temporary folder; a test then writes the stored values its case depends on, loads a
 * scene by index (0 menu, 1 run, 2 tutorial) and steps frames by hand. Order matters: values go
 * into the store before the load, and frames must run between an action and the check of its
 * result. A death is made by setting `deadth`, so no test waits for a fall.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/setup.h"
#include "engine/platform/ads_local.h"
#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/slider.h"
#include "engine/render/text.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/scene_flow.h"
#include "game/run/final_level.h"
#include "game/run/player.h"
#include "game/scoring/display_rounding.h"
#include "game/scoring/score_displays.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// The real scenes, headless, on a fresh data folder.
struct Scenes : ::testing::Test {
  // Declared before the app and so destroyed after it: the data folder outlives the app that uses
  // it.
  test::TempDir dir;
  std::unique_ptr<App> app;

  void SetUp() override {
    // The fixed seed makes the random draws repeat from one test run to the next.
    app = test::quietApp(dir.path(), 7);
    ASSERT_TRUE(app);
  }
  Engine& engine() { return *app->engine; }
  // With true the search also reaches inactive objects, which the checks on hidden panels rely on.
  // The pointer belongs to the loaded scene, so look the object up again after a load.
  GameObject* find(const char* path) { return engine().world().find(path, true); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
  }
  // Taps a button as a finger would (its binding, its object active).
  void tap(const char* path) {
    // A failed ASSERT leaves this helper, not the test that called it: the test goes on, and its
    // next checks may fail as a consequence. The hierarchy check matters because a button can be
    // active itself under a hidden panel.
    GameObject* o = find(path);
    ASSERT_TRUE(o) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    ASSERT_TRUE(o->get<Button>()->click()) << path;
  }
};

TEST_F(Scenes, TheRunSceneWiresTheEndOfTheRun) {
  ASSERT_EQ(app->load(1), "");
  Player& p = *find(tags::kPlayerName)->get<Player>();
  // Each reference travels with its field name, so that a failure says which one the scene left
  // empty; the loop below expects rather than asserts, to report them all in one run.
  const std::pair<const char*, ObjectRef> refs[] = {{"retry_butttom", p.retry_butttom},
                                                    {"menu_buttom", p.menu_buttom},
                                                    {"shop_buttom", p.shop_buttom},
                                                    {"annoucement_buttom", p.annoucement_buttom},
                                                    {"Score_1", p.Score_1},
                                                    {"Score_2", p.Score_2},
                                                    {"normal_annoucement", p.normal_annoucement},
                                                    {"character", p.character},
                                                    {"ghost", p.ghost},
                                                    {"partycles_dead", p.partycles_dead},
                                                    {"FinalGround", p.FinalGround},
                                                    {"final_panel", p.final_panel},
                                                    {"Button_Pause", p.Button_Pause}};
  for (const auto& [name, ref] : refs) EXPECT_TRUE(ref) << name;
  EXPECT_TRUE(p.final_lvl && p.audio_dead && p.sound && p.ads_);
  EXPECT_EQ(p.final_panel->compareTag(tags::kDeathPanel), true);
  EXPECT_NE(p.final_panel->get<Image>(), nullptr);
  EXPECT_EQ(p.final_panel->get<Image>()->color.a, 0) << "the death panel starts transparent";
  EXPECT_EQ(p.sound->gameObject().tag(), tags::kMusicMenu);
  EXPECT_EQ(p.annoucement_buttom->get<DeActivate_ad>()->canBeActive, true);
  GameObject* manager = find(tags::kAdManager);
  ASSERT_TRUE(manager);
  // Both must point at the same object, or the ad manager and the player would act on different
  // buttons.
  EXPECT_EQ(manager->get<AD_rewarded_video>()->annoucement_buttom, p.annoucement_buttom);
  EXPECT_NE(p.normal_annoucement->get<AD_Normal>(), nullptr);
  GameObject* coins = find(tags::kCoinsTextPath);
  ASSERT_TRUE(coins);
  EXPECT_NE(coins->get<Text>(), nullptr);
  // The driver's own example: the retry button answers ReloadGame itself.
  EXPECT_TRUE(findHandler(*find("Canvas/DeathPanel/Retry"), "ReloadGame", true));
  for (const char* hidden : {"Canvas/DeathPanel", "Canvas/PausePanel", "Canvas/LevelComplete/Trophy"})
    EXPECT_FALSE(find(hidden)->activeSelf()) << hidden;
  // 40 frames are two thirds of a second, the time the ad service gets to report ready.
  frames(40);
  EXPECT_TRUE(engine().system<LocalAds>()->isReady()) << "the run scene starts the ad service";
  EXPECT_EQ(engine().system<LocalAds>()->gameId(), std::string(find("Ads")->get<S_M_Ads>()->gameId));
}

// The death card says what happened: this run's score, large; a new best is the level-complete
// moment, its title, the bar and the trophy telling one story, over one row of ways on.
TEST_F(Scenes, TheEndOfARunShowsItsScoreAndANewBestIsCelebrated) {
  struct Case {
    const char* what;
    float best;    // stored before the run
    float height;  // where the run ends
    bool newBest;
    // Null without a new best; it is read only where newBest is true.
    const char* title;
  };
  // With nothing stored, even 3.4 is a new best, although it stays far below the first goal of 50.
  // 400 beats 120, while 230 falls short of 500 and must bring no celebration.
  const Case cases[] = {
      {"a first run that ends low", 0, 3.4f, true, "FIRST BEST!"},
      {"a first run past the first goal", 0, 80, true, "FIRST BEST!"},
      {"a long run past the best", 120, 400, true, "NEW BEST!"},
      {"a run short of the best", 500, 230, false, nullptr},
  };
  for (const Case& c : cases) {
    // The cases share one app and one store, so the best is written anew before each load,
    // whatever the previous run left there.
    engine().store().setFloat(keys::kPlayerScore, c.best);
    ASSERT_EQ(app->load(1), "");
    frames(10);
    const float end = find("LevelEnd")->transform().position().y;
    // Gives 50 for the two first runs, 120 for the third case and 500 for the last.
    EXPECT_EQ(end, c.best > 0 ? c.best : 50) << c.what << ": the bar ends at the best, or the first goal";
    // The player is put at the height instead of climbing there; the two frames after it let the
    // score follow.
    find(tags::kPlayerName)->transform().setPosition({0, c.height, 0});
    frames(2);
    Player& player = *find(tags::kPlayerName)->get<Player>();
    player.deadth = true;
    frames(1);
    // Taken right after the death and put through the game's own rounding, so the card is compared
    // with text made the same way.
    const std::string score = displayScore(player.lastScore);
    // Three frames pass between placing the player and this reading, hence a tolerance of 1
    // instead of an exact height.
    EXPECT_NEAR(player.lastScore, c.height, 1) << c.what;
    // Four seconds, so the checks below see the screen after its opening moments.
    frames(4 * 60);
    EXPECT_EQ(find("Canvas/DeathPanel/Card/ScoreValue")->get<Text>()->text, score) << c.what;
    EXPECT_TRUE(find("Canvas/DeathPanel/Card")->activeInHierarchy()) << c.what;
    EXPECT_EQ(find("Canvas/LevelComplete/Trophy")->activeSelf(), c.newBest) << c.what;
    if (c.newBest) {
      EXPECT_EQ(find("Canvas/LevelComplete/NewBest")->get<Text>()->text, score) << c.what;
      EXPECT_EQ(find("Canvas/LevelComplete/Title")->get<Text>()->text, c.title) << c.what;
      // An active title can still be transparent, so its alpha is checked as well.
      EXPECT_GT(find("Canvas/LevelComplete/Title")->get<Text>()->color.a, 1) << c.what;
      // First runs are left out: a best of 3.4 need not fill a bar that ends at 50.
      if (c.best > 0) {
        const Slider& bar = *find("Canvas/HUD/Progress")->get<Slider>();
        EXPECT_GE(bar.value(), bar.maxValue()) << c.what << ": a new best fills the bar to its trophy";
      }
    }
    // One row of ways on, whichever screen shows.
    for (const char* shown : {"Canvas/DeathPanel/Retry", "Canvas/DeathPanel/Menu", "Canvas/DeathPanel/Shop"})
      EXPECT_TRUE(find(shown)->activeInHierarchy()) << c.what << ": " << shown;
    // Counts the active buttons whose path starts with "Canvas/" (rfind from position 0 is a
    // prefix test). The three expected are the Retry, Menu and Shop just checked, so any further
    // button fails the case.
    int buttons = 0;
    for (Component* b : engine().world().componentsOf<Button>())
      if (b->gameObject().activeInHierarchy() && b->gameObject().path().rfind("Canvas/", 0) == 0 &&
          b->gameObject().name() != "Offer")  // the video offer comes with the ad counters
        ++buttons;
    EXPECT_EQ(buttons, 3) << c.what << ": no second home or next button";
  }
  // Goes on from the death panel that the last case left on screen.
  tap("Canvas/DeathPanel/Retry");
  frames(1);
  EXPECT_EQ(engine().activeScene(), 1);
  EXPECT_FALSE(find("Canvas/LevelComplete/Trophy")->activeSelf()) << "a fresh run";
}

TEST_F(Scenes, TheShopButtonOpensTheShop) {
  engine().store().setInt(keys::kTutorial, 1);
  // A best of 100 is out of reach for a run that dies after five frames, so the plain death panel
  // comes up.
  engine().store().setFloat(keys::kPlayerScore, 100);
  ASSERT_EQ(app->load(1), "");
  frames(5);
  find(tags::kPlayerName)->get<Player>()->deadth = true;
  frames(100);
  tap("Canvas/DeathPanel/Shop");
  frames(2);
  EXPECT_EQ(engine().activeScene(), 0);
  EXPECT_TRUE(find("Canvas/ShopPanel")->activeSelf()) << "the shop, open";
  // Loading the menu again without the button shows that the request to open the shop is used up
  // by the first load.
  ASSERT_EQ(app->load(0), "");
  frames(2);
  EXPECT_FALSE(find("Canvas/ShopPanel")->activeSelf()) << "only the load the button asked for";
}

// After a watched video the card's purse holds the reward, and the HUD's count has stepped aside.
TEST_F(Scenes, OnePurseShowsAtATime) {
  // Seven digits, which the card must show in full, neither shortened nor grouped.
  engine().store().setInt(keys::kPlayerCoins, 9999999);
  ASSERT_EQ(app->load(1), "");
  frames(5);
  EXPECT_TRUE(find(tags::kCoinsTextPath)->activeInHierarchy());
  find(tags::kPlayerName)->get<Player>()->deadth = true;
  frames(100);
  EXPECT_TRUE(find("Canvas/DeathPanel/Card/CoinsValue")->activeInHierarchy());
  EXPECT_EQ(find("Canvas/DeathPanel/Card/CoinsValue")->get<Text>()->text, "9999999");
  EXPECT_FALSE(find(tags::kCoinsTextPath)->activeInHierarchy());
  EXPECT_FALSE(find("Canvas/HUD/CoinsBadge")->activeInHierarchy());
}

TEST_F(Scenes, PauseButtonPanelAndMenu) {
  engine().store().setInt(keys::kTutorial, 1);
  ASSERT_EQ(app->load(1), "");
  frames(5);
  tap("Canvas/HUD/PauseButton");
  frames(1);
  EXPECT_EQ(engine().time().timeScale(), 0);
  EXPECT_TRUE(find("Canvas/PausePanel")->activeSelf());
  tap("Canvas/PausePanel/Resume");
  frames(1);
  EXPECT_EQ(engine().time().timeScale(), 1);
  EXPECT_FALSE(find("Canvas/PausePanel")->activeSelf());
  // Paused again to leave by the other way out: the engine outlasts the scene, so a time scale
  // left at 0 would follow the player into the menu.
  tap("Canvas/HUD/PauseButton");
  frames(1);
  tap("Canvas/PausePanel/Menu");
  frames(2);
  EXPECT_EQ(engine().activeScene(), 0);
  EXPECT_EQ(engine().time().timeScale(), 1) << "the menu runs unpaused";
  tap("Canvas/Menu/Carousel/Player_1_Button_Play");
  frames(1);
  EXPECT_EQ(engine().activeScene(), 1);
}

TEST_F(Scenes, FirstLaunchGoesThroughTheTutorial) {
  // The fresh folder holds no tutorial key, which is what makes this a first launch; the other
  // tests that open the menu store 1 first.
  ASSERT_EQ(app->load(0), "");
  // Checked before any frame runs, so the menu is hidden from the load on and not just after the
  // switch to scene 2.
  EXPECT_FALSE(find("Canvas/Menu/Carousel")->activeSelf()) << "the gate hides the menu";
  frames(2);
  EXPECT_EQ(engine().activeScene(), 2);
  EXPECT_EQ(engine().time().timeScale(), 0);
  EXPECT_TRUE(find("Tutorial/Panel")->activeSelf());
  const Vec3 before = find(tags::kPlayerName)->transform().position();
  // A second of frames at time scale 0: a body still simulated would have fallen, so the height
  // must match exactly.
  frames(60);
  EXPECT_EQ(find(tags::kPlayerName)->transform().position().y, before.y) << "frozen";
  tap("Tutorial/Panel/Safe/GotIt");
  frames(2);
  EXPECT_EQ(engine().time().timeScale(), 1);
  EXPECT_FALSE(find("Tutorial/Panel")->activeSelf()) << "the instructions go once time runs";
  // The tutorial is done once its button was pressed: retry starts a real run.
  find(tags::kPlayerName)->get<Player>()->deadth = true;
  frames(100);
  tap("Canvas/DeathPanel/Retry");
  frames(2);
  EXPECT_EQ(engine().activeScene(), 1);
  EXPECT_EQ(engine().time().timeScale(), 1);
  // Back to the scene that sent the player to the tutorial at the start; this time it has to stay.
  ASSERT_EQ(app->load(0), "");
  frames(2);
  EXPECT_EQ(engine().activeScene(), 0) << "the tutorial was seen";
  EXPECT_TRUE(find("Canvas/Menu/Carousel")->activeSelf());
}

// A phone turned on its side mid-run: the run pauses under the hint, and turned back the player
// finds the pause card with the character in sight.
TEST_F(Scenes, APhoneTurnedOnItsSidePausesTheRunUnderTheHint) {
  engine().store().setInt(keys::kTutorial, 1);
  app->platform = PlatformKind::Phone;
  ASSERT_EQ(app->load(1), "");
  frames(10);
  RenderSystem& render = *engine().system<RenderSystem>();
  // Wider than tall, as a phone on its side; the size set further down is upright again.
  render.setScreenSize(1920, 1080);
  frames(2);
  EXPECT_EQ(engine().time().timeScale(), 0);
  EXPECT_TRUE(find("TurnPhone/Hint")->activeSelf());
  EXPECT_TRUE(find("Canvas/PausePanel")->activeSelf());
  render.setScreenSize(1080, 1920);
  frames(2);
  EXPECT_FALSE(find("TurnPhone/Hint")->activeSelf());
  EXPECT_TRUE(find("Canvas/PausePanel")->activeSelf()) << "still paused, until the player resumes";
  tap("Canvas/PausePanel/Resume");
  frames(2);
  EXPECT_EQ(engine().time().timeScale(), 1);

  app->platform = PlatformKind::Desktop;  // a window may be any shape
  ASSERT_EQ(app->load(1), "");
  frames(10);
  // The same size that paused the phone's run leaves this one going.
  render.setScreenSize(1920, 1080);
  frames(2);
  EXPECT_EQ(engine().time().timeScale(), 1);
  EXPECT_FALSE(find("TurnPhone/Hint")->activeSelf());
}

TEST_F(Scenes, FocusLossPausesARunAndNothingElse) {
  engine().store().setInt(keys::kTutorial, 1);
  ASSERT_EQ(app->load(0), "");
  frames(2);
  // Called directly, since a headless run has no window to lose focus. In the menu it must leave
  // the time scale at 1; in the run scene the same call pauses and opens the panel.
  C_PausePanel::pauseOnFocusLoss(engine());
  EXPECT_EQ(engine().time().timeScale(), 1) << "the menu has no run to pause";
  ASSERT_EQ(app->load(1), "");
  frames(2);
  C_PausePanel::pauseOnFocusLoss(engine());
  frames(1);
  EXPECT_EQ(engine().time().timeScale(), 0);
  EXPECT_TRUE(find("Canvas/PausePanel")->activeSelf());
}

}  // namespace
}  // namespace sky
