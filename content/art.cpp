/*
 * Looks sprites up by name in the engine's render system and builds one-state animator controllers
 * from numbered frames.
 */
#include "content/art.h"

#include <string>

#include "engine/render/render_system.h"

namespace sky {

Sprite spriteNamed(Engine& engine, std::string_view name) {
  RenderSystem* render = engine.system<RenderSystem>();
  return render ? render->sprites().get(name) : Sprite();
}

std::shared_ptr<const AnimatorController> loopController(Engine& engine, std::string_view base, int count,
                                                         float fps) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorState state;
  state.name = "loop";
  // With base "coin" and a count of 3 this asks for coin_0, coin_1 and coin_2; a count of zero
  // leaves the state without frames.
  for (int i = 0; i < count; ++i)
    state.frames.push_back(spriteNamed(engine, std::string(base) + "_" + std::to_string(i)));
  state.framesPerSecond = fps;
  c->states.push_back(std::move(state));
  return c;
}

}  // namespace sky
