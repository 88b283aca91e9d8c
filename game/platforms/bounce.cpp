/*
 * Splits a bounce into a landing test and a velocity change, so callers can stop early when
 * nothing landed.
 */
#include "game/platforms/bounce.h"

#include "engine/physics/collider.h"

namespace sky {

Rigidbody2D* landingBody(const Contact2D& contact) {
  if (contact.relativeVelocity.y > 0) return nullptr;
  if (contact.otherBody) return contact.otherBody;
  return contact.other ? contact.other->attachedRigidbody() : nullptr;
}

void bounce(Rigidbody2D& body, float jumpForce) { body.setVelocity({body.velocity().x, jumpForce}); }

}  // namespace sky
