/*
 * Pins down the text form of the settings store: what the writer puts out, what the reader takes
 * back and what it must refuse. Values go through formatStore and parseStore and are compared
 * afterwards, floats by bit pattern. Damage is tried in two ways: a finished file is cut or
 * altered, which the end line should reveal, or a faulty body is given a matching end line by
 * sealed, so that the refusal has to come from the checks on the lines themselves. Nothing here
 * touches the disk.
 */
#include "engine/store/store_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>

namespace sky {
namespace {

using Limits = std::numeric_limits<float>;

// Equality on floats would call 0.0 and -0.0 the same, so round trips are compared as bit
// patterns.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// The shop's accumulation: default 1.0, plus 0.1 in single precision per upgrade.
float afterUpgrades(int n) {
  // Each addition rounds to single precision, so ten upgrades end at 2.0000002 and not at 2. The
  // loop must stay a loop: 1.0f + n * 0.1f rounds differently.
  float f = 1.0f;
  for (int i = 0; i < n; ++i) f += 0.1f;
  return f;
}

// A body followed by the end line the writer would give it: reaches the checks behind the checksum.
std::string sealed(const std::string& body, const std::string& count) {
  // Eight hex digits and the terminating NUL.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", crc32(body));
  // The checksum covers the body alone, not the end line. The count is passed as text so that a
  // test can give a malformed one such as "01".
  return body + "end " + count + " " + hex + "\n";
}
std::string sealed(const std::string& body, size_t count) { return sealed(body, std::to_string(count)); }

// The last nine characters are the eight checksum digits and the newline; toupper leaves decimal
// digits and the newline as they are. The text must have at least nine characters, or the start
// index wraps around.
std::string upperCaseChecksum(std::string text) {
  for (size_t i = text.size() - 9; i < text.size(); ++i) text[i] = char(std::toupper(text[i]));
  return text;
}

std::string sampleFile() {
  return formatStore({{{"Player Coins", 120}, {"Tutorial", 1}, {"Player_Skin", -3}},
                      {{"Player Score", 2.0000002f}, {"Rocket multiplier", 1.1f}}});
}

TEST(StoreFormat, Crc32IsTheStandardOne) {
  // The CRC-32 of the digits 1 to 9 is the usual check value for this checksum, so files can be
  // verified with other tools.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);
}

TEST(StoreFormat, FileIsReadableTextWithCountAndChecksum) {
  const std::string text = formatStore({{{"Player Coins", 120}}, {{"Player Score", 2.0000002f}}});
  // Ints come before floats. The heading is part of the checksummed body but is not counted: three
  // lines, count 2.
  const std::string body = "# Skyhop settings\nint \"Player Coins\" 120\nfloat \"Player Score\" 2.0000002\n";
  EXPECT_EQ(text, sealed(body, 2));
}

TEST(StoreFormat, KeysAreSortedSoEqualStoresGiveEqualFiles) {
  const std::string a = formatStore({{{"b", 1}, {"a", 2}}, {{"z", 1.0f}, {"y", 2.0f}}});
  const std::string b = formatStore({{{"a", 2}, {"b", 1}}, {{"y", 2.0f}, {"z", 1.0f}}});
  EXPECT_EQ(a, b);
}

TEST(StoreFormat, FloatsReadBackBitForBit) {
  // Values where a short decimal form or a careless reader would lose a bit: results of rounding,
  // both zeros, denormals, the ends of the range and the infinities.
  const float cases[] = {2.0000002f,
                         afterUpgrades(10),
                         afterUpgrades(1),
                         1.1f,
                         0.1f,
                         0.1f + 0.2f,
                         0.0f,
                         -0.0f,
                         Limits::denorm_min(),
                         -Limits::denorm_min(),
                         3 * Limits::denorm_min(),
                         std::nextafter(Limits::min(), 0.0f),  // largest denormal
                         Limits::min(),
                         Limits::max(),
                         -Limits::max(),
                         Limits::epsilon(),
                         16777217.0f,
                         123456.789f,
                         1e30f,
                         -250.75f,
                         Limits::infinity(),
                         -Limits::infinity()};
  StoreData data;
  // Numbering from 100 keeps the keys at three digits, k100 to k121, so their sorted order is the
  // array order and index i can be compared directly. Counting from 0 would put k10 before k2.
  for (size_t i = 0; i < std::size(cases); ++i)
    data.floats.emplace_back("k" + std::to_string(100 + i), cases[i]);
  const ParsedStore parsed = parseStore(formatStore(data));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.data.floats.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(bits(parsed.data.floats[i].second), bits(cases[i])) << "case " << i << " = " << cases[i];
}

TEST(StoreFormat, NanReadsBackAsNanWithItsSign) {
  // NaN is unequal to itself, so only its kind and its sign are checked, not its other bits. Key
  // "a" sorts first and is therefore element 0.
  const ParsedStore parsed =
      parseStore(formatStore({{}, {{"a", Limits::quiet_NaN()}, {"b", -Limits::quiet_NaN()}}}));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_TRUE(std::isnan(parsed.data.floats[0].second));
  EXPECT_FALSE(std::signbit(parsed.data.floats[0].second));
  EXPECT_TRUE(std::isnan(parsed.data.floats[1].second));
  EXPECT_TRUE(std::signbit(parsed.data.floats[1].second));
}

TEST(StoreFormat, IntExtremesReadBack) {
  const int32_t cases[] = {0, -1, 99999, std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::min()};
  StoreData data;
  // The key spells out its own value, so the pairs can be checked in whatever order the writer
  // sorts them.
  for (int32_t v : cases) data.ints.emplace_back("k" + std::to_string(v), v);
  const ParsedStore parsed = parseStore(formatStore(data));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  for (const auto& [key, value] : parsed.data.ints) EXPECT_EQ("k" + std::to_string(value), key);
}

TEST(StoreFormat, AnyKeyBytesReadBack) {
  // The keys hold the characters the format itself uses: quote, backslash and line end. Text that
  // looks like an escape must come back as typed, so \x41 may not turn into A. The key with a NUL
  // needs its length of 10 given, or it would end after "nul".
  const std::string keys[] = {"Player Coins",
                              "Borrocopter multiplier",
                              "",
                              " spaces  around ",
                              "say \"hi\"",
                              "back\\slash",
                              "\\x41 is not an escape here",
                              "tab\there, new\nline, cr\r",
                              "\x01\x1f\x7f",
                              std::string("nul\0inside", 10),
                              "pièce d'or",
                              "\xe3\x82\xb3\xe3\x82\xa4\xe3\x83\xb3 \xf0\x9f\x8e\x88",
                              "\"",
                              "\\"};
  StoreData data;
  for (size_t i = 0; i < std::size(keys); ++i) {
    // The value is the key's index in the array, which finds the expected key again after the
    // writer has sorted them.
    data.ints.emplace_back(keys[i], int32_t(i));
    data.floats.emplace_back(keys[i], float(i));  // the same key in the other map is another value
  }
  const ParsedStore parsed = parseStore(formatStore(data));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.data.ints.size(), std::size(keys));
  ASSERT_EQ(parsed.data.floats.size(), std::size(keys));
  for (const auto& [key, value] : parsed.data.ints) EXPECT_EQ(key, keys[value]);
  for (const auto& [key, value] : parsed.data.floats) EXPECT_EQ(key, keys[size_t(value)]);
}

TEST(StoreFormat, EveryTruncationIsDamage) {
  const std::string text = sampleFile();
  ASSERT_TRUE(parseStore(text).ok());
  // Runs from the empty text to the text that lacks just its last newline; even that one must be
  // refused.
  for (size_t n = 0; n < text.size(); ++n)
    EXPECT_FALSE(parseStore(text.substr(0, n)).ok()) << "kept " << n << " of " << text.size() << " bytes";
}

TEST(StoreFormat, EveryChangedByteIsDamage) {
  const std::string text = sampleFile();
  for (size_t i = 0; i < text.size(); ++i) {
    // The three masks change the lowest bit, the case of a letter and the top bit. On a checksum
    // digit a to f, 0x20 gives the upper-case digit of equal value, so the reader has to insist on
    // lower case.
    for (unsigned char flip : {0x01, 0x20, 0x80}) {
      std::string bad = text;
      bad[i] = char(bad[i] ^ flip);
      EXPECT_FALSE(parseStore(bad).ok()) << "byte " << i << " ^ " << int(flip);
    }
  }
}

TEST(StoreFormat, DamageBehindAValidChecksumIsFound) {
  // If this checksum had decimal digits only, upper-casing would change nothing and the last case
  // below would be a valid file.
  ASSERT_NE(upperCaseChecksum(sealed("int \"a\" 1\n", 1)), sealed("int \"a\" 1\n", 1))
      << "pick a checksum with letters";
  struct Case {
    const char* what;
    std::string text;
  };
  // Where the end line is not itself the subject, count and checksum fit the body, so only the
  // named fault can cause the refusal. For example 2147483648 is one more than an int32_t can
  // hold.
  const Case cases[] = {
      {"unknown line", sealed("# Skyhop settings\ndouble \"a\" 1\n", 1)},
      {"blank line", sealed("int \"a\" 1\n\n", 1)},
      {"garbage", sealed("hello world\n", 0)},
      {"number with junk", sealed("int \"a\" 12x\n", 1)},
      {"missing number", sealed("int \"a\" \n", 1)},
      {"missing space", sealed("int \"a\"1\n", 1)},
      {"two spaces", sealed("int \"a\"  1\n", 1)},
      {"int out of range", sealed("int \"a\" 2147483648\n", 1)},
      {"int as float", sealed("int \"a\" 1.5\n", 1)},
      {"plus sign", sealed("int \"a\" +5\n", 1)},
      {"float out of range", sealed("float \"a\" 1e999\n", 1)},
      {"float junk", sealed("float \"a\" 1.0f\n", 1)},
      {"unquoted key", sealed("int a 1\n", 1)},
      {"unterminated key", sealed("int \"a 1\n", 1)},
      {"unknown escape", sealed("int \"a\\q\" 1\n", 1)},
      {"short hex escape", sealed("int \"a\\x4\" 1\n", 1)},
      {"raw control char in key", sealed("int \"a\tb\" 1\n", 1)},
      {"duplicate int key", sealed("int \"a\" 1\nint \"a\" 2\n", 2)},
      {"duplicate float key", sealed("float \"a\" 1\nfloat \"a\" 1\n", 2)},
      {"duplicate key out of order", sealed("int \"b\" 1\nint \"a\" 1\nint \"b\" 2\n", 3)},
      {"count too high", sealed("int \"a\" 1\n", 2)},
      {"count too low", sealed("int \"a\" 1\nint \"b\" 1\n", 1)},
      {"crlf line ends", sealed("int \"a\" 1\r\n", 1)},
      {"data after end", sealed("int \"a\" 1\n", 1) + "int \"b\" 2\n"},
      {"end line only, no newline", "end 0 00000000"},
      {"leading zero in count", sealed("int \"a\" 1\n", "01")},
      {"upper-case checksum", upperCaseChecksum(sealed("int \"a\" 1\n", 1))},
  };
  for (const Case& c : cases) {
    const ParsedStore parsed = parseStore(c.text);
    EXPECT_FALSE(parsed.ok()) << c.what;
    // A refused file yields no values at all, not the lines read before the fault.
    EXPECT_TRUE(parsed.data.ints.empty() && parsed.data.floats.empty()) << c.what;
  }
}

TEST(StoreFormat, ValidVariantsAreAccepted) {
  // This text is "end 0 00000000" with a newline; the same line without the newline is refused in
  // the test above. The heading is optional too.
  EXPECT_TRUE(parseStore(sealed("", 0)).ok()) << "an empty store";
  EXPECT_TRUE(parseStore(sealed("int \"a\" 1\nfloat \"a\" 1\n", 2)).ok()) << "one key in both maps";
  // The note is not counted, so the count is 1. The number is the smallest int32_t.
  EXPECT_TRUE(parseStore(sealed("# a note\nint \"a\\x41\" -2147483648\n", 1)).ok()) << "comment, hex escape";
  EXPECT_TRUE(parseStore(sealed("int \"b\" 1\nint \"a\" 2\n", 2)).ok()) << "keys out of order (a hand edit)";
}

// The writer reads every file into the same values: what an earlier file left must never show.
TEST(StoreFormat, ReadingIntoUsedValuesGivesWhatAFreshReadGives) {
  // The order matters: each text leaves something behind for the next, such as three ints before
  // one, a long key before a short one, and values before an empty store.
  const std::string texts[] = {
      formatStore({{{"a key long enough to need room of its own", 1}, {"b", 2}, {"c", 3}}, {{"f", 1.5f}}}),
      formatStore({{{"b", 7}}, {}}),
      sealed("int \"z\" 1\nint \"a key long enough to need room of its own\" 2\nfloat \"q\" 3\n", 3),
      formatStore({}),
  };
  StoreData reused;
  std::string error;
  for (const std::string& text : texts) {
    ASSERT_TRUE(parseStore(text, reused, error)) << error << "\n" << text;
    const ParsedStore fresh = parseStore(text);
    EXPECT_EQ(reused.ints, fresh.data.ints) << text;
    EXPECT_EQ(reused.floats, fresh.data.floats) << text;
  }
  EXPECT_FALSE(parseStore(sealed("int \"a\" 1\nint \"a\" 2\n", 2), reused, error));
  EXPECT_EQ(error, "duplicate key on line 2");
}

TEST(StoreFormat, JunkNeverParses) {
  // A fixed seed gives the same junk on every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 500; ++round) {
    std::string junk(rng() % 300, '\0');
    for (char& c : junk) c = char(rng());
    // Every second round ends in a newline, so the missing line end cannot be the only reason for
    // a refusal.
    if (round % 2) junk += '\n';
    EXPECT_FALSE(parseStore(junk).ok()) << "round " << round;
  }
}

}  // namespace
}  // namespace sky
