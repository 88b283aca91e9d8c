#include "game/bot/bot_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace sky::bot {

namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();
constexpr float kDeadEnd = 1000;     // a way that ends in a fall counts this much lower
constexpr float kNowWeight = 0.5f;   // this landing's height, beside the height the look-ahead reaches
constexpr float kStompBonus = 0.6f;  // an enemy stomped is one fewer in the way
constexpr float kRoomWeight = 2.0f;  // room to land on counts up to kRoomEnough
constexpr float kRoomEnough = 0.6f;
constexpr float kThinRoom = 0.12f;     // a way that must be taken from a sliver narrower than this
constexpr float kThinPenalty = 6.0f;   // counts this much lower: the physics may not find it
constexpr float kStartWidth = 0.001f;  // the player's own x, as a span
constexpr float kPickupInset = 0.03f;  // through a pickup, not past its edge
constexpr float kPassBeside = 0.03f;   // a top passed is passed this far off its edge: Box2D's skin
constexpr float kSameBox = 0.02f;      // boxes this close are the same surface

struct Landing {
  int surface;
  Span there;
  float camera;
  size_t step;
};

// A top the feet came down past during a step, and where the player would have landed on it.
struct Passing {
  size_t step;
  int surface;
  float lo, hi, part;
};

// One flight as the model follows it: its landings and, by step, where the player can be, how
// high its object is and which tops it passes.
struct Flight : FlightVisitor {
  std::vector<Landing> landings;
  std::vector<Span> steps;
  std::vector<float> heights;
  std::vector<Passing> passings;  // in the order of their steps: a flight goes forward

  // `still`: the steps after the first `from` that take no steering (see FlightModel::follow).
  Flight() = default;
  Flight(const Span& start, float startY, int still = 0, int from = 0) {
    restart(start, startY, still, from);
  }
  int stillSteps = 0, stillFrom = 0;
  // Begins again from `start`, keeping the room its lists have: the look-ahead follows many
  // flights, one depth at a time.
  void restart(const Span& start, float startY, int still = 0, int from = 0) {
    landings.clear();
    steps.clear();
    heights.clear();
    passings.clear();
    steps.push_back(start);
    heights.push_back(startY);
    stillSteps = still;
    stillFrom = from;
  }
  bool isStill(size_t step) const { return int(step) > stillFrom && int(step) <= stillFrom + stillSteps; }
  // Room for every step of the arc at once: a flight grows a step at a time.
  void reserve(const Arc& a) {
    steps.reserve(a.rise.size());
    heights.reserve(a.rise.size());
  }

  void landed(int surface, const Span& there, float camera, size_t step) override {
    landings.push_back({surface, there, camera, step});
  }
  void stepped(size_t step, const Span& at, float objectY) override {
    if (steps.size() == step) {  // the usual: no top passed in this step, copied straight in
      steps.push_back(at);
      heights.push_back(objectY);
      return;
    }
    grow(step);
    steps[step] = at;
    heights[step] = objectY;
  }
  void passed(size_t step, int surface, float lo, float hi, float part) override {
    grow(step);
    passings.push_back({step, surface, lo, hi, part});
  }

 private:
  void grow(size_t step) {
    if (steps.size() > step) return;
    steps.resize(step + 1);
    heights.resize(step + 1);
  }
};

float widest(const Span& s, float* centre = nullptr) {
  float best = 0;
  for (const Span::Part& p : s.parts())
    if (p.hi - p.lo >= best) {
      best = p.hi - p.lo;
      if (centre) *centre = (p.lo + p.hi) / 2;
    }
  return best;
}

// Where to land in a landing set: in the part nearest to the player, well inside it, so that it
// neither crosses a gap between two parts nor lands on an edge when the landing comes a step early
// or late. Parts narrower than a sliver only when there is nothing else.
float aimOn(const Span& landing, float x) {
  constexpr float kInset = 0.25f;
  float best = x, distance = std::numeric_limits<float>::infinity();
  const bool roomy = widest(landing) >= kThinRoom;
  for (const Span::Part& part : landing.parts()) {
    const float width = part.hi - part.lo;
    if (roomy && width < kThinRoom) continue;
    const float inset = std::min(kInset, width / 2);
    const float at = std::clamp(x, part.lo + inset, part.hi - inset);
    if (std::fabs(at - x) < distance) best = at, distance = std::fabs(at - x);
  }
  return best;
}

// What wayBack() keeps: only where the way starts (way[0]; the look-ahead needs no more), or the
// whole corridor for the bot to follow, over the landing a step early.
enum class Back { Start, Corridor };

// Where the player may be after each step of the flight (entry 0: its start) and still make the
// landing at `there`: back from the landing through every step's span. A top passed on the way is
// passed beside it, the whole step long: the model lets a body slip past an edge part way through
// a step, but a bot that steers a frame at a time would land there. A top level with the landing's
// that bounces as hard (an enemy's platform under a turtle's ledge) is the same landing.
// Into `way`, whose room is kept from call to call.
void wayBack(const Level& level, const Flight& f, const Landing& l, const Span& there, float travel,
             std::vector<Span>& way, Back keep) {
  const bool whole = keep == Back::Corridor;
  way.resize(whole ? l.step + 1 : 2);  // every entry is written below
  // Only the start kept: each step's way is made from the next one's, two spans in turn.
  auto at = [&](size_t k) -> Span& { return way[whole ? k : k & 1]; };
  auto travelOf = [&](size_t step) { return f.isStill(step) ? 0.0f : travel; };
  const Surface& target = level.surfaces[size_t(l.surface)];
  auto sameLanding = [&](int i) {
    const Surface& q = level.surfaces[size_t(i)];
    return i == l.surface ||
           (std::fabs(q.box.top - target.box.top) < kSameBox && q.jumpForce == target.jumpForce);
  };
  // The tops passed in steps k and k + 1 are [fromK, fromNext) and [fromNext, fromAfter) of the
  // flight's list, in step order: found walking back with k.
  const std::vector<Passing>& passed = f.passings;
  size_t fromK = size_t(
      std::partition_point(passed.begin(), passed.end(), [&](const Passing& p) { return p.step <= l.step; }) -
      passed.begin());
  size_t fromNext = fromK, fromAfter = fromK;
  auto besides = [&](size_t k, size_t passingStep, bool atEnd, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const Passing& p = passed[i];
      if (passingStep == l.step && sameLanding(p.surface)) continue;
      const float d = travelOf(passingStep) * (atEnd ? 1 - p.part : p.part) + kPassBeside;
      at(k).cut(p.lo - d, p.hi + d);
    }
  };
  for (size_t k = l.step + 1; k-- > 0;) {
    fromAfter = fromNext, fromNext = fromK;
    while (fromK > 0 && passed[fromK - 1].step >= k) --fromK;
    Span& here = at(k);
    if (k == l.step) {
      here = there;
    } else {
      here = at(k + 1);
      here.grow(travelOf(k + 1));
      here.intersect(f.steps[k]);
    }
    // Over the landing a step early, so a landing that comes a step before the model's finds the
    // player where it should.
    if (whole && k + 1 == l.step && k > 0) {
      const Span over = here.overlap(there);
      if (!over.empty()) here = over;
    }
    besides(k, k, true, fromK, fromNext);
    if (k < l.step) besides(k, k + 1, false, fromNext, fromAfter);
    if (here.empty()) {  // no way back from here: every step before it is empty too
      for (size_t i = 0; i < (whole ? k : 1); ++i) way[i].clear();
      return;
    }
  }
}

// A landing to aim for: the feet rise clear above its top, and the player resting there is above
// the bottom zone.
bool worthAiming(const FlightModel& m, const Landing& l, float apexFeet, float margin) {
  const float top = m.level().surfaces[size_t(l.surface)].box.top;
  const Jumper& j = m.jumper();
  return top <= apexFeet - margin && m.restY(top) + j.hitBottom >= l.camera - j.deathBelowCamera;
}

// A way on from a surface.
struct Way {
  float value;  // the height the best way reaches
  Span from;    // where on the surface it can be taken
};

// What the look-ahead keeps from plan to plan: the room its searches take.
struct LookaheadRoom {
  struct Option {
    float rank, value;
    const Landing* landing;
  };
  // What firstWay() keeps at one depth.
  struct Depth {
    Flight flight;
    std::vector<Option> options;
    std::vector<Way> thin;
  };
  struct Memo {
    float value = 0;
    bool known = false;
  };
  std::vector<Memo> memo;     // by surface, then depth
  std::vector<Span> way;      // wayBack's
  std::vector<Depth> depths;  // firstWay's, one for each depth
};

// How high the climb can get from a surface within a few more landings, and from where on it.
// Landings past the next are weighed as if the player could stand anywhere on them, once for each
// surface. Looks `depth` landings ahead at most.
class Lookahead {
 public:
  using Option = LookaheadRoom::Option;
  using Depth = LookaheadRoom::Depth;
  Lookahead(FlightModel& model, float travel, float margin, int depth, LookaheadRoom& room)
      : m_(model),
        travel_(travel),
        margin_(margin),
        stride_(size_t(std::max(depth, 0)) + 1),
        memo_(room.memo),
        way_(room.way),
        depths_(room.depths) {
    memo_.assign(m_.level().surfaces.size() * stride_, {});
    // Sized once: the deeper calls hold their outer callers' room.
    if (depths_.size() < stride_) depths_.resize(stride_);
  }

  // The first way on, `depth` landings deep, standing on surface i somewhere in `at`, that `take`
  // accepts: the best first, each with where on the surface it starts. Ways from a sliver come after
  // all the others, counted lower. None when every way ends in a fall or none is taken. The bounce
  // comes `seconds` after the level was read: the walkers are met where they will be then (further
  // landings meet them anywhere). Ways are found one at a time: most callers take the first.
  template <class Take>
  std::optional<Way> firstWay(int i, const Span& at, float camera, int depth, float seconds, int still,
                              Take&& take) {
    const Surface& s = m_.level().surfaces[size_t(i)];
    if (depth <= 0) {
      Way only{s.box.top, at};
      return take(only) ? std::optional<Way>(std::move(only)) : std::nullopt;
    }
    const Arc& arc = m_.arc(s.jumpForce);
    const float feet = s.box.top + m_.jumper().restGap;
    // The deeper calls below have room of their own.
    Depth& d = depths_[size_t(depth)];
    Flight& f = d.flight;
    // The bot's input for the step after a landing is given before it sees the landing: that step
    // is not steered (nor any while the player still reacts).
    f.restart(at, m_.restY(s.box.top), std::max(1, still));
    f.reserve(arc);
    // A once-only surface just left takes no landing in the model, but it may still be there to
    // land on: it blocks the way without being a way on.
    m_.follow(arc, feet, at, camera, -1, f, f.stillSteps, seconds);
    std::vector<Option>& options = d.options;
    options.clear();
    for (const Landing& l : f.landings) {
      const float top = m_.level().surfaces[size_t(l.surface)].box.top;
      if ((l.surface == i && s.once) || !worthAiming(m_, l, feet + arc.apex, margin_)) continue;
      const float value = anywhere(l.surface, l.camera, depth - 1);
      options.push_back({value + kNowWeight * top, value, &l});  // higher landings first among equals
    }
    // The best first; among equals, the flight's order (a stable sort's, without its buffer).
    std::sort(options.begin(), options.end(), [](const Option& a, const Option& b) {
      return a.rank > b.rank || (a.rank == b.rank && a.landing < b.landing);
    });
    std::vector<Way>& thin = d.thin;
    thin.clear();
    for (const Option& o : options) {
      wayBack(m_.level(), f, *o.landing, o.landing->there, travel_, way_, Back::Start);
      const Span& from = way_[0];
      if (from.empty()) continue;
      if (widest(from) < kThinRoom) {
        thin.push_back({o.value - kThinPenalty, from});
        continue;
      }
      Way way{o.value, from};
      if (take(way)) return way;
    }
    for (Way& way : thin)
      if (take(way)) return std::move(way);
    return std::nullopt;
  }

  // The best of them: the height it reaches and where it starts.
  Way bestFrom(int i, const Span& at, float camera, int depth) {
    std::optional<Way> best =
        firstWay(i, at, camera, depth, FlightModel::kUntimed, 1, [](const Way&) { return true; });
    if (!best) return {m_.level().surfaces[size_t(i)].box.top - kDeadEnd, at};
    return std::move(*best);
  }

 private:
  float anywhere(int i, float camera, int depth) {
    LookaheadRoom::Memo& memo = memo_[size_t(i) * stride_ + size_t(depth)];
    if (memo.known) return memo.value;
    const Rect& b = m_.level().surfaces[size_t(i)].box;
    Span at = m_.reachOf(b);
    m_.cutHazards(at, m_.restY(b.top));
    const float v =
        at.empty() ? b.top - kDeadEnd : bestFrom(i, at, std::max(camera, m_.restY(b.top)), depth).value;
    memo = {v, true};
    return v;
  }

  FlightModel& m_;
  float travel_;
  float margin_;
  size_t stride_;  // depths kept for each surface
  std::vector<LookaheadRoom::Memo>& memo_;
  std::vector<Span>& way_;
  std::vector<Depth>& depths_;
};

// Keeps the way through the first pickup that some step of it can reach from here.
void throughPickup(const Level& level, const Jumper& j, const std::vector<float>& heights, float x,
                   float travel, Plan& p, std::vector<Span>& way) {
  for (const Pickup& pick : level.pickups) {
    for (size_t k = 1; k < p.landingStep && k < heights.size(); ++k) {
      const float low = heights[k] + j.hitBottom, high = heights[k] + j.hitTop;
      if (high < pick.box.bottom + kPickupInset || low > pick.box.top - kPickupInset) continue;
      way.assign(p.corridor.begin(), p.corridor.begin() + std::ptrdiff_t(k) + 1);
      way[k] = way[k].within(pick.box.left - j.hitHalfWidth + kPickupInset,
                             pick.box.right + j.hitHalfWidth - kPickupInset);
      bool open = !way[k].empty();
      for (size_t i = k; i-- > 0 && open;) {
        Span back = way[i + 1];
        back.grow(travel);
        way[i] = way[i].overlap(back);
        open = !way[i].empty();
      }
      if (!open || !way[0].contains(x)) continue;
      std::copy(way.begin(), way.begin() + std::ptrdiff_t(k) + 1, p.corridor.begin());
      p.pickup = true;
      return;
    }
  }
}

// Where the player may be after each step and still keep clear of hazards for as long as any way
// does: back from the last step some way reaches, through every step's span. A way that is clear
// only for the next step may lead between two hazards with no way out.
// Into `way`, whose room is kept.
void longestClear(const Flight& f, float travel, std::vector<Span>& way) {
  size_t last = f.steps.size();
  while (last > 1 && f.steps[last - 1].empty()) --last;
  way.assign(f.steps.begin(), f.steps.begin() + std::ptrdiff_t(last));
  for (size_t k = last - 1; k-- > 0;) {
    Span back = way[k + 1];
    back.grow(f.isStill(k + 1) ? 0.0f : travel);
    way[k] = back.overlap(f.steps[k]);
  }
}

}  // namespace

bool sameBox(const Rect& a, const Rect& b) {
  return std::fabs(a.left - b.left) < kSameBox && std::fabs(a.right - b.right) < kSameBox &&
         std::fabs(a.top - b.top) < kSameBox;
}

int surfaceAt(const Level& level, const Rect& box) {
  for (size_t i = 0; i < level.surfaces.size(); ++i)
    if (sameBox(level.surfaces[i].box, box)) return int(i);
  return -1;
}

float Plan::next(size_t step, size_t steps, float x, float travel) const {
  if (!valid()) return x;
  const size_t k = std::min(step + steps, corridor.size() - 1);
  const float reach = travel * float(steps);
  const Span can = corridor[k].within(x - reach, x + reach);
  if (can.empty()) return corridor[k].nearest(x);  // off the way: back toward it
  // Toward the aim, but off the corridor's edges where there is room: they are a hazard's margin.
  constexpr float kOffEdge = 0.02f;
  const float to = can.nearest(aim);
  for (const Span::Part& part : corridor[k].parts())
    if (to >= part.lo && to <= part.hi && part.hi - part.lo > 4 * kOffEdge)
      return std::clamp(to, std::max(part.lo + kOffEdge, x - reach), std::min(part.hi - kOffEdge, x + reach));
  return to;
}

// What a planner keeps from plan to plan: the room its searches take.
struct Planner::Room {
  Arcs arcs;
  Arc arc;  // the player's flight
  Flight flight;
  std::vector<float> penalty;
  std::vector<Span> way, there, pickupWay;
  LookaheadRoom ahead;
  Plan shave;
};

Planner::Planner() : room_(std::make_unique<Room>()) {}
Planner::~Planner() = default;

void Planner::planWith(const Level& level, const Jumper& jumper, const PlayerState& player,
                       const PlannerSettings& s, float marginShare, Plan& p) {
  Room& r = *room_;
  std::vector<Span> corridor = std::move(p.corridor);  // its room kept
  corridor.clear();
  p = Plan{};
  p.corridor = std::move(corridor);
  Jumper j = jumper;
  j.hitHalfWidth += s.hazardMargin * marginShare;
  j.hitBottom -= s.hazardMarginY * marginShare;
  j.hitTop += s.hazardMarginY * marginShare;
  FlightModel model(level, j, j.sideSpeed, s.wallMargin, &r.arcs);
  const float travel = j.sideSpeed * j.step;
  int liftSteps = 0;
  if (player.lift != 0)
    liftSteps = player.liftSteps >= 0 ? player.liftSteps : int(std::lround(s.liftSeconds / j.step));
  const Arc& arc = r.arc;
  arcInto(r.arc, player.vy, j, liftSteps, player.lift);

  const Span start(player.x - kStartWidth, player.x + kStartWidth);
  // Lifted, the stillness is the reaction to the lift's end.
  const int stillFrom = player.lift != 0 ? liftSteps : 0;
  Flight& flight = r.flight;
  flight.restart(start, player.y, player.still, stillFrom);
  flight.reserve(arc);
  const int left = player.leftOnce ? surfaceAt(level, player.left) : -1;
  model.follow(arc, player.y + j.feet, start, player.camera, -1, flight, player.still, 0, stillFrom);
  std::vector<float>& penalty = r.penalty;
  penalty.assign(level.surfaces.size(), 0.0f);
  for (const Miss& m : s.misses)
    if (const int i = surfaceAt(level, m.box); i >= 0) penalty[size_t(i)] += s.missPenalty * float(m.count);

  // Every landing that can still be made, weighed by the climb it leads to.
  Lookahead ahead(model, travel, s.landingMargin, s.depth - 1, r.ahead);
  const float apexFeet = player.y + j.feet + arc.apex;
  float bestScore = kNone;
  std::vector<Span>&way = r.way, &there = r.there;
  for (const Landing& l : flight.landings) {
    const Surface& q = level.surfaces[size_t(l.surface)];
    if (l.surface == left || !worthAiming(model, l, apexFeet, s.landingMargin)) continue;
    wayBack(level, flight, l, l.there, travel, way, Back::Corridor);
    if (way[0].empty()) continue;
    // The best way on whose start can be landed on from here; none: the landing leads to a fall.
    float value = q.box.top - kDeadEnd;
    const float landed = float(l.step) * j.step;
    const int stillOn = stillFrom + player.still - int(l.step);
    const auto on =
        ahead.firstWay(l.surface, l.there, l.camera, s.depth - 1, landed, stillOn, [&](const Way& w) {
          wayBack(level, flight, l, w.from, travel, there, Back::Corridor);
          return !there[0].empty();
        });
    if (on) {
      value = on->value;
      way.swap(there);
    }
    const float room = widest(way.back());
    const float score = value + kNowWeight * q.box.top + (q.stomp ? kStompBonus : 0) +
                        kRoomWeight * std::min(room, kRoomEnough) - (room < kThinRoom ? kThinPenalty : 0) -
                        penalty[size_t(l.surface)];
    if (score <= bestScore) continue;
    bestScore = score;
    p.target = l.surface;
    p.targetTop = q.box.top;
    p.stomp = q.stomp;
    p.landingStep = l.step;
    p.corridor.swap(way);  // the way is written whole again before it is read
  }
  if (p.target < 0) {
    // Nothing in reach: keep clear of hazards for as long as the flight can, and head for the
    // highest surface below the arc's top, the nearest miss.
    longestClear(flight, travel, p.corridor);
    p.aim = player.x;
    float top = kNone;
    for (const Surface& q : level.surfaces)
      if (q.box.top <= apexFeet && q.box.top > top) top = q.box.top, p.aim = q.box.centreX();
    return;
  }
  p.aim = aimOn(p.corridor.back(), player.x);
  throughPickup(level, jumper, flight.heights, player.x, travel, p, r.pickupWay);
}

void Planner::plan(const Level& level, const Jumper& jumper, const PlayerState& player,
                   const PlannerSettings& s, Plan& p) {
  planWith(level, jumper, player, s, 1, p);
  if (p.target >= 0) return;
  // No landing keeps the margins: a closer shave, at half of them, is better than none.
  Plan& shave = room_->shave;
  planWith(level, jumper, player, s, 0.5f, shave);
  if (shave.target >= 0 || shave.corridor.size() > p.corridor.size()) std::swap(p, shave);
}

Plan plan(const Level& level, const Jumper& jumper, const PlayerState& player, const PlannerSettings& s) {
  Plan p;
  Planner().plan(level, jumper, player, s, p);
  return p;
}

}  // namespace sky::bot
