/*
 * Keeps log lines in a bounded list until take hands them over, echoing each to standard error
 * while echo is on.
 */
#include "engine/platform/log.h"

#include <cstdio>

namespace sky {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  // A string_view need not end in a null character, so the length is passed as the precision.
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
  // At the limit the oldest line gives way to the new one.
  if (lines_.size() >= kMaxKept) lines_.erase(lines_.begin());
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> Log::take() {
  std::vector<LogLine> out;
  out.swap(lines_);
  return out;
}

}  // namespace sky
