#pragma once
// Shared by the ratio benchmarks: keeps each benchmark's time per iteration (the median when
// repeated) while printing the usual console report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/common/figure.h"

namespace sky {

class MedianCollector : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Real, Cpu };
  explicit MedianCollector(Clock clock = Clock::Real)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), clock_(clock) {}
  std::map<std::string, double> time;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const std::string name = run.run_name.function_name;
      const double t = clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Iteration && !median_.count(name)) time[name] = t;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        time[name] = t;
        median_.insert(name);
      }
    }
  }

 private:
  Clock clock_;
  std::set<std::string> median_;
};

/// Runs the registered benchmarks and prints "ratio engine/raw: X" from the two named ones, and
/// the ratio as the report's figure `figure`.
inline void runAndPrintRatio(MedianCollector::Clock clock, const std::string& engine, const std::string& raw,
                             const char* figure) {
  MedianCollector reporter(clock);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double e = reporter.time[engine], r = reporter.time[raw];
  if (e > 0 && r > 0) {
    std::printf("ratio engine/raw: %.3f\n", e / r);
    printFigure(figure, e / r);
  }
}

}  // namespace sky
