/*
 * Lays out the settings card and the two panels reached from it, and connects them to the menu's
 * managers. As a widget is made, a reference to it is stored in the manager or view that works
 * with it, so building the screen is also what fills those fields. Some texts have no such field
 * and get a key through localise instead. Two-state settings are pairs of buttons in one spot, one
 * of which starts inactive. The language box and the credits are built before the rows, because
 * the buttons that open them need the finished panels.
 */
#include <string>

#include "content/menu/menu_parts.h"
#include "game/menus/menu_buttons.h"
#include "game/menus/texts.h"

namespace sky::menu {

namespace {
constexpr Vec2 kCard{1000, 1480};
// A 440 wide button centred 245 from the middle covers 25 to 465, which leaves 50 between the
// columns and 35 to the edge of the 1000 wide card.
constexpr float kColumn = 245;  // centre of a half-width column
constexpr Vec2 kTagBox{440, 70};
constexpr Vec2 kHalfButton{440, 140};
constexpr Vec2 kWideButton{880, 140};

Text& tag(UiKit& kit, GameObject& card, std::string name, std::string content, Vec2 size, Vec2 position) {
  Text& t = textBox(kit, card, std::move(name), std::move(content), kTop, size, position);
  // A setting's name has to stay on one line: the buttons start 15 below the tag's box, so a
  // second line would run into them.
  t.wrap = false;
  return t;
}

// A switch shown as two buttons in one place; only the one for the current state shows.
Button& switchButton(UiKit& kit, GameObject& card, std::string name, std::string_view icon, float x, float y,
                     ButtonKind kind, std::initializer_list<HandlerBinding> calls) {
  // The icon button gets an empty binding because callsAll sets onClick itself.
  return callsAll(iconButton(kit, card, std::move(name), icon, {}, kTop, {x, y}, kind), calls);
}

void languageAndGraphics(UiKit& kit, GameObject& card, Managers& m, GameObject& languageBox) {
  S_M_Language& text = m.language;
  text.Language_Tag_Text = Ref<Text>(tag(kit, card, "LanguageTag", "LANGUAGE", kTagBox, {-kColumn, -250}));
  Button& language = iconLabelButton(kit, card, "Language", "ui_icon_language", "ENGLISH", {}, kTop,
                                     kHalfButton, {-kColumn, -370}, ButtonKind::Secondary, 48);
  opens(language, languageBox);
  text.Language_String_Text = Ref<Text>(language.gameObject().findChild("Label")->get<Text>());

  text.Graphics_Tag_Text = Ref<Text>(tag(kit, card, "GraphicsTag", "GRAPHICS", kTagBox, {kColumn, -250}));
  S_M_Texture& g = m.graphics;
  // The face names the level in force while the first call asks for the other one: HIGH calls
  // GraphicsLow and LOW calls GraphicsHigh. The names look crossed, but swapping them would make a
  // press ask for the level already set.
  Button& high = callsAll(labelButton(kit, card, "ButtonHigh", "HIGH", {}, kTop, kHalfButton, {kColumn, -370},
                                      ButtonKind::Main, 52),
                          {call(g, "GraphicsLow"), call(g, "High_Tag")});
  Button& low = callsAll(labelButton(kit, card, "ButtonLow", "LOW", {}, kTop, kHalfButton, {kColumn, -370},
                                     ButtonKind::Secondary, 52),
                         {call(g, "GraphicsHigh"), call(g, "Low_Tag")});
  low.gameObject().setActive(false);  // the platform starts at its high level
  // Both buttons share one position, so one of them at a time should be active; the manager is
  // given both objects.
  g.ButtonHigh = ObjectRef(high.gameObject());
  g.ButtonLow = ObjectRef(low.gameObject());
  text.High_Box_Tag_Text = Ref<Text>(high.gameObject().findChild("Label")->get<Text>());
  text.Low_String_Text = Ref<Text>(low.gameObject().findChild("Label")->get<Text>());
}

void musicAndEffects(UiKit& kit, GameObject& card, Managers& m) {
  S_M_Language& text = m.language;
  S_M_Audio& a = m.audio;
  text.Music_Tag_Text = Ref<Text>(tag(kit, card, "MusicTag", "MUSIC", kTagBox, {-kColumn, -530}));
  // As with the graphics, the face is the current state and the press leaves it: ButtonOnMusic
  // calls PauseMusic, and ButtonOffMusic, in the same spot, calls UnPauseMusic.
  a.ButtonOnMusic =
      ObjectRef(switchButton(kit, card, "ButtonOnMusic", "ui_icon_music_on", -kColumn, -650, ButtonKind::Main,
                             {call(a, "PauseMusic"), call(a, "ButtonsMenuMusicOn")})
                    .gameObject());
  a.ButtonOffMusic =
      ObjectRef(switchButton(kit, card, "ButtonOffMusic", "ui_icon_music_off", -kColumn, -650,
                             ButtonKind::Secondary, {call(a, "UnPauseMusic"), call(a, "ButtonsMenuMusicOff")})
                    .gameObject());
  text.Effects_Tag_Text = Ref<Text>(tag(kit, card, "EffectsTag", "SFX", kTagBox, {kColumn, -530}));
  a.ButtonOnSound =
      ObjectRef(switchButton(kit, card, "ButtonOnSound", "ui_icon_effects_on", kColumn, -650,
                             ButtonKind::Main, {call(a, "PauseSound"), call(a, "ButtonsMenuSoundOn")})
                    .gameObject());
  a.ButtonOffSound =
      ObjectRef(switchButton(kit, card, "ButtonOffSound", "ui_icon_effects_off", kColumn, -650,
                             ButtonKind::Secondary, {call(a, "UnPauseSound"), call(a, "ButtonsMenuSoundOff")})
                    .gameObject());
  // A fresh install has both on.
  a.ButtonOffMusic->setActive(false);
  a.ButtonOffSound->setActive(false);
}

// The input mode: touch pad or accelerometer, as a choice whose mode in force shows selected; a
// device without an accelerometer shows that button unavailable, with a note.
void inputMode(UiKit& kit, GameObject& card, Managers& m) {
  S_M_Language& text = m.language;
  text.ModeGame_Settings_String_Text =
      Ref<Text>(tag(kit, card, "ModeTag", "GAME MODE", {900, 70}, {0, -800}));
  S_M_Input_MAnager& input = m.input;
  Button& touch = iconLabelButton(kit, card, "TouchPad", "ui_icon_touch", S_M_Input_MAnager::kTouchPadLabel,
                                  call(input, "ChangeaTouchPad"), kTop, kWideButton, {0, -920},
                                  ButtonKind::Secondary, 48);
  // This label is translated by key, while the accelerometer's label is handed to the language
  // manager through a field of its own.
  localise(*touch.gameObject().findChild("Label")->get<Text>(), "touchpad");
  Button& tilt = iconLabelButton(kit, card, "Accelerometer", "ui_icon_tilt", "Accelerometer",
                                 call(input, "ChangeaAaccelerometer"), kTop, kWideButton, {0, -1080},
                                 ButtonKind::Secondary, 44);
  text.Accelerometro_String_Text = Ref<Text>(tilt.gameObject().findChild("Label")->get<Text>());
  // The view sits on the input manager's object, outside the settings panel, which starts
  // inactive. It gets the buttons, marks, sprites and note through the fields set below.
  auto& view = m.input.gameObject().add<C_InputModeView>();
  view.touchPad = Ref<Button>(touch);
  view.accelerometer = Ref<Button>(tilt);
  Button* faces[] = {&touch, &tilt};
  ObjectRef* marks[] = {&view.touchPadMark, &view.accelerometerMark};
  // The two arrays run in parallel, index 0 for the touch pad and 1 for the accelerometer, so they
  // must be reordered together.
  for (int i = 0; i < 2; ++i) {
    GameObject& mark = kit.icon(faces[i]->gameObject(), "Selected", "ui_icon_check", {}, {}).gameObject();
    box(mark, kRight, {80, 80}, {-70, 7});
    mark.setActive(false);
    *marks[i] = ObjectRef(mark);
    // The mark is 80 wide and centred 70 from the right edge, so it reaches 110 inwards; ending
    // the label at 120 keeps a long text off it.
    faces[i]->gameObject().findChild("Label")->get<RectTransform>()->offsetMax = {-120, 0};
  }
  view.selected = kit.sprites().get("ui_button_main");
  view.selectedPressed = kit.sprites().get("ui_button_main_pressed");
  view.plain = kit.sprites().get("ui_button_secondary");
  view.plainPressed = kit.sprites().get("ui_button_secondary_pressed");
  // The note's box covers 1165 to 1225 below the card's top, between the accelerometer button,
  // which ends at 1150, and the credits button, which starts at 1270.
  Text& note = tag(kit, card, "NoAccelerometer", "", {900, 60}, {0, -1195});
  note.color = Color::rgb255(0x4a, 0x5a, 0x80);
  note.fontSize = 36;
  localise(note, "no_accelerometer");
  note.gameObject().setActive(false);
  view.unavailable = ObjectRef(note.gameObject());
}

// The four languages, each under its own name; choosing one closes the box.
GameObject& languageBox(UiKit& kit, GameObject& canvas, Managers& m) {
  GameObject& panel = modal(kit, canvas, "LanguageBox", {820, 1040});
  GameObject& card = cardOf(panel);
  m.language.Language_Box_Tag_Text = Ref<Text>(title(kit, card, "LANGUAGE"));
  closeButton(kit, panel);
  struct Choice {
    const char* name;
    const char* badge;
    const char* label;
    const char* handler;
  };
  // The labels are fixed words without a key, so players find their own language whichever one is
  // in force. The handler is looked up by name, and the German one ends in "Deutsch".
  const Choice choices[] = {{"French", "ui_lang_fr", "FRANÇAIS", "ChangeLanguageFrench"},
                            {"English", "ui_lang_en", "ENGLISH", "ChangeLanguageEnglish"},
                            {"Spanish", "ui_lang_es", "ESPAÑOL", "ChangeLanguageSpanish"},
                            {"German", "ui_lang_de", "DEUTSCH", "ChangeLanguageDeutsch"}};
  // The rows fall at -280, -455, -630 and -805, each 150 high with 25 between them. A fifth would
  // end at 1055, past the card's height of 1040.
  float y = -280;
  for (const Choice& c : choices) {
    Button& b = iconLabelButton(kit, card, c.name, c.badge, c.label, {}, kTop, {640, 150}, {0, y},
                                ButtonKind::Secondary, 52);
    // The C_Panel is added by hand because closes would take over onClick, and one press has two
    // things to do here: change the language, then close the box through this component.
    b.gameObject().add<C_Panel>().panel = ObjectRef(panel);
    callsAll(b, {call(m.language, c.handler), {ObjectRef(b.gameObject()), "Close"}});
    y -= 175;
  }
  return panel;
}

GameObject& credits(UiKit& kit, GameObject& canvas, Managers& m) {
  GameObject& panel = modal(kit, canvas, "CreditsPanel", {860, 960});
  GameObject& card = cardOf(panel);
  m.language.Credits_2 = Ref<Text>(title(kit, card, "CREDITS"));
  closeButton(kit, panel);
  Text& name = textBox(kit, card, "Game", "SKYHOP", kTop, {760, 160}, {0, -290}, 120);
  name.wrap = false;
  localise(name, "game_name");
  GameObject& skins = kit.group(card, "Skins").gameObject();
  box(skins, kTop, {770, 110}, {0, -460});
  // The portraits sit 110 apart around the fourth: skin 1 at -330, skin 4 at 0, skin 7 at 330.
  // With 100 wide icons that makes 760, inside the group's 770.
  for (int n = 1; n <= 7; ++n)
    box(kit.icon(skins, "Skin" + std::to_string(n), "ui_skin_" + std::to_string(n), {}, {}).gameObject(),
        kCentre, {100, 100}, {(n - 4) * 110.0f, 0});
  localise(textBox(kit, card, "Team", "The Skyhop team", kTop, {760, 80}, {0, -610}), "credits_team");
  localise(textBox(kit, card, "Font", "DejaVu Sans", kTop, {760, 70}, {0, -700}, 40,
                   Color::rgb255(0x4a, 0x9f, 0xd8)),
           "credits_font");
  return panel;
}
}  // namespace

GameObject& buildSettings(UiKit& kit, GameObject& canvas, Managers& m) {
  GameObject& panel = modal(kit, canvas, "SettingsPanel", kCard);
  GameObject& card = cardOf(panel);
  m.language.Settings_Tag_Text = Ref<Text>(title(kit, card, "SETTINGS"));
  closeButton(kit, panel);
  // Both panels hang under the canvas, not under this card, so each has a veil of its own. The
  // trailing underscore keeps the local from hiding the function box, which this namespace uses
  // for placing.
  GameObject& box_ = languageBox(kit, canvas, m);
  GameObject& creditsPanel = credits(kit, canvas, m);
  languageAndGraphics(kit, card, m, box_);
  musicAndEffects(kit, card, m);
  inputMode(kit, card, m);
  Button& creditsButton = labelButton(kit, card, "Credits", "CREDITS", {}, kTop, kHalfButton, {0, -1340},
                                      ButtonKind::Secondary, 52);
  opens(creditsButton, creditsPanel);
  // Credits_1 is this button's label and Credits_2 the title of the panel it opens, so the
  // language manager holds both.
  m.language.Credits_1 = Ref<Text>(creditsButton.gameObject().findChild("Label")->get<Text>());
  return panel;
}

}  // namespace sky::menu
