#pragma once
// The game headless for tests: its settings in a test's own folder, its log kept to itself.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/setup.h"

namespace sky::test {

/// A headless app whose data folder is `dir`, seeded when asked; null when it could not start.
inline std::unique_ptr<App> quietApp(const std::filesystem::path& dir, std::optional<uint32_t> seed = {}) {
  Options o;
  o.dataDir = dir.string();
  o.seed = seed;
  auto app = makeApp(o, true);
  if (app) app->engine->log().setEcho(false);
  return app;
}

}  // namespace sky::test
