/*
 * Walks the text once, left to right, by recursive descent: isObject() calls value(), which picks
 * a rule from the next character, and objects and arrays call it again for what they hold. The
 * rules share the cursor at_, and a refused value ends the whole check, so nothing is rewound.
 * Whitespace between tokens is not skipped.
 */
#pragma once
#include <cctype>
#include <cstddef>
#include <string_view>

// A strict reader of one JSON value (RFC 8259 syntax, no extensions), enough to tell whether a
// driver answer is JSON at all. It checks; it builds nothing.
namespace sky::fuzz {

class JsonCheck {
 public:
  /// True when `text` is exactly one JSON object, with nothing before or after it.
  static bool isObject(std::string_view text) {
    JsonCheck c(text);
    return c.peek() == '{' && c.value(0) && c.at_ == text.size();
  }

 private:
  // Bounds the recursion. The outermost object is at depth 0, so 65 nested containers pass and a
  // value inside the 65th is refused.
  static constexpr int kMaxDepth = 64;
  explicit JsonCheck(std::string_view t) : text_(t) {}

  // The end of the text reads as a zero character, which starts no token, so the rules can look
  // ahead without a bounds check.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool digits() {
    if (!digit(peek())) return false;
    while (digit(peek())) ++at_;
    return true;
  }

  bool value(int depth) {
    if (depth > kMaxDepth) return false;
    switch (peek()) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }
  bool object(int depth) {
    eat('{');
    if (eat('}')) return true;
    do {
      if (!string() || !eat(':') || !value(depth + 1)) return false;
    } while (eat(','));
    return eat('}');
  }
  bool array(int depth) {
    eat('[');
    if (eat(']')) return true;
    do {
      if (!value(depth + 1)) return false;
    } while (eat(','));
    return eat(']');
  }
  bool string() {
    if (!eat('"')) return false;
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      const char e = peek();
      // A backslash that ends the text moves at_ past the end here, but the zero character is no
      // escape, so the check returns false before at_ is used again.
      ++at_;
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_)
          if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  // A leading zero stands alone: of 01 this takes the 0 and succeeds, then the caller finds 1
  // where a comma or closing bracket must be and refuses.
  bool number() {
    eat('-');
    if (!eat('0') && !digits()) return false;
    if (eat('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace sky::fuzz
