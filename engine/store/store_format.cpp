/*
 * Turns a store's int and float values into checksummed text and back. Writing goes through one
 * routine that puts out the header, the sorted entries and an end line computed over everything
 * before it. Reading runs the other way round: the end line is located first, the checksum of the
 * text above it is compared, and only then are the lines parsed into lists whose entries are
 * reused. The end line's builder also serves its parser, so both agree on the exact spelling.
 */
#include "engine/store/store_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_set>

#include "engine/platform/compat.h"
#include "engine/store/escape.h"

namespace sky {
namespace {

// Starts with '#', so parseStore skips it as a comment, though the checksum still covers it.
constexpr std::string_view kHeader = "# Skyhop settings\n";

// Works out, for each byte value, the effect of shifting its eight bits through the reflected
// CRC-32 polynomial. Entry 128, for example, is shifted down to 1 in seven steps, and the eighth
// yields 0xEDB88320.
constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

template <class T>
void appendNumber(std::string& out, T value) {
  char buf[32];
  std::to_chars_result res;
  if constexpr (std::is_floating_point_v<T>)
    res = floatToChars(buf, buf + sizeof buf, value);
  else
    res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// "end <count> <CRC-32 as 8 lower-case hex digits>" into `buf`; returns its length.
size_t endLine(char (&buf)[48], size_t count, uint32_t crc) {
  constexpr std::string_view kEnd = "end ";
  char* p = std::copy(kEnd.begin(), kEnd.end(), buf);
  p = std::to_chars(p, buf + sizeof buf, count).ptr;
  *p++ = ' ';
  char hex[16];
  const auto res = std::to_chars(hex, hex + sizeof hex, crc, 16);
  // Pads to the fixed eight digits, since to_chars writes no leading zeros: a CRC of 0x1a2b gives
  // four digits, so four zeros go in front.
  p = std::fill_n(p, 8 - size_t(res.ptr - hex), '0');
  p = std::copy(hex, res.ptr, p);
  return size_t(p - buf);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted key at the front of `text`; removes it from `text`. False on any malformation.
bool takeQuotedKey(std::string_view& text, std::string& key) {
  if (text.empty() || text[0] != '"') return false;
  size_t i = 1;
  key.clear();
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c < 0x20 || c == 0x7f) return false;  // the writer always escapes these
    if (c != '\\') {
      key += char(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case '"':
        key += '"';
        break;
      case '\\':
        key += '\\';
        break;
      case 'n':
        key += '\n';
        break;
      case 't':
        key += '\t';
        break;
      case 'r':
        key += '\r';
        break;
      case 'x': {
        // Exactly two digits are required: `\x1f` gives 1 * 16 + 15 = 31.
        if (i + 1 >= text.size()) return false;
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        key += char(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

// Succeeds only when the number uses up the whole text, so "12x" and an empty text fail, as does
// 2147483648 for an int32_t.
template <class T>
bool parseWhole(std::string_view text, T& value) {
  if (text.empty()) return false;
  std::from_chars_result res;
  if constexpr (std::is_floating_point_v<T>)
    res = floatFromChars(text.data(), text.data() + text.size(), value);
  else
    res = std::from_chars(text.data(), text.data() + text.size(), value);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Accepts only the exact line formatStore writes (lower-case hex, no leading zeros in the count).
bool parseEndLine(std::string_view line, size_t& count, uint32_t& crc) {
  constexpr std::string_view kEnd = "end ";
  if (!line.starts_with(kEnd)) return false;
  const std::string_view rest = line.substr(kEnd.size());
  const size_t space = rest.find(' ');
  if (space == std::string_view::npos || !parseWhole(rest.substr(0, space), count)) return false;
  const std::string_view hex = rest.substr(space + 1);
  auto res = std::from_chars(hex.data(), hex.data() + hex.size(), crc, 16);
  if (res.ec != std::errc() || res.ptr != hex.data() + hex.size()) return false;
  // from_chars also takes upper-case or short hex and a count such as "007". Writing the line
  // again from the parsed numbers and comparing rejects all such variants.
  char expected[48];
  return line == std::string_view(expected, endLine(expected, count, crc));
}

std::string lineError(const char* what, size_t lineNo) {
  return std::string(what) + " on line " + std::to_string(lineNo);
}

// The entries of one map as a file is read. Entries (and their keys' room) are reused; a file in
// formatStore's order shows a repeated key by its order alone, any other falls back to a set.
template <class T>
struct Reading {
  explicit Reading(std::vector<std::pair<std::string, T>>& into) : entries(into) {}

  /// The entry to fill next.
  std::pair<std::string, T>& next() {
    if (count == entries.size()) entries.emplace_back();
    return entries[count];
  }
  /// Takes the entry just filled; false when its key came before.
  bool take() {
    const std::string& key = entries[count].first;
    // A key strictly greater than its predecessor can't have occurred before, so sorted input
    // needs no set.
    if (inOrder && (count == 0 || entries[count - 1].first < key)) {
      ++count;
      return true;
    }
    if (inOrder) {
      inOrder = false;
      // The set has been empty so far, so it first gets the keys already accepted. With a, c, b,
      // the b arrives out of order, a and c are inserted, and b is then found to be new. With b,
      // b, the second insertion fails.
      for (size_t i = 0; i < count; ++i) seen.insert(entries[i].first);
    }
    if (!seen.insert(key).second) return false;
    ++count;
    return true;
  }
  // Drops entries left over from an earlier, longer file; until then the vector's size may exceed
  // the number of entries read.
  void finish() { entries.resize(count); }

  std::vector<std::pair<std::string, T>>& entries;
  size_t count = 0;
  bool inOrder = true;
  std::unordered_set<std::string> seen;
};

template <class T>
std::string readValue(std::string_view line, size_t lineNo, Reading<T>& reading) {
  auto& entry = reading.next();
  if (!takeQuotedKey(line, entry.first) || line.empty() || line[0] != ' ')
    return lineError("bad key", lineNo);
  line.remove_prefix(1);
  // The key is counted before its number is parsed. That does no harm, because a bad number makes
  // the whole parse fail.
  if (!reading.take()) return lineError("duplicate key", lineNo);
  if (!parseWhole(line, entry.second)) return lineError("bad number", lineNo);
  return {};
}

// Parses one `int "key" 12` or `float "key" 1.5` line.
std::string parseValueLine(std::string_view line, size_t lineNo, Reading<int32_t>& ints,
                           Reading<float>& floats) {
  const bool isInt = line.starts_with("int \"");
  const bool isFloat = line.starts_with("float \"");
  if (!isInt && !isFloat) return lineError("unknown line", lineNo);
  // Removes the type word and its space but leaves the opening quote, which takeQuotedKey expects.
  line.remove_prefix(isInt ? 4 : 6);
  return isInt ? readValue(line, lineNo, ints) : readValue(line, lineNo, floats);
}

// The file for lists already sorted by key; `key` and `value` read an entry.
template <class Ints, class Floats, class Key, class Value>
void formatSorted(const Ints& ints, const Floats& floats, Key key, Value value, std::string& out) {
  out.assign(kHeader);
  for (const auto& e : ints) {
    out += "int ";
    appendQuotedKey(out, key(e));
    out += ' ';
    appendNumber(out, value(e));
    out += '\n';
  }
  for (const auto& e : floats) {
    out += "float ";
    appendQuotedKey(out, key(e));
    out += ' ';
    appendFloat(out, value(e));
    out += '\n';
  }
  char end[48];
  // The CRC is computed before the append changes `out`, so it covers the header and all entry
  // lines with their newlines, but not the end line.
  out.append(end, endLine(end, ints.size() + floats.size(), crc32(out)));
  out += '\n';
}

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t previous) {
  // Inverting `previous` undoes the final inversion of the earlier call, which lets a checksum
  // continue across pieces. The default of 0 becomes the usual all-ones start.
  uint32_t c = previous ^ 0xFFFFFFFFu;
  for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void appendQuotedKey(std::string& out, std::string_view key) {
  out += '"';
  for (char ch : key) appendEscaped(out, ch, ControlEscape::Hex);
  out += '"';
}

void appendFloat(std::string& out, float value) {
  // to_chars is locale-free and shortest-round-trip; NaN payloads are not kept, only the sign.
  if (std::isnan(value)) {
    out += std::signbit(value) ? "-nan" : "nan";
    return;
  }
  appendNumber(out, value);
}

// SharedFile applies this to the values it has just written, so that its in-memory picture matches
// what parsing the file would give.
float readBack(float value) {
  if (!std::isnan(value)) return value;
  const std::string_view text = std::signbit(value) ? "-nan" : "nan";
  float back = value;
  floatFromChars(text.data(), text.data() + text.size(), back);
  return back;
}

// Sorts its own copy, leaving the caller's lists as they were. Keys must be unique within each
// list, since parseStore refuses repeats; an int and a float may share one.
std::string formatStore(StoreData data) {
  const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(data.ints.begin(), data.ints.end(), byKey);
  std::sort(data.floats.begin(), data.floats.end(), byKey);
  std::string out;
  formatSorted(
      data.ints, data.floats, [](const auto& e) -> const std::string& { return e.first; },
      [](const auto& e) { return e.second; }, out);
  return out;
}

void formatStore(const StoreView& sorted, std::string& out) {
  formatSorted(
      sorted.ints, sorted.floats, [](const auto& e) { return e.key; }, [](const auto& e) { return e.value; },
      out);
}

ParsedStore parseStore(std::string_view text) {
  ParsedStore result;
  // A failed parse can leave some entries filled in, so they are discarded.
  if (!parseStore(text, result.data, result.error)) result.data = {};
  return result;
}

bool parseStore(std::string_view text, StoreData& out, std::string& error) {
  error.clear();
  if (text.empty()) {
    error = "empty file";
    return false;
  }
  // The size check also keeps `size() - 2` below from wrapping around for a lone newline.
  if (text.size() < 2 || text.back() != '\n') {
    error = "no end line (truncated)";
    return false;
  }
  // Starts before the final newline to find the one that ends the body. An empty store's text has
  // 33 bytes: the search starts at index 31, finds the header's newline at 17, and gives a body of
  // 18 bytes and an end line of 14.
  const size_t endStart = text.rfind('\n', text.size() - 2);
  const size_t bodySize = endStart == std::string_view::npos ? 0 : endStart + 1;
  size_t count = 0;
  uint32_t crc = 0;
  if (!parseEndLine(text.substr(bodySize, text.size() - 1 - bodySize), count, crc)) {
    error = "no end line (truncated)";
    return false;
  }
  const std::string_view body = text.substr(0, bodySize);
  if (crc32(body) != crc) {
    error = "bad checksum";
    return false;
  }
  Reading<int32_t> ints(out.ints);
  Reading<float> floats(out.floats);
  size_t lineNo = 0;
  for (size_t pos = 0; pos < body.size();) {
    // Always finds a newline, because a non-empty body ends with one. Keys can't split a line, as
    // their own newlines are escaped.
    const size_t nl = body.find('\n', pos);
    const std::string_view line = body.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (line.starts_with("#")) continue;
    error = parseValueLine(line, lineNo, ints, floats);
    if (!error.empty()) return false;
  }
  // Both lists must be trimmed before the count check, or leftover entries would be counted.
  ints.finish();
  floats.finish();
  if (count != out.ints.size() + out.floats.size()) {
    error = "wrong key count";
    return false;
  }
  return true;
}

}  // namespace sky
