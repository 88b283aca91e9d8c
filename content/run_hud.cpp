#include "content/run_hud.h"

#include "content/interface.h"
#include "content/screen_fit.h"
#include "game/common/keys.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/scene_flow.h"
#include "game/menus/texts.h"
#include "game/platforms/s_u_coins.h"
#include "game/scoring/score_displays.h"

namespace sky {

namespace {
constexpr Vec2 kTopLeft{0, 1}, kTopRight{1, 1};
}

// A number on the HUD's badge with its icon at the left, the number clear of it: the badge is
// its own object (drawn first), the number's text the object the displays fill.
GameObject& badge(UiKit& kit, GameObject& root, std::string name, Vec2 anchor, Vec2 size, Vec2 at,
                  std::string_view icon) {
  GameObject& b = kit.group(root, std::move(name)).gameObject();
  pin(b, anchor, size, anchor, at);
  badgeOn(kit, b);
  if (!icon.empty())
    kit.icon(b, "Icon", icon, {0, 0.5f}, {size.y, size.y})
        .gameObject()
        .get<RectTransform>()
        ->place({0, 0.5f}, {size.y, size.y}, {0.5f, 0.5f}, {size.y * 0.45f, 0});
  return b;
}

Text& number(UiKit& kit, GameObject& parent, std::string name, std::string content, float fontSize,
             float leftInset) {
  Text& t = kit.text(parent, std::move(name), std::move(content), {}, {}, fontSize);
  RectTransform& r = *t.gameObject().get<RectTransform>();
  r.stretch({0, 0}, {1, 1});
  r.offsetMin = {leftInset, 0};
  r.offsetMax = {-20, 0};
  t.wrap = false;
  return t;
}

Hud buildHud(Engine& engine, UiKit& kit, GameObject& canvas, GameObject& player, GameObject& levelEnd) {
  Hud hud;
  // Fitted to the screen's safe area on start, so no counter sits under a notch.
  GameObject& root = safeAreaPanel(canvas, "HUD").gameObject();

  // Each box holds 9 999 999.
  GameObject& scoreBadge =
      badge(kit, root, "ScoreBadge", kTopLeft, {440, 130}, {ui::kMargin, -ui::kMargin}, "");
  Text& score = number(kit, scoreBadge, "Score", "0", 80, 20);
  score.gameObject().add<S_U_Score>().pos = ObjectRef(player);
  hud.score = &scoreBadge;

  GameObject& bestBadge =
      badge(kit, root, "BestBadge", kTopLeft, {360, 90}, {ui::kMargin, -190}, "ui_icon_trophy");
  Text& best = number(kit, bestBadge, "Best", "0", 48, 90);
  best.gameObject().add<S_U_HighScore>().pos = ObjectRef(player);
  hud.best = &bestBadge;

  hud.pause = &flowIconButton(kit, root, "PauseButton", "ui_icon_pause", "PauseGame", {});
  pin(hud.pause->gameObject(), kTopRight, {ui::kIconButton, ui::kIconButton}, kTopRight,
      {-ui::kMargin, -ui::kMargin});

  // The coin counter's text is "Canvas/HUD/CoinsText" itself; its badge and coin sit behind it.
  GameObject& coinsBadge =
      badge(kit, root, "CoinsBadge", kTopRight, {360, 90}, {-ui::kMargin, -225}, "ui_icon_coin");
  // Until the counter's first frame the text shows the purse.
  Text& coins =
      kit.text(root, "CoinsText", std::to_string(engine.store().getInt(keys::kPlayerCoins, 0)), {}, {}, 48);
  pin(coins.gameObject(), kTopRight, {250, 90}, kTopRight, {-ui::kMargin - 20, -225});
  coins.wrap = false;
  coins.gameObject().add<S_U_Coins>();
  hud.coins = &coins.gameObject();
  hud.coinsBadge = &coinsBadge;

  Slider& progress = kit.progressBar(root, "Progress", {}, {});
  pin(progress.gameObject(), {0.5f, 1}, {300, 44}, {0.5f, 1}, {125, -83});
  kit.icon(progress.gameObject(), "Goal", "ui_icon_trophy", {1, 0.5f}, {84, 84});
  auto& level = progress.gameObject().add<SliderLevelScript>();
  level.slider = Ref<Slider>(progress);
  level.player = ObjectRef(player);
  level.end_level = ObjectRef(levelEnd);
  return hud;
}

// The card sits in the lower part of the screen and the veil is light, so the character, which
// the camera keeps near the middle, stays in sight and the player resumes knowing where it is.
void buildPausePanel(UiKit& kit, GameObject& canvas, Button& pause) {
  GameObject& panel = kit.veil(canvas, "PausePanel", 0.35f).gameObject();
  GameObject& area = safeAreaPanel(panel, "Area").gameObject();
  GameObject& card = modalCard(kit, area).gameObject();
  pin(card, {0.5f, 0}, {760, 640}, {0.5f, 0}, {0, 120});
  kit.icon(card, "Badge", "ui_badge_pause", {0.5f, 1}, {170, 170})
      .gameObject()
      .get<RectTransform>()
      ->place({0.5f, 1}, {170, 170}, {0.5f, 0.5f}, {0, 0});
  Text& title = kit.text(card, "Title", "PAUSED", {}, {}, ui::kTitleText);
  title.wrap = false;
  pin(title.gameObject(), {0.5f, 1}, {700, 120}, {0.5f, 0.5f}, {0, -140});
  localise(title, "paused");
  Button& resume = flowButton(kit, panel, "Resume", "RESUME", "ReturnGame", {0.5f, 0});
  pin(resume.gameObject(), {0.5f, 0}, {ui::kButtonWidth, ui::kButtonHeight}, {0.5f, 0.5f}, {0, 445});
  localise(*resume.gameObject().findChild("Label")->get<Text>(), "resume");
  Button& menu = flowButton(kit, panel, "Menu", "MENU", "Menu", {0.5f, 0}, ButtonKind::Secondary);
  pin(menu.gameObject(), {0.5f, 0}, {ui::kButtonWidth, ui::kButtonHeight}, {0.5f, 0.5f}, {0, 260});
  localise(*menu.gameObject().findChild("Label")->get<Text>(), "menu");
  panel.setActive(false);

  auto& keeper = canvas.add<C_PausePanel>();
  keeper.panel = ObjectRef(panel);
  keeper.pause_button = Ref<Button>(pause);
  keeper.resume_button = Ref<Button>(resume);
}

}  // namespace sky
