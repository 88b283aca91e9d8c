#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Dresses the run scene behind the play: clouds placed ahead of the climb as the wall column
/// meets their area, a far layer that trails the player, hills at the start that slide at their
/// parallax against it, and cloud banks drifting sideways for ever. `camera` holds the sky.
void dressRunScene(Engine& engine, GameObject& camera, GameObject& player);

/// What the cloud spawner places: the six clouds in turn, each with a trigger box so that the
/// recycling area takes it like any placed object.
Template cloudTemplate();

}  // namespace sky
