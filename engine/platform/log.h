#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

const char* logLevelName(LogLevel level);

/// Information and warning lines. Every line goes to standard error and is kept until taken,
/// so the driver can hand them out.
class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  /// Lines written since the last call; clears them.
  std::vector<LogLine> take();
  /// Lines not yet taken, without clearing.
  const std::vector<LogLine>& pending() const { return lines_; }

  /// Tests silence standard error; lines are still kept.
  void setEcho(bool echo) { echo_ = echo; }

 private:
  std::vector<LogLine> lines_;
  bool echo_ = true;
  static constexpr size_t kMaxKept = 10000;  // a driver that never asks must not grow memory forever
};

}  // namespace sky
