#pragma once
// A driver script for the game binary the test was built with (SKYHOP_BINARY): commands are added
// one by one, and each answer is read back by the index its command got.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace sky::test {

class DriverScript {
 public:
  /// Adds a command line; returns the index of its answer.
  size_t add(const std::string& command) {
    text_ += command + "\n";
    return count_++;
  }
  /// Runs the whole script in a fresh game with its data in `dir`; the answers, newlines cut.
  std::vector<std::string> run(const TempDir& dir) const {
    const auto input = dir / "script.txt";
    std::ofstream(input) << text_;
    const std::string cmd = std::string(SKYHOP_BINARY) + " --driver --data-dir " + (dir / "data").string() +
                            " < " + input.string() + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[1 << 16];
    while (p && std::fgets(buf, sizeof buf, p)) {
      std::string l = buf;
      if (!l.empty() && l.back() == '\n') l.pop_back();
      lines.push_back(l);
    }
    if (p) pclose(p);
    return lines;
  }

 private:
  std::string text_;
  size_t count_ = 0;
};

}  // namespace sky::test
