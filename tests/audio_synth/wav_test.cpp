/*
 * Builds WAV files in memory with makeWav and reads them back byte by byte. The header test
 * compares the fields at their fixed offsets for several sample counts, and the last test checks
 * the samples that start at byte 44. The small readers put numbers together from single bytes,
 * lowest first, so they work the same on any host byte order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "engine/audio/wav.h"

namespace sky {
namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened before the shift because a uint8_t is promoted to int, where 0x80 <<
  // 24 does not fit. Bytes 44 AC 00 00 read as 0xAC44, or 44100.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes four bytes as text; at + 4 must not pass the end.
std::string tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + at, b.begin() + at + 4);
}

struct WavCase {
  std::vector<int16_t> samples;
  int rate;
};

void PrintTo(const WavCase& c, std::ostream* os) {
  *os << c.samples.size() << " samples at " << c.rate << " Hz";
}

class WavHeader : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavHeader, DescribesMono16BitPcm) {
  const WavCase& c = GetParam();
  std::vector<uint8_t> w = makeWav(c.samples, c.rate);
  const uint32_t data = static_cast<uint32_t>(c.samples.size() * 2);
  // Comes first and stops the test on a mismatch, since the readers index without a bounds check.
  // No samples give 44 bytes, one sample gives 46.
  ASSERT_EQ(w.size(), 44 + data);
  EXPECT_EQ(tag(w, 0), "RIFF");
  EXPECT_EQ(u32(w, 4), 36 + data);  // file size minus the first 8 bytes
  EXPECT_EQ(tag(w, 8), "WAVE");
  EXPECT_EQ(tag(w, 12), "fmt ");
  EXPECT_EQ(u32(w, 16), 16u);
  EXPECT_EQ(u16(w, 20), 1u);  // PCM
  EXPECT_EQ(u16(w, 22), 1u);  // mono
  EXPECT_EQ(u32(w, 24), static_cast<uint32_t>(c.rate));
  EXPECT_EQ(u32(w, 28), static_cast<uint32_t>(c.rate) * 2);  // bytes per second
  EXPECT_EQ(u16(w, 32), 2u);                                 // block align
  EXPECT_EQ(u16(w, 34), 16u);                                // bits per sample
  EXPECT_EQ(tag(w, 36), "data");
  EXPECT_EQ(u32(w, 40), data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WavHeader,
                         ::testing::Values(WavCase{{}, 44100}, WavCase{{7}, 22050},
                                           WavCase{std::vector<int16_t>(44100, 0), 44100}),
                         [](const auto& info) {
                           // The name is built from the sample count alone, so each case needs a
                           // count of its own.
                           return "samples_" + std::to_string(info.param.samples.size());
                         });

TEST(Wav, SamplesAreLittleEndianAndKeepTheirSign) {
  std::vector<int16_t> in = {0, 1, -1, 32767, -32768, 0x1234};
  std::vector<uint8_t> w = makeWav(in, 44100);
  ASSERT_EQ(w.size(), 44 + in.size() * 2);
  for (size_t i = 0; i < in.size(); ++i) {
    int16_t out = 0;
    uint16_t raw = u16(w, 44 + 2 * i);
    // Copies the bits unchanged into a signed value, so 0xFFFF comes back as -1.
    std::memcpy(&out, &raw, 2);
    EXPECT_EQ(out, in[i]) << i;
  }
  // 0x1234 is sample 5, at offset 44 + 2 * 5. Its bytes are checked directly, without going
  // through u16.
  EXPECT_EQ(w[44 + 10], 0x34);
  EXPECT_EQ(w[44 + 11], 0x12);
}

}  // namespace
}  // namespace sky
