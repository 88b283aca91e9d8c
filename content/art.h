#pragma once
#include <memory>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/animator.h"
#include "engine/render/sprite.h"

namespace sky {

/// The sprite of that name from the render system's library; empty without a render system.
Sprite spriteNamed(Engine& engine, std::string_view name);

/// An animator controller that loops through frames named `<base>_0` … `<base>_<count-1>`.
std::shared_ptr<const AnimatorController> loopController(Engine& engine, std::string_view base, int count,
                                                         float fps);

}  // namespace sky
