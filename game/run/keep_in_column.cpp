/*
 * Predicts where the sideways velocity would carry the object in one step and, if that lies past a
 * limit, replaces it with the velocity that ends the step on the limit.
 */
#include "game/run/keep_in_column.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

namespace sky {

void C_KeepInColumn::onPhysicsStep() {
  const BoxCollider2D* box = gameObject().get<BoxCollider2D>();
  Rigidbody2D* body = gameObject().get<Rigidbody2D>();
  if (!body || (box && box->enabled())) return;
  const float step = deltaTime();
  // The step is a divisor below.
  if (!(step > 0)) return;
  Vec2 v = body->velocity();
  const float x = gameObject().transform().position().x;
  const float next = x + v.x * step;
  // At x = −2.8 with v.x = −10 and a 0.02 s step, next is −3.0, so v.x becomes −0.08 / 0.02 = −4.
  if (next < left)
    v.x = (left - x) / step;
  else if (next > right)
    v.x = (right - x) / step;
  else
    return;
  body->setVelocity(v);
}

}  // namespace sky
