#pragma once
// The few C++20 library pieces an older standard library lacks (libc++ 13, in the browser build):
// <coroutine>, std::bit_cast, and to_chars/from_chars for floating point. Where the library has
// them, everything here forwards to it; the stand-ins print and read the same text, so a settings
// file reads back bit for bit whichever build wrote it.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// The compiler looks the coroutine types up in std.
namespace std {
using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace sky {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

namespace compat {

// Reads the text with the C library (correctly rounded); 0 with errno set when out of range.
inline float cRead(const char* s, float) { return std::strtof(s, nullptr); }
inline double cRead(const char* s, double) { return std::strtod(s, nullptr); }

/// Shortest text that reads back as exactly `value`, in the shorter of fixed and scientific
/// notation (fixed on a tie): what std::to_chars(first, last, value) writes.
template <class T>
std::to_chars_result shortestToChars(char* first, char* last, T value) {
  std::string out = std::signbit(value) ? "-" : "";
  const T a = std::fabs(value);
  if (std::isnan(value) || std::isinf(value) || a == 0) {
    out += std::isnan(value) ? "nan" : std::isinf(value) ? "inf" : "0";
  } else {
    // The correctly rounded p-digit decimal reads back for the smallest p that any does, except
    // just above a power of two, where the gap below is half the gap above: there the next
    // p-digit decimal up can read back while the nearest (below) does not.
    std::string digits;
    int exp = 0;
    char buf[48];
    for (int p = 1; digits.empty(); ++p) {
      std::snprintf(buf, sizeof buf, "%.*e", p - 1, double(a));
      std::string d(1, buf[0]);
      const char* e = buf + 1;
      if (*e == '.')
        for (++e; *e != 'e'; ++e) d += *e;
      exp = std::atoi(e + 1);
      if (cRead(buf, a) < a) {
        int i = int(d.size()) - 1;  // the next p-digit decimal up, carrying
        while (i >= 0 && d[size_t(i)] == '9') d[size_t(i--)] = '0';
        if (i < 0)
          d.insert(d.begin(), '1'), d.pop_back(), ++exp;
        else
          ++d[size_t(i)];
        std::snprintf(buf, sizeof buf, "%se%d", d.c_str(), exp - int(d.size()) + 1);
      }
      if (cRead(buf, a) == a) digits = d;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());
    const std::string sci = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "e" +
                            (exp < 0 ? "-" : "+") + (std::abs(exp) < 10 ? "0" : "") +
                            std::to_string(std::abs(exp));
    const size_t fixedSize = exp >= n - 1 ? size_t(exp) + 1 : exp >= 0 ? size_t(n) + 1 : size_t(n + 1 - exp);
    if (fixedSize > sci.size()) {
      out += sci;
    } else if (exp >= n - 1) {  // a whole number, written out exactly as printf's %.0f does
      std::snprintf(buf, sizeof buf, "%.0f", double(a));
      out += buf;
    } else if (exp >= 0) {
      out += digits.substr(0, size_t(exp) + 1) + "." + digits.substr(size_t(exp) + 1);
    } else {
      out += "0." + std::string(size_t(-exp - 1), '0') + digits;
    }
  }
  if (out.size() > size_t(last - first)) return {last, std::errc::value_too_large};
  for (char c : out) *first++ = c;
  return {first, std::errc()};
}

/// What std::from_chars reads in the general format: [-] digits [. digits] [e [+|-] digits], or
/// inf, infinity, nan, nan(chars); no leading space or plus sign.
template <class T>
std::from_chars_result readChars(const char* first, const char* last, T& value) {
  auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  auto word = [&](const char* p, const char* w) {
    for (; *w; ++p, ++w)
      if (p == last || lower(*p) != *w) return false;
    return true;
  };
  auto digit = [&](const char* p) { return p != last && *p >= '0' && *p <= '9'; };
  const char* p = first + (first != last && *first == '-');
  const char* start = p;
  bool nonzero = false;
  if (word(p, "inf")) {
    p += word(p, "infinity") ? 8 : 3;
  } else if (word(p, "nan")) {
    p += 3;
    const char* q = p;
    if (q != last && *q == '(') {
      for (++q; q != last && (*q == '_' || std::isalnum(static_cast<unsigned char>(*q))); ++q) {
      }
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    for (; digit(p); ++p) nonzero |= *p != '0';
    if (p != last && *p == '.')
      for (++p; digit(p); ++p) nonzero |= *p != '0';
    if (p == start || (p == start + 1 && *start == '.')) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (digit(q)) {
        while (digit(q)) ++q;
        p = q;
      }
    }
  }
  if (p == start) return {first, std::errc::invalid_argument};
  const std::string text(first, p);
  errno = 0;
  const T v = cRead(text.c_str(), T());
  // Out of range: a finite number too large, or one that is not zero but reads as zero.
  if (errno == ERANGE && (std::isinf(v) || (v == 0 && nonzero))) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc()};
}

}  // namespace compat

/// std::to_chars(first, last, value) for float and double: the shortest exact text.
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  return compat::shortestToChars(first, last, value);
#endif
}

/// std::from_chars(first, last, value) for float and double, general format.
template <class T>
std::from_chars_result floatFromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  return compat::readChars(first, last, value);
#endif
}

}  // namespace sky
