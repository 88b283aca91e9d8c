#include "game/levelgen/s_b_parallax.h"

#include <cmath>

namespace sky {

// Worked in double: hours of game time still scroll smoothly.
float S_B_Parallax::repeat(double v, double length) {
  // Written as a negated test so that a NaN length is refused too.
  if (!(length > 0) || !std::isfinite(v) || !std::isfinite(length)) return 0;
  double r = v - std::floor(v / length) * length;
  if (r < 0 || r >= length) r = 0;  // rounding at the very edge
  // Narrowing to float can round a value just below length up to it, hence the second check.
  const float out = float(r);
  return out < float(length) ? out : 0.0f;
}

void S_B_Parallax::onStart() { startpos_ = gameObject().transform().position().xy(); }

void S_B_Parallax::onPhysicsStep() {
  // With speed 1, offset_ 10 and time 3, repeat(-3, 10) gives 7, which falls as time grows.
  newpositionx_ = repeat(-(time().time * double(MoveSpeed)), offset_);
  gameObject().transform().setPosition({startpos_.x + newpositionx_, startpos_.y, 0});
}

}  // namespace sky
