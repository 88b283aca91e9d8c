#pragma once
// The bot player: an input source that plays the game as a person would, through the same input.
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/render/ui_layout.h"
#include "game/bot/bot_planner.h"
#include "game/bot/level_reader.h"

namespace sky {
class Engine;
class GameObject;
class Player;
}  // namespace sky

namespace sky::bot {

/// A bot that plays more as a person does, for figures of how a person meets the game: it reacts
/// only after a while drawn for each reaction, aims with an error, holds keys for whole frames and
/// sees only what the screen shows. Its draws come from a generator of its own, so the level stays
/// the seed's.
struct HumanLike {
  float reactionMin = 0.25f, reactionMax = 0.35f;  // seconds, drawn for each reaction
  float aimSpread = 0.15f;                         // units either way, drawn for each plan
  uint32_t seed = 1;
};

/// Plays through the input a person gives: the "Horizontal" axis steers (the accelerometer while
/// tilt steering is on) toward the landing the jump model finds best, clear of the hazards in view,
/// through pickups and onto enemies' backs when they are on the way; taps on the screen press the
/// buttons that go on playing (an ad's close button, the tutorial's, next level, retry, play). It
/// never moves the player itself.
///
/// A person's input still comes from `person` (the window's source, or the driver's). With
/// `yieldToPerson` (the window's demo mode) the first key, touch or stick movement hands control
/// back for good; without it the person's keys and touches pass through and the bot's steering wins.
class BotInput : public InputSource {
 public:
  BotInput(Engine& engine, InputSource* person, bool yieldToPerson = false);

  void poll(InputFrame& frame) override;

  /// False once a person took over.
  bool playing() const { return playing_; }
  /// The plan followed now, and how many were made (tests, tools).
  const Plan& plan() const { return plan_; }
  uint64_t plansMade() const { return plansMade_; }
  PlannerSettings& settings() { return settings_; }
  /// Plays as a person would (see HumanLike) from now on.
  void playLikeAPerson(const HumanLike& human);

  /// Seconds a button is in view before the bot taps it; steps between two plans in the air.
  static constexpr float kTapDelay = 0.6f;
  static constexpr uint64_t kReplanSteps = 20;

 private:
  const Player* playerOf(GameObject* body);
  void steer(InputFrame& frame, GameObject& body, const Player& player);
  bool bounced(const PlayerState& now) const;
  bool needsPlan(const PlayerState& now, uint64_t step) const;
  void makePlan(PlayerState now, uint64_t step);
  void learn(const Level& level, PlayerState& now);
  int stepsThisFrame() const;
  void tapButtons(InputFrame& frame);
  void react(uint64_t step);
  static int reactionSteps(float seconds);
  uint64_t liftLength(const Player& player) const;
  float keysFor(float axis);
  float nextDraw();

  Engine& engine_;
  InputSource* person_;
  bool yield_;
  bool playing_ = true;
  PlannerSettings settings_;

  ObjectRef playerBody_;  // the player's object, and its behaviour
  Ref<Player> player_;
  Planner planner_;
  Plan plan_;
  LevelReader reader_;
  Level level_;  // the level read for the last plan, its room kept
  uint64_t planStep_ = 0;
  float travel_ = 0;
  Jumper jumper_;
  float lastVy_ = 0, lastLift_ = 0;
  float axis_ = 0;
  uint64_t plansMade_ = 0;
  // Keeping still until this step: the run began, or a lift ended, and the player reacts.
  ObjectRef runOf_;
  uint64_t stillUntil_ = 0;
  uint64_t liftEnd_ = 0;  // the step a lift under way is counted to end
  bool human_ = false;
  HumanLike like_;
  uint32_t draws_ = 1;  // the person's own generator
  float carry_ = 0;     // steering owed from frames whose keys were held whole
  // The landing aimed for when the flight began: landing elsewhere counts as a miss.
  bool aiming_ = false;
  Rect intended_;
  bool hasUnder_ = false;  // the surface of the last bounce
  Rect lastUnder_;
  int inPlace_ = 0;  // bounces on it in a row

  std::vector<UiNode> nodes_;
  ObjectRef waitingFor_;
  float waited_ = 0;
  bool touching_ = false;
  Vec2 touchAt_;
};

}  // namespace sky::bot
