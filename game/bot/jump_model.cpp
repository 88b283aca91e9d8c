#include "game/bot/jump_model.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sky::bot {

namespace {
// Boxes by the edge the model searches on, then by the rest: the order never hangs on the order
// the level was read in.
bool byBottom(const Rect& a, const Rect& b) {
  return std::tie(a.bottom, a.left, a.right, a.top) < std::tie(b.bottom, b.left, b.right, b.top);
}
}  // namespace

void Level::sort() {
  std::sort(surfaces.begin(), surfaces.end(), [](const Surface& a, const Surface& b) {
    return std::tie(a.box.top, a.box.left, a.box.right, a.box.bottom, a.jumpForce) <
           std::tie(b.box.top, b.box.left, b.box.right, b.box.bottom, b.jumpForce);
  });
  std::sort(hazards.begin(), hazards.end(), byBottom);
  std::sort(walking.begin(), walking.end(),
            [](const Walking& a, const Walking& b) { return byBottom(a.box, b.box); });
  std::sort(pickups.begin(), pickups.end(),
            [](const Pickup& a, const Pickup& b) { return byBottom(a.box, b.box); });
}

// ---- Span ----

Span& Span::assign(const Span& other) {
  if (this == &other) return *this;
  if (other.heap_.empty()) {
    heap_.clear();
    std::copy_n(other.inPlace_.begin(), other.size_, inPlace_.begin());
  } else {
    heap_ = other.heap_;
  }
  size_ = other.size_;
  return *this;
}

Span& Span::operator=(Span&& other) noexcept {
  if (this == &other) return *this;
  if (other.heap_.empty()) {
    heap_.clear();
    std::copy_n(other.inPlace_.begin(), other.size_, inPlace_.begin());
  } else {
    heap_.swap(other.heap_);
    other.heap_.clear();
  }
  size_ = other.size_;
  other.size_ = 0;
  return *this;
}

void Span::pushOnHeap(Part p) {
  if (heap_.empty()) heap_.assign(inPlace_.begin(), inPlace_.begin() + std::ptrdiff_t(size_));
  heap_.push_back(p);
  size_ = heap_.size();
}

float Span::length() const {
  float sum = 0;
  for (const Part& p : parts()) sum += p.hi - p.lo;
  return sum;
}

void Span::merge() {
  if (size_ < 2) return;  // one part or none: nothing to sort or join
  Part* d = data();
  const auto byLow = [](Part a, Part b) { return a.lo < b.lo; };
  if (!std::is_sorted(d, d + size_, byLow)) std::sort(d, d + size_, byLow);
  join();
}

void Span::joinParts() {
  Part* d = data();
  size_t n = 0;
  for (size_t i = 0; i < size_; ++i) {
    if (n > 0 && d[i].lo <= d[n - 1].hi)
      d[n - 1].hi = std::max(d[n - 1].hi, d[i].hi);
    else
      d[n++] = d[i];
  }
  size_ = n;
  if (!heap_.empty()) heap_.resize(n);
}

void Span::clipParts(float lo, float hi) {
  Part* d = data();
  size_t n = 0;
  for (size_t i = 0; i < size_; ++i)
    if (std::max(d[i].lo, lo) <= std::min(d[i].hi, hi))
      d[n++] = {std::max(d[i].lo, lo), std::min(d[i].hi, hi)};
  size_ = n;
  if (!heap_.empty()) heap_.resize(n);
}

void Span::cut(float lo, float hi) {
  // The parts the cut reaches are a run [first, end) of the sorted parts; most cuts reach none.
  const Part* d = data();
  size_t first = 0;
  while (first < size_ && d[first].hi <= lo) ++first;
  size_t end = first;
  while (end < size_ && d[end].lo < hi) ++end;
  if (first == end) return;
  // What is left of the run: the first part's piece below the cut, the last one's above it.
  std::array<Part, 2> kept;
  size_t n = 0;
  if (d[first].lo < lo) kept[n++] = {d[first].lo, lo};
  if (d[end - 1].hi > hi) kept[n++] = {hi, d[end - 1].hi};
  const size_t oldSize = size_;
  if (n > end - first) push({});  // one part split in two: room for one more
  Part* w = data();
  if (n > end - first)
    std::copy_backward(w + end, w + oldSize, w + oldSize + 1);
  else
    std::copy(w + end, w + oldSize, w + first + n);
  std::copy_n(kept.begin(), n, w + first);
  size_ = oldSize - (end - first) + n;
  if (!heap_.empty()) heap_.resize(size_);
}

Span Span::within(float lo, float hi) const {
  Span s = *this;
  s.clip(lo, hi);
  return s;
}

Span Span::overlap(const Span& other) const {
  Span out;
  for (const Part& p : parts())
    for (const Part& q : other.parts())
      if (std::max(p.lo, q.lo) <= std::min(p.hi, q.hi))
        out.push({std::max(p.lo, q.lo), std::min(p.hi, q.hi)});
  return out;
}

// Returns only what was not covered before, so a caller can go on with the new part alone.
Span Span::add(const Span& other) {
  Span fresh = other;
  for (const Part& p : parts()) fresh.cut(p.lo, p.hi);
  for (const Part& p : fresh.parts()) push(p);
  merge();
  return fresh;
}

bool Span::contains(float x) const {
  for (const Part& p : parts())
    if (x >= p.lo && x <= p.hi) return true;
  return false;
}

// On a tie the earlier part wins; an empty span gives x back unchanged.
float Span::nearest(float x) const {
  float best = x, distance = std::numeric_limits<float>::infinity();
  for (const Part& p : parts()) {
    const float at = std::clamp(x, p.lo, p.hi);
    if (std::fabs(at - x) < distance) best = at, distance = std::fabs(at - x);
  }
  return best;
}

// ---- walks ----

Walk::Pose Walk::at(float seconds) const {
  // Offsets are measured from where the walker stood when the level was read. With turns at -1 and
  // 3, heading right at speed 2, two seconds lead from 1 to 5 on a loop of 8: past the span of 4,
  // so the offset is 3 - 1 = 2, heading back.
  if (!walks()) return {0, heading};
  // The to and fro unrolled onto a loop: out towards +x from turnLeft, back from turnRight.
  const float span = turnRight - turnLeft;
  const float from = heading > 0 ? -turnLeft : span + turnRight;
  const float on = std::fmod(from + speed * std::max(seconds, 0.0f), 2 * span);
  return on < span ? Pose{turnLeft + on, 1} : Pose{turnRight - (on - span), -1};
}

// ---- flights ----

Arc arcFrom(float v, const Jumper& j, int liftSteps, float lift) {
  Arc a;
  arcInto(a, v, j, liftSteps, lift);
  return a;
}

void arcInto(Arc& a, float v, const Jumper& j, int liftSteps, float lift) {
  a.rise.assign(1, 0);
  a.velocity.assign(1, 0);
  a.apex = 0;
  float y = 0;
  while (y > a.apex - j.deathBelowCamera - 2 && a.rise.size() < 100000) {
    const bool lifted = int(a.rise.size()) <= liftSteps;
    v = (lifted ? lift : std::max(v, j.fallCap)) + j.gravity * j.step;
    y += v * j.step;
    a.rise.push_back(y);
    a.velocity.push_back(v);
    a.apex = std::max(a.apex, y);
  }
}

const Arc& Arcs::of(float force, const Jumper& j) {
  if (j.gravity != gravity_ || j.fallCap != fallCap_ || j.step != step_ ||
      j.deathBelowCamera != deathBelowCamera_) {
    byForce_.clear();
    gravity_ = j.gravity, fallCap_ = j.fallCap, step_ = j.step, deathBelowCamera_ = j.deathBelowCamera;
  }
  auto it = byForce_.find(force);
  if (it == byForce_.end()) it = byForce_.emplace(force, arcFrom(force, j)).first;
  return it->second;
}

FlightModel::FlightModel(const Level& level, const Jumper& jumper, float speed, float wallMargin, Arcs* arcs)
    : level_(level),
      j_(jumper),
      speed_(speed),
      wallLeft_(level.wallLeft + wallMargin),
      wallRight_(level.wallRight - wallMargin),
      arcs_(arcs ? *arcs : ownArcs_) {
  for (const Rect& h : level.hazards) tallestHazard_ = std::max(tallestHazard_, h.top - h.bottom);
  for (const Walking& w : level.walking) tallestHazard_ = std::max(tallestHazard_, w.box.top - w.box.bottom);
}

Span FlightModel::reachOf(const Rect& b) const {
  Span s(b.left - j_.halfWidth, b.right + j_.halfWidth);
  s.clip(wallLeft_ + j_.halfWidth, wallRight_ - j_.halfWidth);
  return s;
}

// Unsure gives all the ground the surface may cover, sure only what it covers wherever it is. A
// box from 0 to 1 at offset 2, give or take 1, is 1 to 4 unsure and 3 to 2 sure; a half width of
// 0.6 still makes that a reach of 2.4 to 2.6.
Rect FlightModel::boxAt(const Surface& s, float seconds, bool sure) const {
  const Walk& w = s.path;
  if (seconds < 0 || !w.walks()) return s.box;
  const float u = unsure(seconds);
  float low = w.turnLeft, high = w.turnRight;  // too far ahead to tell: anywhere on its walk
  if (2 * u < w.turnRight - w.turnLeft) {
    const float d = w.at(seconds).offset;
    low = d - u, high = d + u;
  }
  Rect r = s.box;
  r.left += sure ? high : low;
  r.right += sure ? low : high;
  return r;  // sure, it may be turned inside out: what stands on it must reach over the whole doubt
}

void FlightModel::cutHazards(Span& s, float y, float seconds) const {
  Near near;
  cutHazards(s, y, seconds, near);
}

namespace {
// Where a sorted list stops meeting `before` (as std::partition_point finds it), walked from the
// answer for the last step: a flight moves a little each step, and its answer a box or two at most.
// `from` past the end: none yet, searched.
template <class T, class Before>
size_t partitionFrom(const std::vector<T>& v, size_t from, Before before) {
  if (from > v.size()) return size_t(std::partition_point(v.begin(), v.end(), before) - v.begin());
  while (from > 0 && !before(v[from - 1])) --from;
  while (from < v.size() && before(v[from])) ++from;
  return from;
}
}  // namespace

void FlightModel::cutHazards(Span& s, float y, float seconds, Near& near) const {
  const float low = y + j_.hitBottom - j_.skin, high = y + j_.hitTop + j_.skin;
  const float from = low - tallestHazard_;
  const auto& hazards = level_.hazards;
  near.hazard = partitionFrom(hazards, near.hazard, [&](const Rect& h) { return h.bottom < from; });
  for (size_t i = near.hazard; i < hazards.size() && hazards[i].bottom < high; ++i)
    if (const Rect& h = hazards[i]; h.top > low)
      s.cut(h.left - j_.hitHalfWidth - j_.skin, h.right + j_.hitHalfWidth + j_.skin);
  const auto& walking = level_.walking;
  near.walking = partitionFrom(walking, near.walking, [&](const Walking& w) { return w.box.bottom < from; });
  for (size_t i = near.walking; i < walking.size() && walking[i].box.bottom < high; ++i)
    if (const std::optional<Rect> h = standing(walking[i], seconds); h && h->top > low)
      s.cut(h->left - j_.hitHalfWidth - j_.skin, h->right + j_.hitHalfWidth + j_.skin);
}

std::vector<Walking>::const_iterator FlightModel::walkingFrom(float bottom) const {
  return std::lower_bound(level_.walking.begin(), level_.walking.end(), bottom,
                          [](const Walking& h, float v) { return h.box.bottom < v; });
}

Rect FlightModel::standing(const Walking& w) const {
  if (stance_ == Stance::Swept) return w.swept();
  return w.atEnd(stance_ == Stance::RightEnd, kPassSeconds);
}

// Nothing is returned when the walker surely does no harm at that time; otherwise its box is
// widened by the doubt on both sides.
std::optional<Rect> FlightModel::standing(const Walking& w, float seconds) const {
  const Walk& p = w.path;
  if (seconds < 0 || !p.walks()) return standing(w);
  const float u = unsure(seconds);
  if (2 * u >= p.turnRight - p.turnLeft) return w.swept();  // too far ahead to tell
  const Walk::Pose at = p.at(seconds);
  // Spikes in only while it surely walks towards +x: not about to turn, nor maybe not yet turned.
  if (w.harmlessRight && at.heading > 0 && at.offset - u > p.turnLeft && at.offset + u < p.turnRight)
    return std::nullopt;
  return Rect{w.box.left + at.offset - u, w.box.right + at.offset + u, w.box.bottom, w.box.top};
}

// The first walker found has the lowest bottom, so it alone decides. It may lie wholly under
// `bottom`: a true answer means only that one might be in the way.
bool FlightModel::walkingBetween(float bottom, float top) const {
  const auto w = walkingFrom(bottom - tallestHazard_);
  return w != level_.walking.end() && w->box.bottom < top;
}

void FlightModel::follow(const Arc& a, float feetStart, Span at, float camera, int skip,
                         FlightVisitor& visitor, int stillSteps, float seconds, int stillFrom) const {
  const auto& s = level_.surfaces;
  const float steered = speed_ * j_.step;
  Span before;  // where the step began: only a falling step, which may land, reads it
  Near hazardsNear;
  size_t above = kNotFound;  // the first top above the feet, found from the last step's
  for (size_t k = 1; k < a.rise.size() && !at.empty(); ++k) {
    const float travel = int(k) > stillFrom && int(k) <= stillFrom + stillSteps ? 0.0f : steered;
    if (a.velocity[k] < 0) before = at;
    at.grow(travel);
    at.clip(wallLeft_ + j_.halfWidth, wallRight_ - j_.halfWidth);
    const float feetBefore = feetStart + a.rise[k - 1], feet = feetStart + a.rise[k];
    camera = std::max(camera, feet - j_.feet);
    const float t = seconds < 0 ? kUntimed : seconds + float(k) * j_.step;
    if (a.velocity[k] < 0) {
      // Tops the feet came down onto in this step, the highest first.
      const float reach = feetBefore + j_.landingTolerance;
      above = partitionFrom(s, above, [&](const Surface& q) { return !(reach < q.box.top); });
      for (auto it = s.begin() + std::ptrdiff_t(above); it != s.begin();) {
        --it;
        if (it->box.top < feet - j_.skin) break;
        const int q = int(it - s.begin());
        if (q == skip) continue;
        const Span near = reachOf(boxAt(*it, t, false));
        if (near.empty()) continue;
        // The feet meet the top part way through the step: where the body is then is what lands.
        const float part = std::clamp((feetBefore - it->box.top) / (feetBefore - feet), 0.0f, 1.0f);
        // Also where nothing lands on it then: the way on keeps off its edges.
        visitor.passed(k, q, near.parts().front().lo, near.parts().back().hi, part);
        const Span reach = reachOf(boxAt(*it, t, true));
        if (reach.empty()) continue;
        Span then = before;
        then.grow(travel * part);
        const float lo = reach.parts().front().lo, hiX = reach.parts().back().hi;
        Span there = then.within(lo, hiX);
        there.intersect(at);
        if (there.empty()) continue;
        // What goes on falling missed the top at that moment, then steered on.
        then.cut(lo, hiX);
        then.grow(travel * (1 - part));
        at.intersect(then);
        cutHazards(there, restY(it->box.top), t);  // a height of its own: no cursor
        if (!there.empty()) visitor.landed(q, there, camera, k);
      }
    }
    const float y = feet - j_.feet;
    cutHazards(at, y, t, hazardsNear);
    if (y + j_.hitBottom < camera - j_.deathBelowCamera) break;  // the bottom zone
    visitor.stepped(k, at, y);
  }
}

}  // namespace sky::bot
