/*
 * Runs test ads on a local countdown: show() checks the placement, builds the screen and sets the
 * time that beginFrame() counts down. The close button, Escape and finish() all lead to end(),
 * which drops the screen, restarts the placement's wait and reports the result. Readiness is
 * worked out from the slot when asked, and beginFrame() compares it with what was last told.
 * Listeners are reached through tell(), so they may call back into the service.
 */
#include "engine/platform/ads_local.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/platform/ads_screen.h"
#include "engine/render/render_system.h"

namespace sky {

LocalAds::LocalAds(Engine& engine, AdPlacements config) : engine_(engine), config_(std::move(config)) {
  // An added default takes AdPlacement's own values: not rewarded, 5 seconds. slots_ is filled
  // only here, so pointers and references to slots stay good while listeners run.
  if (!std::any_of(config_.placements.begin(), config_.placements.end(),
                   [&](const AdPlacement& p) { return p.name == config_.defaultPlacement; }))
    config_.placements.push_back({config_.defaultPlacement});
  for (const AdPlacement& p : config_.placements) {
    Slot s;
    s.placement = p;
    slots_.push_back(s);
  }
}

// Defined here because the header only declares SpriteLibrary, and destroying ownSprites_ needs
// the full type.
LocalAds::~LocalAds() = default;

const LocalAds::Slot* LocalAds::slot(std::string_view name) const {
  for (const Slot& s : slots_)
    if (s.placement.name == name) return &s;
  return nullptr;
}

LocalAds::Slot* LocalAds::slot(std::string_view name) {
  return const_cast<Slot*>(std::as_const(*this).slot(name));
}

std::string LocalAds::placementNames() const {
  std::string names;
  for (const Slot& s : slots_) names += (names.empty() ? "" : ", ") + s.placement.name;
  return names;
}

bool LocalAds::ready(const Slot& s) const {
  // Checked before `forced`, so a placement held ready still reads as not ready before initialise
  // or during its own ad.
  if (!initialized_ || showing_ == s.placement.name) return false;
  return s.forced ? *s.forced : engine_.time().realTime >= s.readyAt;
}

bool LocalAds::isReady(std::string_view placement) const {
  const Slot* s = slot(placement);
  return s && ready(*s);
}

template <class Fn>
void LocalAds::tell(Fn&& fn) {
  World::HandlerScope scope(engine_.world());
  // A listener may remove itself or others, or tell in turn: each telling lists the listeners of
  // its start on top of the ones under way, walked by index as a nested telling may move them.
  const size_t from = telling_.size();
  // With two listeners the outer telling holds entries 0 and 1 and a nested one 2 and 3; the
  // nested resize then leaves the outer entries in place.
  telling_.insert(telling_.end(), listeners_.begin(), listeners_.end());
  const size_t to = telling_.size();
  for (size_t i = from; i < to; ++i)
    if (std::find(listeners_.begin(), listeners_.end(), telling_[i]) != listeners_.end()) fn(*telling_[i]);
  telling_.resize(from);
}

void LocalAds::initialize(const std::string& gameId, bool testMode) {
  if (gameId.empty()) {
    tell([](AdListener& l) { l.onAdsError("the ad service needs a game identifier"); });
    return;
  }
  if (initialized_ && gameId == gameId_ && testMode == testMode_) return;
  initialized_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  const double at = engine_.time().realTime + config_.readyAfter;
  for (Slot& s : slots_) {
    s.readyAt = at;
    s.toldReady = false;
  }
}

void LocalAds::show(std::string_view placement) {
  const std::string name(placement);
  if (!showing_.empty()) {
    tell([&](AdListener& l) {
      l.onAdsError("an ad is already on screen (" + showing_ + "); '" + name + "' was not shown");
    });
    return;
  }
  const Slot* s = slot(name);
  std::string why;
  if (!initialized_)
    why = "the ad service is not initialised";
  else if (!s)
    why = "no placement named '" + name + "' (" + placementNames() + ")";
  else if (!ready(*s))
    why = "placement '" + name + "' is not ready";
  if (!why.empty()) {
    tell([&](AdListener& l) { l.onAdsError(why); });
    tell([&](AdListener& l) { l.onAdsFinish(name, AdResult::Failed); });
    return;
  }
  // Set before the listeners hear of the start, so a show() from onAdsStart is refused as already
  // on screen.
  showing_ = name;
  showingRewarded_ = s->placement.rewarded;
  remaining_ = s->placement.seconds;
  screen_ = ObjectRef(buildTestAdScreen(engine_, sprites(), *this, s->placement).gameObject());
  tell([&](AdListener& l) { l.onAdsStart(name); });
}

SpriteLibrary& LocalAds::sprites() {
  if (RenderSystem* render = engine_.system<RenderSystem>()) return render->sprites();
  if (!ownSprites_) ownSprites_ = std::make_unique<SpriteLibrary>(defaultAssetDir(), engine_.log());
  return *ownSprites_;
}

void LocalAds::addListener(AdListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
  // Room is taken here: with three listeners 12 entries fit, so tellings up to four deep need no
  // allocation.
  telling_.reserve(kTellingDepth * listeners_.size());
}

void LocalAds::removeListener(AdListener& listener) { std::erase(listeners_, &listener); }

bool LocalAds::forceReady(std::string_view placement, bool on) {
  Slot* s = slot(placement);
  if (!s) return false;
  s->forced = on;
  return true;
}

bool LocalAds::finish(AdResult result) {
  if (showing_.empty()) return false;
  end(result);
  return true;
}

void LocalAds::closePressed() {
  if (showing_.empty()) return;
  // With 2 of 5 seconds left, a rewarded ad ends as skipped and an unrewarded one ignores the
  // press; at 0 both finish.
  if (remaining_ <= 0)
    end(AdResult::Finished);
  else if (showingRewarded_)
    end(AdResult::Skipped);
}

void LocalAds::end(AdResult result) {
  // Copied because showing_ is emptied before the listeners are told, which lets onAdsFinish ask
  // for another ad.
  const std::string name = showing_;
  showing_.clear();
  remaining_ = 0;
  engine_.destroy(screen_);
  screen_ = {};
  if (Slot* s = slot(name)) {
    s->readyAt = engine_.time().realTime + config_.readyAfter;
    s->toldReady = false;
  }
  tell([&](AdListener& l) { l.onAdsFinish(name, result); });
}

void LocalAds::refreshScreen() {
  const Slot* s = slot(showing_);
  if (GameObject* o = screen_.get())
    if (TestAdScreen* screen = o->get<TestAdScreen>())
      screen->show(remaining_, s ? s->placement.seconds : 0, showingRewarded_);
}

void LocalAds::beginFrame(Engine& engine) {
  if (!showing_.empty()) {
    remaining_ = std::max(0.0, remaining_ - engine.time().unscaledDelta);
    refreshScreen();
    // Comes after the countdown: with 0.01 s left and a 0.016 s frame, Escape already counts as
    // finished.
    if (engine.input().getKeyDown(Key::Escape)) closePressed();
  }
  for (Slot& s : slots_) {
    const bool now = ready(s);
    if (now && !s.toldReady) tell([&](AdListener& l) { l.onAdsReady(s.placement.name); });
    // Storing false too lets a placement that went unready be reported again when it next becomes
    // ready.
    s.toldReady = now;
  }
}

}  // namespace sky
