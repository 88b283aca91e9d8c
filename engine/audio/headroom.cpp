/*
 * Tracks the sounding channels and derives one common gain from the sum of peak times volume.
 */
#include "engine/audio/headroom.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
// NaN and infinity count as silence, so one bad value cannot spoil the sum.
float sane(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void Headroom::add(int channel, float peak, float volume) {
  remove(channel);
  sounds_.push_back({channel, sane(peak), sane(volume)});
}

void Headroom::setVolume(int channel, float volume) {
  for (Sound& s : sounds_)
    if (s.channel == channel) s.volume = sane(volume);
}

void Headroom::remove(int channel) {
  std::erase_if(sounds_, [channel](const Sound& s) { return s.channel == channel; });
}

float Headroom::gain() const {
  float sum = 0.0f;
  for (const Sound& s : sounds_) sum += s.peak * s.volume;
  // Three sounds of 0.7 * 0.7 sum to 1.47, giving 0.98 / 1.47, about 0.67.
  return sum > kBudget ? kBudget / sum : 1.0f;
}

}  // namespace sky
