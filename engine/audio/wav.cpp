/*
 * Builds a WAV image by appending the header field by field, low byte first, then writing the
 * samples into space added behind it; shifts rather than memory copies keep the bytes the same on
 * any machine.
 */
#include "engine/audio/wav.h"

#include <string_view>

namespace sky {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void putTag(std::vector<uint8_t>& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<uint8_t>(c));  // gcc 12 -O3 warns on the insert
}

}  // namespace

std::vector<uint8_t> makeWav(const std::vector<int16_t>& samples, int sampleRate) {
  constexpr uint16_t kChannels = 1;
  constexpr uint16_t kBytesPerSample = 2;
  // A negative rate becomes 0 here; cast directly it would wrap to a huge unsigned number.
  auto rate = static_cast<uint32_t>(sampleRate > 0 ? sampleRate : 0);
  auto dataBytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // With 3 samples dataBytes is 6: this field holds 42 and the whole image is 50 bytes.
  put32(out, 36 + dataBytes);  // everything after this field
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);  // PCM format chunk size
  put16(out, 1);   // PCM
  put16(out, kChannels);
  put32(out, rate);
  put32(out, rate * kChannels * kBytesPerSample);  // bytes per second
  put16(out, kChannels * kBytesPerSample);         // block align
  put16(out, 8 * kBytesPerSample);                 // bits per sample
  putTag(out, "data");
  put32(out, dataBytes);
  // The puts above must add up to exactly 44 bytes, because the samples are written from that
  // fixed offset.
  out.resize(44 + dataBytes);
  uint8_t* data = out.data() + 44;
  for (int16_t s : samples) {
    auto v = static_cast<uint16_t>(s);
    *data++ = static_cast<uint8_t>(v);
    *data++ = static_cast<uint8_t>(v >> 8);
  }
  return out;
}

}  // namespace sky
