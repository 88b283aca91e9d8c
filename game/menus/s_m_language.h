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
  SKY_FIELD(Ref<S_GameInstance>, GM_);  // the persistent instance found on start; may be empty

 public:
  SKY_FIELD(Ref<Text>, Play_Button_Text);
  SKY_FIELD(Ref<Text>, Play_2_Button_Text);
  SKY_FIELD(Ref<Text>, Play_3_Button_Text);
  SKY_FIELD(Ref<Text>, Play_4_Button_Text);
  SKY_FIELD(Ref<Text>, Play_5_Button_Text);
  SKY_FIELD(Ref<Text>, Play_6_Button_Text);
  SKY_FIELD(Ref<Text>, Play_7_Button_Text);
  SKY_FIELD(Ref<Text>, Language_Tag_Text);
  SKY_FIELD(Ref<Text>, Graphics_Tag_Text);
  SKY_FIELD(Ref<Text>, Effects_Tag_Text);
  SKY_FIELD(Ref<Text>, Music_Tag_Text);
  SKY_FIELD(Ref<Text>, Language_Box_Tag_Text);
  SKY_FIELD(Ref<Text>, Language_String_Text);
  SKY_FIELD(Ref<Text>, Settings_Tag_Text);
  SKY_FIELD(Ref<Text>, High_Box_Tag_Text);
  SKY_FIELD(Ref<Text>, Low_String_Text);
  SKY_FIELD(Ref<Text>, Shop_String_Text);
  SKY_FIELD(Ref<Text>, ModeGame_Settings_String_Text);
  SKY_FIELD(Ref<Text>, Credits_1);
  SKY_FIELD(Ref<Text>, Credits_2);
  SKY_FIELD(Ref<Text>, Confirm_);
  SKY_FIELD(Ref<Text>, Mode_String_Text);
  SKY_FIELD(Ref<Text>, Tutorial_String_Text);
  SKY_FIELD(Ref<Text>, Tutorial_2_String_Text);
  SKY_FIELD(Ref<Text>, Upgrades_String_Text);
  SKY_FIELD(Ref<Text>, Upgrades_1_String_Text);
  SKY_FIELD(Ref<Text>, Upgrades_2_String_Text);
  SKY_FIELD(Ref<Text>, Accelerometro_String_Text);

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

  void describeHandlers(Describer& d) override;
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
