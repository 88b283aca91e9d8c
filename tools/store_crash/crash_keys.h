#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// The keys the crash writer rewrites each round, shared with the programs that check its files.
namespace sky::store_crash {

constexpr int kKeyCount = 20;

/// Key i, the same name in both maps; quotes and a space so every file exercises the escapes. A
/// named copy's keys start with its name, so that copies sharing a file write keys of their own.
inline std::string keyName(int i, std::string_view copy = {}) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Crash \"key\" %02d", i);
  return copy.empty() ? std::string(buf) : std::string(copy) + " " + buf;
}

/// The float every key holds in generation g (exact for any g the tests reach).
inline float floatFor(int generation) { return float(generation) + 0.5f; }

}  // namespace sky::store_crash
