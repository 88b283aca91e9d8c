#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace sky {

class SpriteRenderer;

/// One state of an animator: what its object shows while in it.
struct AnimatorState {
  std::string name = {};
  std::vector<Sprite> frames = {};  // shown in turn on the object's SpriteRenderer; empty: sprite untouched
  float framesPerSecond = 10;       // 0 or less: the first frame holds
  bool loop = true;                 // else the last frame holds
  std::optional<Color> tint = {};   // replaces the renderer's colour while in the state
  std::optional<Vec3> scale = {};   // replaces the object's local scale while in the state
  std::string clip = {};            // one-shot clip played on entry (through Engine::clipPlayer)
};

/// Moves to `to` when the bool `parameter` equals `value`, from `from` (empty: from any other state).
struct AnimatorTransition {
  std::string from = {};
  std::string to = {};
  std::string parameter = {};
  bool value = true;
};

/// The content side of an animator, shared by every copy of a template.
struct AnimatorController {
  std::vector<AnimatorState> states = {};
  std::vector<AnimatorTransition> transitions = {};
  std::string defaultState = {};  // empty: the first state
  /// Bool parameters and their starting values; names used by transitions start false anyway.
  std::vector<std::pair<std::string, bool>> bools = {};

  /// The state of that name, or nullptr.
  const AnimatorState* find(std::string_view name) const;
  /// The state entered first, or nullptr when there are no states.
  const AnimatorState* initial() const;
};

/// Plays an AnimatorController on its object: enters the default state when the object starts,
/// follows transitions whenever a bool changes (at once) and every frame, and steps the frames in
/// scaled frame time (frozen at time scale 0; a bool set while frozen still switches the state).
///
/// Tint and scale: a state that sets them overrides the renderer's colour / the local scale; on
/// entering a state that does not, the values from before the override come back.
class Animator : public Behaviour {
  SKY_COMPONENT(Animator)
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> c) { setController(std::move(c)); }

  /// Replaces the controller; the default state is entered again when the animator next runs.
  void setController(std::shared_ptr<const AnimatorController> controller);
  /// The controller played; nullptr when none.
  const AnimatorController* controller() const { return controller_.get(); }

  /// Sets a bool parameter and follows a transition it allows at once (if the animator runs).
  void setBool(std::string_view name, bool value);
  /// A bool parameter; false when never set and not declared.
  bool getBool(std::string_view name) const;
  /// Enters a state by name at once (its clip plays); false when there is no such state.
  bool play(std::string_view state);

  /// The current state's name; "" before the first one is entered.
  const std::string& stateName() const;
  /// The index of the frame shown in the current state.
  int frameIndex() const { return frame_; }

  /// Enters the default state and follows what the bools already allow.
  void onStart() override;
  /// Steps the frames by the scaled frame time, then follows one transition if one is allowed.
  void onFrame() override;
  /// "enabled", "state", "bools" (a list of [name, value] pairs).
  void describe(Describer& d) override;
  /// Scene check: a missing controller, unknown state names, frames or tints with no SpriteRenderer.
  void check(std::vector<std::string>& errors) const override;

 private:
  void ensureState();
  void enter(const AnimatorState& state);
  void follow();
  void showFrame();
  bool* slot(std::string_view name);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<std::pair<std::string, bool>> bools_;
  const AnimatorState* state_ = nullptr;
  float stateTime_ = 0;
  int frame_ = 0;
  double shownStep_ = -1;            // the whole frame count frame_ came from, while it stands
  bool settled_ = false;             // the last look found no transition, and nothing it reads changed since
  std::optional<Color> savedColor_;  // the renderer's colour before a tint
  std::optional<Vec3> savedScale_;   // the local scale before a state's scale
};

}  // namespace sky
