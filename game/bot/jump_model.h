#pragma once
// The player's jump as the physics moves it, step by step: what a level holds for it (surfaces that
// bounce, hazards that kill, walls), the arc of a bounce, and every x position the player can be
// at after each step when it steers at most so fast. The level check asks whether a level can be
// climbed; the bot asks where to steer. Both follow the same steps.
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sky::bot {

/// An axis-aligned box in world units.
struct Rect {
  float left = 0, right = 0, bottom = 0, top = 0;
  float centreX() const { return (left + right) / 2; }
};

/// How a walker goes on from where it stands now: to and fro between two turning points.
struct Walk {
  float turnLeft = 0, turnRight = 0;  // x offsets from now at which it turns (turnLeft <= 0 <= turnRight)
  float speed = 0;                    // units/s; 0: it does not walk (or its walk is not known)
  int heading = 0;                    // which way it walks now: +1 towards +x, -1 towards -x
  bool walks() const { return speed > 0 && heading != 0 && turnRight > turnLeft; }
  struct Pose {
    float offset;  // x from where it stands now
    int heading;
  };
  /// Where it is `seconds` from now.
  Pose at(float seconds) const;
};

/// Something that bounces a body landing on its top.
struct Surface {
  Rect box;
  float jumpForce = 10;
  bool once = false;  // gone after one landing: it falls, burns or dies
  std::string name;
  bool stomp = false;  // an enemy's back: landing on it stomps the enemy
  Walk path{};         // a back that walks on with its enemy (box: where it is now)
};

/// A pickup's trigger box (a coin or a power-up).
struct Pickup {
  Rect box;
  bool powerUp = false;
};

/// A hazard that walks to and fro between two turning points: an enemy's harm.
struct Walking {
  Rect box;                    // where it stands now
  float left = 0, right = 0;   // how far its x may go either way from here (left <= 0 <= right)
  float speed = 0;             // units/s
  Walk path{};                 // its way on from now, when known
  bool harmlessRight = false;  // a turtle's shell: its spikes are in while it walks towards +x
  /// Everywhere it may be.
  Rect swept() const { return {box.left + left, box.right + right, box.bottom, box.top}; }
  /// At one end of its walk, with as far as it walks back in `seconds`.
  Rect atEnd(bool rightEnd, float seconds) const {
    const float d = rightEnd ? right : left, back = speed * seconds;
    return {box.left + d - (rightEnd ? back : 0), box.right + d + (rightEnd ? 0 : back), box.bottom, box.top};
  }
};

struct Level {
  std::vector<Surface> surfaces;             // sorted by top
  std::vector<Rect> hazards;                 // sorted by bottom
  std::vector<Walking> walking;              // sorted by bottom
  std::vector<Pickup> pickups;               // sorted by bottom
  float wallLeft = -3.1f, wallRight = 3.1f;  // inner faces of the side walls
  float startX = 0, startY = 0;              // the player's object at the start
  /// Sorts the lists as the search needs them.
  void sort();
};

/// The player's jump as the scene sets it up, and the physics the arc follows.
struct Jumper {
  float gravity = -9.81f * 1.55f;  // the world's times the body's scale
  float sideSpeed = 4;             // units/s with the keyboard axis held
  float fallCap = -12;             // the player's step limits falls to this
  float step = 0.02f;
  // Body box and hit area, relative to the object's position.
  float halfWidth = 0.22f, feet = -0.28f;
  float hitHalfWidth = 0.18f, hitBottom = -0.21f, hitTop = 0.21f;
  // Feet down to this far below a top still land (the one-way contact's tolerance), and the skin
  // within which Box2D makes a contact or an overlap.
  float landingTolerance = 0.05f;
  float skin = 0.02f;
  float restGap = 0.01f;  // where the solver leaves feet above the top after a landing
  // The bottom zone's top below the camera, which follows the arc's highest point.
  float deathBelowCamera = 6.0f;
};

/// Sorted, disjoint x intervals. A few are kept in place, more on the heap: flights make and drop
/// many small sets every step.
class Span {
 public:
  struct Part {
    float lo, hi;
  };
  Span() = default;
  Span(float lo, float hi) {
    if (hi >= lo) push({lo, hi});
  }
  Span(const Span& other) { *this = other; }
  Span(Span&& other) noexcept : inPlace_(other.inPlace_), heap_(std::move(other.heap_)), size_(other.size_) {
    other.heap_.clear();
    other.size_ = 0;
  }
  /// Copies in place (the parts at once, or into the room it already has): spans are copied on
  /// every step of every flight followed.
  Span& operator=(const Span& other) {
    if (heap_.empty() && other.heap_.empty() && this != &other) {  // the usual: both in place
      std::copy_n(other.inPlace_.begin(), other.size_, inPlace_.begin());
      size_ = other.size_;
      return *this;
    }
    return assign(other);
  }
  Span& operator=(Span&& other) noexcept;

  bool empty() const { return size_ == 0; }
  /// Empties it without making a fresh span (which would zero all the room it keeps in place).
  void clear() {
    heap_.clear();
    size_ = 0;
  }
  std::span<const Part> parts() const { return {data(), size_}; }
  float length() const;
  /// Every point within `d` of the set.
  void grow(float d) {
    for (Part& p : std::span<Part>(data(), size_)) p.lo -= d, p.hi += d;
    join();  // grown alike, the parts stay in order
  }
  void clip(float lo, float hi) {
    const Part* d = data();
    if (size_ == 0 || (d[0].lo >= lo && d[size_ - 1].hi <= hi)) return;  // inside already: the usual
    clipParts(lo, hi);
  }
  /// Takes out the open interval (lo, hi).
  void cut(float lo, float hi);
  Span within(float lo, float hi) const;
  Span overlap(const Span& other) const;
  /// Keeps only what is also in `other`: overlap() without a fresh span where `other` is one part.
  void intersect(const Span& other) {
    if (other.size_ == 1)
      clip(other.data()->lo, other.data()->hi);
    else
      *this = overlap(other);
  }
  /// Adds `other`; returns what was new.
  Span add(const Span& other);
  bool contains(float x) const;
  /// The point of the set nearest to x (x itself when empty).
  float nearest(float x) const;

 private:
  static constexpr size_t kInPlace = 6;
  Part* data() { return heap_.empty() ? inPlace_.data() : heap_.data(); }
  const Part* data() const { return heap_.empty() ? inPlace_.data() : heap_.data(); }
  void push(Part p) {
    if (heap_.empty() && size_ < kInPlace) {
      inPlace_[size_++] = p;
      return;
    }
    pushOnHeap(p);
  }
  void pushOnHeap(Part p);
  Span& assign(const Span& other);
  /// Joins parts that touch; sorts them first only when they are out of order (every operation
  /// but add() keeps them in order).
  void merge();
  /// Joins parts that touch, which are in order.
  void join() {
    if (size_ > 1) joinParts();
  }
  void joinParts();
  void clipParts(float lo, float hi);
  std::array<Part, kInPlace> inPlace_;
  std::vector<Part> heap_;  // holds every part once there are more than fit in place
  size_t size_ = 0;
};

/// A flight step by step from its start: feet height above the start, and the vertical velocity of
/// each step. The player's step caps the fall (or holds a lift's speed) before Box2D adds gravity
/// and moves the body. Entry 0 is the start.
struct Arc {
  std::vector<float> rise{0};
  std::vector<float> velocity{0};
  float apex = 0;
};

/// The arc that starts at vertical velocity `v` (a bounce's jump force, or a flight under way),
/// lifted at `lift` for its first `liftSteps` steps (a propeller hat or a rocket). It goes on until
/// it has fallen well past where the bottom zone would end it.
Arc arcFrom(float v, const Jumper& j, int liftSteps = 0, float lift = 0);
/// The same into `a`, keeping the room it has.
void arcInto(Arc& a, float v, const Jumper& j, int liftSteps = 0, float lift = 0);

/// The arcs of bounces, made once by force and kept. A caller that makes many models of one jump
/// (the bot, a plan at a time) keeps them across models.
class Arcs {
 public:
  /// The arc of a bounce at `force` for `j`; all made again when its fall differs from theirs.
  const Arc& of(float force, const Jumper& j);

 private:
  std::map<float, Arc> byForce_;
  // The jump they were made for: what arcFrom() reads of it.
  float gravity_ = 0, fallCap_ = 0, step_ = 0, deathBelowCamera_ = 0;
};

/// What a flight meets, as follow() finds it.
class FlightVisitor {
 public:
  virtual ~FlightVisitor() = default;
  /// The player lands on surface `surface` during step `step`, somewhere in `there` (hazards
  /// taken out), with the camera at `camera`.
  virtual void landed(int surface, const Span& there, float camera, size_t step) = 0;
  /// Where the player can be after step `step` without having landed or died; `objectY` is the
  /// height of its object then.
  virtual void stepped(size_t /*step*/, const Span& /*at*/, float /*objectY*/) {}
  /// During step `step` the feet came down past the top of `surface` after `part` of the step:
  /// the player lands there when it is within [lo, hi] then, so the way on passes beside it. Told
  /// also when no way of the flight comes there.
  virtual void passed(size_t /*step*/, int /*surface*/, float /*lo*/, float /*hi*/, float /*part*/) {}
};

/// A level seen by a player that steers at `speed` units/s: the boxes it can land on and what its
/// hit area must not touch, and flights followed step by step over them.
class FlightModel {
 public:
  /// `wallMargin`: the player keeps this far off each side wall.
  FlightModel(const Level& level, const Jumper& jumper, float speed, float wallMargin = 0,
              Arcs* arcs = nullptr);
  FlightModel(const FlightModel&) = delete;  // its arcs may be its own
  FlightModel& operator=(const FlightModel&) = delete;

  const Level& level() const { return level_; }
  const Jumper& jumper() const { return j_; }
  /// The arc of a bounce at `force`, made once (kept in the caller's arcs when it gave some).
  const Arc& arc(float force) { return arcs_.of(force, j_); }
  /// Object y of a body resting on a top.
  float restY(float top) const { return top + j_.restGap - j_.feet; }
  /// The object x positions from which the body stands on the box, inside the walls.
  Span reachOf(const Rect& b) const;
  /// Flights and hazards timed from the moment the level was read: a walker is met where its walk
  /// takes it by then. kUntimed: walkers stand as the stance says.
  static constexpr float kUntimed = -1;
  /// Takes out the x positions where the hit area, with the object at y, touches a hazard
  /// (`seconds` after the level was read).
  void cutHazards(Span& s, float y, float seconds = kUntimed) const;
  /// Where a surface's box is `seconds` after the level was read. A walking back, `sure`: shrunk to
  /// where it surely is then (narrower than nothing when that is unsure: only reachOf() reads it);
  /// else grown to wherever it may be.
  Rect boxAt(const Surface& s, float seconds, bool sure) const;
  /// How the walking hazards stand for the flights followed next: anywhere on their walks, or
  /// waited for at one end of them (for as long as a flight passes them).
  enum class Stance { Swept, LeftEnd, RightEnd };
  void stance(Stance s) { stance_ = s; }
  /// Whether a walking hazard stands between these heights.
  bool walkingBetween(float bottom, float top) const;
  /// Follows a flight for every start in `at`: feet at `feetStart` plus the arc's rise, the camera
  /// at `camera` (it follows the player up, never down). A landing on surface `skip` (a once-only
  /// surface just left) does not count. During the first `stillSteps` steps the player does not
  /// steer (its input for them was given before the flight began). Ends when nothing is left or
  /// the bottom zone is reached. A flight timed to start `seconds` after the level was read meets
  /// walkers where they will be. The still steps come after the first `stillFrom` (a lift that
  /// ends, and the player reacting to it).
  void follow(const Arc& a, float feetStart, Span at, float camera, int skip, FlightVisitor& visitor,
              int stillSteps = 0, float seconds = kUntimed, int stillFrom = 0) const;

 private:
  const Level& level_;
  const Jumper& j_;
  float speed_;
  float wallLeft_, wallRight_;  // the level's, less the margin
  std::vector<Walking>::const_iterator walkingFrom(float bottom) const;
  static constexpr size_t kNotFound = std::numeric_limits<size_t>::max();
  /// Where the hazards near the last height a flight was at begin in each list (kNotFound: not
  /// searched yet).
  struct Near {
    size_t hazard = kNotFound, walking = kNotFound;
  };
  /// cutHazards() above, starting from where the flight's last step found its hazards.
  void cutHazards(Span& s, float y, float seconds, Near& near) const;
  Rect standing(const Walking& w) const;
  /// Where a walker's harm is `seconds` after the level was read; none while a turtle surely has
  /// its spikes in.
  std::optional<Rect> standing(const Walking& w, float seconds) const;
  /// How far off a walker's foretold x may be `seconds` ahead: its turns come a frame early or late.
  static float unsure(float seconds) { return kWalkSure + kWalkDrift * seconds; }
  Arcs ownArcs_;
  Arcs& arcs_;
  float tallestHazard_ = 0;
  Stance stance_ = Stance::Swept;
  static constexpr float kPassSeconds = 0.2f;  // how long a waited-for hazard counts as standing
  static constexpr float kWalkSure = 0.02f, kWalkDrift = 0.03f;
};

}  // namespace sky::bot
