#include "app/services.h"

namespace sky {

std::string setBodyVelocity(GameObject&, Vec2) { return "velocity is not available yet"; }

std::string configureAds(App&, const std::vector<std::string>&) { return "ads is not available yet"; }

std::string takeScreenshot(App&, const std::string&) { return "screenshot is not available yet"; }

}  // namespace sky
