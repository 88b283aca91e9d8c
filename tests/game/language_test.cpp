/*
 * Checks which language the menu texts end up in and that the choice is stored as a number. A test
 * gets an engine with an empty store from fresh(), may seed the store or unset some texts, then
 * calls make(), which wires the behaviour and runs the frame that applies the language. Seeding
 * after make() would come too late for that first application. Results are read from the text
 * objects and the store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/keys.h"
#include "game/menus/s_m_language.h"
#include "game/menus/scene_flow.h"

namespace sky {
namespace {

// A behaviour with every text set unless told otherwise; texts start as the scene wrote them ("-").
struct LanguageTest : ::testing::Test {
  std::unique_ptr<Engine> e;
  // Points into the world owned by e, so it is dead once the engine is replaced; fresh() clears it
  // first.
  S_M_Language* language = nullptr;

  LanguageTest() { fresh(); }
  // A new engine with an empty store.
  void fresh() {
    language = nullptr;
    // Destroys the old engine before the new one is built; assignment alone would build the new
    // one while the old still lived.
    e.reset();
    e = std::make_unique<Engine>();
    e->log().setEcho(false);
  }
  Engine& engine() { return *e; }

  Ref<Text> text(const std::string& name) {
    Text& t = engine().world().create(name).add<Text>();
    t.text = "-";
    return Ref<Text>(t);
  }
  void make(Language device, bool withInstance = false) {
    engine().device().setLanguage(device);
    engine().batch([&] {
      // Created in the same batch as the behaviour, so the instance is there when the frame below
      // starts them.
      if (withInstance) engine().world().create("GameInstance").add<S_GameInstance>();
      language = &engine().world().create("Language").add<S_M_Language>();
      S_M_Language& l = *language;
      for (Ref<Text>* f : {&l.Play_Button_Text,
                           &l.Play_2_Button_Text,
                           &l.Play_3_Button_Text,
                           &l.Play_4_Button_Text,
                           &l.Play_5_Button_Text,
                           &l.Play_6_Button_Text,
                           &l.Play_7_Button_Text,
                           &l.Language_Tag_Text,
                           &l.Graphics_Tag_Text,
                           &l.Effects_Tag_Text,
                           &l.Music_Tag_Text,
                           &l.Language_Box_Tag_Text,
                           &l.Language_String_Text,
                           &l.Settings_Tag_Text,
                           &l.High_Box_Tag_Text,
                           &l.Low_String_Text,
                           &l.Shop_String_Text,
                           &l.ModeGame_Settings_String_Text,
                           &l.Credits_1,
                           &l.Credits_2,
                           &l.Confirm_,
                           &l.Mode_String_Text,
                           &l.Tutorial_String_Text,
                           &l.Tutorial_2_String_Text,
                           &l.Upgrades_String_Text,
                           &l.Upgrades_1_String_Text,
                           &l.Upgrades_2_String_Text,
                           &l.Accelerometro_String_Text})
        *f = text("T");
      // Must follow the loop, which sets every reference.
      if (unsetLanguageTag) l.Language_Tag_Text = {};
      if (unsetTutorial) l.Tutorial_String_Text = {};
    });
    engine().frame(1.0 / 60);
  }
  std::string of(Ref<Text>& t) { return t.get()->text; }
  // The fallback of -1 tells an absent key from the numbers the tests expect.
  int stored() { return engine().store().getInt(keys::kLanguage, -1); }

  // Read by make(), so a test sets them before calling it.
  bool unsetLanguageTag = false, unsetTutorial = false;
};

TEST_F(LanguageTest, AFreshStoreTakesTheDeviceLanguageAndKeepsIt) {
  struct Case {
    Language device;
    int number;
    const char* play;
    const char* settings;
  };
  const Case cases[] = {
      {Language::French, 1, "JOUER", "PARAMÈTRES"}, {Language::English, 2, "PLAY", "SETTINGS"},
      {Language::Spanish, 3, "JUGAR", "AJUSTES"},   {Language::German, 4, "SPIELEN", "EINSTELLUNGEN"},
      {Language::Other, 2, "PLAY", "SETTINGS"},  // a language the game has no texts for
  };
  for (const Case& c : cases) {
    // The previous row's number would otherwise win over the device: after the French row the
    // store holds 1, and an English device would still show JOUER.
    fresh();
    make(c.device);
    EXPECT_EQ(of(language->Play_7_Button_Text), c.play) << languageName(c.device);
    EXPECT_EQ(of(language->Settings_Tag_Text), c.settings) << languageName(c.device);
    EXPECT_EQ(stored(), c.number) << languageName(c.device);
  }
}

TEST_F(LanguageTest, TextsAreWrittenExactlyAccentsIncluded) {
  struct Case {
    const char* field;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"Tutorial_String_Text", 2, "Tilt your phone to move the player"},
      {"Tutorial_String_Text", 1, "Inclinez votre téléphone pour déplacer le joueur"},
      {"Tutorial_2_String_Text", 4, "Bewegen Sie den Finger, um die Spielfigur zu bewegen"},
      {"Music_Tag_Text", 3, "MÚSICA"},
      {"Language_String_Text", 1, "FRANÇAIS"},
      {"Language_String_Text", 3, "ESPAÑOL"},
      {"Confirm_", 3, "¿Estás seguro?"},
      {"Confirm_", 1, "Êtes-vous sûr ?"},
      {"ModeGame_Settings_String_Text", 2, "GAME MODE"},
      {"Settings_Tag_Text", 1, "PARAMÈTRES"},
      {"Graphics_Tag_Text", 3, "GRÁFICOS"},
      {"Low_String_Text", 1, "BAS"},
      {"Low_String_Text", 4, "NIEDRIG"},
      {"Credits_1", 1, "CRÉDITS"},
      {"Accelerometro_String_Text", 1, "Accéléromètre"},
      {"Upgrades_2_String_Text", 1, "Durée d'utilisation"},
      {"Shop_String_Text", 4, "SHOP"},
      {"Effects_Tag_Text", 2, "SFX"},
  };
  // The look-up takes a field name and a language number and needs no scene, so exact spellings
  // can be checked without make().
  for (const Case& c : cases) EXPECT_STREQ(S_M_Language::textOf(c.field, c.number), c.text) << c.field;
  // A number outside 1 to 4 gives an empty string, not null, which STREQ would tell apart.
  EXPECT_STREQ(S_M_Language::textOf("Confirm_", 5), "");
}

TEST_F(LanguageTest, AStoredLanguageWinsOverTheDeviceAndAnUnknownOneChangesNothing) {
  // Stored before make(), whose device is French, so JUGAR can only come from the store.
  engine().store().setInt(keys::kLanguage, 3);
  make(Language::French);
  EXPECT_EQ(of(language->Play_Button_Text), "JUGAR");
  EXPECT_EQ(of(language->Confirm_), "¿Estás seguro?");

  fresh();
  // 9 belongs to no language: the texts keep their placeholder, and the store keeps 9 rather than
  // taking German's 4.
  engine().store().setInt(keys::kLanguage, 9);
  make(Language::German);
  EXPECT_EQ(of(language->Play_Button_Text), "-");
  EXPECT_EQ(of(language->Shop_String_Text), "-");
  EXPECT_EQ(stored(), 9);
}

// Only the first text of two groups is unset, yet the others in them stay "-" although their
// references are set. The remaining texts checked turn German, and 4 is stored all the same.
TEST_F(LanguageTest, GroupsAreWrittenOnlyWhenTheirFirstTextIsSet) {
  unsetLanguageTag = true;
  unsetTutorial = true;
  make(Language::German);
  EXPECT_EQ(of(language->Play_Button_Text), "-") << "the settings group hangs on Language_Tag_Text";
  EXPECT_EQ(of(language->Settings_Tag_Text), "-");
  EXPECT_EQ(of(language->Tutorial_2_String_Text), "-") << "the tutorial pair hangs on Tutorial_String_Text";
  EXPECT_EQ(of(language->Mode_String_Text), "MODE");
  EXPECT_EQ(of(language->Upgrades_String_Text), "Nutzungszeit verbessern") << "the shop group always";
  EXPECT_EQ(of(language->Accelerometro_String_Text), "Beschleunigungssensor");
  EXPECT_EQ(stored(), 4);
}

TEST_F(LanguageTest, RegistersWithTheGameInstanceWhenThereIsOne) {
  make(Language::Spanish);
  // The instance is static, shared by all tests in the process, so this also relies on no earlier
  // engine's instance still being reachable.
  EXPECT_EQ(S_GameInstance::instance.get(), nullptr);
  EXPECT_EQ(of(language->Play_Button_Text), "JUGAR") << "applied all the same";

  fresh();
  make(Language::Spanish, true);
  ASSERT_NE(S_GameInstance::instance.get(), nullptr);
  EXPECT_EQ(S_GameInstance::instance->S_M_Language_.get(), language);
}

TEST_F(LanguageTest, ChangeLanguageReappliesTheStoredOne) {
  make(Language::English);
  // Calls the handler through its name; it leaves 3 in the store, as the last check shows.
  ASSERT_TRUE(HandlerBinding({ObjectRef(language->gameObject()), "ChangeLanguageSpanish"}).invoke());
  EXPECT_EQ(of(language->Low_String_Text), "BAJOS");
  // Wiping the text makes the second BAJOS proof that ChangeLanguage wrote it again, and with an
  // English device it must come from the stored 3.
  language->Low_String_Text.get()->text = "-";
  ASSERT_TRUE(HandlerBinding({ObjectRef(language->gameObject()), "ChangeLanguage"}).invoke());
  EXPECT_EQ(of(language->Low_String_Text), "BAJOS");
  EXPECT_EQ(stored(), 3);
}

TEST_F(LanguageTest, TheSceneCheckNamesAMissingShopText) {
  make(Language::English);
  // Cleared after the start, so the texts were already applied; every other reference is still
  // set, hence exactly one error.
  language->Confirm_ = {};
  std::vector<std::string> errors;
  language->validate(errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Confirm_"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace sky
