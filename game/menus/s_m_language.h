#pragma once
#include "engine/core/engine.h"
#include "engine/render/text.h"

namespace sky {

class S_GameInstance;

/// The interface texts in French, English, Spanish or German. On start it applies the stored
/// language, or on first use the device's (anything else counts as English) and stores it. A
/// language change writes only the texts of this behaviour, in groups: the settings group when
/// `Language_Tag_Text` is set, the mode label when set, the shop group always, the tutorial group
/// when `Tutorial_String_Text` is set, the accelerometer label when set.
class S_M_Language : public Behaviour {
  SKY_COMPONENT(S_M_Language)

 private:
  Ref<S_GameInstance> GM_;  // the persistent instance found on start; may be empty

 public:
  Ref<Text> Play_Button_Text, Play_2_Button_Text, Play_3_Button_Text, Play_4_Button_Text, Play_5_Button_Text,
      Play_6_Button_Text, Play_7_Button_Text;
  Ref<Text> Language_Tag_Text, Graphics_Tag_Text, Effects_Tag_Text, Music_Tag_Text, Language_Box_Tag_Text,
      Language_String_Text, Settings_Tag_Text, High_Box_Tag_Text, Low_String_Text, Shop_String_Text,
      ModeGame_Settings_String_Text, Credits_1, Credits_2, Confirm_, Mode_String_Text, Tutorial_String_Text,
      Tutorial_2_String_Text, Upgrades_String_Text, Upgrades_1_String_Text, Upgrades_2_String_Text,
      Accelerometro_String_Text;

  /// Language numbers as stored under "LANGUAGE".
  enum Number { kFrench = 1, kEnglish = 2, kSpanish = 3, kGerman = 4 };
  /// The text of `field` (a name of the 28 above) in language `number`; "" when either is unknown.
  static const char* textOf(std::string_view field, int number);

  void onStart() override;
  void ChangeLanguageFrench() { apply(kFrench); }
  void ChangeLanguageEnglish() { apply(kEnglish); }
  void ChangeLanguageSpanish() { apply(kSpanish); }
  void ChangeLanguageDeutsch() { apply(kGerman); }
  /// Applies the stored language again; a stored number outside 1..4 changes nothing.
  void ChangeLanguage();

  void describe(Describer& d) override;
  /// The groups that are written must be whole: the shop group always, the settings group when
  /// `Language_Tag_Text` is set, the tutorial pair when `Tutorial_String_Text` is set.
  void check(std::vector<std::string>& errors) const override;

 private:
  using TextField = Ref<Text> S_M_Language::*;
  void apply(int number);
  template <size_t N>
  void write(const TextField (&group)[N], int number);
};

}  // namespace sky
