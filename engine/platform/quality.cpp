#include "engine/platform/quality.h"

#include <algorithm>

namespace sky {

namespace {

// Lower levels trade particles, smooth scaling and frame rate for battery on weak phones.
constexpr QualityPreset kPresets[QualitySettings::kLevelCount] = {
    {"Very Low", 0.25f, false, 30, 0}, {"Low", 0.5f, false, 30, 0},      {"Medium", 0.75f, true, 60, 1},
    {"High", 1.0f, true, 60, 1},       {"Very High", 1.0f, true, 60, 2}, {"Ultra", 1.5f, true, 120, 2},
};

// With six levels, 9 becomes 5 and -1 becomes 0.
int clampLevel(int level) { return std::clamp(level, 0, QualitySettings::kLevelCount - 1); }

}  // namespace

void QualitySettings::setLevel(int level) { level_ = clampLevel(level); }

const QualityPreset& QualitySettings::preset(int level) { return kPresets[clampLevel(level)]; }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& p : kPresets) out.emplace_back(p.name);
  return out;
}

}  // namespace sky
