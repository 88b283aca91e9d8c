#include "engine/store/store_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_set>

#include "engine/platform/compat.h"

namespace sky {
namespace {

constexpr std::string_view kHeader = "# Skyhop settings\n";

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

std::string endLine(size_t count, uint32_t crc) {
  std::string out = "end ";
  appendNumber(out, count);
  char hex[16];
  auto res = std::to_chars(hex, hex + sizeof hex, crc, 16);
  out += ' ';
  out.append(8 - size_t(res.ptr - hex), '0');
  out.append(hex, res.ptr);
  return out;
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
  return line == endLine(count, crc);
}

std::string lineError(const char* what, size_t lineNo) {
  return std::string(what) + " on line " + std::to_string(lineNo);
}

// Parses one `int "key" 12` or `float "key" 1.5` line into `out`.
std::string parseValueLine(std::string_view line, size_t lineNo, StoreData& out,
                           std::unordered_set<std::string>& intKeys,
                           std::unordered_set<std::string>& floatKeys) {
  const bool isInt = line.starts_with("int \"");
  const bool isFloat = line.starts_with("float \"");
  if (!isInt && !isFloat) return lineError("unknown line", lineNo);
  line.remove_prefix(isInt ? 4 : 6);
  std::string key;
  if (!takeQuotedKey(line, key) || line.empty() || line[0] != ' ') return lineError("bad key", lineNo);
  line.remove_prefix(1);
  auto& seen = isInt ? intKeys : floatKeys;
  if (!seen.insert(key).second) return lineError("duplicate key", lineNo);
  if (isInt) {
    int32_t v = 0;
    if (!parseWhole(line, v)) return lineError("bad number", lineNo);
    out.ints.emplace_back(std::move(key), v);
  } else {
    float v = 0.0f;
    if (!parseWhole(line, v)) return lineError("bad number", lineNo);
    out.floats.emplace_back(std::move(key), v);
  }
  return {};
}

}  // namespace

uint32_t crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string quoteKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : key) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string formatFloat(float value) {
  // to_chars is locale-free and shortest-round-trip; NaN payloads are not kept, only the sign.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::string out;
  appendNumber(out, value);
  return out;
}

std::string formatStore(StoreData data) {
  const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(data.ints.begin(), data.ints.end(), byKey);
  std::sort(data.floats.begin(), data.floats.end(), byKey);
  std::string out(kHeader);
  for (const auto& [key, value] : data.ints) {
    out += "int " + quoteKey(key) + ' ';
    appendNumber(out, value);
    out += '\n';
  }
  for (const auto& [key, value] : data.floats)
    out += "float " + quoteKey(key) + ' ' + formatFloat(value) + '\n';
  out += endLine(data.ints.size() + data.floats.size(), crc32(out)) + '\n';
  return out;
}

ParsedStore parseStore(std::string_view text) {
  ParsedStore result;
  if (text.empty()) return {{}, "empty file"};
  if (text.size() < 2 || text.back() != '\n') return {{}, "no end line (truncated)"};
  const size_t endStart = text.rfind('\n', text.size() - 2);
  const size_t bodySize = endStart == std::string_view::npos ? 0 : endStart + 1;
  size_t count = 0;
  uint32_t crc = 0;
  if (!parseEndLine(text.substr(bodySize, text.size() - 1 - bodySize), count, crc))
    return {{}, "no end line (truncated)"};
  const std::string_view body = text.substr(0, bodySize);
  if (crc32(body) != crc) return {{}, "bad checksum"};
  std::unordered_set<std::string> intKeys, floatKeys;
  size_t lineNo = 0;
  for (size_t pos = 0; pos < body.size();) {
    const size_t nl = body.find('\n', pos);
    const std::string_view line = body.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (line.starts_with("#")) continue;
    std::string err = parseValueLine(line, lineNo, result.data, intKeys, floatKeys);
    if (!err.empty()) return {{}, err};
  }
  if (count != result.data.ints.size() + result.data.floats.size()) return {{}, "wrong key count"};
  return result;
}

}  // namespace sky
