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

// The keywords of C (to C23) and C++ (to C++20) and the alternative operator spellings
// of C++.
constexpr std::string_view kKeywords[] = {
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
};

// <stddef.h> (to C23) and <inttypes.h> besides what <stdint.h> has and its PRI and SCN
// macros, which go by their prefix.
constexpr std::string_view kStddefNames[] = {"NULL", "offsetof", "size_t", "ptrdiff_t", "max_align_t",
                                             "nullptr_t", "unreachable"};
constexpr std::string_view kInttypesNames[] = {"imaxdiv_t", "imaxabs", "imaxdiv", "strtoimax", "strtoumax",
                                               "wcstoimax", "wcstoumax"};

// <limits.h>: C's macros (to C23) and those of POSIX and GNU that glibc's header defines by
// default, as "cc -dM -E" lists them.
constexpr std::string_view kLimitsNames[] = {
    "CHAR_BIT", "MB_LEN_MAX", "BITINT_MAXWIDTH",
    "BOOL_MAX", "BOOL_WIDTH", "CHAR_MAX", "CHAR_MIN", "CHAR_WIDTH", "SCHAR_MAX", "SCHAR_MIN", "SCHAR_WIDTH",
    "UCHAR_MAX", "UCHAR_WIDTH", "SHRT_MAX", "SHRT_MIN", "SHRT_WIDTH", "USHRT_MAX", "USHRT_WIDTH", "INT_MAX",
    "INT_MIN", "INT_WIDTH", "UINT_MAX", "UINT_WIDTH", "LONG_MAX", "LONG_MIN", "LONG_WIDTH", "ULONG_MAX",
    "ULONG_WIDTH", "LLONG_MAX", "LLONG_MIN", "LLONG_WIDTH", "ULLONG_MAX", "ULLONG_WIDTH", "LONG_LONG_MAX",
    "LONG_LONG_MIN", "ULONG_LONG_MAX", "LONG_BIT", "WORD_BIT", "SSIZE_MAX", "NZERO",
    "AIO_PRIO_DELTA_MAX", "BC_BASE_MAX", "BC_DIM_MAX", "BC_SCALE_MAX", "BC_STRING_MAX", "CHARCLASS_NAME_MAX",
    "COLL_WEIGHTS_MAX", "DELAYTIMER_MAX", "EXPR_NEST_MAX", "HOST_NAME_MAX", "IOV_MAX", "LINE_MAX",
    "LOGIN_NAME_MAX", "MAX_CANON", "MAX_INPUT", "MQ_PRIO_MAX", "NAME_MAX", "NGROUPS_MAX", "NL_ARGMAX",
    "NL_LANGMAX", "NL_MSGMAX", "NL_NMAX", "NL_SETMAX", "NL_TEXTMAX", "PATH_MAX", "PIPE_BUF",
    "PTHREAD_DESTRUCTOR_ITERATIONS", "PTHREAD_KEYS_MAX", "PTHREAD_STACK_MIN", "RE_DUP_MAX", "RTSIG_MAX",
    "SEM_VALUE_MAX", "TTY_NAME_MAX", "XATTR_LIST_MAX", "XATTR_NAME_MAX", "XATTR_SIZE_MAX",
};

// <stdio.h> (C17): a program that prints what it draws has it, and "__FILE__" loses its
// underscores to become "FILE".
constexpr std::string_view kStdioNames[] = {
    "FILE", "fpos_t", "EOF", "BUFSIZ", "FILENAME_MAX", "FOPEN_MAX", "L_tmpnam", "SEEK_CUR", "SEEK_END",
    "SEEK_SET", "TMP_MAX", "stdin", "stdout", "stderr", "remove", "rename", "tmpfile", "tmpnam", "fclose",
    "fflush", "fopen", "freopen", "setbuf", "setvbuf", "fprintf", "fscanf", "printf", "scanf", "snprintf",
    "sprintf", "sscanf", "vfprintf", "vfscanf", "vprintf", "vscanf", "vsnprintf", "vsprintf", "vsscanf",
    "fgetc", "fgets", "fputc", "fputs", "getc", "getchar", "gets", "putc", "putchar", "puts", "ungetc",
    "fread", "fwrite", "fgetpos", "fseek", "fsetpos", "ftell", "rewind", "clearerr", "feof", "ferror",
    "perror",
};

// Names that every C or C++ program gives a meaning: GCC warns on an object called main,
// and std is a namespace once <stdint.h> is in.
constexpr std::string_view kProgramNames[] = {"main", "std"};

// Macros that GCC's GNU modes predefine.
constexpr std::string_view kGccMacros[] = {"linux", "unix", "i386"};

// What a header (or an LVGL source) of the name defines besides it: the names its size
// macros, include guard and arrays take after "NAME".
constexpr std::string_view kHeaderSuffixes[] = {"_WIDTH", "_HEIGHT", "_H", "_BYTES", "_COLORS", "_palette",
                                                "_image", "_images", "_COUNT"};
constexpr std::string_view kLvglSuffixes[] = {"_map"};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsUpper(c) || IsLower(c) || IsDigit(c) || c == '_'; }

template <std::size_t N>
bool Holds(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// True when name is one that <stdint.h> defines or keeps: the types intN_t,
// uint_leastN_t, ... and the macros INT8_MAX, UINTPTR_WIDTH, SIZE_MAX, ...
bool StdintName(std::string_view name) {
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

// <inttypes.h>'s printf and scanf macros: PRI or SCN, then a conversion letter.
bool InttypesName(std::string_view name) {
  if (Holds(kInttypesNames, name)) return true;
  return (StartsWith(name, "PRI") || StartsWith(name, "SCN")) && name.size() > 3 &&
         (IsLower(name[3]) || name[3] == 'X');
}

// Who already has the identifier defined, as the rest of a sentence that starts with
// it ("is a keyword of C or C++"); "" when nobody has it.
std::string_view OwnerOf(std::string_view defined, CNameUse use) {
  if (Holds(kKeywords, defined)) return "is a keyword of C or C++";
  if (Holds(kProgramNames, defined)) return "has a meaning in every C or C++ program";
  if (Holds(kGccMacros, defined)) return "is a macro that GCC predefines";
  if (StdintName(defined)) return "is a name of <stdint.h>";
  if (Holds(kStddefNames, defined)) return "is a name of <stddef.h>";
  if (InttypesName(defined)) return "is a name of <inttypes.h>";
  if (Holds(kLimitsNames, defined)) return "is a name of <limits.h>";
  if (Holds(kStdioNames, defined)) return "is a name of <stdio.h>";
  // LVGL's types, functions, macros and fonts (lv_obj_t, lv_map, LV_COLOR_DEPTH,
  // lv_font_montserrat_14, LVGL_VERSION_MAJOR); "_lv_" goes with every leading "_".
  if (use == CNameUse::lvgl) {
    for (std::string_view prefix : {"lv_", "LV_", "LVGL_"}) {
      if (StartsWith(defined, prefix)) return "is LVGL's: its names start with lv_, LV_ or LVGL_";
    }
  }
  return "";
}

// Why a name of letters, digits and single "_" between them cannot be used: the first of
// the names its file would define that is taken.
std::string TakenReason(std::string_view name, CNameUse use) {
  std::string_view owner = OwnerOf(name, use);
  if (!owner.empty()) return std::string(name) + " " + std::string(owner);
  const auto suffixes = use == CNameUse::lvgl ? std::span<const std::string_view>(kLvglSuffixes)
                                              : std::span<const std::string_view>(kHeaderSuffixes);
  for (std::string_view suffix : suffixes) {
    const std::string defined = std::string(name) + std::string(suffix);
    owner = OwnerOf(defined, use);
    if (!owner.empty()) return "it would define " + defined + ", which " + std::string(owner);
  }
  return "";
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

std::string CArrayName(std::string_view path, CNameUse use) {
  const std::string base = ChangeFileExt(ExtractFileName(path), "");
  std::string name;
  for (const char c : base) {
    const char kept = IsIdentifierChar(c) ? c : '_';
    // One "_" between words: "__" anywhere is the compiler's in C++, and one at either
    // end would be "_" before a capital or "__" in NAME__WIDTH.
    if (kept == '_' && (name.empty() || name.back() == '_')) continue;
    name += kept;
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) return "picture";
  if (IsDigit(name[0]) || !TakenReason(name, use).empty()) name.insert(0, "img_");
  return name;
}

std::string CNameRefusal(std::string_view name, CNameUse use) {
  if (name.empty()) return "it is empty";
  if (!std::all_of(name.begin(), name.end(), IsIdentifierChar)) return "it holds more than letters, digits and _";
  if (IsDigit(name[0])) return "it starts with a digit";
  if (name[0] == '_') return "a name that starts with _ is reserved to the compiler";
  if (name.find("__") != std::string_view::npos) return "a name that holds __ is reserved to the compiler";
  if (name.back() == '_') {
    return "it ends in _, and " + std::string(name) + (use == CNameUse::lvgl ? "_map" : "_WIDTH") +
           " would hold __, which is reserved to the compiler";
  }
  return TakenReason(name, use);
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
