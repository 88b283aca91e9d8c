#include "tools/levelcheck/reach.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace sky::levelcheck {

namespace {

constexpr float kTiny = 1e-4f;
constexpr float kCameraStep = 0.05f;
constexpr float kNoCamera = std::numeric_limits<float>::infinity();

class Search : bot::FlightVisitor {
 public:
  Search(const Level& level, const Jumper& jumper, float speed)
      : level_(level),
        model_(level, jumper, speed),
        landed_(level.surfaces.size()),
        camera_(level.surfaces.size(), kNoCamera) {}

  float reachedTop() const { return reachedTop_; }
  int reachedIndex() const { return reachedIndex_; }
  const Span& landed(int i) const { return landed_[i]; }
  float camera(int i) const { return camera_[i]; }
  /// Landings above this height end the run early (a local search that only asks "can it cross").
  void stopAbove(float y) { stopAbove_ = y; }

  // The player lands on surface i somewhere in `at`, the camera at `camera`. A lower camera leaves
  // more room to fall, so it sends every known landing on its way again.
  void land(int i, Span at, float camera, int still = 0) {
    if (at.empty()) return;
    const Span fresh = landed_[i].add(at);
    const bool lower = camera < camera_[i] - kCameraStep;
    if (camera < camera_[i]) camera_[i] = camera;
    if (!lower && fresh.length() < kTiny) return;
    if (level_.surfaces[i].box.top > reachedTop_) {
      reachedTop_ = level_.surfaces[i].box.top;
      reachedIndex_ = i;
    }
    work_.push_back({i, lower ? landed_[i] : fresh, still});
  }

  // As if the player had come onto surface i anywhere it can stand.
  void landAnywhere(int i) {
    const Rect& b = level_.surfaces[i].box;
    Span at = model_.reachOf(b);
    model_.cutHazards(at, model_.restY(b.top));
    land(i, at, model_.restY(b.top));
  }

  void run() {
    while (!work_.empty() && reachedTop_ <= stopAbove_) {
      const Work w = work_.front();
      work_.pop_front();
      bounceWaiting(w.surface, w.at, w.still);
    }
  }

 private:
  struct Work {
    int surface;
    Span at;
    int still;  // steps of the bounce that take no steering
  };

  void landed(int surface, const Span& there, float camera, size_t) override { land(surface, there, camera); }

  // From a surface it can bounce on again, the player can wait until a walking hazard near the arc
  // stands at the end of its walk that suits it; from a once-only one, it meets it anywhere.
  void bounceWaiting(int i, const Span& at, int still) {
    const Surface& from = level_.surfaces[i];
    const float top = from.box.top;
    const float apex = model_.arc(from.jumpForce).apex;
    if (from.once || !model_.walkingBetween(top - model_.jumper().deathBelowCamera - 1, top + apex + 1)) {
      bounce(i, at, still);
      return;
    }
    for (const auto stance : {bot::FlightModel::Stance::LeftEnd, bot::FlightModel::Stance::RightEnd}) {
      model_.stance(stance);
      bounce(i, at, still);
    }
    model_.stance(bot::FlightModel::Stance::Swept);
  }

  // Follows one bounce from surface i for every start in `at`; the camera follows the player up
  // from where it stood when the player landed there.
  void bounce(int i, Span at, int still) {
    const bot::Surface& from = level_.surfaces[i];
    const float rest = from.box.top + model_.jumper().restGap;
    model_.follow(model_.arc(from.jumpForce), rest, std::move(at), camera_[i], from.once ? i : -1, *this,
                  still);
  }

  const Level& level_;
  bot::FlightModel model_;
  std::vector<Span> landed_;
  std::vector<float> camera_;
  std::deque<Work> work_;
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

int stillStepsAfterStart(const Level& level, const Jumper& j, float startTop, float reactionSeconds) {
  const int reaction = int(std::ceil(reactionSeconds / j.step - 1e-4f));
  if (reaction <= 0) return 0;
  const float drop = level.startY + j.feet - (startTop + j.restGap);
  const bot::Arc fall = bot::arcFrom(0, j);
  int falling = 0;
  while (size_t(falling + 1) < fall.rise.size() && -fall.rise[size_t(falling)] < drop) ++falling;
  return std::max(0, reaction - falling);
}

Climb climb(const Level& level, const Jumper& jumper, float goal, float reactionSeconds) {
  Climb result;
  const int start = startSurface(level, jumper);
  if (start < 0) return result;
  Search search(level, jumper, jumper.sideSpeed);
  const int still =
      stillStepsAfterStart(level, jumper, level.surfaces[size_t(start)].box.top, reactionSeconds);
  search.land(start, Span(level.startX - 0.001f, level.startX + 0.001f), level.startY, still);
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
