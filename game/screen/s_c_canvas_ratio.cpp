/*
 * Converts the safe area from pixels into anchor fractions for the panel's rect. onStart does the
 * whole fit and remembers the screen size and safe area it used; onFrame compares them with the
 * current screen and runs onStart again on any difference.
 */
#include "game/screen/s_c_canvas_ratio.h"

#include "game/screen/screen_size.h"

namespace sky {

void S_C_CanvasRatio::check(std::vector<std::string>& errors) const {
  if (!gameObject().get<RectTransform>())
    errors.push_back(gameObject().path() + ": S_C_CanvasRatio needs a RectTransform on its object");
}

void S_C_CanvasRatio::onStart() {
  const bool desktopPlayer = engine().device().platform() == PlatformKind::WindowsDesktop;
  panel = gameObject().get<RectTransform>();
  const Screen& screen = currentScreen(engine());
  safeArea = screen.safeArea;
  minAnchor = {safeArea.x, safeArea.y};
  maxAnchor = {safeArea.x + safeArea.width, safeArea.y + safeArea.height};
  fittedWidth_ = screen.width;
  fittedHeight_ = screen.height;
  const float w = float(screen.width);
  const float h = float(screen.height);
  if (desktopPlayer) {
    minAnchor = {kDesktopLeft, minAnchor.y / h};
    maxAnchor = {kDesktopRight, maxAnchor.y / h};
  } else {
    // On a 1000 × 2000 screen whose safe area starts at y 100 and is 1800 high, the vertical
    // anchors become 0.05 and 0.95.
    minAnchor = {minAnchor.x / w, minAnchor.y / h};
    maxAnchor = {maxAnchor.x / w, maxAnchor.y / h};
  }
  if (RectTransform* rect = panel.get()) {
    rect->anchorMin = minAnchor;
    rect->anchorMax = maxAnchor;
  }
}

}  // namespace sky

namespace sky {

void S_C_CanvasRatio::onFrame() {
  const Screen& screen = currentScreen(engine());
  const Screen::Rect& a = screen.safeArea;
  // The safe area is compared as well, because it can change while the size stays the same.
  if (screen.width == fittedWidth_ && screen.height == fittedHeight_ && a.x == safeArea.x &&
      a.y == safeArea.y && a.width == safeArea.width && a.height == safeArea.height)
    return;
  onStart();
}

}  // namespace sky
