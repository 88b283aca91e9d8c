/*
 * Turns the lens size set on the scene into a width of world, then sets the lens to half the
 * height that shows that width. onStart saves the width before the first fit overwrites the lens,
 * and onFrame puts it back before each refit, since UpdateOrtographicSize reads its width from the
 * lens.
 */
#include "game/screen/s_c_camera_ratio.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "game/screen/screen_size.h"

namespace sky {

namespace {

bool usableWidth(float w) { return std::isfinite(w) && w > 0; }

}  // namespace

void S_C_CameraRatio::check(std::vector<std::string>& errors) const {
  if (!gameObject().get<VirtualCamera>())
    errors.push_back(gameObject().path() + ": S_C_CameraRatio needs a VirtualCamera on its object");
}

void S_C_CameraRatio::onStart() {
  if (const VirtualCamera* lens = gameObject().get<VirtualCamera>();
      lens && usableWidth(lens->orthographicSize)) {
    width_ = lens->orthographicSize;
    if (Camera* camera = Camera::main(engine().world())) camera->columnWidth = width_;
  }
  if (engine().device().platform() == PlatformKind::WindowsDesktop) return;
  UpdateOrtographicSize();
}

// The lens was fitted once from the scene's width; a new screen gets it fitted from that width again.
void S_C_CameraRatio::onFrame() {
  if (engine().device().platform() == PlatformKind::WindowsDesktop || !usableWidth(width_)) return;
  const Screen& screen = currentScreen(engine());
  if (screen.width == fittedWidth_ && screen.height == fittedHeight_) return;
  VirtualCamera* lens = gameObject().get<VirtualCamera>();
  if (!lens) return;
  // Without this the last result would be taken as the width: 10 on 1080 × 1920 gives 8.89, and a
  // refit from that would give 7.9.
  lens->orthographicSize = width_;
  UpdateOrtographicSize();
}

// Half the visible height = width × H / W / 2, in single precision and in this order.
void S_C_CameraRatio::UpdateOrtographicSize() {
  VirtualCamera* lens = gameObject().get<VirtualCamera>();
  if (!lens || !usableWidth(lens->orthographicSize)) return;
  const float width = lens->orthographicSize;
  const Screen& screen = currentScreen(engine());
  fittedWidth_ = screen.width;
  fittedHeight_ = screen.height;
  const float h = float(screen.height);
  const float w = float(screen.width);
  const float fitted = ((width * h) / w) * 0.5f;
  // A lower bound on the lens: width 6 gives 4 here, so a 1920 × 1080 window, which would fit to
  // 1.69, gets 4.
  const float widest = ((width * kWidestHeight) / kWidestWidth) * 0.5f;
  lens->orthographicSize = std::max(fitted, widest);
}

}  // namespace sky
