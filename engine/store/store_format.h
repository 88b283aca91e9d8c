#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

/// The values of a store as plain lists, the shape the file and the writer thread work with.
struct StoreData {
  std::vector<std::pair<std::string, int32_t>> ints;
  std::vector<std::pair<std::string, float>> floats;
};

/// What reading a settings file's text gave: the values, or why the text is damaged.
struct ParsedStore {
  StoreData data;
  std::string error;  // empty when the text was a complete, valid file
  bool ok() const { return error.empty(); }
};

/// The full text of a settings file: header, one line per key (sorted, ints first), end line with
/// the key count and the CRC-32 of everything above it. Every float reads back bit for bit.
std::string formatStore(StoreData data);

/// Reads a settings file's text. Anything but a file written by formatStore (truncated, bad checksum,
/// unknown line, unparsable number, duplicate key, data after the end line) gives an error.
ParsedStore parseStore(std::string_view text);

/// IEEE CRC-32 (the zip/PNG one) of the bytes.
uint32_t crc32(std::string_view bytes);

/// A key in double quotes, with `"`, `\` and control characters escaped; other bytes (UTF-8) as they are.
std::string quoteKey(std::string_view key);

/// Shortest text that reads back to the same float; "inf", "-inf", "nan", "-nan" for infinities and NaN.
std::string formatFloat(float value);

}  // namespace sky
