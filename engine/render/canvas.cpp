/*
 * Converts screen pixels to a canvas's reference pixels, and the safe area to fractions of the
 * screen. The screen is looked up again on each call and no scale is stored, so a changed screen
 * takes effect at once.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/ui_system.h"

namespace sky {

namespace {
float fraction(float v, float total) {
  const float f = total > 0 ? v / total : 0;
  // The finite test comes before the clamp because std::clamp would pass a NaN through.
  return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

float Canvas::scaleFor(const Screen& screen) {
  // A 1080 × 2400 screen gives min(1, 1.25) = 1, so size() returns 1080 × 2400.
  const float s = std::min(float(screen.width) / kReferenceWidth, float(screen.height) / kReferenceHeight);
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

const Screen& Canvas::screen() const {
  // Static, so the reference returned when there is no UiSystem outlives the call.
  static const Screen kDefault;
  const UiSystem* ui = engine().system<UiSystem>();
  return ui ? ui->screen() : kDefault;
}

Vec2 Canvas::size() const {
  const Screen& s = screen();
  const float k = scaleFor(s);
  return {float(s.width) / k, float(s.height) / k};
}

UiRect Canvas::safeArea() const {
  const Screen& s = screen();
  const float k = scaleFor(s);
  const auto& a = s.safeArea;
  return {{a.x / k, a.y / k}, {(a.x + a.width) / k, (a.y + a.height) / k}};
}

Vec2 Canvas::safeAnchorMin() const {
  const Screen& s = screen();
  return {fraction(s.safeArea.x, float(s.width)), fraction(s.safeArea.y, float(s.height))};
}

Vec2 Canvas::safeAnchorMax() const {
  const Screen& s = screen();
  return {fraction(s.safeArea.x + s.safeArea.width, float(s.width)),
          fraction(s.safeArea.y + s.safeArea.height, float(s.height))};
}

Vec2 Canvas::screenToCanvas(Vec2 pixels) const {
  const float k = scale();
  return {pixels.x / k, pixels.y / k};
}

}  // namespace sky
