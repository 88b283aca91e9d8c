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
/// goes on from the surfaces just above it, so every gap of the level is reported.
Climb climb(const Level& level, const Jumper& jumper, float goal);

/// Sorted, disjoint x intervals.
class Span {
 public:
  struct Part {
    float lo, hi;
  };
  Span() = default;
  Span(float lo, float hi) {
    if (hi >= lo) parts_.push_back({lo, hi});
  }
  bool empty() const { return parts_.empty(); }
  const std::vector<Part>& parts() const { return parts_; }
  float length() const;
  /// Every point within `d` of the set.
  void grow(float d);
  void clip(float lo, float hi);
  /// Takes out the open interval (lo, hi).
  void cut(float lo, float hi);
  Span within(float lo, float hi) const;
  /// Adds `other`; returns what was new.
  Span add(const Span& other);

 private:
  void merge();
  std::vector<Part> parts_;
};

}  // namespace sky::levelcheck
