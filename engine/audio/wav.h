#pragma once
#include <cstdint>
#include <vector>

namespace sky {

/// A complete RIFF/WAVE file in memory: 16-bit PCM, mono, `sampleRate` samples a second, with a
/// 44-byte header followed by the samples (little-endian). Ready for SDL_RWFromConstMem +
/// Mix_LoadWAV_RW, which converts it to the device format.
std::vector<uint8_t> makeWav(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace sky
