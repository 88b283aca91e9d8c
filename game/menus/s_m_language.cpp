/*
 * Translates the menu texts from one static table, whose rows tie a field's name and member
 * pointer to its four texts. Start-up and the change handlers lead to apply, which passes the
 * field groups to write and then stores the language number. A field listed in a group must also
 * have a table row, because write and check look it up there without testing the result.
 */
#include "game/menus/s_m_language.h"

#include "game/common/keys.h"
#include "game/menus/scene_flow.h"

namespace sky {

namespace {
using L = S_M_Language;

// Every text field in declaration order, with its texts in French (1), English (2), Spanish (3) and
// German (4), written exactly as the players read them.
struct Entry {
  const char* name;
  // A member pointer rather than an address, so one table serves whichever instance reads it
  // through this->*field.
  Ref<Text> L::*field;
  // Indexed by language number minus 1: Spanish is 3 and reads text[2]. The order must therefore
  // follow the Number enum.
  const char* text[4];
};
// Name and member pointer come from the same token, so the two cannot disagree.
#define SKY_PLAY(f)                                    \
  {                                                    \
#f, &L::f, { "JOUER", "PLAY", "JUGAR", "SPIELEN" } \
  }
#define SKY_UPGRADE(f)                                                                                 \
  {                                                                                                    \
#f, &L::f, {                                                                                       \
      "Durée d'utilisation", "Upgrade use time", "Mejorar el tiempo de uso", "Nutzungszeit verbessern" \
    }                                                                                                  \
  }
// Both lookups scan for a match, so row order is free, but a second row for the same field would
// never be reached.
const Entry kEntries[] = {
    SKY_PLAY(Play_Button_Text),
    SKY_PLAY(Play_2_Button_Text),
    SKY_PLAY(Play_3_Button_Text),
    SKY_PLAY(Play_4_Button_Text),
    SKY_PLAY(Play_5_Button_Text),
    SKY_PLAY(Play_6_Button_Text),
    SKY_PLAY(Play_7_Button_Text),
    {"Language_Tag_Text", &L::Language_Tag_Text, {"LANGUE", "LANGUAGE", "IDIOMA", "SPRACHE"}},
    {"Graphics_Tag_Text", &L::Graphics_Tag_Text, {"GRAPHIQUES", "GRAPHICS", "GRÁFICOS", "GRAFIK"}},
    {"Effects_Tag_Text", &L::Effects_Tag_Text, {"BRUITAGES", "SFX", "EFECTOS", "SOUNDEFFEKTE"}},
    {"Music_Tag_Text", &L::Music_Tag_Text, {"MUSIQUE", "MUSIC", "MÚSICA", "MUSIK"}},
    {"Language_Box_Tag_Text", &L::Language_Box_Tag_Text, {"LANGUE", "LANGUAGE", "IDIOMA", "SPRACHE"}},
    {"Language_String_Text", &L::Language_String_Text, {"FRANÇAIS", "ENGLISH", "ESPAÑOL", "DEUTSCH"}},
    {"Settings_Tag_Text", &L::Settings_Tag_Text, {"PARAMÈTRES", "SETTINGS", "AJUSTES", "EINSTELLUNGEN"}},
    {"High_Box_Tag_Text", &L::High_Box_Tag_Text, {"ÉLEVÉS", "HIGH", "ALTOS", "HOCH"}},
    {"Low_String_Text", &L::Low_String_Text, {"BAS", "LOW", "BAJOS", "NIEDRIG"}},
    {"Shop_String_Text", &L::Shop_String_Text, {"BOUTIQUE", "SHOP", "TIENDA", "SHOP"}},
    {"ModeGame_Settings_String_Text",
     &L::ModeGame_Settings_String_Text,
     {"MODE DE JEU", "GAME MODE", "MODO DE JUEGO", "SPIELMODUS"}},
    {"Credits_1", &L::Credits_1, {"CRÉDITS", "CREDITS", "CRÉDITOS", "CREDITS"}},
    {"Credits_2", &L::Credits_2, {"CRÉDITS", "CREDITS", "CRÉDITOS", "CREDITS"}},
    {"Confirm_", &L::Confirm_, {"Êtes-vous sûr ?", "Are you sure?", "¿Estás seguro?", "Sind Sie sicher?"}},
    {"Mode_String_Text", &L::Mode_String_Text, {"MODE", "MODE", "MODO", "MODE"}},
    {"Tutorial_String_Text",
     &L::Tutorial_String_Text,
     {"Inclinez votre téléphone pour déplacer le joueur", "Tilt your phone to move the player",
      "Inclina tu móvil para mover al jugador", "Neigen Sie das Telefon, um die Spielfigur zu bewegen"}},
    {"Tutorial_2_String_Text",
     &L::Tutorial_2_String_Text,
     {"Déplacez votre doigt pour déplacer le joueur", "Move your finger to move the player",
      "Mueve el dedo para mover al jugador", "Bewegen Sie den Finger, um die Spielfigur zu bewegen"}},
    SKY_UPGRADE(Upgrades_String_Text),
    SKY_UPGRADE(Upgrades_1_String_Text),
    SKY_UPGRADE(Upgrades_2_String_Text),
    {"Accelerometro_String_Text",
     &L::Accelerometro_String_Text,
     {"Accéléromètre", "Accelerometer", "Acelerómetro", "Beschleunigungssensor"}},
};
#undef SKY_UPGRADE
#undef SKY_PLAY

// The groups, each in the order a language change writes it.
constexpr Ref<Text> L::*kSettingsGroup[] = {&L::Language_Tag_Text,
                                            &L::Play_Button_Text,
                                            &L::Play_2_Button_Text,
                                            &L::Play_3_Button_Text,
                                            &L::Play_4_Button_Text,
                                            &L::Play_5_Button_Text,
                                            &L::Play_6_Button_Text,
                                            &L::Play_7_Button_Text,
                                            &L::Graphics_Tag_Text,
                                            &L::Effects_Tag_Text,
                                            &L::Music_Tag_Text,
                                            &L::Language_Box_Tag_Text,
                                            &L::Language_String_Text,
                                            &L::Settings_Tag_Text,
                                            &L::High_Box_Tag_Text,
                                            &L::Low_String_Text,
                                            &L::Credits_1,
                                            &L::Credits_2,
                                            &L::ModeGame_Settings_String_Text};
constexpr Ref<Text> L::*kModeLabel[] = {&L::Mode_String_Text};
// apply writes this group with no leading field to test, which is why check demands all five.
constexpr Ref<Text> L::*kShopGroup[] = {&L::Shop_String_Text, &L::Confirm_, &L::Upgrades_String_Text,
                                        &L::Upgrades_1_String_Text, &L::Upgrades_2_String_Text};
constexpr Ref<Text> L::*kTutorialGroup[] = {&L::Tutorial_String_Text, &L::Tutorial_2_String_Text};
constexpr Ref<Text> L::*kAccelerometerLabel[] = {&L::Accelerometro_String_Text};

const Entry* entryOf(Ref<Text> L::*field) {
  for (const Entry& e : kEntries)
    if (e.field == field) return &e;
  return nullptr;
}
}  // namespace

// The number is tested before the scan because it becomes an array index: 0 or 5 returns "" at
// once, while 2 with "Music_Tag_Text" reads text[1], "MUSIC".
const char* S_M_Language::textOf(std::string_view field, int number) {
  if (number < kFrench || number > kGerman) return "";
  for (const Entry& e : kEntries)
    if (field == e.name) return e.text[number - 1];
  return "";
}

// The strings stand apart from the method names, so renaming a method leaves its registered name
// as it was.
void S_M_Language::describeHandlers(Describer& d) {
  d.handler("ChangeLanguageFrench", [this] { ChangeLanguageFrench(); });
  d.handler("ChangeLanguageEnglish", [this] { ChangeLanguageEnglish(); });
  d.handler("ChangeLanguageSpanish", [this] { ChangeLanguageSpanish(); });
  d.handler("ChangeLanguageDeutsch", [this] { ChangeLanguageDeutsch(); });
  d.handler("ChangeLanguage", [this] { ChangeLanguage(); });
}

// Adds one message per unset field instead of stopping at the first. The mode and accelerometer
// labels are left out, as each is alone in its group and apply skips it when unset.
void S_M_Language::check(std::vector<std::string>& errors) const {
  auto require = [&](auto& group, const char* why) {
    for (Ref<Text> L::*field : group)
      if (!(this->*field).object())
        errors.push_back(gameObject().path() + ": S_M_Language." + entryOf(field)->name + " is not set (" +
                         why + ")");
  };
  require(kShopGroup, "the shop texts are written in every language change");
  // These tests repeat the guards in apply; changing one side alone would report fields that are
  // not written, or miss some that are.
  if (Language_Tag_Text.object())
    require(kSettingsGroup, "Language_Tag_Text is set, so the settings group is written");
  if (Tutorial_String_Text.object())
    require(kTutorialGroup, "Tutorial_String_Text is set, so both tutorial texts are written");
}

void S_M_Language::onStart() {
  GM_ = S_GameInstance::instance;
  if (S_GameInstance* gm = GM_.get()) gm->S_M_Language_ = Ref<S_M_Language>(this);
  // Zero means no language has been stored yet, and only then is the device's language consulted.
  // Any other value goes to ChangeLanguage, so a stored 7 leaves texts and store alone and does
  // not fall back to the device.
  if (engine().store().getInt(keys::kLanguage, 0) != 0) {
    ChangeLanguage();
    return;
  }
  switch (engine().device().language()) {
    case Language::French:
      ChangeLanguageFrench();
      break;
    case Language::Spanish:
      ChangeLanguageSpanish();
      break;
    case Language::German:
      ChangeLanguageDeutsch();
      break;
    default:  // English, and every language the game has no texts for
      ChangeLanguageEnglish();
      break;
  }
}

void S_M_Language::ChangeLanguage() {
  // The default 0 lies below kFrench, so with nothing stored this does nothing. The range test
  // also keeps write's index inside the four texts.
  const int stored = engine().store().getInt(keys::kLanguage, 0);
  if (stored >= kFrench && stored <= kGerman) apply(stored);
}

// N is deduced from the group, 5 for kShopGroup for instance. The number must already be 1..4, as
// it is not checked here. An unset text is skipped and the rest of the group is still written.
template <size_t N>
void S_M_Language::write(const TextField (&group)[N], int number) {
  for (TextField field : group)
    if (Text* t = (this->*field).get()) t->text = entryOf(field)->text[number - 1];
}

// Each guard tests one field on behalf of its whole group: without Language_Tag_Text none of the
// 19 settings texts change, even those that are set.
void S_M_Language::apply(int number) {
  if (Language_Tag_Text.object()) write(kSettingsGroup, number);
  if (Mode_String_Text.object()) write(kModeLabel, number);
  write(kShopGroup, number);
  if (Tutorial_String_Text.object()) write(kTutorialGroup, number);
  if (Accelerometro_String_Text.object()) write(kAccelerometerLabel, number);
  // Runs whichever groups were skipped, so the choice is kept even in a scene that shows few of
  // the texts.
  engine().store().setInt(keys::kLanguage, number);
}

}  // namespace sky
