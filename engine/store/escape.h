#pragma once
// The one escaping of text in double quotes, shared by the settings file and the driver's JSON:
// they differ only in how a control character is spelled.
#include <string>

namespace sky {

enum class ControlEscape {
  Unicode,  // \u001f: JSON
  Hex,      // \x1f: the settings file, whose readers know no other form
};

/// Appends `code` (below 0x100) as its escape.
inline void appendControlEscape(std::string& out, unsigned code, ControlEscape form) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += form == ControlEscape::Unicode ? "\\u00" : "\\x";
  out += kHex[(code >> 4) & 15];
  out += kHex[code & 15];
}

/// Appends one byte: `"`, `\`, newline, tab and return as their short escapes, the other control
/// characters (below 0x20, and 0x7f) as `form` spells them, anything else as it is.
inline void appendEscaped(std::string& out, char c, ControlEscape form) {
  switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        appendControlEscape(out, static_cast<unsigned char>(c), form);
      else
        out += c;
  }
}

}  // namespace sky
