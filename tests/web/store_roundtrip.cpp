// Writes a settings file of values that are hard to print and read back exactly, or checks that a
// file holds every one of them bit for bit. Built for the desktop and for the browser (run by
// node), so that each build reads what the other wrote.
// Usage: store_roundtrip write FILE | store_roundtrip check FILE
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/compat.h"
#include "engine/store/store.h"

namespace {

struct Values {
  std::vector<std::pair<std::string, float>> floats;
  std::vector<std::pair<std::string, int>> ints;
};

// The same list on every build: edge cases, every power of two with its neighbours (the gap
// below one is half the gap above), and bit patterns from a fixed generator.
Values hardValues() {
  using Limits = std::numeric_limits<float>;
  std::vector<float> f = {0.0f,
                          -0.0f,
                          Limits::denorm_min(),
                          -Limits::denorm_min(),
                          Limits::min(),
                          Limits::max(),
                          -Limits::max(),
                          Limits::infinity(),
                          -Limits::infinity(),
                          0.1f,
                          1.0f / 3.0f,
                          123456790.0f,
                          1e10f,
                          16777216.0f,
                          2.5e-3f,
                          -7.25f,
                          9.999999e-5f,
                          1e-5f,
                          3.4028233e38f,
                          1.1754942e-38f};
  for (int e = Limits::min_exponent - Limits::digits; e < Limits::max_exponent; ++e) {
    const float p = std::ldexp(1.0f, e);
    f.insert(f.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, Limits::infinity())});
  }
  uint64_t state = 0x9E3779B97F4A7C15ull;
  while (f.size() < 4000) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const float v = sky::bitCast<float>(uint32_t(state >> 32));
    if (!std::isnan(v)) f.push_back(v);
  }
  Values out;
  for (size_t i = 0; i < f.size(); ++i) out.floats.emplace_back("f" + std::to_string(i), f[i]);
  // Keys the file has to quote.
  out.floats.emplace_back("Music Volume", 0.7f);
  out.floats.emplace_back("quote \" and \\ back", -1.5f);
  out.floats.emplace_back("tab\tnew\nline", 2.0f);
  out.floats.emplace_back("\xC3\xA9t\xC3\xA9", 1e-30f);
  for (int v : {INT_MIN, INT_MAX, 0, -1, 1, 42, -1000000})
    out.ints.emplace_back("i" + std::to_string(out.ints.size()), v);
  out.ints.emplace_back("Player Coins", 1234);
  return out;
}

int write(const std::string& file) {
  sky::Log log;
  sky::Store store;
  store.open(file, log);
  const Values v = hardValues();
  for (const auto& [key, value] : v.floats) store.setFloat(key, value);
  for (const auto& [key, value] : v.ints) store.setInt(key, value);
  store.close();
  if (store.writeCount() == 0) {
    std::fprintf(stderr, "store_roundtrip: %s was not written\n", file.c_str());
    return 1;
  }
  std::printf("store_roundtrip: wrote %zu values to %s\n", v.floats.size() + v.ints.size(), file.c_str());
  return 0;
}

int check(const std::string& file) {
  sky::Log log;
  log.setEcho(false);
  sky::Store store;
  store.open(file, log);
  for (const auto& line : log.take())
    if (line.level != sky::LogLevel::Info) std::fprintf(stderr, "store_roundtrip: %s\n", line.text.c_str());
  const Values v = hardValues();
  int wrong = 0;
  for (const auto& [key, value] : v.floats) {
    const float got = store.getFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (sky::bitCast<uint32_t>(got) != sky::bitCast<uint32_t>(value) && ++wrong <= 10)
      std::fprintf(stderr, "store_roundtrip: %s reads %a, not %a\n", key.c_str(), double(got), double(value));
  }
  for (const auto& [key, value] : v.ints) {
    const int got = store.getInt(key, INT_MIN + 1);
    if (got != value && ++wrong <= 10)
      std::fprintf(stderr, "store_roundtrip: %s reads %d, not %d\n", key.c_str(), got, value);
  }
  store.close();
  const size_t count = v.floats.size() + v.ints.size();
  if (wrong) {
    std::fprintf(stderr, "store_roundtrip: %d of %zu values in %s differ\n", wrong, count, file.c_str());
    return 1;
  }
  std::printf("store_roundtrip: all %zu values in %s read back bit for bit\n", count, file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "write") return write(argv[2]);
  if (mode == "check") return check(argv[2]);
  std::fprintf(stderr, "usage: store_roundtrip write FILE | store_roundtrip check FILE\n");
  return 2;
}
