#pragma once
// One strict reader for every program's command line: each flag declared once with its type, range
// and help line; a value is taken only when the whole text reads as one (no "540x960junk"), and the
// first bad one is named in a single line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Flags {
 public:
  /// Reads one value's text; false when the flag does not take it.
  using Reader = std::function<bool(std::string_view)>;

  /// `program` starts every message; `usage` heads the help text, `notes` follow the flags.
  Flags(std::string program, std::string usage, std::string notes = "");

  /// A flag without a value: present means true.
  Flags& on(const char* name, const char* help, bool& out);
  /// Whole numbers from `lo` to `hi`.
  Flags& integer(const char* name, const char* meta, const char* help, int& out, int lo, int hi);
  Flags& integer(const char* name, const char* meta, const char* help, long& out, long lo, long hi);
  Flags& integer(const char* name, const char* meta, const char* help, uint32_t& out);
  /// A finite number in [lo, hi], or in (lo, hi] when `aboveLo`.
  Flags& number(const char* name, const char* meta, const char* help, double& out, double lo, double hi,
                bool aboveLo = false);
  Flags& number(const char* name, const char* meta, const char* help, float& out, double lo, double hi,
                bool aboveLo = false);
  /// Any text but the empty one.
  Flags& text(const char* name, const char* meta, const char* help, std::string& out);
  /// A value of the program's own form.
  Flags& custom(const char* name, const char* meta, const char* help, Reader read);
  /// Called for a flag seen, before its value is read (e.g. to note that it was given).
  Flags& seen(std::function<void()> then);
  /// Unknown flags (with a value after them) are passed over and listed in ignored() instead of
  /// refused: for a caller that may hand over more than this program takes.
  Flags& passUnknown();

  /// Reads argv[1..]; false at the first wrong flag or value, with the reason in error().
  bool parse(int argc, const char* const* argv);
  const std::string& error() const { return error_; }
  bool helpAsked() const { return help_; }
  const std::vector<std::string>& ignored() const { return ignored_; }
  /// The usage, one line per flag (--help's own last), then the notes.
  std::string help() const;

 private:
  struct Flag {
    std::string name, meta, help;
    Reader read;  // empty for a flag without a value
    bool* on = nullptr;
    std::function<void()> seen;
  };
  Flags& add(Flag f);
  bool refuse(const std::string& why);

  std::string program_, usage_, notes_;
  std::vector<Flag> flags_;
  bool passUnknown_ = false;
  bool help_ = false;
  std::string error_;
  std::vector<std::string> ignored_;
};

/// Whole-text readers the programs' own forms are made of.
bool readWhole(std::string_view text, int& out);
bool readWhole(std::string_view text, long& out);
bool readWhole(std::string_view text, uint32_t& out);
bool readWhole(std::string_view text, double& out);  // finite only
bool readWhole(std::string_view text, float& out);   // finite only
/// `text` cut at every `sep`: "a,b" is {"a", "b"}, "" is {""}.
std::vector<std::string_view> splitAt(std::string_view text, char sep);

}  // namespace sky
