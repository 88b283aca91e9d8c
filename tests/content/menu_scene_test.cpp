/*
 * Runs the real app without a player and checks the menu, run, tutorial and showcase scenes,
 * loaded by index 0 to 3. A test writes choices into the store, loads a scene, taps buttons by
 * their path and steps frames, then reads objects, texts and the store back. Choices a scene takes
 * up at its start have to be written before the load. Two sweeps go over the live Text components,
 * one for size and one for language; the size sweep needs a frame drawn beforehand, since it reads
 * rasterised sizes. The data folder outlives a restart of the app within a test, so a second
 * launch sees what the first one stored.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/setup.h"
#include "content/menu/prices.h"
#include "engine/audio/audio_source.h"
#include "engine/render/render_system.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/menus/s_m_audio.h"
#include "game/menus/s_m_language.h"
#include "game/menus/s_m_shop_manager.h"
#include "game/menus/s_m_skin_manager.h"
#include "game/menus/s_m_texture.h"
#include "game/menus/scene_flow.h"
#include "game/menus/texts.h"
#include "game/run/player.h"
#include "game/scoring/score_displays.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// Collects the reference fields that resolve to nothing.
class EmptyReferences final : public Describer {
 public:
  // Plain values cannot point at nothing, so these overloads ignore them; the references are
  // judged in value().
  void field(const char*, bool&) override {}
  void field(const char*, int&) override {}
  void field(const char*, float&) override {}
  void field(const char*, std::string&) override {}
  void field(const char*, Vec3&) override {}
  void value(const char* name, const FieldValue& v) override {
    // A reference counts as empty in two forms: an object kind whose handle is null, and the null
    // kind itself. The kinds exclude each other, so one visit lists a field once at most.
    if (v.kind == FieldValue::Kind::Object && !v.object) empty.push_back(name);
    if (v.kind == FieldValue::Kind::Null) empty.push_back(name);
  }
  // Names stand in the order describe() visits the fields, and the tests compare whole lists, so
  // reordering the fields of a component can matter here.
  std::vector<std::string> empty;
};

// Pools the empty fields of every T in the world into one list: two components with the same gap
// give its name twice, and a world with no T gives an empty list.
template <class T>
std::vector<std::string> emptyReferences(Engine& e) {
  EmptyReferences refs;
  for (Component* c : e.world().componentsOf<T>()) c->describe(refs);
  return refs.empty;
}

struct MenuScene : ::testing::Test {
  // Declared before the app because members are destroyed in reverse order: the app goes first,
  // then the folder it works in.
  test::TempDir dir;
  std::unique_ptr<App> app;

  void SetUp() override { start(); }
  // A fresh app on the same data folder: the next launch.
  void start(Language device = Language::Other) {
    // The old app is let go before the new one is built, so two apps do not hold the same data
    // folder at once.
    app.reset();
    app = test::quietApp(dir.path());
    ASSERT_TRUE(app);
    // Set after the app is built and before any load, so that the scene finds the device's
    // language when it starts.
    app->language = device;
  }
  Engine& engine() { return *app->engine; }
  // Finds inactive objects too, which the checks on closed panels rely on; a path that matches
  // nothing gives null.
  GameObject* find(const std::string& path) { return engine().world().find(path, true); }
  // Steps of a sixtieth of a second: frames(90) is a second and a half of game time.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
  }
  // Taps the button at `path` as a player would.
  void tap(const std::string& path) {
    // A missing object or a refused click fails the test here, with the path in the message. The
    // ASSERT leaves only this helper, so the caller still runs on to its next line.
    GameObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->get<Button>()->click()) << path;
    // One frame, so that what the click set going has taken effect before the test looks.
    frames();
  }
  // One frame drawn, so the texts on screen rasterise (and the frames between stay cheap).
  void drawOne() {
    // Drawing is off afterwards whatever it was before, so a test that wants each frame drawn sets
    // the switch itself and does not call this.
    RenderSystem* render = engine().system<RenderSystem>();
    render->setDrawEachFrame(true);
    frames();
    render->setDrawEachFrame(false);
  }
  // Loads a scene as a returning player would see it. The tutorial mark must be stored before the
  // load, or the menu sends the player on to scene 2 and the paths a test asks for are gone.
  void loadSeen(int index = 0) {
    engine().store().setInt(keys::kTutorial, 1);
    // load() answers with an empty string when it succeeds, so a failure shows its text in the
    // test's output.
    ASSERT_EQ(app->load(index), "");
    frames();
  }
};

// Uses app->load() rather than loadSeen(), as the missing tutorial mark is what is under test. The
// second half sets no key by hand: the mark has to come from the first launch through the shared
// folder.
TEST_F(MenuScene, TheVeryFirstLaunchGoesToTheTutorialAndTheNextStaysInTheMenu) {
  ASSERT_EQ(app->load(0), "");
  EXPECT_FALSE(find("Canvas/Menu/Carousel")->activeSelf()) << "the gate hides the menu from a new player";
  frames(2);
  EXPECT_EQ(engine().activeScene(), 2);
  EXPECT_EQ(engine().time().timeScale(), 0) << "the tutorial waits for its button";
  // The tap has to work while the time scale is 0, since nothing else sets time going again.
  tap("Tutorial/Panel/Safe/GotIt");
  EXPECT_EQ(engine().time().timeScale(), 1);

  start();
  ASSERT_EQ(app->load(0), "");
  // One frame more than the first launch took to reach the tutorial, so a late change of scene
  // would show.
  frames(3);
  EXPECT_EQ(engine().activeScene(), 0);
  for (const char* shown :
       {"Canvas/Menu/Title", "Canvas/Menu/Carousel", "Canvas/Menu/Top", "Canvas/Menu/Buttons"})
    EXPECT_TRUE(find(shown)->activeInHierarchy()) << shown;
}

TEST_F(MenuScene, HoldsWhatTheMenusBehavioursRelyOn) {
  loadSeen();
  // Comparing with an empty list rather than testing for emptiness makes a failure print the names
  // of the unset fields.
  EXPECT_EQ(emptyReferences<S_M_Shop_Manager>(engine()), std::vector<std::string>{});
  EXPECT_EQ(emptyReferences<S_M_Skin_Manager>(engine()), std::vector<std::string>{});
  EXPECT_EQ(emptyReferences<S_M_Texture>(engine()), std::vector<std::string>{});
  EXPECT_EQ(emptyReferences<S_M_Audio>(engine()), std::vector<std::string>{"final_lvl"})
      << "the menu has no level-complete screen";
  // The menu shows every text but the tutorial's and the mode label (the input buttons show the
  // mode in force themselves); the language's instance is registered.
  EXPECT_EQ(emptyReferences<S_M_Language>(engine()),
            (std::vector<std::string>{"Mode_String_Text", "Tutorial_String_Text", "Tutorial_2_String_Text"}));
  for (const char* tag : {tags::kMusicMenu, tags::kEffectSound}) {
    GameObject* o = engine().world().findWithTag(tag);
    ASSERT_NE(o, nullptr) << tag;
    EXPECT_NE(o->get<AudioSource>(), nullptr) << tag;
  }
  EXPECT_FALSE(engine().world().componentsOf<S_M_Ads>().empty());
  ASSERT_NE(S_GameInstance::instance.get(), nullptr);
  EXPECT_NE(S_GameInstance::instance->S_M_Language_.get(), nullptr);
  // Exactly one: the component that sends a new player to the tutorial must be neither missing nor
  // doubled.
  EXPECT_EQ(engine().world().componentsOf<tutorialScene>().size(), 1u);
}

// Starting from 0 and asking for strictly more each time rules out free skins and equal prices.
// For the first skin, 50 units at 0.17 coins give about 8.5, counted as 8, so it may cost at most
// 4 * 8 = 32 coins, four such runs.
TEST_F(MenuScene, PricesRiseFromAFirstSkinWithinAFewRuns) {
  int last = 0;
  for (int price : prices::kSkins) {
    EXPECT_GT(price, last);
    last = price;
  }
  // About 0.17 coins a unit of height are placed; a run to the first level end (50) passes 8.
  EXPECT_LE(prices::kSkins[0], 4 * 8);
  for (int base : prices::kPowerBase) EXPECT_GT(base, 0);
}

// Every text on screen fits its box: no line runs past it, no wrapped text is taller than it,
// and no box leaves its card or the screen.
void expectTextsFit(Engine& e, const std::string& state, const std::string& under = "") {
  const Screen& shown = e.system<RenderSystem>()->screen();
  const UiRect screen{{0, 0}, {float(shown.width), float(shown.height)}};
  // Half a unit of slack on each side absorbs rounding in the layout; a box that just touches the
  // edge is inside.
  auto inside = [](const UiRect& r, const UiRect& outer) {
    return r.min.x >= outer.min.x - 0.5f && r.min.y >= outer.min.y - 0.5f && r.max.x <= outer.max.x + 0.5f &&
           r.max.y <= outer.max.y + 0.5f;
  };
  int checked = 0;
  for (Component* c : e.world().componentsOf<Text>()) {
    auto* t = static_cast<Text*>(c);
    GameObject& o = t->gameObject();
    // rfind(under, 0) looks at position 0 only, so this is a test for a prefix: "TestAd" keeps the
    // paths that begin with it, and the empty default keeps them all.
    if (!o.activeInHierarchy() || t->text.empty() || o.path().rfind(under, 0) != 0) continue;
    const UiRect r = o.get<RectTransform>()->rect();
    const std::string what = state + ": " + o.path() + " \"" + t->text + "\"";
    // A text that was not drawn has no raster size and would pass the two limits below for
    // nothing. This check stops the whole sweep and so tells a forgotten draw from a text that
    // fits.
    ASSERT_GT(t->rasterWidth(), 0) << what;
    // One pixel of slack: in a box 200 wide a raster of 201 passes and one of 202 fails.
    EXPECT_LE(t->rasterWidth(), r.width() + 1) << what << " is " << t->rasterWidth() << " px wide";
    EXPECT_LE(t->rasterHeight(), r.height() + 1) << what << " is " << t->rasterHeight() << " px tall";
    EXPECT_TRUE(inside(r, screen)) << what;
    // Climbs to the nearest ancestor named Card and stops there, so a card within a card is judged
    // by the inner one. A text under no card is held to the screen alone.
    for (GameObject* p = o.parent(); p; p = p->parent())
      if (p->name() == "Card") {
        EXPECT_TRUE(inside(r, p->get<RectTransform>()->rect())) << what << " leaves its card";
        break;
      }
    ++checked;
  }
  // Guards against a sweep that found nothing, as with a mistyped prefix or a panel that did not
  // open.
  EXPECT_GT(checked, 0) << state;
}

// Every text on screen is in the language shown: one of the menu's table or of the interface's
// texts in that language (numbers standing for "{}"), or a number of its own.
std::string shape(const std::string& text) {
  // Each run of digits becomes one "{}", so "Level 3/10" turns into "Level {}/{}". A "{}" already
  // in a text stays as it is, which lets a template and its filled-in form meet.
  std::string out;
  // The loop head has no step because both branches move i on: the first past the whole number,
  // the second by one byte. Accented letters pass through byte by byte, unchanged.
  for (size_t i = 0; i < text.size();) {
    // The cast is needed because isdigit is undefined for negative values, which the bytes of
    // accented letters can be where char is signed.
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      out += "{}";
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Gathers the shapes of all texts allowed in one language, then looks up the shape of each text on
// screen. The number is the one the store keeps, the Language value plus one.
void expectOneLanguage(Engine& e, int number, const std::string& state) {
  static const char* const kFields[] = {"Play_Button_Text",
                                        "Language_Tag_Text",
                                        "Graphics_Tag_Text",
                                        "Effects_Tag_Text",
                                        "Music_Tag_Text",
                                        "Language_String_Text",
                                        "Settings_Tag_Text",
                                        "High_Box_Tag_Text",
                                        "Low_String_Text",
                                        "Shop_String_Text",
                                        "ModeGame_Settings_String_Text",
                                        "Credits_1",
                                        "Confirm_",
                                        "Mode_String_Text",
                                        "Tutorial_String_Text",
                                        "Tutorial_2_String_Text",
                                        "Upgrades_String_Text",
                                        "Accelerometro_String_Text"};
  // Bare numbers, and numbers with a plus sign, belong to no language.
  std::set<std::string> known = {"{}", "+{}"};
  // The tables go through shape() as well, so a fixed digit in a table text is turned the same way
  // as on screen and still matches.
  for (const char* f : kFields) known.insert(shape(S_M_Language::textOf(f, number)));
  for (std::string_view key : texts::keys()) known.insert(shape(texts::of(key, number)));
  // The confirmation joins two table texts into one line, as in "Rocket · Level 4/10", so the
  // joined form has to be known too.
  for (const char* power : {"power_1", "power_2", "power_3"})  // the confirmation's upgrade
    known.insert(shape(texts::of(power, number) + " · " + texts::of("level_of_ten", number)));
  // The language box names each language in its own.
  for (const char* own : {"FRANÇAIS", "ENGLISH", "ESPAÑOL", "DEUTSCH"}) known.insert(own);
  for (Component* c : e.world().componentsOf<Text>()) {
    auto* t = static_cast<Text*>(c);
    if (!t->gameObject().activeInHierarchy() || t->text.empty()) continue;
    // The local ad service's stand-in speaks for an ad network, not for the game.
    if (t->gameObject().path().rfind("TestAd", 0) == 0) continue;
    EXPECT_TRUE(known.count(shape(t->text)))
        << state << ": " << t->gameObject().path() << " \"" << t->text << "\" is not in the language shown";
  }
}

// Walks one app per language through the menu's panels, sweeping the texts at each stop. The order
// matters: a panel is closed before a button behind it is tapped, and all are closed before
// Escape, which would otherwise close a panel instead of asking to quit.
TEST_F(MenuScene, EveryTextFitsInEveryLanguage) {
  for (Language language : {Language::French, Language::English, Language::Spanish, Language::German}) {
    start(language);
    RenderSystem* render = engine().system<RenderSystem>();
    ASSERT_NE(render, nullptr);
    render->setDrawEachFrame(true);  // texts rasterise as they draw
    // Wide enough to strain the coin box, and enough to pay for the upgrade whose confirmation is
    // opened below.
    engine().store().setInt(keys::kPlayerCoins, 99999);
    engine().store().setInt(keys::kLanguage, 0);  // the device's language, as on a first start
    loadSeen();
    // The load itself must have replaced the 0 with the device's language, stored as its value
    // plus one.
    ASSERT_EQ(engine().store().getInt(keys::kLanguage, 0), int(language) + 1);
    const std::string name = languageName(language);
    frames();
    expectTextsFit(engine(), name + " menu");
    expectOneLanguage(engine(), int(language) + 1, name + " menu");
    engine().store().setInt(keys::kInput, 1);
    tap("Canvas/Menu/Carousel/Player_1_Button_Next");
    expectTextsFit(engine(), name + " locked page");
    tap("Canvas/Menu/Buttons/Shop");
    expectTextsFit(engine(), name + " shop");
    tap("Canvas/ShopPanel/Area/Card/Upgrades/Power_1/Button_Power_1");
    ASSERT_TRUE(find("Canvas/Box_confirm")->activeSelf()) << name;
    expectTextsFit(engine(), name + " confirmation");
    expectOneLanguage(engine(), int(language) + 1, name + " confirmation");
    tap("Canvas/Box_confirm/Area/Card/Cancel");
    tap("Canvas/ShopPanel/Area/Card/Close");
    tap("Canvas/Menu/Buttons/Settings");
    tap("Canvas/SettingsPanel/Area/Card/Accelerometer");  // the longer input label
    expectTextsFit(engine(), name + " settings");
    expectOneLanguage(engine(), int(language) + 1, name + " settings");
    tap("Canvas/SettingsPanel/Area/Card/Language");
    expectTextsFit(engine(), name + " languages");
    tap("Canvas/LanguageBox/Area/Card/Close");
    tap("Canvas/SettingsPanel/Area/Card/Credits");
    expectTextsFit(engine(), name + " credits");
    expectOneLanguage(engine(), int(language) + 1, name + " credits");
    tap("Canvas/CreditsPanel/Area/Card/Close");
    // Taken away while the settings are open, so the panel has to notice within a frame, without
    // being opened again.
    engine().input().setAccelerometerAvailable(false);
    frames();
    ASSERT_TRUE(find("Canvas/SettingsPanel/Area/Card/NoAccelerometer")->activeInHierarchy());
    expectTextsFit(engine(), name + " settings without an accelerometer");
    expectOneLanguage(engine(), int(language) + 1, name + " settings without an accelerometer");
    tap("Canvas/SettingsPanel/Area/Card/Close");
    // Held for one frame and let go at once, so the frames that follow do not see the key still
    // down.
    app->scripted.setKey(Key::Escape, true);
    frames();
    app->scripted.setKey(Key::Escape, false);
    ASSERT_TRUE(find("Canvas/QuitPanel")->activeSelf());
    expectTextsFit(engine(), name + " quit");
    expectOneLanguage(engine(), int(language) + 1, name + " quit");
    tap("Canvas/QuitPanel/Area/Card/Stay");
    // A price the purse cannot pay.
    engine().store().setInt(keys::kPlayerCoins, 0);
    tap("Canvas/Menu/Buttons/Shop");
    tap("Canvas/ShopPanel/Area/Card/Skins/Skin_7/Button_Skin_7");
    ASSERT_TRUE(find("Canvas/ShopPanel/Area/Card/TooFewCoins")->activeInHierarchy());
    expectTextsFit(engine(), name + " too few coins");
    expectOneLanguage(engine(), int(language) + 1, name + " too few coins");
  }
}

// The run's screens in every language with numbers of seven digits: the HUD, the pause card, the
// death card with the video's offer, the new-best screen, the tutorial, a phone on its side.
TEST_F(MenuScene, EveryRunScreenFitsInEveryLanguage) {
  constexpr float kHuge = 9999990;  // seven digits, exact in single precision
  for (Language language : {Language::French, Language::English, Language::Spanish, Language::German}) {
    start(language);
    const int number = int(language) + 1;
    const std::string name = languageName(language);
    Store& store = engine().store();
    store.setInt(keys::kLanguage, number);
    store.setInt(keys::kTutorial, 1);
    store.setInt(keys::kPlayerCoins, 9999999);
    // The stored best is 9999985, so the 9999990 written below beats it by 5 and brings up the
    // new-best screen.
    store.setFloat(keys::kPlayerScore, kHuge - 5);
    ASSERT_EQ(app->load(1), "");
    frames(2);
    // The run's own numbers are written, not climbed: a climb to there would take the suite long.
    GameObject& player = *find(tags::kPlayerName);
    // The score is set on both the player and the display, which keeps a copy of its own.
    player.get<Player>()->lastScore = kHuge;
    find("Canvas/HUD/ScoreBadge/Score")->get<S_U_Score>()->lastScore = kHuge;
    frames(2);
    drawOne();
    expectTextsFit(engine(), name + " run");
    expectOneLanguage(engine(), number, name + " run");
    tap("Canvas/HUD/PauseButton");
    drawOne();
    expectTextsFit(engine(), name + " pause");
    expectOneLanguage(engine(), number, name + " pause");
    tap("Canvas/PausePanel/Resume");
    player.get<Player>()->deadth = true;
    // Four seconds of game time for the death to play out and the new-best screen to come up.
    frames(4 * 60);
    ASSERT_TRUE(find("Canvas/LevelComplete/Trophy")->activeSelf()) << name;
    drawOne();
    expectTextsFit(engine(), name + " new best");
    expectOneLanguage(engine(), number, name + " new best");

    // A near miss that brings the video's offer, and the interstitial over it.
    store.setInt(keys::kReplays, 2);
    store.setInt(keys::kNormalAd, 5);
    ASSERT_EQ(app->load(1), "");
    frames(2);
    // The player is looked up afresh because the load above replaced the scene the earlier
    // reference came from. 9999940 stays under the best, so this death is a near miss and not
    // another new best.
    find(tags::kPlayerName)->get<Player>()->lastScore = kHuge - 50;
    frames(2);
    find(tags::kPlayerName)->get<Player>()->deadth = true;
    frames(100);
    ASSERT_TRUE(find("Canvas/DeathPanel/Offer")->activeInHierarchy()) << name;
    drawOne();
    ASSERT_TRUE(find("TestAd")) << name;
    drawOne();
    // The interstitial lies over the death panel, so each is swept by its own prefix.
    expectTextsFit(engine(), name + " interstitial", "TestAd");
    expectTextsFit(engine(), name + " death", "Canvas");
    expectOneLanguage(engine(), number, name + " death");

    ASSERT_EQ(app->load(2), "");
    frames();
    drawOne();
    expectTextsFit(engine(), name + " tutorial", "Tutorial");
    expectOneLanguage(engine(), number, name + " tutorial");

    // Wider than tall, 2400 by 1080, is a phone on its side. The values are set before the load
    // and end with this app, since start() builds a new one for the next language.
    app->platform = PlatformKind::Phone;
    app->screenWidth = 2400;
    app->screenHeight = 1080;
    ASSERT_EQ(app->load(1), "");
    frames();
    ASSERT_TRUE(find("TurnPhone/Hint")->activeInHierarchy()) << name;
    drawOne();
    expectTextsFit(engine(), name + " phone on its side", "TurnPhone");
    expectOneLanguage(engine(), number, name + " phone on its side");
  }
}

// Escape, as a player presses it, in each scene that has no pause: the menu closes its topmost
// panel, then asks to quit on the desktop; the instructions and the showcase lead to the menu.
TEST_F(MenuScene, EscapeLeadsSomewhereFromEveryScreen) {
  // One frame down and one frame up, so that calling it twice in a row gives two separate presses.
  auto escape = [&] {
    app->scripted.setKey(Key::Escape, true);
    frames();
    app->scripted.setKey(Key::Escape, false);
    frames();
  };
  loadSeen();
  tap("Canvas/Menu/Buttons/Settings");
  tap("Canvas/SettingsPanel/Area/Card/Language");
  escape();
  EXPECT_FALSE(find("Canvas/LanguageBox")->activeSelf()) << "the topmost panel closes first";
  EXPECT_TRUE(find("Canvas/SettingsPanel")->activeSelf());
  escape();
  EXPECT_FALSE(find("Canvas/SettingsPanel")->activeSelf());
  EXPECT_FALSE(find("Canvas/QuitPanel")->activeSelf());
  escape();
  EXPECT_TRUE(find("Canvas/QuitPanel")->activeSelf()) << "then the game asks to quit";
  escape();
  EXPECT_FALSE(find("Canvas/QuitPanel")->activeSelf()) << "and Escape takes the question back";
  // Asks once more, because the press before took the question back and the Quit button needs its
  // panel open.
  escape();
  engine().store().setInt(keys::kPlayerCoins, 321);
  tap("Canvas/QuitPanel/Area/Card/Quit");
  EXPECT_TRUE(engine().device().quitRequested()) << "a real quit";

  start();
  app->platform = PlatformKind::Phone;
  loadSeen();
  escape();
  EXPECT_FALSE(find("Canvas/QuitPanel")->activeSelf()) << "a phone's back button asks nothing";

  start();
  engine().store().setInt(keys::kTutorial, 1);
  ASSERT_EQ(app->load(2), "");
  frames(2);
  escape();
  // Further frames let the change of scene that Escape asked for take place before the active
  // scene is read.
  frames();
  EXPECT_EQ(engine().activeScene(), 0) << "Escape on the instructions leads to the menu, not the run";
  // The instructions hold time at 0, so leaving them by Escape must set it going again, as their
  // button does.
  EXPECT_EQ(engine().time().timeScale(), 1);

  ASSERT_EQ(app->load(3), "");
  frames(2);
  escape();
  frames();
  EXPECT_EQ(engine().activeScene(), 0) << "the showcase leaves by Escape";
}

// The settings show the mode in force; without an accelerometer its button is unavailable and
// says why, and the stored choice stays for a device that has one.
TEST_F(MenuScene, TheInputModeInForceShowsSelected) {
  // One start of the settings panel. Tilt is expected only when it is both stored (1) and possible
  // on the device; the third row stores 1 without an accelerometer and so expects the touch pad.
  struct Case {
    const char* what;
    int stored;
    bool accelerometer;
    bool tiltSelected;
  };
  const Case cases[] = {
      {"touch pad", 0, true, false},
      {"accelerometer", 1, true, true},
      {"accelerometer chosen, none on the device", 1, false, false},
      {"touch pad, none on the device", 0, false, false},
  };
  for (const Case& c : cases) {
    start();
    engine().store().setInt(keys::kInput, c.stored);
    engine().input().setAccelerometerAvailable(c.accelerometer);
    loadSeen();
    tap("Canvas/Menu/Buttons/Settings");
    const std::string card = "Canvas/SettingsPanel/Area/Card/";
    EXPECT_EQ(find(card + "Accelerometer/Selected")->activeSelf(), c.tiltSelected) << c.what;
    EXPECT_EQ(find(card + "TouchPad/Selected")->activeSelf(), !c.tiltSelected) << c.what;
    // Compares the two sprites with each other, not with fixed ones, so new artwork does not break
    // the test.
    EXPECT_FALSE(find(card + "Accelerometer")->get<Image>()->sprite ==
                 find(card + "TouchPad")->get<Image>()->sprite)
        << c.what << ": the two faces differ";
    EXPECT_EQ(find(card + "Accelerometer")->get<Button>()->interactable, c.accelerometer) << c.what;
    EXPECT_EQ(find(card + "NoAccelerometer")->activeSelf(), !c.accelerometer) << c.what;
    if (!c.accelerometer) continue;  // no tap reaches a button that is not interactable
    tap(card + "Accelerometer");
    // The fallback of -1 keeps a missing key from passing for a stored choice.
    EXPECT_EQ(engine().store().getInt(keys::kInput, -1), 1) << c.what;
    EXPECT_TRUE(find(card + "Accelerometer/Selected")->activeSelf()) << c.what;
    tap(card + "TouchPad");
    EXPECT_TRUE(find(card + "TouchPad/Selected")->activeSelf()) << c.what;
  }
}

// The confirmation names what it sells and what it costs; a price the purse cannot pay shakes its
// button and says so for a moment.
TEST_F(MenuScene, TheShopSaysWhatItSellsAndAnswersATapItCannotPay) {
  // Power 3 stands at level 3, so the shop sells level 4, priced at 4 times its base. Bases are
  // indexed from power 1, hence kPowerBase[2]; skin prices start at skin 2, so skin 4 is kSkins[2]
  // and skin 7 is kSkins[5].
  engine().store().setInt(keys::kPower3Count, 3);
  engine().store().setInt(keys::kPlayerCoins, 1000);
  loadSeen();
  tap("Canvas/Menu/Buttons/Shop");
  const std::string card = "Canvas/ShopPanel/Area/Card/";
  EXPECT_EQ(find(card + "Upgrades/Power_3/Level")->get<Text>()->text, "Level 3/10");
  EXPECT_EQ(find(card + "Upgrades/Power_3/Name")->get<Text>()->text, "Rocket");
  tap(card + "Upgrades/Power_3/Button_Power_3");
  const std::string confirm = "Canvas/Box_confirm/Area/Card/";
  EXPECT_EQ(find(confirm + "Item")->get<Text>()->text, "Rocket · Level 4/10");
  EXPECT_EQ(find(confirm + "Price/Value")->get<Text>()->text, std::to_string(4 * prices::kPowerBase[2]));
  tap(confirm + "Cancel");
  tap(card + "Skins/Skin_4/Button_Skin_4");
  EXPECT_EQ(find(confirm + "Item")->get<Text>()->text, "Character 4");
  EXPECT_EQ(find(confirm + "Price/Value")->get<Text>()->text, std::to_string(prices::kSkins[2]));
  tap(confirm + "Cancel");

  // One coin short, the closest a purse can come and still be refused. It is written with the shop
  // already open, so the tap has to go by the stored amount.
  engine().store().setInt(keys::kPlayerCoins, prices::kSkins[5] - 1);
  GameObject& button = *find(card + "Skins/Skin_7/Button_Skin_7");
  // A copy taken before the tap, since the shake moves the button's own offset.
  const Vec2 rest = button.get<RectTransform>()->offsetMin;
  tap(card + "Skins/Skin_7/Button_Skin_7");
  EXPECT_FALSE(find("Canvas/Box_confirm")->activeSelf());
  EXPECT_TRUE(find(card + "TooFewCoins")->activeSelf()) << "the tap is answered";
  frames(6);
  EXPECT_NE(button.get<RectTransform>()->offsetMin.x, rest.x) << "the button shakes";
  // About 1.6 seconds after the tap in all, by when both the shake and the message must be over.
  frames(90);
  EXPECT_FALSE(find(card + "TooFewCoins")->activeSelf()) << "for a moment";
  // Compared exactly: the button has to return to its old offset, or repeated taps could let it
  // drift.
  EXPECT_EQ(button.get<RectTransform>()->offsetMin.x, rest.x) << "and is back in its place";
  // A refused purchase takes nothing from the purse.
  EXPECT_EQ(engine().store().getInt(keys::kPlayerCoins, 0), prices::kSkins[5] - 1);
}

TEST_F(MenuScene, ALanguageButtonRewritesTheMenuAndClosesItsBox) {
  loadSeen();
  tap("Canvas/Menu/Buttons/Settings");
  tap("Canvas/SettingsPanel/Area/Card/Language");
  tap("Canvas/LanguageBox/Area/Card/German");
  EXPECT_FALSE(find("Canvas/LanguageBox")->activeSelf());
  EXPECT_EQ(engine().store().getInt(keys::kLanguage, 0), 4);
  // Both the open settings and the menu behind them must change at once, without loading the scene
  // again.
  EXPECT_EQ(find("Canvas/SettingsPanel/Area/Card/Title")->get<Text>()->text, "EINSTELLUNGEN");
  EXPECT_EQ(find("Canvas/Menu/Carousel/Player_1_Button_Play/Label")->get<Text>()->text, "SPIELEN");
}

TEST_F(MenuScene, TheSwitchButtonsChangeTheSettingAndSwapThemselves) {
  loadSeen();
  tap("Canvas/Menu/Buttons/Settings");
  const std::string card = "Canvas/SettingsPanel/Area/Card/";
  // Stored values run against the button names: tapping ButtonOnMusic stores 1, which silences the
  // music. Music is paused while effects have their source disabled, so the two are checked
  // differently.
  tap(card + "ButtonOnMusic");
  EXPECT_EQ(engine().store().getInt(keys::kMusic, 0), 1);
  EXPECT_TRUE(engine().world().findWithTag(tags::kMusicMenu)->get<AudioSource>()->isPaused());
  EXPECT_FALSE(find(card + "ButtonOnMusic")->activeSelf());
  EXPECT_TRUE(find(card + "ButtonOffMusic")->activeSelf());
  tap(card + "ButtonOnSound");
  EXPECT_EQ(engine().store().getInt(keys::kEffects, 0), 1);
  EXPECT_FALSE(engine().world().findWithTag(tags::kEffectSound)->get<AudioSource>()->enabled());
  tap(card + "ButtonHigh");
  // Graphics does not use 0 and 1 as the sound switches do: the High button stores 2 and the Low
  // button stores 1.
  EXPECT_EQ(engine().store().getInt(keys::kGraphics, 0), 2);
  EXPECT_TRUE(find(card + "ButtonLow")->activeSelf());
  tap(card + "ButtonLow");
  EXPECT_EQ(engine().store().getInt(keys::kGraphics, 0), 1);
}

TEST_F(MenuScene, AShopPurchaseGoesThroughTheConfirmationPanel) {
  // Exactly the price of skin 2, which must be enough, and less than skin 3 costs because prices
  // rise.
  engine().store().setInt(keys::kPlayerCoins, prices::kSkins[0]);
  loadSeen();
  tap("Canvas/Menu/Buttons/Shop");
  const std::string skins = "Canvas/ShopPanel/Area/Card/Skins/";
  tap(skins + "Skin_3/Button_Skin_3");
  EXPECT_FALSE(find("Canvas/Box_confirm")->activeSelf()) << "skin 3 costs more than the purse";
  tap(skins + "Skin_2/Button_Skin_2");
  EXPECT_TRUE(find("Canvas/Box_confirm")->activeSelf());
  tap("Canvas/Box_confirm/Area/Card/Accept");
  EXPECT_FALSE(find("Canvas/Box_confirm")->activeSelf());
  // A 1 under this key means bought, in spite of the key's name.
  EXPECT_EQ(engine().store().getInt(keys::kSkinLocked[0], 0), 1);
  // The fallback of -1 tells a purse emptied to 0 from a key that is not there.
  EXPECT_EQ(engine().store().getInt(keys::kPlayerCoins, -1), 0);
  EXPECT_TRUE(find(skins + "Skin_2/Button_Skin_2_Buy")->activeInHierarchy());
  EXPECT_EQ(engine().store().getInt(keys::kPlayerSkin, -1), 0) << "buying does not select";
}

TEST_F(MenuScene, TheRunAndTheTutorialApplyTheSettingsAndSpeakTheLanguage) {
  // 3 is Spanish, and 1 under the effects key turns effects off. Both are stored before the load,
  // as no menu is opened here to apply them.
  engine().store().setInt(keys::kLanguage, 3);
  engine().store().setInt(keys::kEffects, 1);
  ASSERT_EQ(app->load(1), "");
  frames();
  GameObject* settings = find("Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(settings->get<S_M_Audio>(), nullptr);
  EXPECT_NE(settings->get<S_M_Texture>(), nullptr);
  EXPECT_EQ(find("Canvas/DeathPanel/Shop/Caption")->get<Text>()->text, "TIENDA");
  for (const char* tag : {tags::kEffectSound, tags::kJumpSound, tags::kJumperSound})
    EXPECT_FALSE(engine().world().findWithTag(tag)->get<AudioSource>()->enabled()) << tag;

  // The same app goes on to the next scene, so the load has to read the language again and not
  // keep the Spanish of the run.
  engine().store().setInt(keys::kLanguage, 4);
  ASSERT_EQ(app->load(2), "");
  frames();
  EXPECT_EQ(find("Tutorial/Panel/Safe/Tilt/Text")->get<Text>()->text,
            "Neigen Sie das Telefon, um die Spielfigur zu bewegen");
  EXPECT_EQ(find("Tutorial/Panel/Safe/Drag/Text")->get<Text>()->text,
            "Bewegen Sie den Finger, um die Spielfigur zu bewegen");
}

}  // namespace
}  // namespace sky
