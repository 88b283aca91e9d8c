#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky {

/// The most bytes a settings file may hold: its reader refuses a larger one as damaged, so the store
/// refuses a key that would make its file larger.
inline constexpr size_t kMaxStoreFileBytes = 16 << 20;
/// The longest key the store takes. Real keys are a few words; this keeps every line of the file
/// (and of a recording's copy of it) short enough for the readers' line limits.
inline constexpr size_t kMaxStoreKeyBytes = 4096;
/// The most a key's line can take in the file: every byte escaped (4 bytes), the type word, the
/// quotes, the longest number and the newline.
constexpr size_t storeLineBytesAtMost(size_t keyBytes) { return 4 * keyBytes + 32; }
/// The header and the end line.
inline constexpr size_t kStoreFrameBytes = 128;

/// The values of a store as plain lists, the shape the file and the writer thread work with.
struct StoreData {
  std::vector<std::pair<std::string, int32_t>> ints;
  std::vector<std::pair<std::string, float>> floats;
};

/// A value whose key lives elsewhere: in the store's map, or among a parsed file's values. Lists of
/// these are what the writer thread works with, so that refilling one never copies a key.
template <class T>
struct KeyedValue {
  std::string_view key;
  T value{};
  uint64_t changedIn = 0;  // in a snapshot: the newest snapshot that carried a change of this copy's
};

/// A store's values by reference to their keys.
struct StoreView {
  std::vector<KeyedValue<int32_t>> ints;
  std::vector<KeyedValue<float>> floats;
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
/// The same for values already sorted by key, into `out` (replaced, its room kept): nothing from
/// the heap once `out` has grown to a file's size.
void formatStore(const StoreView& sorted, std::string& out);

/// The float a file gives back for `value`: itself, or for a NaN the plain NaN of its sign.
float readBack(float value);

/// Reads a settings file's text. Anything but a file written by formatStore (truncated, bad checksum,
/// unknown line, unparsable number, duplicate key, data after the end line) gives an error.
ParsedStore parseStore(std::string_view text);
/// The same into `out`, whose entries (and their keys' room) are reused: nothing from the heap once
/// they have grown, for a file in the order formatStore writes. False with `error` set when damaged;
/// what `out` then holds means nothing.
bool parseStore(std::string_view text, StoreData& out, std::string& error);

/// IEEE CRC-32 (the zip/PNG one) of the bytes; with `previous`, the CRC of the bytes that gave
/// `previous` followed by these.
uint32_t crc32(std::string_view bytes, uint32_t previous = 0);

/// Appends a key in double quotes, with `"`, `\` and control characters escaped; other bytes (UTF-8)
/// as they are.
void appendQuotedKey(std::string& out, std::string_view key);

/// Appends the shortest text that reads back to the same float; "inf", "-inf", "nan", "-nan" for
/// infinities and NaN.
void appendFloat(std::string& out, float value);

}  // namespace sky
