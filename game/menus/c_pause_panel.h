#pragma once
#include "engine/core/engine.h"
#include "engine/render/button.h"

namespace sky {

/// A panel that follows the time scale: a freeze that its pause button brought on (the button, the
/// Escape key, a phone's back button, focus loss) shows it, and running time hides it. Escape
/// presses its resume button while it shows and its pause button while the run goes on, as a tap
/// would; the buttons themselves are bound to the scene-flow handlers. Decisions use the time scale
/// of the frame before, so two panels never both act on one key press. A phone turned on its side
/// pauses the run too: the game asks to turn it back, and nothing should happen unseen meanwhile.
///
/// Without a pause button it is a panel that is up while the scene starts frozen and goes once time
/// runs (the tutorial's instructions, taken down by their button).
class C_PausePanel : public Behaviour {
  SKY_COMPONENT(C_PausePanel)
 public:
  SKY_FIELD(ObjectRef, panel);
  SKY_FIELD(Ref<Button>, pause_button);  // may be empty
  SKY_FIELD(Ref<Button>, resume_button);

  void onFrame() override;

  /// The window lost focus or went to the background: pauses every run that is going, as its pause
  /// button would. Between frames, from the app.
  static void pauseOnFocusLoss(Engine& engine);

 private:
  bool pauseShown() const;
  bool panelShown() const;
  void press(const Ref<Button>& button);
  bool sideways();

  bool seen_ = false;  // the first frame only records the state
  bool wasFrozen_ = false;
  bool wasSideways_ = false;
  int pauseClicks_ = 0;  // the pause button's taps seen so far
};

}  // namespace sky
