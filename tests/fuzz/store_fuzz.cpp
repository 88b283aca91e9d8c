// The settings file's reader and writer. The first byte of an input picks what the rest is:
//   0: a whole file, read as the game reads one at start-up;
//   1: a file's body, sealed with the end line the writer would give it (count and checksum), so
//      the line reader behind the checksum is reached;
//   2: keys and values for the writer, whose file the reader must give back exactly.
// A file the reader accepts must say the same when written again; a refused one gives a reason.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "engine/store/store_format.h"
#include "tests/fuzz/fuzz_check.h"

namespace sky::fuzz {
namespace {

std::string seal(std::string_view body) {
  size_t count = 0;
  for (size_t pos = 0; pos < body.size();) {
    const size_t nl = std::min(body.find('\n', pos), body.size());
    const std::string_view line = body.substr(pos, nl - pos);
    count += line.starts_with("int ") || line.starts_with("float ");
    pos = nl + 1;
  }
  char end[40];
  std::snprintf(end, sizeof end, "end %zu %08x\n", count, crc32(body));
  return std::string(body) + end;
}

// NaN keeps only its sign through the file; every other float keeps its bits.
bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool sameData(StoreData a, StoreData b) {
  const auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
  std::sort(a.ints.begin(), a.ints.end(), byKey);
  std::sort(b.ints.begin(), b.ints.end(), byKey);
  std::sort(a.floats.begin(), a.floats.end(), byKey);
  std::sort(b.floats.begin(), b.floats.end(), byKey);
  if (a.ints != b.ints || a.floats.size() != b.floats.size()) return false;
  for (size_t i = 0; i < a.floats.size(); ++i)
    if (a.floats[i].first != b.floats[i].first || !sameFloat(a.floats[i].second, b.floats[i].second))
      return false;
  return true;
}

void checkRead(std::string_view text) {
  const ParsedStore parsed = parseStore(text);
  if (!parsed.ok()) {
    require(parsed.data.ints.empty() && parsed.data.floats.empty(), "a refused file yields no values", text);
    return;
  }
  const std::string written = formatStore(parsed.data);
  const ParsedStore reread = parseStore(written);
  require(reread.ok(), "the writer's file of an accepted file reads back", written);
  require(sameData(parsed.data, reread.data), "an accepted file says the same once written again", text);
  require(formatStore(reread.data) == written, "writing is stable", written);
}

// Keys are the input's chunks between zero bytes; the four bytes after each key make its value.
void checkWriter(std::string_view bytes) {
  StoreData data;
  std::set<std::string> ints, floats;
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t cut = std::min(bytes.find('\0', pos), bytes.size());
    std::string key(bytes.substr(pos, cut - pos));
    pos = cut + 1;
    uint32_t raw = 0;
    const size_t n = std::min<size_t>(4, pos < bytes.size() ? bytes.size() - pos : 0);
    if (n) std::memcpy(&raw, bytes.data() + pos, n);
    pos += n;
    if (raw & 1) {
      if (floats.insert(key).second) data.floats.emplace_back(std::move(key), std::bit_cast<float>(raw));
    } else if (ints.insert(key).second) {
      data.ints.emplace_back(std::move(key), int32_t(raw));
    }
  }
  const std::string text = formatStore(data);
  const ParsedStore parsed = parseStore(text);
  require(parsed.ok(), "every store the writer writes reads back", text);
  require(sameData(data, parsed.data), "the reader gives back what the writer wrote", text);
}

}  // namespace
}  // namespace sky::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      sky::fuzz::checkRead(rest);
      break;
    case 1:
      sky::fuzz::checkRead(sky::fuzz::seal(rest));
      break;
    default:
      sky::fuzz::checkWriter(rest);
  }
  return 0;
}
