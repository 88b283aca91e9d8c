#pragma once
#include <string>
#include <vector>

namespace sky {

/// What one quality level sets. Later code reads the fields it cares about.
struct QualityPreset {
  const char* name = "";
  float particleDensity = 1;    // factor on every particle system's burst counts and rates
  bool linearFiltering = true;  // smooth texture scaling; off gives crisp, cheaper nearest sampling
  int frameCap = 60;            // frames per second the app aims at
  int backgroundDetail = 2;     // 0 plain sky .. 2 every background layer
};

/// A quality level, 0 ("Very Low") .. 5 ("Ultra"); each engine owns one (Engine::quality()). The
/// game's "high" setting is level 4 and its "low" setting level 1. The render system applies the
/// filtering, the particle systems the density, the app the frame cap.
class QualitySettings {
 public:
  static constexpr int kLevelCount = 6;
  static constexpr int kDefaultLevel = 4;

  /// The current level.
  int level() const { return level_; }
  /// Sets the level, clamped to [0, kLevelCount - 1].
  void setLevel(int level);
  /// The preset of the current level.
  const QualityPreset& current() const { return preset(level_); }
  /// The preset of a level, clamped to the known range.
  static const QualityPreset& preset(int level);
  /// Level names in level order ("Very Low" .. "Ultra").
  static std::vector<std::string> names();

 private:
  int level_ = kDefaultLevel;
};

}  // namespace sky
