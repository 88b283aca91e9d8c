/*
 * Asks the interface system first, then the render system, and otherwise hands out one static
 * default screen that outlives the call.
 */
#include "game/screen/screen_size.h"

#include "engine/render/render_system.h"
#include "engine/render/ui_system.h"

namespace sky {

const Screen& currentScreen(const Engine& engine) {
  if (const UiSystem* ui = engine.system<UiSystem>()) return ui->screen();
  if (const RenderSystem* render = engine.system<RenderSystem>()) return render->screen();
  static const Screen kPortrait;
  return kPortrait;
}

}  // namespace sky
