// The stand-ins the browser build uses for float to_chars/from_chars, checked here against the
// desktop's standard library: same text out, same value, end and error back.
#include "engine/platform/compat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sky {
namespace {

template <class T>
std::string standardText(T v) {
  // Ample room: the longest shortest form of a double, such as -1.7976931348623157e+308, takes 24
  // characters. No terminator is written, so the string ends at r.ptr.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
std::string compatText(T v) {
  char buf[64];
  auto r = compat::shortestToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Builds the values to compare: fixed edge cases first, then random bit patterns. Bits must be the
// unsigned type as wide as T.
template <class T, class Bits>
std::vector<T> hardValues(std::mt19937_64& rng, int randomCount) {
  // As a float, 5e-324 rounds to zero; as a double it is the smallest subnormal.
  std::vector<T> values = {T(0),      -T(0),   T(1),   T(0.1), T(1e-5),   T(123456790), T(1e10),
                           T(5e-324), T(1e23), T(9.5), T(0.3), T(2.5e-3), T(-7.25)};
  for (T v :
       {std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
        std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity()})
    values.push_back(v);
  // Every power of two and its neighbours: the gap below is half the gap above.
  for (int e = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
       e < std::numeric_limits<T>::max_exponent; ++e) {
    // The exponent runs from -149 to 127 for float and from -1074 to 1023 for double, so the first
    // p is the smallest subnormal and its lower neighbour is zero.
    const T p = std::ldexp(T(1), e);
    values.insert(values.end(),
                  {p, std::nextafter(p, T(0)), std::nextafter(p, std::numeric_limits<T>::infinity())});
  }
  for (int i = 0; i < randomCount; ++i) {
    // Random bits rather than random numbers spread the values over all exponents, subnormals
    // included. For float the low 32 bits of the draw are used.
    T v = bitCast<T>(Bits(rng()));
    // NaN is left out because its payload does not survive as text, so the bit comparison would
    // fail; about 1 in 256 random floats is one.
    if (!std::isnan(v)) values.push_back(v);
  }
  return values;
}

template <class T, class Bits>
void expectSameAsStandard(int randomCount) {
  // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
  std::mt19937_64 rng(20240611);
  int mismatches = 0;
  for (T v : hardValues<T, Bits>(rng, randomCount)) {
    const std::string want = standardText(v), got = compatText(v);
    T back{};
    const auto r = compat::readChars(got.data(), got.data() + got.size(), back);
    // The text must match, be read to its end and give back the same bits; comparing bits also
    // tells -0 from 0, which == would not.
    const bool same = want == got && r.ec == std::errc() && r.ptr == got.data() + got.size() &&
                      bitCast<Bits>(back) == bitCast<Bits>(v);
    // Mismatches are all counted, but only the first ten are printed.
    if (!same && ++mismatches <= 10) ADD_FAILURE() << "value " << want << ": the stand-in wrote " << got;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CompatFloatText, FloatsPrintAsTheStandardLibraryAndReadBack) {
  expectSameAsStandard<float, uint32_t>(100000);
}

TEST(CompatFloatText, DoublesPrintAsTheStandardLibraryAndReadBack) {
  expectSameAsStandard<double, uint64_t>(30000);
}

TEST(CompatFloatText, TooSmallABufferIsRefused) {
  char buf[4];
  // 1.2345 needs six characters and the buffer has four; the error must come with ptr at the
  // buffer's end, as std::to_chars reports it.
  auto r = compat::shortestToChars(buf, buf + sizeof buf, 1.2345f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

template <class T, class Bits>
void expectSameReading(const std::string& text) {
  // Both start from 42, so a reader that touches the value on a failed read, where the other
  // leaves it alone, is caught.
  T want = T(42), got = T(42);
  const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
  const auto b = compat::readChars(text.data(), text.data() + text.size(), got);
  EXPECT_EQ(int(a.ec), int(b.ec)) << "'" << text << "'";
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "'" << text << "'";
  // NaN payloads may differ between the two readers, so only NaN-ness and the sign are compared.
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got) && std::signbit(want) == std::signbit(got)) << "'" << text << "'";
  else
    EXPECT_EQ(bitCast<Bits>(want), bitCast<Bits>(got)) << "'" << text << "'";
}

TEST(CompatFloatText, ReadsWhatTheStandardLibraryReads) {
  // Many of these are read only in part or refused: "1e+" gives 1 and stops after one character,
  // "0x1p3" gives 0 and stops at the x, and "+1" and " 1" are errors.
  const char* texts[] = {"",
                         "-",
                         ".",
                         "-.",
                         "1.",
                         ".5",
                         "-0",
                         "00012",
                         "1e",
                         "1e+",
                         "1e-2x",
                         "1E5",
                         "1e5x",
                         "+1",
                         " 1",
                         "e5",
                         "inf",
                         "-Infinity",
                         "infinit",
                         "INF",
                         "nan",
                         "-nan",
                         "nan(12)",
                         "nan(",
                         "nan(a_b)",
                         "1e-50",
                         "1e50",
                         "1e-40",
                         "1e-310",
                         "1e400",
                         "-1e400",
                         "0x1p3",
                         "3.4028236e38",
                         "1.17549435e-38",
                         "0.000000000000000000000000000000000000000000001",
                         "123456789012345678901234567890",
                         "2.5",
                         "7.0e-1",
                         "1.5e+00009"};
  for (const char* t : texts) {
    // The same text can take different paths by type: 1e50 is out of range for float but an
    // ordinary double.
    expectSameReading<float, uint32_t>(t);
    expectSameReading<double, uint64_t>(t);
  }
}

}  // namespace
}  // namespace sky
