#pragma once
#include <string>
#include <vector>

#include "app/setup.h"

namespace sky {

// What the driver asks of services beyond the core. Each returns "" or an error sentence.

/// Sets the velocity of the object's 2D body.
std::string setBodyVelocity(GameObject& object, Vec2 velocity);
/// `ads SETTING VALUE` of the driver.
std::string configureAds(App& app, const std::vector<std::string>& words);
/// Draws the current frame offscreen and writes a PNG as the game writes every file: a temporary
/// file beside it, each write checked, renamed over it (a link is replaced, a device refused).
std::string takeScreenshot(App& app, const std::string& file);

}  // namespace sky
