#pragma once
// A figure for the performance report (bench/report): one line "figure <key> <value>" beside the
// benchmark's own output, which `make bench` collects into one table.
#include <cstdio>

namespace sky {

inline void printFigure(const char* key, double value) {
  std::printf("figure %s %.6g\n", key, value);
  std::fflush(stdout);
}

}  // namespace sky
