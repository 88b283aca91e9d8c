/*
 * Counts holds at two levels. A pickup's PowerTakings tallies what that pickup took and passes
 * each taking on to the C_PowerHolds on the player, whose shared counters call apply only when
 * they leave zero or return to it. Both tallies must move together, or one pickup could end a
 * power that another still holds.
 */
#include "game/powerups/power_holds.h"

#include "engine/physics/box_collider.h"

namespace sky {

namespace {

// The player's children by index: 0 hit area, 2 rocket, 3 propeller hat, 5 shield.
constexpr size_t kHitArea = 0, kRocketVisual = 2, kHatVisual = 3, kShieldVisual = 5;

void show(GameObject& player, size_t child, bool on) {
  if (GameObject* c = player.child(child)) c->setActive(on);
}

void enableBox(GameObject* o, bool on) {
  if (BoxCollider2D* box = o ? o->get<BoxCollider2D>() : nullptr) box->setEnabled(on);
}

}  // namespace

C_PowerHolds* C_PowerHolds::of(GameObject* player) {
  if (!player) return nullptr;
  if (C_PowerHolds* h = player->get<C_PowerHolds>()) return h;
  return &player->add<C_PowerHolds>();
}

// Two overlapping hats take kLift from 0 to 1 (applied) to 2 (nothing); their endings go to 1
// (nothing) and 0 (switched off).
void C_PowerHolds::hold(Power p) {
  if (count_[p]++ == 0) apply(p, true);
}

// A release at zero is ignored: a negative count would make the next hold miss its switch-on.
void C_PowerHolds::release(Power p) {
  if (count_[p] > 0 && --count_[p] == 0) apply(p, false);
}

void C_PowerHolds::apply(Power p, bool on) {
  GameObject& o = gameObject();
  Player* player = o.get<Player>();
  switch (p) {
    case kLift:
      show(o, kHatVisual, on);
      if (player) player->borrocopter_is_active = on;
      break;
    case kRocket:
      show(o, kRocketVisual, on);
      // Inverted: the collider is off while the power is on.
      enableBox(&o, !on);
      if (player) player->rocket_is_active = on;
      break;
    case kHitAreaOff:
      enableBox(o.child(kHitArea), !on);
      break;
    case kShield:
      show(o, kShieldVisual, on);
      break;
    case kProtection:
      if (player) player->noDamage = on;
      break;
    case kPowers:
      break;
  }
}

void PowerTakings::hold(C_PowerHolds::Power p) {
  C_PowerHolds* holds = C_PowerHolds::of(player_.get());
  if (!holds) return;
  // Counted in mine_ only once the player's side has counted it, so a taking without a player
  // leaves nothing to release.
  holds->hold(p);
  ++mine_[p];
}

void PowerTakings::release(C_PowerHolds::Power p) {
  if (mine_[p] == 0) return;
  // Lowered before the player is looked up, so the loop in releaseAll ends even when the player is
  // gone.
  --mine_[p];
  GameObject* player = player_.get();
  if (!player || player->dying()) return;  // going with the scene: nothing left to show
  if (C_PowerHolds* holds = player->get<C_PowerHolds>()) holds->release(p);
}

void PowerTakings::releaseAll() {
  for (int p = 0; p < C_PowerHolds::kPowers; ++p)
    while (mine_[p] > 0) release(C_PowerHolds::Power(p));
  running = 0;
}

}  // namespace sky
