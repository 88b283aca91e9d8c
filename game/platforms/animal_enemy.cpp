/*
 * Moves a walking enemy, turns it back at markers and removes it once something lands on it. The
 * signed speed is the shared state: the marker triggers negate it, and the walker applies it each
 * frame. A landing sets is_dead, which the walker checks before moving, and starts a timed
 * sequence that destroys the whole enemy.
 */
#include "game/platforms/animal_enemy.h"

#include "engine/physics/box_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/bounce.h"

namespace sky {

namespace {

void enableBox(GameObject* o, bool on) {
  if (BoxCollider2D* box = o ? o->get<BoxCollider2D>() : nullptr) box->setEnabled(on);
}

// Negates the enemy's speed; -0 from a standing enemy counts as not greater than 0.
float reverse(AnimalEnemyScript& enemy) {
  enemy.speed = -enemy.speed;
  return enemy.speed;
}

// The rotation's y component becomes 180 walking towards +x, else 0; the rest is kept.
void face(const ObjectRef& facing, float speed) {
  GameObject* o = facing.get();
  if (!o) return;
  Quat q = o->transform().rotation();
  q.y = speed > 0 ? 180.0f : 0.0f;
  o->transform().setRotation(q);
}

}  // namespace

// ---- AnimalEnemyScript ----

void AnimalEnemyScript::onStart() {
  // If the object has no AnimalEnemyDeath the reference is empty, and onFrame moves it with no
  // death test.
  GameObject* o = enemy.get();
  isdead_ = o ? o->get<AnimalEnemyDeath>() : nullptr;
}

void AnimalEnemyScript::onFrame() {
  GameObject* o = enemy.get();
  if (!o) return;
  if (AnimalEnemyDeath* death = isdead_.get(); death && death->is_dead) return;
  const Vec3 p = o->transform().position();
  // At speed -2 a frame of 0.02 s moves x by -0.04; z is set to 0 each time.
  o->transform().setPosition({p.x + speed * deltaTime(), p.y, 0});
}

// ---- AnimalEnemyDeath ----

void AnimalEnemyDeath::onStart() { is_dead = false; }

void AnimalEnemyDeath::onContact(const Contact2D& contact) {
  Rigidbody2D* body = landingBody(contact);
  if (!body) return;
  bounce(*body, jumpForce);
  const int effects = engine().store().getInt(keys::kEffects, 0);
  // 0 is what an unset key reads as, so effects play by default; a stored 1 silences them.
  if (effects == 2 || effects == 0)
    if (AudioSource* s = audio_dead.get()) s->play();
  if (Animator* a = anim_.get()) a->setBool(params::kDead, true);
  // Both boxes go off at once, so the dying enemy takes no further landings and its harmful area
  // is idle while the 1.5 s removal runs.
  enableBox(&gameObject(), false);
  enableBox(gameObject().child(0), false);
  if (GameObject* burst = gameObject().child(1)) {
    burst->setActive(true);
    if (ParticleSystem* p = burst->get<ParticleSystem>()) p->play();
  }
  is_dead = true;
  startSequence(removeAfter(kRemoveAfter));
}

Sequence AnimalEnemyDeath::removeAfter(float seconds) {
  co_await wait(seconds);
  if (SpriteRenderer* r = gameObject().get<SpriteRenderer>()) r->setEnabled(false);
  destroy(enemy);
}

// ---- ChangeDirectionENemy ----

void ChangeDirectionENemy::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kAnimalEnemy)) return;
  AnimalEnemyScript* e = enemy.get();
  if (!e) return;
  face(enemy_transform, reverse(*e));
}

// ---- ChangeDirectionEnemyTurtle ----

// Walking towards +x the spikes are in and the box is off; walking back (or standing) they are out.
void ChangeDirectionEnemyTurtle::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kAnimalEnemy)) return;
  AnimalEnemyScript* e = enemy.get();
  if (!e) return;
  const float s = reverse(*e);
  // Speed 2 reverses to -2, so the box goes on and "SpikesIn" becomes false; -2 reverses to 2 and
  // does the opposite.
  enableBox(enemy_transform.get(), !(s > 0));
  face(enemy_transform, s);
  if (Animator* a = m_Animator.get()) a->setBool(params::kSpikesIn, s > 0);
}

}  // namespace sky
