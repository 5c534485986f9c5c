#include "c_header.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <span>

#include "byte_output_file.h"
#include "file_names.h"
#include "picture_file_error.h"

namespace kelvane {

namespace {

// The keywords of C (to C23) and C++ (to C++20), the alternative operator spellings of
// C++, and names that the header or the compilers give a meaning: "main" (GCC warns on
// an object of that name), "std" (a namespace once <stdint.h> is in), "linux", "unix"
// and "i386", which GNU modes predefine as macros, and the stems of <stdint.h>'s
// SIZE_MAX, WINT_WIDTH and the like.
constexpr std::string_view kTakenNames[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield",
    "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit", "continue",
    "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "restrict", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    "main", "std", "linux", "unix", "i386", "PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT",
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_'; }

// True when name, or the macros name_WIDTH and name_HEIGHT made from it, may already
// mean something to a compiler that has read <stdint.h>.
bool Taken(std::string_view name) {
  if (std::find(std::begin(kTakenNames), std::end(kTakenNames), name) != std::end(kTakenNames)) return true;
  // "__" or "_" and a capital: reserved to the compiler and its library everywhere.
  if (name.size() >= 2 && name[0] == '_' && (name[1] == '_' || IsUpper(name[1]))) return true;
  // <stdint.h> has the types intN_t, uint_leastN_t, ... and the macros INT8_MAX,
  // UINTPTR_WIDTH, SIZE_MAX, ...
  if ((StartsWith(name, "int") || StartsWith(name, "uint")) && EndsWith(name, "_t")) return true;
  for (std::string_view prefix : {"PTRDIFF_", "SIG_ATOMIC_", "SIZE_", "WCHAR_", "WINT_"}) {
    if (StartsWith(name, prefix)) return true;
  }
  std::string_view rest = name;
  if (StartsWith(rest, "U")) rest.remove_prefix(1);
  if (!StartsWith(rest, "INT")) return false;
  rest.remove_prefix(3);
  return (!rest.empty() && IsDigit(rest[0])) || StartsWith(rest, "_LEAST") || StartsWith(rest, "_FAST") ||
         StartsWith(rest, "PTR") || StartsWith(rest, "MAX");
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// How the first line of every header written here ends, after "/* NAME: W x H".
constexpr std::string_view kFirstLineEnd =
    " pixels, RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.";

}  // namespace

void AppendWordsRow(std::span<const std::uint16_t> words, ByteOrder order, bool last, std::string& text) {
  const bool big = order == ByteOrder::Big;
  text += "  ";
  for (std::uint16_t w : words) {
    if (big) w = std::uint16_t((w << 8) | (w >> 8));
    const char word[8] = {'0', 'x', kHexDigits[w >> 12], kHexDigits[(w >> 8) & 15], kHexDigits[(w >> 4) & 15],
                          kHexDigits[w & 15], ',', ' '};
    text.append(word, 8);
  }
  text.pop_back();            // the space after the row's last comma
  if (last) text.pop_back();  // and the array's last comma
  text += '\n';
}

std::string CArrayName(std::string_view path) {
  std::string name = ChangeFileExt(ExtractFileName(path), "");
  for (char& c : name) {
    if (!IsIdentifierChar(c)) c = '_';
  }
  if (name.empty()) name = "picture";
  if (IsDigit(name[0])) name.insert(name.begin(), '_');
  if (Taken(name)) name += '_';
  return name;
}

bool IsCHeaderFirstLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return StartsWith(line, "/* ") && EndsWith(line, kFirstLineEnd);
}

void WriteCHeader(const Rgb565Picture& picture, const std::string& path, ByteOrder order) {
  WriteCHeader(picture, path, order, CArrayName(path));
}

void WriteCHeader(const Rgb565Picture& picture, const std::string& path, ByteOrder order,
                  const std::string& name, const std::string& attribute) {
  if (!HoldsItsSize(picture)) throw SizeMismatch(path, picture.width, picture.height, picture.words.size());
  if (picture.words.empty()) {
    throw PictureFileError(PictureFileError::Action::Write, path,
                           "the picture has no pixels, and C has no empty arrays");
  }
  const std::string width = std::to_string(picture.width);
  const std::string height = std::to_string(picture.height);
  const bool big = order == ByteOrder::Big;

  ByteOutputFile file(path);
  file.Write("/* " + name + ": " + width + " x " + height + std::string(kFirstLineEnd) + "\n" +
             (big ? " * Each word's bytes are swapped: on a little-endian processor the array's memory\n"
                    " * holds the words high byte first, as many display controllers take them.\n"
                  : " * On a little-endian processor the array's memory holds the words low byte first.\n") +
             " */\n");
  file.Write("#ifndef " + name + "_H\n#define " + name + "_H\n\n#include <stdint.h>\n\n");
  file.Write("#define " + name + "_WIDTH " + width + "\n#define " + name + "_HEIGHT " + height + "\n\n");
  file.Write("static const uint16_t " + (attribute.empty() ? "" : attribute + " ") + name + "[" + name +
             "_HEIGHT * " + name + "_WIDTH] = {\n");

  std::string line;
  line.reserve(2 + 8 * std::size_t(picture.width));
  const std::span<const std::uint16_t> words(picture.words);
  const std::size_t row_words = std::size_t(picture.width);
  for (std::size_t top = 0; top < words.size(); top += row_words) {
    line.clear();
    AppendWordsRow(words.subspan(top, row_words), order, top + row_words == words.size(), line);
    file.Write(line);
  }
  file.Write("};\n\n#endif /* " + name + "_H */\n");
  file.Finish();
}

}  // namespace kelvane
