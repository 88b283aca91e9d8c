#pragma once
// Which surfaces of a level the keyboard can climb to: every physics step of every bounce is
// followed with the set of x positions the player can be at, so a gap counts as crossable only
// when some way of steering crosses it.
#include <limits>
#include <string>
#include <vector>

#include "tools/levelcheck/level.h"

namespace sky::levelcheck {

/// A climb that stops: the highest surface reached and the lowest one above it.
struct Gap {
  float fromTop = 0, fromX = 0;
  float toTop = 0, toX = 0;
  std::string fromName, toName;
  /// The least sideways speed (units/s) that crosses it; infinity when no speed does (too high).
  float speedNeeded = std::numeric_limits<float>::infinity();
  float up() const { return toTop - fromTop; }
  float across() const { return toX > fromX ? toX - fromX : fromX - toX; }
};

struct Climb {
  float reached = 0;           // the highest top reached, gaps aside
  std::vector<Gap> gaps;       // in height order; after each the climb resumes above it
  std::vector<bool> landedOn;  // by surface: some way of climbing lands there
};

/// Climbs from the player's start to `goal` (a surface at least that high). After a gap the climb
/// goes on from the surfaces just above it, so every gap of the level is reported. The player
/// keeps still for `reactionSeconds` from the run's start (its first fall and the first bounce's
/// start), as a person does before seeing where to go.
Climb climb(const Level& level, const Jumper& jumper, float goal, float reactionSeconds = 0);

/// The physics steps a bounce from the start surface is under way before `reactionSeconds` have
/// passed since the run began: the player first falls from where it stands onto that surface.
int stillStepsAfterStart(const Level& level, const Jumper& jumper, float startTop, float reactionSeconds);

}  // namespace sky::levelcheck
