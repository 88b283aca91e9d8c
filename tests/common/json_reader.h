/*
 * Turns JSON text into a tree of values that a test then queries by key and index. A cursor moves
 * through the text once, front to back, and the value step calls itself for whatever an array or
 * object holds. The finished tree owns its strings and children, so the text need not outlive
 * parsing. Malformed text and a question that does not fit the value, such as an absent key or the
 * wrong kind, both throw std::runtime_error, so a default is not mistaken for an answer.
 */
#pragma once
// A small JSON reader for tests that check the driver's answers: the answer is read whole, so a
// test asks for a field by its place (answer["position"][1]) instead of searching the text for it.
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky::test {

// kind_ decides which one of the data fields counts; the others keep their defaults. str(),
// items() and operator[] return references into the tree, so keep the root in a variable for as
// long as one of them is held.
class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  /// Reads one JSON text, all of it; throws std::runtime_error at the first fault.
  static JsonValue parse(std::string_view text) {
    Reader r{text};
    JsonValue v = r.value();
    r.space();
    // Trailing whitespace is skipped first, so "{} " passes while "{} {}" stops here at byte 3.
    if (r.at != text.size()) r.fail("text after the value");
    return v;
  }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool boolean() const { return is(Kind::Bool).bool_; }
  double number() const { return is(Kind::Number).number_; }
  const std::string& str() const { return is(Kind::String).string_; }
  const std::vector<JsonValue>& items() const { return is(Kind::Array).items_; }
  // An object counts its members; for the rest items() does the kind check, so asking a string or
  // null for its size throws.
  size_t size() const { return kind_ == Kind::Object ? members_.size() : items().size(); }
  bool has(const std::string& key) const { return is(Kind::Object).members_.count(key) != 0; }
  const JsonValue& operator[](const std::string& key) const {
    const auto& m = is(Kind::Object).members_;
    const auto it = m.find(key);
    if (it == m.end()) throw std::runtime_error("no member \"" + key + "\"");
    return it->second;
  }
  const JsonValue& operator[](size_t i) const {
    if (i >= items().size()) throw std::runtime_error("no item " + std::to_string(i));
    return items_[i];
  }
  /// The strings of an array of strings.
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const JsonValue& v : items()) out.push_back(v.str());
    return out;
  }

 private:
  struct Reader {
    std::string_view text;
    // Index of the next unread byte. It may equal text.size() but must not pass it, because substr
    // in take() throws beyond that.
    size_t at = 0;

    [[noreturn]] void fail(const std::string& why) const {
      throw std::runtime_error("JSON: " + why + " at byte " + std::to_string(at));
    }
    void space() {
      while (at < text.size() &&
             (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r'))
        ++at;
    }
    // Moves on only after a full match, so a failed try leaves the cursor in place for the next
    // alternative.
    bool take(std::string_view word) {
      if (text.substr(at, word.size()) != word) return false;
      at += word.size();
      return true;
    }
    void expect(char c) {
      space();
      if (at >= text.size() || text[at] != c) fail(std::string("expected '") + c + "'");
      ++at;
    }
    JsonValue value() {
      space();
      JsonValue v;
      if (take("null")) return v;
      if (take("true") || take("false")) {
        v.kind_ = Kind::Bool;
        v.bool_ = text[at - 1] == 'e' && text[at - 2] == 'u';  // "true", not "false"
        return v;
      }
      if (at >= text.size()) fail("a value is missing");
      if (text[at] == '"') {
        v.kind_ = Kind::String;
        v.string_ = string();
      } else if (text[at] == '[') {
        v.kind_ = Kind::Array;
        ++at;
        space();
        if (!take("]")) {
          // A comma commits to another value: in "[1,]" the next round meets "]" and number()
          // fails on it.
          do v.items_.push_back(value());
          while ((space(), take(",")));
          expect(']');
        }
      } else if (text[at] == '{') {
        v.kind_ = Kind::Object;
        ++at;
        space();
        if (!take("}")) {
          do {
            space();
            std::string key = string();
            expect(':');
            // value() runs before the insertion, so a repeated key is noticed only after its
            // second value has been read.
            if (!v.members_.emplace(std::move(key), value()).second) fail("a key given twice");
          } while ((space(), take(",")));
          expect('}');
        }
      } else {
        v.kind_ = Kind::Number;
        v.number_ = number();
      }
      return v;
    }
    double number() {
      const size_t start = at;
      while (at < text.size() && std::string_view("+-.eE0123456789").find(text[at]) != std::string_view::npos)
        ++at;
      // strtod needs a terminated string, which a string_view does not promise, hence the copy.
      const std::string digits(text.substr(start, at - start));
      char* end = nullptr;
      const double d = std::strtod(digits.c_str(), &end);
      // The run of characters is gathered loosely and strtod must use all of it: "1-2" stops after
      // the 1 and fails. An empty run would pass the end test, so it is checked separately.
      if (digits.empty() || end != digits.c_str() + digits.size()) fail("not a value");
      return d;
    }
    std::string string() {
      if (at >= text.size() || text[at] != '"') fail("expected a string");
      std::string out;
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        // Unsigned, so that bytes of 0x80 and above, as in UTF-8 text, do not turn negative and
        // count as control characters.
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x20) fail("a raw control character in a string");
        if (c != '\\') {
          out += char(c);
          continue;
        }
        if (++at >= text.size()) fail("an escape cut short");
        switch (text[at]) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case '/':
            out += '/';
            break;
          case 'n':
            out += '\n';
            break;
          case 't':
            out += '\t';
            break;
          case 'r':
            out += '\r';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'u':
            out += codePoint();
            break;
          default:
            fail("an unknown escape");
        }
      }
      if (at >= text.size()) fail("a string without its end");
      ++at;
      return out;
    }
    // \uXXXX (a pair for a code point above U+FFFF), as UTF-8; `at` is on the u and ends on the
    // last hex digit.
    std::string codePoint() {
      auto hex4 = [&] {
        // With the cursor on the u, the fourth digit sits at at + 4 and must exist.
        if (at + 4 >= text.size()) fail("a \\u escape cut short");
        const std::string h(text.substr(at + 1, 4));
        char* end = nullptr;
        const unsigned long v = std::strtoul(h.c_str(), &end, 16);
        if (end != h.c_str() + 4) fail("a \\u escape that is not hex");
        at += 4;
        return unsigned(v);
      };
      unsigned cp = hex4();
      if (cp >= 0xD800 && cp < 0xDC00 && text.substr(at + 1, 2) == "\\u") {
        // Steps from the last digit of the first half over the backslash onto the second u, where
        // hex4 expects to start.
        at += 2;
        const unsigned lo = hex4();
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
      }
      std::string out;
      if (cp < 0x80) {
        out += char(cp);
      } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 63));
      } else if (cp < 0x10000) {
        // For example U+20AC splits into 2, 2 and 0x2C, giving the bytes E2 82 AC.
        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 63)), out += char(0x80 | (cp & 63));
      } else {
        out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 63));
        out += char(0x80 | ((cp >> 6) & 63)), out += char(0x80 | (cp & 63));
      }
      return out;
    }
  };

  // The typed accessors pass through here before touching their field.
  const JsonValue& is(Kind k) const {
    if (kind_ != k) throw std::runtime_error("JSON: not the kind of value asked for");
    return *this;
  }

  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::map<std::string, JsonValue> members_;
};

/// An answer line read whole.
inline JsonValue readAnswer(const std::string& line) { return JsonValue::parse(line); }

}  // namespace sky::test
