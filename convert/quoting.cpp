/*
 * Splits text into UTF-8 characters, taking each invalid byte alone, and marks the control
 * characters: C0, DEL, and C1 either encoded or as a lone byte. QuoteName and EscapeControls
 * escape every byte of a marked character. ShellWord keeps a name bare, single-quotes it, or hands
 * it to QuoteName.
 */
#include "quoting.h"

#include <algorithm>
#include <cstdio>

namespace kelvane {

namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The length of the UTF-8 sequence at the start of text, 0 when it is none (a byte of
// another encoding, a cut or overlong sequence).
std::size_t Utf8Length(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continues = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return i < text.size() && at(i) >= low && at(i) <= high;
  };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  // C0 and C1 leads are refused because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // E0 needs a second byte of at least A0, which rules out overlong forms, and ED allows at most
    // 9F, which rules out surrogates; for example, ED A0 80 gives 0.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    // These bounds keep four-byte sequences within U+10000 to U+10FFFF, so F4 90 80 80 gives 0.
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

// The characters of text, each as its bytes and whether it is a control character: C0
// (0x00-0x1F), DEL, and C1 as a terminal may take it, either the UTF-8 form of
// U+0080-U+009F or a byte 0x80-0x9F that no UTF-8 sequence holds.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    // C2 80 to C2 9F encode U+0080 to U+009F, and a lone 0x9B counts as a control too, while a
    // lone 0xA0 does not.
    const bool control = length == 0   ? lead >= 0x80 && lead <= 0x9F
                         : length == 1 ? IsControl(text[0])
                         : length == 2 ? lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F
                                       : false;
    // An invalid byte still uses up one byte, so the loop always moves forward.
    const std::size_t taken = std::max<std::size_t>(length, 1);
    visit(text.substr(0, taken), control);
    text.remove_prefix(taken);
  }
}

bool HoldsControl(std::string_view text) {
  bool found = false;
  ForEachCharacter(text, [&](std::string_view, bool control) { found = found || control; });
  return found;
}

void AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  char octal[8];
  // Other controls become three octal digits: ESC gives \033, and the two bytes of C2 9B give
  // \302\233.
  std::snprintf(octal, sizeof octal, "\\%03o", unsigned(static_cast<unsigned char>(c)));
  out += octal;
}

}  // namespace

std::string QuoteName(std::string_view name) {
  if (!HoldsControl(name)) return std::string(name);
  std::string out = "$'";
  ForEachCharacter(name, [&](std::string_view character, bool control) {
    for (const char c : character) {
      if (control) {
        AppendEscaped(out, c);
      } else if (c == '\\' || c == '\'') {
        out += '\\';
        out += c;
      } else {
        out += c;
      }
    }
  });
  out += '\'';
  return out;
}

std::string ShellWord(std::string_view name) {
  if (HoldsControl(name)) return QuoteName(name);
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-./,:=+@%").find(c) != std::string_view::npos;
  };
  // An empty name falls through and comes out as ''.
  if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) return std::string(name);
  std::string out = "'";
  for (const char c : name) {
    if (c == '\'') {
      // The quote closes the word, adds an escaped quote, then reopens it, so a'b becomes
      // 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](std::string_view character, bool control) {
    for (const char c : character) {
      if (control) {
        AppendEscaped(out, c);
      } else {
        out += c;
      }
    }
  });
  return out;
}

}  // namespace kelvane
