#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

// What the fuzz targets hold true: a broken promise stops the run as a crash would, so libFuzzer
// keeps the input and the corpus replay fails.
namespace sky::fuzz {

[[noreturn]] inline void broken(const char* promise, std::string_view detail) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n  %.*s\n", promise,
               int(detail.size() > 400 ? 400 : detail.size()), detail.data());
  std::abort();
}

inline void require(bool held, const char* promise, std::string_view detail = {}) {
  if (!held) broken(promise, detail);
}

}  // namespace sky::fuzz
