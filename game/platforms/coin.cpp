/*
 * Turns the player's touch into a burst, a sound and one more coin in the purse. The total comes
 * from the store at each touch, not from the on-screen counter, which is only handed the new
 * value.
 */
#include "game/platforms/coin.h"

#include <limits>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/s_u_coins.h"

namespace sky {

void Coin_Behaviour::onStart() {
  GameObject* counter = find(tags::kCoinsTextPath).get();
  sceneCoins = counter ? counter->get<S_U_Coins>() : nullptr;
}

void Coin_Behaviour::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kPlayer)) return;
  if (GameObject* burst = gameObject().child(1)) {
    burst->setActive(true);
    if (ParticleSystem* p = burst->get<ParticleSystem>()) p->play();
  }
  Store& store = engine().store();
  const int effects = store.getInt(keys::kEffects, 0);
  if (effects == 2 || effects == 0)
    if (AudioSource* s = audio_dead.get()) s->play();
  destroy(ObjectRef(gameObject()), kRemoveAfter);
  // A purse at the cap shows one more than it holds: 99999 stored, 100000 shown.
  const int purse = store.getInt(keys::kPlayerCoins, 0);
  // Adding one to the largest int would overflow, which is undefined, so a purse there stays as it
  // is.
  const int n = purse < std::numeric_limits<int>::max() ? purse + 1 : purse;
  if (S_U_Coins* c = sceneCoins.get()) c->coin = n;
  if (n <= kMostStored) store.setInt(keys::kPlayerCoins, n);
}

}  // namespace sky
