#include "tools/levelcheck/reach.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace sky::levelcheck {

// ---- Span ----

float Span::length() const {
  float sum = 0;
  for (const Part& p : parts_) sum += p.hi - p.lo;
  return sum;
}

void Span::merge() {
  std::sort(parts_.begin(), parts_.end(), [](Part a, Part b) { return a.lo < b.lo; });
  std::vector<Part> out;
  for (const Part& p : parts_) {
    if (!out.empty() && p.lo <= out.back().hi)
      out.back().hi = std::max(out.back().hi, p.hi);
    else
      out.push_back(p);
  }
  parts_ = std::move(out);
}

void Span::grow(float d) {
  for (Part& p : parts_) p.lo -= d, p.hi += d;
  merge();
}

void Span::clip(float lo, float hi) {
  std::vector<Part> out;
  for (const Part& p : parts_)
    if (std::max(p.lo, lo) <= std::min(p.hi, hi)) out.push_back({std::max(p.lo, lo), std::min(p.hi, hi)});
  parts_ = std::move(out);
}

void Span::cut(float lo, float hi) {
  std::vector<Part> out;
  for (const Part& p : parts_) {
    if (p.hi <= lo || p.lo >= hi) {
      out.push_back(p);
      continue;
    }
    if (p.lo < lo) out.push_back({p.lo, lo});
    if (p.hi > hi) out.push_back({hi, p.hi});
  }
  parts_ = std::move(out);
}

Span Span::within(float lo, float hi) const {
  Span s = *this;
  s.clip(lo, hi);
  return s;
}

Span Span::overlap(const Span& other) const {
  Span out;
  for (const Part& p : parts_) {
    const Span piece = other.within(p.lo, p.hi);
    out.parts_.insert(out.parts_.end(), piece.parts_.begin(), piece.parts_.end());
  }
  return out;
}

Span Span::add(const Span& other) {
  Span fresh = other;
  for (const Part& p : parts_) fresh.cut(p.lo, p.hi);
  for (const Part& p : fresh.parts_) parts_.push_back(p);
  merge();
  return fresh;
}

// ---- the search ----

namespace {

// One bounce at a jump force, step by step: feet above where they rest, and the velocity of the
// step. The player's step caps the fall before Box2D adds gravity and moves the body.
struct Arc {
  std::vector<float> rise{0};
  std::vector<float> velocity{0};
  float apex = 0;
};

Arc arcFor(float force, const Jumper& j) {
  Arc a;
  float v = force, y = 0;
  while (y > a.apex - j.deathBelowCamera - 2 && a.rise.size() < 100000) {
    v = std::max(v, j.fallCap) + j.gravity * j.step;
    y += v * j.step;
    a.rise.push_back(y);
    a.velocity.push_back(v);
    a.apex = std::max(a.apex, y);
  }
  return a;
}

constexpr float kTiny = 1e-4f;
constexpr float kCameraStep = 0.05f;
constexpr float kNoCamera = std::numeric_limits<float>::infinity();

class Search {
 public:
  Search(const Level& level, const Jumper& jumper, float speed)
      : level_(level),
        j_(jumper),
        speed_(speed),
        landed_(level.surfaces.size()),
        camera_(level.surfaces.size(), kNoCamera) {
    for (const Rect& h : level.hazards) tallestHazard_ = std::max(tallestHazard_, h.top - h.bottom);
    for (const Walking& w : level.walking)
      tallestHazard_ = std::max(tallestHazard_, w.box.top - w.box.bottom);
  }

  float reachedTop() const { return reachedTop_; }
  int reachedIndex() const { return reachedIndex_; }
  const Span& landed(int i) const { return landed_[i]; }
  float camera(int i) const { return camera_[i]; }
  /// Landings above this height end the run early (a local search that only asks "can it cross").
  void stopAbove(float y) { stopAbove_ = y; }

  // The player lands on surface i somewhere in `at`, the camera at `camera`. A lower camera leaves
  // more room to fall, so it sends every known landing on its way again.
  void land(int i, Span at, float camera) {
    if (at.empty()) return;
    const Span fresh = landed_[i].add(at);
    const bool lower = camera < camera_[i] - kCameraStep;
    if (camera < camera_[i]) camera_[i] = camera;
    if (!lower && fresh.length() < kTiny) return;
    if (level_.surfaces[i].box.top > reachedTop_) {
      reachedTop_ = level_.surfaces[i].box.top;
      reachedIndex_ = i;
    }
    work_.push_back({i, lower ? landed_[i] : fresh});
  }

  // As if the player had come onto surface i anywhere it can stand.
  void landAnywhere(int i) {
    const Rect& b = level_.surfaces[i].box;
    Span at = reachOf(b);
    cutHazards(at, restY(b.top));
    land(i, at, restY(b.top));
  }

  void run() {
    while (!work_.empty() && reachedTop_ <= stopAbove_) {
      const Work w = work_.front();
      work_.pop_front();
      bounceWaiting(w.surface, w.at);
    }
  }

 private:
  struct Work {
    int surface;
    Span at;
  };

  // Object y of a body resting on a top.
  float restY(float top) const { return top + j_.restGap - j_.feet; }
  Span reachOf(const Rect& b) const {
    Span s(b.left - j_.halfWidth, b.right + j_.halfWidth);
    s.clip(level_.wallLeft + j_.halfWidth, level_.wallRight - j_.halfWidth);
    return s;
  }

  const Arc& arc(float force) {
    auto it = arcs_.find(force);
    if (it == arcs_.end()) it = arcs_.emplace(force, arcFor(force, j_)).first;
    return it->second;
  }

  // Takes out the x positions where the hit area, with the object at y, touches a hazard.
  void cutHazards(Span& s, float y) const {
    const float low = y + j_.hitBottom - j_.skin, high = y + j_.hitTop + j_.skin;
    auto it = std::lower_bound(level_.hazards.begin(), level_.hazards.end(), low - tallestHazard_,
                               [](const Rect& h, float v) { return h.bottom < v; });
    for (; it != level_.hazards.end() && it->bottom < high; ++it)
      if (it->top > low) s.cut(it->left - j_.hitHalfWidth - j_.skin, it->right + j_.hitHalfWidth + j_.skin);
    auto w = walkingFrom(low - tallestHazard_);
    for (; w != level_.walking.end() && w->box.bottom < high; ++w) {
      const Rect h = phase_ == Phase::Swept ? w->swept() : w->atEnd(phase_ == Phase::RightEnd, kPassSeconds);
      if (h.top > low) s.cut(h.left - j_.hitHalfWidth - j_.skin, h.right + j_.hitHalfWidth + j_.skin);
    }
  }

  // Walking hazards, by bottom, from the first at `bottom` or above.
  std::vector<Walking>::const_iterator walkingFrom(float bottom) const {
    return std::lower_bound(level_.walking.begin(), level_.walking.end(), bottom,
                            [](const Walking& h, float v) { return h.box.bottom < v; });
  }

  // From a surface it can bounce on again, the player can wait until a walking hazard near the arc
  // stands at the end of its walk that suits it; from a once-only one, it meets it anywhere.
  void bounceWaiting(int i, const Span& at) {
    const Surface& from = level_.surfaces[i];
    const float top = from.box.top;
    auto w = walkingFrom(top - j_.deathBelowCamera - tallestHazard_ - 1);
    const bool near = w != level_.walking.end() && w->box.bottom < top + arc(from.jumpForce).apex + 1;
    if (from.once || !near) {
      bounce(i, at);
      return;
    }
    for (const Phase p : {Phase::LeftEnd, Phase::RightEnd}) {
      phase_ = p;
      bounce(i, at);
    }
    phase_ = Phase::Swept;
  }

  // Follows one bounce from surface i for every start in `at`.
  void bounce(int i, Span at) {
    const Surface& from = level_.surfaces[i];
    const Arc& a = arc(from.jumpForce);
    const float rest = from.box.top + j_.restGap;
    float camera = camera_[i];  // follows the player up, never down
    const auto& s = level_.surfaces;
    const float travel = speed_ * j_.step;
    for (size_t k = 1; k < a.rise.size() && !at.empty(); ++k) {
      const Span before = at;
      at.grow(travel);
      at.clip(level_.wallLeft + j_.halfWidth, level_.wallRight - j_.halfWidth);
      const float feetBefore = rest + a.rise[k - 1], feet = rest + a.rise[k];
      camera = std::max(camera, feet - j_.feet);
      if (a.velocity[k] < 0) {
        // Tops the feet came down onto in this step, the highest first.
        auto hi = std::upper_bound(s.begin(), s.end(), feetBefore + j_.landingTolerance,
                                   [](float v, const Surface& q) { return v < q.box.top; });
        for (auto it = hi; it != s.begin();) {
          --it;
          if (it->box.top < feet - j_.skin) break;
          const int q = int(it - s.begin());
          if (q == i && from.once) continue;
          const Span reach = reachOf(it->box);
          if (reach.empty()) continue;
          // The feet meet the top part way through the step: where the body is then is what lands.
          const float part = std::clamp((feetBefore - it->box.top) / (feetBefore - feet), 0.0f, 1.0f);
          Span then = before;
          then.grow(travel * part);
          const float lo = reach.parts().front().lo, hiX = reach.parts().back().hi;
          Span there = then.within(lo, hiX).overlap(at);
          if (there.empty()) continue;
          // What goes on falling missed the top at that moment, then steered on.
          then.cut(lo, hiX);
          then.grow(travel * (1 - part));
          at = at.overlap(then);
          cutHazards(there, restY(it->box.top));
          if (!there.empty()) land(q, there, camera);
        }
      }
      const float y = feet - j_.feet;
      cutHazards(at, y);
      if (y + j_.hitBottom < camera - j_.deathBelowCamera) break;  // the bottom zone
    }
  }

  const Level& level_;
  const Jumper& j_;
  float speed_;
  std::vector<Span> landed_;
  std::vector<float> camera_;
  std::deque<Work> work_;
  std::map<float, Arc> arcs_;
  float tallestHazard_ = 0;
  // How the walking hazards stand for the bounce being followed.
  enum class Phase { Swept, LeftEnd, RightEnd };
  Phase phase_ = Phase::Swept;
  static constexpr float kPassSeconds = 0.2f;  // how long a waited-for hazard counts as standing
  float reachedTop_ = -std::numeric_limits<float>::infinity();
  int reachedIndex_ = -1;
  float stopAbove_ = std::numeric_limits<float>::infinity();
};

// The surface the player starts above: the highest top under its feet.
int startSurface(const Level& level, const Jumper& j) {
  int best = -1;
  for (size_t i = 0; i < level.surfaces.size(); ++i) {
    const Rect& b = level.surfaces[i].box;
    if (b.top <= level.startY + j.feet + j.skin && level.startX >= b.left - j.halfWidth &&
        level.startX <= b.right + j.halfWidth)
      best = int(i);
  }
  return best;
}

// The least sideways speed with which the climb gets above `top` from what it reached below it.
float speedToCross(const Level& level, const Jumper& j, const Search& reached, float top) {
  constexpr float kMostSpeed = 30;  // the player's step caps sideways speed here
  constexpr float kBand = 10;       // the starts that count: reached surfaces this far below the gap
  auto crosses = [&](float speed) {
    Search s(level, j, speed);
    s.stopAbove(top);
    for (size_t i = 0; i < level.surfaces.size(); ++i)
      if (level.surfaces[i].box.top >= top - kBand && level.surfaces[i].box.top <= top &&
          !reached.landed(int(i)).empty())
        s.land(int(i), reached.landed(int(i)), reached.camera(int(i)));
    s.run();
    return s.reachedTop() > top;
  };
  if (!crosses(kMostSpeed)) return std::numeric_limits<float>::infinity();
  float lo = j.sideSpeed, hi = kMostSpeed;
  while (hi - lo > 0.05f) {
    const float mid = (lo + hi) / 2;
    (crosses(mid) ? hi : lo) = mid;
  }
  return hi;
}

}  // namespace

Climb climb(const Level& level, const Jumper& jumper, float goal) {
  Climb result;
  const int start = startSurface(level, jumper);
  if (start < 0) return result;
  Search search(level, jumper, jumper.sideSpeed);
  search.land(start, Span(level.startX - 0.001f, level.startX + 0.001f), level.startY);
  search.run();
  const auto& s = level.surfaces;
  // Surfaces up to this height were tried as fresh starts: above a gap where nothing can be stood
  // on (hazards over all of it), the climb goes on from the next ones, not from those again.
  float tried = -std::numeric_limits<float>::infinity();
  while (search.reachedTop() < goal) {
    const float top = search.reachedTop();
    auto next = std::upper_bound(s.begin(), s.end(), std::max(top, tried),
                                 [](float v, const Surface& q) { return v < q.box.top; });
    if (next == s.end()) break;
    const Surface& from = s[search.reachedIndex()];
    Gap gap;
    gap.fromTop = top;
    gap.fromX = from.box.centreX();
    gap.fromName = from.name;
    gap.toTop = next->box.top;
    gap.toX = next->box.centreX();
    gap.toName = next->name;
    gap.speedNeeded = speedToCross(level, jumper, search, top);
    result.gaps.push_back(gap);
    // Go on as if the player stood on any surface just above the gap.
    for (auto it = next; it != s.end() && it->box.top <= next->box.top + 1; ++it)
      search.landAnywhere(int(it - s.begin()));
    tried = next->box.top + 1;
    search.run();
  }
  result.reached = search.reachedTop();
  for (size_t i = 0; i < s.size(); ++i) result.landedOn.push_back(!search.landed(int(i)).empty());
  return result;
}

}  // namespace sky::levelcheck
