#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Fits the lens of its object's virtual camera on start, so that every screen sees the same width
/// of world: the lens size set on the scene is read as that width. It fits again, from that width,
/// whenever the screen's size changes (a resized window, full screen on or off, a phone turned).
/// The Windows desktop player keeps the lens as it is. Either way the main camera learns the width
/// as the column it is laid out for, so a screen that sees more fills the sides from the column's
/// edges.
class S_C_CameraRatio : public Behaviour {
  SKY_COMPONENT(S_C_CameraRatio)
 public:
  void onStart() override;
  void onFrame() override;
  void check(std::vector<std::string>& errors) const override;

  /// The widest shape fitted as it is, 3:4 (a tablet). A wider screen (a landscape window) gets
  /// the lens of this shape: it keeps a tablet's height of world and sees past the column at both
  /// sides, instead of losing the view above and below.
  static constexpr float kWidestWidth = 3, kWidestHeight = 4;

 private:
  void UpdateOrtographicSize();

  float width_ = 0;                         // the scene's lens: the width of world every screen sees
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen the lens was last fitted to
};

}  // namespace sky
