#pragma once

namespace sky {

/// The screen the game draws to, in pixels, with its safe area (origin bottom left).
/// The window or the driver sets it; layout and camera fitting read it.
struct Screen {
  int width = 1080;
  int height = 1920;
  struct Rect {
    float x = 0, y = 0, width = 1080, height = 1920;
  } safeArea;
  /// Sets the size; the safe area becomes the whole screen.
  void setSize(int w, int h) {
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    safeArea = {0, 0, float(width), float(height)};
  }
};

}  // namespace sky
