/*
 * Builds the in-run HUD and the pause panel, and attaches the behaviours that keep them current.
 * buildHud comes first: it returns the pause button, which buildPausePanel needs, and the two
 * score displays, which the caller passes to the player. The returned pointers are borrowed from
 * objects in the scene and own nothing.
 */
#include "content/run_hud.h"

#include "content/interface.h"
#include "content/screen_fit.h"
#include "game/common/keys.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/scene_flow.h"
#include "game/platforms/s_u_coins.h"
#include "game/scoring/score_displays.h"

namespace sky {

namespace {
constexpr Vec2 kTopLeft{0, 1}, kTopRight{1, 1};
}

Hud buildHud(Engine& engine, UiKit& kit, GameObject& canvas, GameObject& player, GameObject& levelEnd) {
  Hud hud;
  // Fitted to the screen's safe area on start, so no counter sits under a notch.
  GameObject& root = safeAreaPanel(canvas, "HUD").gameObject();

  Text& score = kit.text(root, "Score", "0", {}, {}, ui::kTitleText);
  // Anchor and pivot are the same corner, so the offset is the gap to the screen's edges, with
  // negative y going down.
  pin(score.gameObject(), kTopLeft, {400, 130}, kTopLeft, {ui::kMargin, -ui::kMargin});
  badgeOn(kit, score.gameObject());
  score.gameObject().add<S_U_Score>().pos = ObjectRef(player);
  hud.score = &score.gameObject();

  Text& best = kit.text(root, "Best", "0", {}, {}, 52);
  // The extra 50 leaves room for the trophy at the badge's left edge.
  pin(best.gameObject(), kTopLeft, {300, 90}, kTopLeft, {ui::kMargin + 50, -190});
  badgeOn(kit, best.gameObject());
  best.gameObject().add<S_U_HighScore>().pos = ObjectRef(player);
  kit.icon(best.gameObject(), "Trophy", "ui_icon_trophy", {0, 0.5f}, {100, 100});
  hud.best = &best.gameObject();

  hud.pause = &flowIconButton(kit, root, "PauseButton", "ui_icon_pause", "PauseGame", {});
  pin(hud.pause->gameObject(), kTopRight, {ui::kIconButton, ui::kIconButton}, kTopRight,
      {-ui::kMargin, -ui::kMargin});

  // Until the counter's first frame the text shows the purse.
  Text& coins =
      kit.text(root, "CoinsText", std::to_string(engine.store().getInt(keys::kPlayerCoins, 0)), {}, {}, 52);
  pin(coins.gameObject(), kTopRight, {260, 90}, kTopRight, {-ui::kMargin, -225});
  badgeOn(kit, coins.gameObject());
  kit.icon(coins.gameObject(), "Coin", "ui_icon_coin", {0, 0.5f}, {96, 96});
  coins.gameObject().add<S_U_Coins>();

  Slider& progress = kit.progressBar(root, "Progress", {}, {});
  // Shifted 100 right of the middle, away from the wide score badge: at 320 wide it runs from 60
  // left of centre to 260 right of it.
  pin(progress.gameObject(), {0.5f, 1}, {320, 44}, {0.5f, 1}, {100, -83});
  kit.icon(progress.gameObject(), "Goal", "ui_icon_trophy", {1, 0.5f}, {84, 84});
  auto& level = progress.gameObject().add<SliderLevelScript>();
  level.slider = Ref<Slider>(progress);
  level.player = ObjectRef(player);
  // The marker's position is the goal, so it must be placed before the HUD is built.
  level.end_level = ObjectRef(levelEnd);
  return hud;
}

void buildPausePanel(UiKit& kit, GameObject& canvas, Button& pause) {
  GameObject& panel = kit.veil(canvas, "PausePanel", 0.55f).gameObject();
  // The card is made first so that the rest draws over it. Its top edge is at 340 (-20 plus half
  // of 720), and the badge, centred at 330, straddles it.
  pin(kit.panel(panel, "Card", {}, {}).gameObject(), {0.5f, 0.5f}, {760, 720}, {0.5f, 0.5f}, {0, -20});
  kit.icon(panel, "Badge", "ui_badge_pause", {0.5f, 0.5f}, {200, 200})
      .gameObject()
      .get<RectTransform>()
      ->place({0.5f, 0.5f}, {200, 200}, {0.5f, 0.5f}, {0, 330});
  pin(kit.text(panel, "Title", "PAUSED", {}, {}, ui::kTitleText).gameObject(), {0.5f, 0.5f}, {700, 120},
      {0.5f, 0.5f}, {0, 150});
  Button& resume = flowButton(kit, panel, "Resume", "RESUME", "ReturnGame", {0.5f, 0.5f});
  pin(resume.gameObject(), {0.5f, 0.5f}, {ui::kButtonWidth, ui::kButtonHeight}, {0.5f, 0.5f}, {0, -30});
  Button& menu = flowButton(kit, panel, "Menu", "MENU", "Menu", {0.5f, 0.5f}, ButtonKind::Secondary);
  pin(menu.gameObject(), {0.5f, 0.5f}, {ui::kButtonWidth, ui::kButtonHeight}, {0.5f, 0.5f}, {0, -220});
  panel.setActive(false);

  // The keeper sits on the canvas because the panel starts inactive, and a behaviour on it could
  // not run to open it.
  auto& keeper = canvas.add<C_PausePanel>();
  keeper.panel = ObjectRef(panel);
  keeper.pause_button = Ref<Button>(pause);
  keeper.resume_button = Ref<Button>(resume);
}

}  // namespace sky
