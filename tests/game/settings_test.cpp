/*
 * Checks that stored settings for music, effects, graphics and input take effect when a scene
 * loads, and that the settings buttons write them back. The fixture registers one scene under
 * three build indices, so a difference between loads comes from the index or the store and not
 * from the scene's content. A test writes the store, calls load, which builds the scene and runs
 * one frame, and then inspects sources, buttons, quality level or label. Button handlers are
 * invoked by name through HandlerBinding.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/menus/s_m_audio.h"
#include "game/menus/s_m_input_manager.h"
#include "game/menus/s_m_texture.h"
#include "game/run/player.h"
#include "tests/audio/audio_fixture.h"

namespace sky {
namespace {

// One scene under build indices 0 (menu), 1 (run) and 2 (tutorial): the four tagged sources (the
// music plays from its load), the settings' behaviours and their buttons.
struct SettingsTest : ::testing::Test {
  std::unique_ptr<Engine> e;
  // Each load runs build again and overwrites these pointers, so read them after load and do not
  // keep copies across loads.
  S_M_Audio* audio = nullptr;
  S_M_Texture* graphics = nullptr;
  S_M_Input_MAnager* input = nullptr;
  AudioSource *music = nullptr, *effects = nullptr, *jump = nullptr, *jumper = nullptr, *chime = nullptr;

  SettingsTest() {
    e = std::make_unique<Engine>();
    e->log().setEcho(false);
    e->addSystem(std::make_unique<AudioSystem>(e->log(), AudioConfig{test::soundDir(), false}));
    for (int index : {0, 1, 2}) e->scenes().add(index, "scene", [this](Engine& en) { build(en); });
    // Stored graphics values lead to level 4 or 1, so 0 marks a level that nothing has touched.
    e->quality().setLevel(0);
  }

  // The tag also serves as the object's name.
  AudioSource& source(Engine& en, const char* tag, const char* clip) {
    GameObject& o = en.world().create(tag);
    o.setTag(tag);
    auto& s = o.add<AudioSource>();
    s.clip = clip;
    return s;
  }
  ObjectRef button(Engine& en, const char* name, bool shown) {
    GameObject& o = en.world().create(name);
    o.setActive(shown);
    return ObjectRef(o);
  }
  void build(Engine& en) {
    music = &source(en, tags::kMusicMenu, "music");
    music->loop = music->playOnLoad = true;
    effects = &source(en, tags::kEffectSound, "click");
    jump = &source(en, tags::kJumpSound, "jump");
    jumper = &source(en, tags::kJumperSound, "spring");
    chime = &source(en, "Chime", "coin");
    // playmusic plays the chime when the scene starts, so chime->plays() tells whether the start
    // sound was let through.
    en.world().create("StartSound").add<playmusic>().audio_ = Ref<AudioSource>(*chime);
    audio = &en.world().create("Audio").add<S_M_Audio>();
    // The "on" buttons start shown and the "off" ones hidden, which is the look of a fresh
    // install; a changed pair therefore comes from the settings.
    audio->ButtonOnMusic = button(en, "OnMusic", true);
    audio->ButtonOffMusic = button(en, "OffMusic", false);
    audio->ButtonOnSound = button(en, "OnSound", true);
    audio->ButtonOffSound = button(en, "OffSound", false);
    graphics = &en.world().create("Graphics").add<S_M_Texture>();
    graphics->ButtonHigh = button(en, "High", true);
    graphics->ButtonLow = button(en, "Low", false);
    input = &en.world().create("Input").add<S_M_Input_MAnager>();
    input->Input_String_Text = Ref<Text>(en.world().create("Label").add<Text>());
  }
  // An empty message means the load succeeded. The frame after it gives the new scene's behaviours
  // a chance to apply the settings before the test looks.
  void load(int index) {
    EXPECT_EQ(e->loadSceneNow(index).message(), "");
    e->frame(1.0 / 60);
  }
  Store& store() { return e->store(); }
  static bool shown(const ObjectRef& r) { return r.get()->activeSelf(); }
  // Keeps the Info lines but drops those that mention "sound", so that audio messages do not mix
  // with the graphics value that the tests compare.
  std::vector<std::string> logged() {
    std::vector<std::string> out;
    for (auto& line : e->log().take())
      if (line.level == LogLevel::Info && line.text.find("sound") == std::string::npos)
        out.push_back(line.text);
    return out;
  }
};

TEST_F(SettingsTest, AFreshInstallChangesNothing) {
  for (int scene : {0, 1}) {
    load(scene);
    EXPECT_TRUE(music->isPlaying()) << scene;
    EXPECT_FALSE(music->isPaused()) << scene;
    for (AudioSource* s : {effects, jump, jumper}) EXPECT_TRUE(s->enabled()) << scene;
    EXPECT_TRUE(shown(audio->ButtonOnMusic));
    EXPECT_FALSE(shown(audio->ButtonOffMusic));
    EXPECT_TRUE(shown(graphics->ButtonHigh));
    EXPECT_FALSE(shown(graphics->ButtonLow));
    EXPECT_EQ(e->quality().level(), 0) << "the platform's level stays";
    EXPECT_EQ(chime->plays(), 1) << "effects count as on";
    EXPECT_EQ(input->Input_String_Text->text, "TOUCHPAD");
    EXPECT_FALSE(store().getInt(keys::kMusic, 0) || store().getInt(keys::kEffects, 0) ||
                 store().getInt(keys::kGraphics, 0))
        << "nothing is written";
  }
}

// For this key 1 means off and 2 means on, while an absent key counts as on. Loading must apply
// the 1 without rewriting it.
TEST_F(SettingsTest, MusicOffPausesTheMusicInEveryScene) {
  store().setInt(keys::kMusic, 1);
  for (int scene : {0, 1, 2}) {
    load(scene);
    EXPECT_TRUE(music->isPaused()) << scene;
    EXPECT_FALSE(shown(audio->ButtonOnMusic)) << scene;
    EXPECT_TRUE(shown(audio->ButtonOffMusic)) << scene;
    EXPECT_EQ(store().getInt(keys::kMusic, 0), 1);
  }
  ASSERT_TRUE(HandlerBinding({ObjectRef(audio->gameObject()), "UnPauseMusic"}).invoke());
  EXPECT_FALSE(music->isPaused());
  EXPECT_EQ(store().getInt(keys::kMusic, 0), 2);
  // The second call finds the music already playing and must still leave 2 in the store.
  ASSERT_TRUE(HandlerBinding({ObjectRef(audio->gameObject()), "UnPauseMusic"}).invoke());
  EXPECT_EQ(store().getInt(keys::kMusic, 0), 2) << "whatever the source's state";
}

// The chime is not one of the sources tagged as effects, yet it must be disabled too. Its play
// count of 0 shows that the switch holds back the start sound as well, while the music stays
// untouched.
TEST_F(SettingsTest, EffectsOffDisablesEveryEffectSourceInEveryScene) {
  // The tutorial (2) is a whole run: its jumps, like every other effect, obey the switch too.
  store().setInt(keys::kEffects, 1);
  for (int scene : {1, 0, 2}) {
    load(scene);
    for (AudioSource* s : {effects, jump, jumper, chime})
      EXPECT_FALSE(s->enabled()) << scene << " " << s->clip;
    EXPECT_TRUE(music->enabled()) << scene;
    EXPECT_TRUE(music->isPlaying()) << "the music has its own switch";
    EXPECT_TRUE(shown(audio->ButtonOffSound)) << scene;
    EXPECT_FALSE(shown(audio->ButtonOnSound)) << scene;
    EXPECT_EQ(chime->plays(), 0) << scene;
  }
  ASSERT_TRUE(HandlerBinding({ObjectRef(audio->gameObject()), "UnPauseSound"}).invoke());
  EXPECT_EQ(store().getInt(keys::kEffects, 0), 2);
  for (AudioSource* s : {effects, jump, jumper, chime}) EXPECT_TRUE(s->enabled()) << s->clip;
}

// The value 3 is neither off (1) nor on (2). The sources stay enabled because just 1 disables
// them, but the start sound plays for 0 or 2 alone and so stays silent.
TEST_F(SettingsTest, AValueTheSwitchesNeverWriteAppliesNothingYetSilencesTheStartSound) {
  store().setInt(keys::kEffects, 3);
  store().setInt(keys::kMusic, 3);
  load(1);
  for (AudioSource* s : {effects, jump, jumper}) EXPECT_TRUE(s->enabled());
  EXPECT_FALSE(music->isPaused());
  EXPECT_EQ(chime->plays(), 0);
  EXPECT_EQ(store().getInt(keys::kEffects, 0), 3);

  for (int on : {0, 2}) {
    store().setInt(keys::kEffects, on);
    load(0);
    EXPECT_EQ(chime->plays(), 1) << on;
  }
}

// A stored 1 gives level 4 and a stored 2 gives level 1, in scenes 0 and 1. For a stored 2, scene
// 0 also swaps the buttons, while scene 1 leaves High shown. Scene 2 and the unknown value 3
// change nothing and log nothing.
TEST_F(SettingsTest, GraphicsAppliesInTheMenuWithItsButtonsAndInTheRunWithout) {
  struct Case {
    int stored, scene;
    int level;  // -1: untouched
    bool highShown;
    const char* logged;
  };
  const Case cases[] = {
      {1, 1, 4, true, "1"}, {2, 1, 1, true, "2"}, {1, 0, 4, true, "1"}, {2, 0, 1, false, "2"},
      {1, 2, -1, true, ""}, {3, 0, -1, true, ""}, {3, 1, -1, true, ""},
  };
  for (const Case& c : cases) {
    store().setInt(keys::kGraphics, c.stored);
    // Reset for each case, or the level set by the case before would pass for this one's result.
    e->quality().setLevel(0);
    load(c.scene);
    const std::string what = "GRAPHICS " + std::to_string(c.stored) + " in scene " + std::to_string(c.scene);
    EXPECT_EQ(e->quality().level(), c.level < 0 ? 0 : c.level) << what;
    EXPECT_EQ(shown(graphics->ButtonHigh), c.highShown) << what;
    EXPECT_EQ(shown(graphics->ButtonLow), !c.highShown) << what;
    const auto lines = logged();
    EXPECT_EQ(lines, c.logged[0] ? std::vector<std::string>{c.logged} : std::vector<std::string>{}) << what;
  }
}

TEST_F(SettingsTest, TheInputLabelNamesTheAccelerometerForAnyValueButZero) {
  for (int stored : {0, 1, 5}) {
    store().setInt(keys::kInput, stored);
    load(0);
    EXPECT_EQ(input->Input_String_Text->text, stored ? "ACCELEROMETER" : "TOUCHPAD") << stored;
  }
}

// The label treats any value but zero as the accelerometer, while the player does not steer by it
// for 5. The gyroscope is switched on beforehand, so finding it off shows that the player's start
// turned it off.
TEST_F(SettingsTest, InputFiveLabelsTheAccelerometerButRunsSteerByTouch) {
  store().setInt(keys::kInput, 5);
  load(0);
  e->input().setGyroEnabled(true);
  Player* player = nullptr;
  e->batch([&] { player = &e->world().create("Player_Blue").add<Player>(); });
  e->frame(1.0 / 60);
  EXPECT_FALSE(player->activateGiro);
  EXPECT_FALSE(e->input().gyroEnabled());
}

TEST_F(SettingsTest, TheInputButtonsSetTheKeyTheLabelAndTheGyroscope) {
  load(0);
  input->Input_String_Text = {};  // no label: the rest happens all the same
  ASSERT_TRUE(HandlerBinding({ObjectRef(input->gameObject()), "ChangeaAaccelerometer"}).invoke());
  // The default of -1 tells a value that was written from one that is absent, which matters below
  // where the expected value is 0.
  EXPECT_EQ(store().getInt(keys::kInput, -1), 1);
  EXPECT_TRUE(e->input().gyroEnabled());
  // A label is put back so that the second handler's text can be checked as well.
  input->Input_String_Text = Ref<Text>(e->world().create("Label2").add<Text>());
  ASSERT_TRUE(HandlerBinding({ObjectRef(input->gameObject()), "ChangeaTouchPad"}).invoke());
  EXPECT_EQ(store().getInt(keys::kInput, -1), 0);
  EXPECT_FALSE(e->input().gyroEnabled());
  EXPECT_EQ(input->Input_String_Text->text, "TOUCHPAD");
}

}  // namespace
}  // namespace sky
