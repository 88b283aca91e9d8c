/*
 * Runs three timed powers that start when the player's hit area touches a pickup. On start each
 * pickup looks up the player, attaches takings_ to it and reads its duration multiplier from the
 * store. A touch places holds and starts a sequence that waits, sounds the ending warning and
 * passes to a grace wait. The three differ in which holds end before that grace wait and which
 * after it; the pickup object must live until the last sequence is done.
 */
#include "game/powerups/pickups.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/common/keys.h"
#include "game/common/sounds.h"
#include "game/common/tags.h"

namespace sky {

namespace {

// 0.0 means not initialised yet: store and use 1.0; else the stored value.
float readMultiplier(Store& store, const char* key) {
  // An unset key also reads as 0, which would give a power no duration; storing 1.0 makes later
  // reads return a usable factor.
  if (store.getFloat(key) == 0.0f) {
    store.setFloat(key, 1.0f);
    return 1.0f;
  }
  return store.getFloat(key);
}

bool isHitArea(const Collider2D& other) { return other.gameObject().compareTag(tags::kDeathPlayerZone); }

ObjectRef childOf(const ObjectRef& o, size_t index) { return o ? ObjectRef(o->child(index)) : ObjectRef(); }

// The warning sounds over the power's last second (all of it, for a power shorter than that).
float endingWarning(float time) { return std::clamp(time, 0.0f, 1.0f); }

}  // namespace

// ---- Borrocopter ----

void Borrocopter::onStart() {
  // player_GO_ holds the player only for the next lines: it is narrowed to child 0 further down,
  // so the component, takings_ and child 3 must be taken from it first.
  player_GO_ = findWithTag(tags::kPlayer);
  player = player_GO_ ? player_GO_->get<Player>() : nullptr;
  takings_.attach(player_GO_.get());
  gorrocop = childOf(player_GO_, 3);
  player_GO_ = childOf(player_GO_, 0);
  multiplier = readMultiplier(engine().store(), keys::kBorrocopterMultiplier);
}

void Borrocopter::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  takings_.hold(C_PowerHolds::kProtection);
  destroy(child);
  // Counts overlapping takings: after two, the first sequence to finish brings it from 2 to 1 and
  // the pickup stays, the second brings it to 0 and destroys it.
  ++takings_.running;
  sounds::play(*this, sounds::kHatTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
  takings_.hold(C_PowerHolds::kLift);
}

void Borrocopter::onRemoval() { takings_.releaseAll(); }

Sequence Borrocopter::ExecuteAfterTime(float time) {
  // For a time of 5 this waits 4, sounds the warning and waits 1 more; for 0.6 it waits 0 and then
  // 0.6, so the sum stays equal to time.
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  takings_.release(C_PowerHolds::kLift);
  takings_.release(C_PowerHolds::kProtection);
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

// The pickup goes once the last of its takings has ended.
Sequence Borrocopter::Invenciblelayer(float time) {
  co_await wait(time);
  if (--takings_.running <= 0) destroy(ObjectRef(gameObject()));
}

// ---- RocketScript ----

void RocketScript::onStart() {
  player_death_collider = find(tags::kPlayerName);
  player_controller = player_death_collider ? player_death_collider->get<Player>() : nullptr;
  takings_.attach(player_death_collider.get());
  rocket = childOf(player_death_collider, 2);
  player_death_collider = childOf(player_death_collider, 0);
  multiplier = readMultiplier(engine().store(), keys::kRocketMultiplier);
}

void RocketScript::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  takings_.hold(C_PowerHolds::kHitAreaOff);
  destroy(child);
  ++takings_.running;
  sounds::play(*this, sounds::kRocketTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
  takings_.hold(C_PowerHolds::kRocket);
}

void RocketScript::onRemoval() { takings_.releaseAll(); }

Sequence RocketScript::ExecuteAfterTime(float time) {
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  takings_.release(C_PowerHolds::kRocket);
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

Sequence RocketScript::Invenciblelayer(float time) {
  co_await wait(time);
  // Held until the grace wait is over, so the hit area stays off after the rocket itself has ended
  // in ExecuteAfterTime.
  takings_.release(C_PowerHolds::kHitAreaOff);
  if (--takings_.running <= 0) destroy(ObjectRef(gameObject()));
}

// ---- Inbulnerable ----

void Inbulnerable::onStart() {
  player_GO_ = findWithTag(tags::kPlayer);
  player = player_GO_ ? player_GO_->get<Player>() : nullptr;
  takings_.attach(player_GO_.get());
  // Child 5 is taken from a fresh lookup rather than from player_GO_, so this line does not depend
  // on the narrowing below.
  gorrocop = childOf(find(tags::kPlayerName), 5);
  player_GO_ = childOf(player_GO_, 0);
  multiplier = readMultiplier(engine().store(), keys::kInvulnerableMultiplier);
}

// The bubble shows for as long as it protects: through the grace period too.
void Inbulnerable::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  takings_.hold(C_PowerHolds::kShield);
  takings_.hold(C_PowerHolds::kProtection);
  destroy(child);
  ++takings_.running;
  sounds::play(*this, sounds::kShieldTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
}

void Inbulnerable::onRemoval() { takings_.releaseAll(); }

Sequence Inbulnerable::ExecuteAfterTime(float time) {
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

Sequence Inbulnerable::Invenciblelayer(float time) {
  co_await wait(time);
  takings_.release(C_PowerHolds::kShield);
  takings_.release(C_PowerHolds::kProtection);
  if (--takings_.running <= 0) destroy(ObjectRef(gameObject()));
}

}  // namespace sky
