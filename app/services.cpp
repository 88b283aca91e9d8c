/*
 * Carries out driver requests on an object's physics body, the local ad service and the renderer.
 * Each call first looks up the component or system it needs and answers with a sentence when the
 * run has none; an empty string means it was done. Nothing is kept between calls.
 */
#include "app/services.h"

#include "engine/core/object_path.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/ads_local.h"
#include "engine/render/render_system.h"
#include "engine/store/store_disk.h"

namespace sky {

std::string setBodyVelocity(GameObject& object, Vec2 velocity) {
  Rigidbody2D* body = object.get<Rigidbody2D>();
  if (!body) return "'" + indexedPath(object) + "' has no 2D body";
  body->setVelocity(velocity);
  return "";
}

namespace {
// Takes just the two exact words; on any other, `out` keeps its value and the caller answers with
// its usage line.
bool readyValue(const std::string& word, bool& out) {
  if (word != "true" && word != "false") return false;
  out = word == "true";
  return true;
}
}  // namespace

// Every word is checked before anything changes.
std::string configureAds(App& app, const std::vector<std::string>& words) {
  LocalAds* ads = app.engine->system<LocalAds>();
  if (!ads) return "this run has no local ad service";
  // The caller must pass at least two words. The counts below include the command itself: `ads
  // default-ready true` is 3 words, `ads ready PLACEMENT true` is 4.
  const std::string& setting = words[1];
  bool on = false;
  if (setting == "default-ready") {
    if (words.size() != 3 || !readyValue(words[2], on)) return "usage: ads default-ready true|false";
    ads->forceDefaultReady(on);
  } else if (setting == "ready") {
    if (words.size() != 4 || !readyValue(words[3], on)) return "usage: ads ready PLACEMENT true|false";
    if (!ads->forceReady(words[2], on))
      return "the ad service has no placement '" + words[2] + "' (" + ads->placementNames() + ")";
  } else if (setting == "finish") {
    AdResult result = AdResult::Failed;
    if (words.size() != 3 || !adResultFromName(words[2], result))
      return "usage: ads finish failed|skipped|finished";
    if (!ads->finish(result)) return "no ad is on screen";
  } else {
    return "ads takes default-ready, ready or finish, not '" + setting + "'";
  }
  return "";
}

std::string takeScreenshot(App& app, const std::string& file) {
  RenderSystem* render = app.engine->system<RenderSystem>();
  if (!render) return "no drawing is available in this run";
  std::string png;
  if (!render->screenshotPng(png)) return "could not draw the screenshot for '" + file + "'";
  // Reached only with a finished PNG, so a failed drawing leaves an existing file at that path as
  // it was.
  if (const std::string error = replaceFile(file, png); !error.empty())
    return "could not write the screenshot to '" + file + "' (" + error + ")";
  return "";
}

}  // namespace sky
