#pragma once
#include "engine/physics/contact.h"
#include "engine/physics/rigidbody.h"

namespace sky {

// The bounce rule shared by platforms, springs, the fire platform and the enemy stomp.

/// Steps 1 and 2: the body of the other collider when it came down onto this object (vertical
/// relative velocity 0 or below); nullptr when it rose into it or has no body.
Rigidbody2D* landingBody(const Contact2D& contact);

/// Step 3: the body leaves with `jumpForce` upward; its horizontal velocity carries over.
void bounce(Rigidbody2D& body, float jumpForce);

}  // namespace sky
