#pragma once
#include "engine/core/engine.h"

namespace sky {

class S_M_Language;

/// What the run scene applies of the menu's settings, on one object "Settings": the music and
/// effect switches, the graphics quality and the language of its shop texts; and the interface
/// sound tagged "EffectSound". Called once the run's interface is built.
void buildRunSettings(Engine& engine);

/// The language behaviour that buildRunSettings made (the tutorial adds its two texts to it).
S_M_Language* runLanguage(Engine& engine);

}  // namespace sky
