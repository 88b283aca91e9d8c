#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/setup.h"

namespace sky {

/// The headless driver: one command per line in, one JSON line out (see the README).
/// A bad command is answered with an error and the driver goes on.
class Driver {
 public:
  explicit Driver(App& app) : app_(app) {}
  /// The longest command line: a longer one is refused, and not echoed back.
  static constexpr size_t kMaxLineBytes = 64 << 10;
  /// Reads commands until end of input, `quit` or a quit signal; returns the exit status.
  int run(std::istream& in, std::ostream& out);
  /// Answers one command line (without the newline). Sets `quit` when the command was `quit`.
  std::string execute(const std::string& line, bool& quit);

 private:
  App& app_;
};

/// Splits a command line at spaces; double quotes group words ("Player Coins"), \" and \\ escape.
/// False with an error sentence when a quote is left open.
bool splitCommand(const std::string& line, std::vector<std::string>& words, std::string& error);

}  // namespace sky
