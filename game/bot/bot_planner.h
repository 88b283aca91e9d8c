#pragma once
// Where the bot steers: the jump model followed from the player's state to every landing it can
// still make, each landing weighed by how high the climb can go from there, and the chosen one's
// way back to the present, step by step.
#include <cstddef>
#include <memory>
#include <vector>

#include "game/bot/jump_model.h"

namespace sky::bot {

/// What the bot knows of the player when it plans.
struct PlayerState {
  float x = 0, y = 0;  // the player's object
  float vy = 0;        // its body's vertical velocity
  float camera = 0;    // the camera's height: the bottom zone trails it
  float lift = 0;      // the vertical velocity a propeller hat or rocket holds (0: none)
  // The once-only surface the player just bounced off: not aimed for again (it may still be there
  // for a while, a falling platform sinking, and block the way).
  bool leftOnce = false;
  Rect left;
  // Steps from now that take no steering: a person still reacting to the run's start or to a lift
  // that ended.
  int still = 0;
  // Steps the lift has left, as a person who knows the power's length counts them; -1: unknown
  // (PlannerSettings::liftSeconds). The player reacts to its end for `still` steps after it.
  int liftSteps = -1;
};

/// A surface the bot aimed for and did not land on, and how often: the model can be wrong where
/// the physics decides by a hair, and a way that failed is tried less.
struct Miss {
  Rect box;
  int count = 0;
};

/// The way to one landing, step by step from the moment it was made.
struct Plan {
  int target = -1;         // index of the surface in the level planned on; -1: no landing in reach
  float targetTop = 0;     // its top
  float aim = 0;           // the x to land at
  size_t landingStep = 0;  // the step of the landing
  // Where the player may be after each step (entry 0: now) and still land as planned, clear of
  // every hazard, through a pickup on the way when one is in reach.
  std::vector<Span> corridor;
  bool pickup = false;  // the way goes through a pickup
  bool stomp = false;   // the landing stomps an enemy

  bool valid() const { return !corridor.empty(); }
  /// The x the player should be at after step `step` when it is at `x` now, `steps` steps
  /// earlier: as near the aim as the corridor allows and the steps reach, at `travel` a step.
  float next(size_t step, size_t steps, float x, float travel) const;
};

/// How the bot weighs its choices.
struct PlannerSettings {
  int depth = 3;               // landings looked ahead, this one included
  float hazardMargin = 0.08f;  // kept between the hit area and a hazard, beyond the model's skin
  float hazardMarginY = 0.04f;
  // A landing is aimed for only when the feet rise this far above its top: feet that barely
  // reach it may land or not, as the one-way contact decides.
  float landingMargin = 0.05f;
  float liftSeconds = 1.0f;  // a lift is planned to last this long (its end cannot be seen)
  // Kept between the body and the side walls: a body grazing the wall catches on the seams
  // between its segments.
  float wallMargin = 0.05f;
  float missPenalty = 1.5f;  // height a landing counts less for each time it was missed
  std::vector<Miss> misses;
  // The player keeps still this long at the start of a run and when a lift ends, as a person
  // does before seeing where to go.
  float reactionSeconds = 0.35f;
};

/// Two boxes of one surface, seen at two moments (within a hair).
bool sameBox(const Rect& a, const Rect& b);
/// The surface of `level` with this box; -1 when none.
int surfaceAt(const Level& level, const Rect& box);

/// Plans the way to the best landing in reach from `player`.
Plan plan(const Level& level, const Jumper& jumper, const PlayerState& player, const PlannerSettings& s = {});

/// Plans as plan() does, again and again, keeping the room its searches take (and the arcs of a
/// jump that stays the same) from one plan to the next: a bot plans many times a second.
class Planner {
 public:
  Planner();
  ~Planner();
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  /// Into `p`, whose room is kept too.
  void plan(const Level& level, const Jumper& jumper, const PlayerState& player, const PlannerSettings& s,
            Plan& p);

 private:
  struct Room;
  /// With `marginShare` of the settings' hazard margins.
  void planWith(const Level& level, const Jumper& jumper, const PlayerState& player, const PlannerSettings& s,
                float marginShare, Plan& p);
  std::unique_ptr<Room> room_;
};

}  // namespace sky::bot
