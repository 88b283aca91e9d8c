#pragma once
#include <vector>

namespace sky {

/// Keeps the sounds that play at once under full scale. Each sound counts with its peak times its
/// volume; while their sum is over the budget, every sound is turned down by the same gain, so even
/// peaks that coincide cannot clip. One or two sounds with the music are left alone.
class Headroom {
 public:
  /// Just under full scale: a little room for the device's own conversion.
  static constexpr float kBudget = 0.98f;

  /// A sound starts on `channel` (replacing what was there): `peak` of its samples, 0..1.
  void add(int channel, float peak, float volume);
  /// Its volume changed.
  void setVolume(int channel, float volume);
  /// It ended or was stopped.
  void remove(int channel);
  /// The gain every sound plays at now, 0..1.
  float gain() const;

 private:
  struct Sound {
    int channel;
    float peak;
    float volume;
  };
  std::vector<Sound> sounds_;
};

}  // namespace sky
