/*
 * Builds the whole run scene first, then lays a veil over it with a card of tips and one button to
 * dismiss it. The steering texts are handed to the run's language component, so the run has to be
 * built before them. Card, title, rows and button are placed in interface units from the centre of
 * the safe area.
 */
#include "content/tutorial_scene.h"

#include "content/interface.h"
#include "content/run_scene.h"
#include "content/run_settings.h"
#include "content/screen_fit.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/s_m_language.h"
#include "game/menus/scene_flow.h"

namespace sky {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};

// The name becomes the row object's name, which the lookups of "Tilt/Text" and "Drag/Text" below
// rely on.
struct Tip {
  const char* name;
  const char* icon;
  const char* text;
};
constexpr Tip kTips[] = {
    // The two steering texts are in the chosen language (the run's S_M_Language writes them).
    {"Tilt", "ui_icon_tilt", "Rotate your Mobile  to move the player"},
    {"Drag", "ui_icon_touch", "Move your finger to move the player"},
    {"Bounce", "spring_rest", "Land on platforms and springs to bounce higher"},
    {"Hazards", "saw", "Saws, flames and spiky shells end the run"},
    {"Coins", "coin_0", "Grab coins and power-ups, stomp enemies from above"},
};
}  // namespace

void buildTutorialScene(Engine& e) {
  buildRunScene(e);
  UiKit kit = interfaceKit(e);
  GameObject& canvas = kit.canvas(e.world(), "Tutorial", 5).gameObject();
  GameObject& veil = kit.veil(canvas, "Panel", 0.6f).gameObject();
  // The veil covers the whole screen; what is on it stays inside the safe area.
  GameObject& panel = safeAreaPanel(veil, "Safe").gameObject();
  pin(kit.panel(panel, "Card", {}, {}).gameObject(), kCentre, {920, 1240}, kCentre, {0, 40});
  Text& title = kit.text(panel, "Title", "HOW TO PLAY", {}, {}, ui::kTitleText);
  title.wrap = false;
  pin(title.gameObject(), kCentre, {860, 130}, kCentre, {0, 540});
  // Rows are 170 high and 172 apart, so their centres run 370, 198, 26, -146, -318. The last one
  // ends at -403, above the button centred at -500; a sixth row would run into it.
  float y = 370;
  for (const Tip& tip : kTips) {
    GameObject& row = kit.group(panel, tip.name).gameObject();
    pin(row, kCentre, {860, 170}, kCentre, {0, y});
    kit.icon(row, "Icon", tip.icon, {0, 0.5f}, {150, 150})
        .gameObject()
        .get<RectTransform>()
        ->place({0, 0.5f}, {150, 150}, {0, 0.5f});
    Text& text = kit.text(row, "Text", tip.text, {}, {});
    text.gameObject().get<RectTransform>()->stretch({0, 0}, {1, 1});
    // Leaves room for the icon: 150 wide from the row's left edge, plus a gap of 40.
    text.gameObject().get<RectTransform>()->offsetMin = {190, 0};
    text.hAlign = HAlign::Left;
    text.fontSize = 44;
    y -= 172;
  }
  // Null when no Settings object exists; the tips then keep the text from the table.
  if (S_M_Language* language = runLanguage(e)) {
    // The path is the row's name and then "Text". Renaming either without changing it here makes
    // findChild miss, and its result is used unchecked.
    language->Tutorial_String_Text = Ref<Text>(panel.findChild("Tilt/Text")->get<Text>());
    language->Tutorial_2_String_Text = Ref<Text>(panel.findChild("Drag/Text")->get<Text>());
  }
  Button& go = kit.button(panel, "GotIt", "GOT IT!", {}, {});
  pin(go.gameObject(), kCentre, {ui::kButtonWidth, ui::kButtonHeight}, kCentre, {0, -500});
  go.gameObject().add<C_T_Tutorial>();
  // The handler is found by its name as a string, on the button's own object, so the component
  // added above must offer "Modeon".
  go.onClick = {ObjectRef(go.gameObject()), "Modeon"};

  auto& keeper = canvas.add<C_PausePanel>();
  keeper.panel = ObjectRef(veil);
  keeper.resume_button = Ref<Button>(go);
}

}  // namespace sky
