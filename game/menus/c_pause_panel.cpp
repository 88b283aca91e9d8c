/*
 * Turns the Escape key and a phone's turn onto its side into button clicks, then shows or hides
 * the panel by the time scale those clicks leave behind. Nothing here freezes or resumes time
 * itself; that is left to what the buttons call. Values kept from the previous frame tell a new
 * turn or click from one already dealt with.
 */
#include "game/menus/c_pause_panel.h"

#include "engine/render/ui_system.h"
#include "game/common/sounds.h"

namespace sky {

bool C_PausePanel::pauseShown() const {
  const Button* b = pause_button.get();
  return b && b->isActiveAndEnabled() && b->interactable;
}

bool C_PausePanel::panelShown() const {
  const GameObject* p = panel.get();
  return p && p->activeInHierarchy();
}

void C_PausePanel::press(const Ref<Button>& button) {
  if (Button* b = button.get(); b && b->isActiveAndEnabled() && b->interactable) b->click();
}

bool C_PausePanel::sideways() {
  const UiSystem* ui = engine().system<UiSystem>();
  return ui && engine().device().platform() == PlatformKind::Phone &&
         ui->screen().width > ui->screen().height;
}

void C_PausePanel::onFrame() {
  const bool turned = sideways();
  if (seen_ && engine().input().getKeyDown(Key::Escape)) {
    if (panelShown())
      press(resume_button);
    else if (!wasFrozen_ && pauseShown())
      press(pause_button);
  } else if (turned && !wasSideways_ && !wasFrozen_ && !panelShown() && pauseShown()) {
    // Only the frame of the turn counts, so a run resumed with the phone still on its side is not
    // paused again.
    press(pause_button);
  }
  wasSideways_ = turned;
  const bool frozen = engine().time().timeScale() == 0;
  // Stays 0 for a panel that has no pause button, so the code below can hide such a panel but
  // never show it.
  const int clicks = pause_button ? pause_button->clickCount() : 0;
  GameObject* p = panel.get();
  // Tests for a panel that is still inactive, so it has to come before the line that shows it.
  if (p && frozen && clicks != pauseClicks_ && !p->activeSelf()) sounds::play(*this, sounds::kPauseCard);
  if (p && frozen && clicks != pauseClicks_) p->setActive(true);
  if (p && !frozen && p->activeSelf()) p->setActive(false);
  pauseClicks_ = clicks;
  wasFrozen_ = frozen;
  seen_ = true;
}

void C_PausePanel::pauseOnFocusLoss(Engine& engine) {
  if (engine.time().timeScale() == 0) return;
  // Copied first: a press may change what the world lists.
  const std::vector<Component*> panels = engine.world().componentsOf<C_PausePanel>();
  for (Component* c : panels) {
    auto* pause = static_cast<C_PausePanel*>(c);
    if (pause->isActiveAndEnabled() && pause->started() && !pause->panelShown() && pause->pauseShown())
      pause->press(pause->pause_button);
  }
}

}  // namespace sky
