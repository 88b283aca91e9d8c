#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Game code reads the clock only; a test may put it at a moment without playing up to it.
struct TimeForTests {
  static void setGameTime(Engine& engine, double seconds) { engine.time_.time = seconds; }
};

}  // namespace sky
