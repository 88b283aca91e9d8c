#pragma once
// A long evening of play for the report's long runs: the game's bot steers (it is the engine's
// input source, set up by the benchmark); after a death, once the panel's buttons show, the retry
// button (the second time and every fifth after it the menu button, then the menu's play button);
// an interstitial that comes up is watched to its end. The first minute sees every scene and the
// first interstitial (its ad counter starts where the next death shows one, a new best or not: it
// counts only deaths without a new best), so what is drawn or loaded once belongs to that minute.
#include <string>

#include "app/services.h"
#include "app/setup.h"
#include "engine/core/handlers.h"
#include "game/menus/scene_flow.h"
#include "game/run/player.h"

namespace sky {

class PlaySession {
 public:
  static constexpr int kPanelFrames = 100;        // the death panel's buttons show after 1.5 s
  static constexpr int kMaxRunFrames = 60 * 600;  // a run still going after 10 minutes is ended
  // The first two runs end after 20 s, so that the first minute sees the retry, the menu and the
  // first interstitial.
  static constexpr int kWarmUpRuns = 2, kWarmUpRunFrames = 60 * 20;
  static constexpr int kMenuEvery = 5;

  explicit PlaySession(App& app) : app_(app) {
    app.engine->store().setInt("Tutorial", 1);
    app.engine->store().setInt("normal_ad", 6);
  }

  /// Before each frame: presses the buttons a player would between runs.
  void beforeFrame() {
    Engine& e = *app_.engine;
    if (e.activeScene() == scenes::kMenu) {
      if (++menuFrames_ > 3) press("Canvas/Menu/Carousel/Player_1_Button_Play", "PlayGame");
      return;
    }
    menuFrames_ = 0;
    GameObject* player = e.world().find("Player_Blue");
    Player* p = player ? player->get<Player>() : nullptr;
    if (p && !p->deadth) {
      deadFrames_ = 0;
      if (++runFrames_ > (runs_ < kWarmUpRuns ? kWarmUpRunFrames : kMaxRunFrames)) p->deadth = true;
      return;
    }
    if (++deadFrames_ < kPanelFrames) return;
    if (e.world().find("TestAd")) {
      configureAds(app_, {"ads", "finish", "finished"});
      return;
    }
    const bool viaMenu = runs_ % kMenuEvery == 1;
    if (viaMenu ? press("Canvas/DeathPanel/Menu", "Menu") : press("Canvas/DeathPanel/Retry", "ReloadGame")) {
      ++runs_;
      menuVisits_ += viaMenu;
      deadFrames_ = runFrames_ = 0;
    }
  }

  int runs() const { return runs_; }
  int menuVisits() const { return menuVisits_; }

 private:
  bool press(const char* path, const char* handler) {
    GameObject* button = app_.engine->world().find(path);
    return button && HandlerBinding{ObjectRef(*button), handler}.invoke();
  }

  App& app_;
  int runs_ = 0, menuVisits_ = 0;
  int deadFrames_ = 0, runFrames_ = 0, menuFrames_ = 0;
};

}  // namespace sky
