#include "game/powerups/pickups.h"

#include <algorithm>

#include "engine/physics/box_collider.h"
#include "game/common/keys.h"
#include "game/common/sounds.h"
#include "game/common/tags.h"

namespace sky {

namespace {

// 0.0 means not initialised yet: store and use 1.0; else the stored value.
float readMultiplier(Store& store, const char* key) {
  if (store.getFloat(key) == 0.0f) {
    store.setFloat(key, 1.0f);
    return 1.0f;
  }
  return store.getFloat(key);
}

bool isHitArea(const Collider2D& other) { return other.gameObject().compareTag(tags::kDeathPlayerZone); }

ObjectRef childOf(const ObjectRef& o, size_t index) { return o ? ObjectRef(o->child(index)) : ObjectRef(); }

void setActive(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

void enableBox(GameObject* o, bool on) {
  if (BoxCollider2D* box = o ? o->get<BoxCollider2D>() : nullptr) box->setEnabled(on);
}

GameObject* objectOf(const Ref<Player>& p) { return p ? &p->gameObject() : nullptr; }

// The warning sounds over the power's last second (all of it, for a power shorter than that).
float endingWarning(float time) { return std::clamp(time, 0.0f, 1.0f); }

}  // namespace

// ---- Borrocopter ----

void Borrocopter::describe(Describer& d) {
  d.field("player", player);
  d.field("player_GO_", player_GO_);
  d.field("gorrocop", gorrocop);
  d.field("child", child);
  d.field("multiplier", multiplier);
}

void Borrocopter::onStart() {
  player_GO_ = findWithTag(tags::kPlayer);
  player = player_GO_ ? player_GO_->get<Player>() : nullptr;
  gorrocop = childOf(player_GO_, 3);
  player_GO_ = childOf(player_GO_, 0);
  multiplier = readMultiplier(engine().store(), keys::kBorrocopterMultiplier);
}

void Borrocopter::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  setActive(gorrocop, true);
  if (Player* p = player.get()) p->noDamage = true;
  destroy(child);
  sounds::play(*this, sounds::kHatTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
  if (Player* p = player.get()) p->borrocopter_is_active = true;
}

Sequence Borrocopter::ExecuteAfterTime(float time) {
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  setActive(gorrocop, false);
  if (Player* p = player.get()) {
    p->noDamage = false;
    p->borrocopter_is_active = false;
  }
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

// The hat never switches the hit area off; this brings it back if a rocket left it off.
Sequence Borrocopter::Invenciblelayer(float time) {
  co_await wait(time);
  enableBox(player_GO_.get(), true);
  destroy(ObjectRef(gameObject()));
}

// ---- RocketScript ----

void RocketScript::describe(Describer& d) {
  d.field("player_controller", player_controller);
  d.field("rocket", rocket);
  d.field("player_death_collider", player_death_collider);
  d.field("child", child);
  d.field("multiplier", multiplier);
}

void RocketScript::onStart() {
  player_death_collider = find(tags::kPlayerName);
  player_controller = player_death_collider ? player_death_collider->get<Player>() : nullptr;
  rocket = childOf(player_death_collider, 2);
  player_death_collider = childOf(player_death_collider, 0);
  multiplier = readMultiplier(engine().store(), keys::kRocketMultiplier);
}

void RocketScript::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  setActive(rocket, true);
  enableBox(objectOf(player_controller), false);
  enableBox(player_death_collider.get(), false);
  destroy(child);
  sounds::play(*this, sounds::kRocketTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
  if (Player* p = player_controller.get()) p->rocket_is_active = true;
}

Sequence RocketScript::ExecuteAfterTime(float time) {
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  setActive(rocket, false);
  if (Player* p = player_controller.get()) p->rocket_is_active = false;
  enableBox(objectOf(player_controller), true);
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

Sequence RocketScript::Invenciblelayer(float time) {
  co_await wait(time);
  enableBox(player_death_collider.get(), true);
  destroy(ObjectRef(gameObject()));
}

// ---- Inbulnerable ----

void Inbulnerable::describe(Describer& d) {
  d.field("player", player);
  d.field("player_GO_", player_GO_);
  d.field("gorrocop", gorrocop);
  d.field("child", child);
  d.field("multiplier", multiplier);
}

void Inbulnerable::onStart() {
  player_GO_ = findWithTag(tags::kPlayer);
  player = player_GO_ ? player_GO_->get<Player>() : nullptr;
  gorrocop = childOf(find(tags::kPlayerName), 5);
  player_GO_ = childOf(player_GO_, 0);
  multiplier = readMultiplier(engine().store(), keys::kInvulnerableMultiplier);
}

void Inbulnerable::onTriggerEnter(Collider2D& other) {
  if (!isHitArea(other)) return;
  setActive(gorrocop, true);
  if (Player* p = player.get()) p->noDamage = true;
  destroy(child);
  sounds::play(*this, sounds::kShieldTaken);
  startSequence(ExecuteAfterTime(multiplier * kBaseSeconds));
}

Sequence Inbulnerable::ExecuteAfterTime(float time) {
  co_await wait(time - endingWarning(time));
  sounds::play(*this, sounds::kPowerEnding);
  co_await wait(endingWarning(time));
  setActive(gorrocop, false);
  startSequence(Invenciblelayer(kPickupGraceSeconds));
}

Sequence Inbulnerable::Invenciblelayer(float time) {
  co_await wait(time);
  if (Player* p = player.get()) p->noDamage = false;
  destroy(ObjectRef(gameObject()));
}

}  // namespace sky
