#include "app/services.h"

#include "engine/core/object_path.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_system.h"

namespace sky {

std::string setBodyVelocity(GameObject& object, Vec2 velocity) {
  Rigidbody2D* body = object.get<Rigidbody2D>();
  if (!body) return "'" + indexedPath(object) + "' has no 2D body";
  body->setVelocity(velocity);
  return "";
}

std::string configureAds(App&, const std::vector<std::string>&) { return "ads is not available yet"; }

std::string takeScreenshot(App& app, const std::string& file) {
  RenderSystem* render = app.engine->system<RenderSystem>();
  if (!render) return "no drawing is available in this run";
  if (!render->screenshot(file)) return "could not write the screenshot to '" + file + "'";
  return "";
}

}  // namespace sky
