/*
 * Turns a command line into typed values. A caller registers flags in a chain, each with its help
 * and a destination; those with a value become a Reader through custom, while a plain switch keeps
 * a pointer to its bool. parse then matches argv against that list and stops at the first refusal,
 * and help prints the same list. Destinations are held by reference or pointer, so they must still
 * exist when parse runs.
 */
#include "app/flags.h"

#include <charconv>
#include <cmath>

#include "engine/platform/compat.h"

namespace sky {

namespace {

// Parses into a local, so out keeps its value on failure. All of the text must be used: "10ms" is
// refused. For uint32_t a minus sign is refused as well.
template <class T>
bool readInteger(std::string_view text, T& out) {
  T v{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

template <class T>
bool readFloat(std::string_view text, T& out) {
  T v{};
  const auto r = floatFromChars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool readWhole(std::string_view text, int& out) { return readInteger(text, out); }
bool readWhole(std::string_view text, long& out) { return readInteger(text, out); }
bool readWhole(std::string_view text, uint32_t& out) { return readInteger(text, out); }
bool readWhole(std::string_view text, double& out) { return readFloat(text, out); }
bool readWhole(std::string_view text, float& out) { return readFloat(text, out); }

// Gives at least one part: empty text yields one empty part, and "a,,b" split at commas yields
// three, the middle one empty. The parts are views into text and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t cut = text.find(sep, at);
    parts.push_back(text.substr(at, cut == std::string_view::npos ? cut : cut - at));
    if (cut == std::string_view::npos) return parts;
    at = cut + 1;
  }
}

Flags::Flags(std::string program, std::string usage, std::string notes)
    : program_(std::move(program)), usage_(std::move(usage)), notes_(std::move(notes)) {}

Flags& Flags::add(Flag f) {
  flags_.push_back(std::move(f));
  return *this;
}

Flags& Flags::on(const char* name, const char* help, bool& out) {
  return add({name, "", help, {}, &out, {}});
}

Flags& Flags::integer(const char* name, const char* meta, const char* help, int& out, int lo, int hi) {
  return custom(name, meta, help, [&out, lo, hi](std::string_view t) {
    int v = 0;
    // The comma expression assigns only once the range test has passed, so a refused value leaves
    // out alone. Both lo and hi are allowed values.
    return readWhole(t, v) && v >= lo && v <= hi && (out = v, true);
  });
}

Flags& Flags::integer(const char* name, const char* meta, const char* help, long& out, long lo, long hi) {
  return custom(name, meta, help, [&out, lo, hi](std::string_view t) {
    long v = 0;
    return readWhole(t, v) && v >= lo && v <= hi && (out = v, true);
  });
}

Flags& Flags::integer(const char* name, const char* meta, const char* help, uint32_t& out) {
  return custom(name, meta, help, [&out](std::string_view t) { return readWhole(t, out); });
}

// With lo 0, aboveLo refuses 0 itself but takes 0.5; hi is allowed either way.
Flags& Flags::number(const char* name, const char* meta, const char* help, double& out, double lo, double hi,
                     bool aboveLo) {
  return custom(name, meta, help, [&out, lo, hi, aboveLo](std::string_view t) {
    double v = 0;
    return readWhole(t, v) && (aboveLo ? v > lo : v >= lo) && v <= hi && (out = v, true);
  });
}

Flags& Flags::number(const char* name, const char* meta, const char* help, float& out, double lo, double hi,
                     bool aboveLo) {
  return custom(name, meta, help, [&out, lo, hi, aboveLo](std::string_view t) {
    // The range is tested before narrowing: with hi 1, 1.00000001 is refused although as a float
    // it would round to 1.
    double v = 0;
    return readWhole(t, v) && (aboveLo ? v > lo : v >= lo) && v <= hi && (out = float(v), true);
  });
}

Flags& Flags::text(const char* name, const char* meta, const char* help, std::string& out) {
  return custom(name, meta, help, [&out](std::string_view t) { return !t.empty() && (out = t, true); });
}

Flags& Flags::custom(const char* name, const char* meta, const char* help, Reader read) {
  return add({name, meta, help, std::move(read), nullptr, {}});
}

// Attaches to the flag added last, so it must directly follow that call; at least one flag must
// exist.
Flags& Flags::seen(std::function<void()> then) {
  flags_.back().seen = std::move(then);
  return *this;
}

Flags& Flags::passUnknown() {
  passUnknown_ = true;
  return *this;
}

bool Flags::refuse(const std::string& why) {
  error_ = program_ + ": " + why + " (see --help)";
  return false;
}

bool Flags::parse(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a later bad option is still refused.
      help_ = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags_)
      if (f.name == arg) flag = &f;
    if (!flag && passUnknown_) {
      ignored_.emplace_back(arg);
      // The next word is taken as the unknown option's value unless it starts with two dashes: in
      // "--foo 3 --bar" the 3 is skipped and only --foo is noted.
      if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") ++i;
      continue;
    }
    if (!flag) return refuse("unknown option '" + std::string(arg) + "'");
    // Runs before the value is read, so it has happened even if the value is then refused.
    if (flag->seen) flag->seen();
    if (flag->on) {
      *flag->on = true;
      continue;
    }
    if (i + 1 >= argc) return refuse(flag->name + " needs a value");
    const std::string_view value = argv[++i];
    if (!flag->read(value)) return refuse(flag->name + " does not take '" + std::string(value) + "'");
  }
  return true;
}

std::string Flags::help() const {
  std::string out = usage_ + "\n";
  auto line = [&](const std::string& left, const std::string& help) {
    // Pads the left column to 22 characters: "--fps N" has 7 and gets 15 spaces. A longer one gets
    // a single space.
    out += "  " + left + std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') + help + "\n";
  };
  for (const Flag& f : flags_) line(f.meta.empty() ? f.name : f.name + " " + f.meta, f.help);
  line("--help", "this text");
  return out + notes_;
}

}  // namespace sky
