#include "game/scoring/display_rounding.h"

#include <cmath>
#include <cstdio>

namespace sky {

float displayRound(float x) {
  const double whole = std::trunc(double(x));
  const double fraction = double(x) - whole;
  const bool even = std::fmod(whole, 2.0) == 0.0;
  if (x >= 0) {
    if (fraction == 0.5) return float(even ? whole : whole + 1);
    return std::floor(x + 0.5f);
  }
  if (fraction == -0.5) return float(even ? whole : whole - 1);
  return std::ceil(x - 0.5f);
}

std::string displayText(float whole) {
  if (!std::isfinite(whole) || whole == 0.0f) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", double(whole));
  return buf;
}

}  // namespace sky
