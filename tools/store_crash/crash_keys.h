#pragma once
#include <cstdio>
#include <string>

// The keys the crash writer rewrites each round, shared with the test that checks its files.
namespace sky::store_crash {

constexpr int kKeyCount = 20;

/// Key i, the same name in both maps; quotes and a space so every file exercises the escapes.
inline std::string keyName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Crash \"key\" %02d", i);
  return buf;
}

/// The float every key holds in generation g (exact for any g the test reaches).
inline float floatFor(int generation) { return float(generation) + 0.5f; }

}  // namespace sky::store_crash
