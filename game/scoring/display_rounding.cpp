#include "game/scoring/display_rounding.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sky {

float displayRound(float x) {
  const double whole = std::trunc(double(x));
  const double fraction = double(x) - whole;
  const auto even = [whole] { return std::fmod(whole, 2.0) == 0.0; };  // only an exact half asks
  if (x >= 0) {
    if (fraction == 0.5) return float(even() ? whole : whole + 1);
    return std::floor(x + 0.5f);
  }
  if (fraction == -0.5) return float(even() ? whole : whole - 1);
  return std::ceil(x - 0.5f);
}

std::string displayText(float whole) {
  if (!std::isfinite(whole) || whole == 0.0f) return "0";
  char buf[64];
  // Whole numbers that fit an integer write as it, digit for digit what "%.0f" writes, and cheaper:
  // the score texts write theirs every frame.
  if (std::fabs(whole) < 9.2e18f && whole == std::trunc(whole)) {
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole)).ptr;
    return std::string(buf, end);
  }
  std::snprintf(buf, sizeof buf, "%.0f", double(whole));
  return buf;
}

}  // namespace sky
