#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Fits the lens of its object's virtual camera once, on start, so that every screen sees the same
/// width of world: the lens size set on the scene is read as that width. The Windows desktop player
/// keeps the lens as it is. Either way the main camera learns the width as the column it is laid
/// out for, so a screen that sees more fills the sides from the column's edges.
class S_C_CameraRatio : public Behaviour {
  SKY_COMPONENT(S_C_CameraRatio)
 public:
  void onStart() override;
  void validate(std::vector<std::string>& errors) const override;

  /// The widest shape fitted as it is, 3:4 (a tablet). A wider screen (a landscape window) gets
  /// the lens of this shape: it keeps a tablet's height of world and sees past the column at both
  /// sides, instead of losing the view above and below.
  static constexpr float kWidestWidth = 3, kWidestHeight = 4;

 private:
  void UpdateOrtographicSize();
};

}  // namespace sky
