// The names of C headers' arrays and LVGL sources' images, from the file names as
// kelvane-convert writes them: valid identifiers that nothing reserves, which compile
// beside the standard headers (and beside LVGL's names in an LVGL source); and --name
// refused, with the reason, where such a name could not be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "picture_files.h"
#include "run_convert.h"
#include "test_support.h"
#include "usage_error.h"

namespace kelvane::test {
namespace {

const std::string kStubs = KELVANE_LVGL_STUBS;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

bool HasCompiler(const char* compiler) {
  return std::system(("command -v " + std::string(compiler) + " >/dev/null 2>&1").c_str()) == 0;
}

// A source's base name (its file is base.bmp) and the names --to c and --to lvgl give it.
struct NameCase {
  std::string base;
  std::string header;
  std::string image;
};

const std::vector<NameCase> kNames = {
    {"logo", "logo", "logo"},
    {"my-icon", "my_icon", "my_icon"},
    {"splash.screen", "splash_screen", "splash_screen"},
    // A digit first: an identifier starts with a letter.
    {"1", "img_1", "img_1"},
    {"320x240", "img_320x240", "img_320x240"},
    // Non-ASCII letters: each byte is a "_", and no "_" stays at either end.
    {"\xC3\xBC" "ber icon", "ber_icon", "ber_icon"},
    {"caf\xC3\xA9", "caf", "caf"},
    // A leading "_" with a capital or another "_", and "__" anywhere, are the compiler's;
    // a trailing "_" would make NAME__WIDTH.
    {"_Logo", "Logo", "Logo"},
    {"__init__", "init", "init"},
    {"tail_", "tail", "tail"},
    {"a__b", "a_b", "a_b"},
    {"___", "picture", "picture"},
    {"__FILE__", "img_FILE", "img_FILE"},  // FILE is <stdio.h>'s
    // Keywords of C and C++.
    {"int", "img_int", "img_int"},
    {"class", "img_class", "img_class"},
    {"and", "img_and", "img_and"},
    // <stdint.h>, <stddef.h>, <inttypes.h> and <limits.h>.
    {"uint8_t", "img_uint8_t", "img_uint8_t"},
    {"SIZE", "img_SIZE", "img_SIZE"},  // SIZE_WIDTH, SIZE_map: <stdint.h> keeps SIZE_
    {"size_t", "img_size_t", "img_size_t"},
    {"ptrdiff_t", "img_ptrdiff_t", "img_ptrdiff_t"},
    {"offsetof", "img_offsetof", "img_offsetof"},
    {"NULL", "img_NULL", "img_NULL"},
    {"PRId32", "img_PRId32", "img_PRId32"},
    {"imaxdiv", "img_imaxdiv", "img_imaxdiv"},
    {"INT_MAX", "img_INT_MAX", "img_INT_MAX"},
    {"CHAR", "img_CHAR", "CHAR"},  // CHAR_WIDTH
    // LVGL's names, in LVGL sources only.
    {"lv_logo", "lv_logo", "img_lv_logo"},
    {"lv_font_montserrat_14", "lv_font_montserrat_14", "img_lv_font_montserrat_14"},
    {"LV_COLOR_DEPTH", "LV_COLOR_DEPTH", "img_LV_COLOR_DEPTH"},
    {"_lv_obj", "lv_obj", "img_lv_obj"},
    {"lv", "lv", "img_lv"},  // lv_map is LVGL's function
};

// What the first line of an output says its name is: "/* NAME: ...".
std::string NameInFirstLine(const Bytes& file) {
  const std::string text = Text(file);
  if (!text.starts_with("/* ")) return "";
  return text.substr(3, text.find(':') - 3);
}

class ConvertCNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const NameCase& c : kNames) WriteBytes(dir / (c.base + ".bmp"), Bmp24(Gradient(3, 2)));
  }
  // Converts every source at once, as a folder's files would be.
  void ConvertAll(const std::string& to) {
    std::vector<std::string> args = {"-q", "--to", to};
    for (const NameCase& c : kNames) args.push_back(c.base + ".bmp");
    const RunResult run = RunConvert(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  TempDir dir;
};

// Each header's array is named as the table says, and all of them compile together
// beside <stddef.h>, <inttypes.h>, <limits.h> and <stdio.h>, as C99 and as C++ (whose
// <limits.h> has CHAR_WIDTH and the like), warnings as errors.
TEST_F(ConvertCNames, HeaderNamesCompileBesideTheStandardHeaders) {
  ConvertAll("c");
  std::string program =
      "#include <stddef.h>\n#include <inttypes.h>\n#include <limits.h>\n#include <stdint.h>\n#include <stdio.h>\n";
  std::string uses;
  for (const NameCase& c : kNames) {
    EXPECT_EQ(NameInFirstLine(ReadBytes(dir / (c.base + ".h"))), c.header) << c.base;
    program += "#include \"" + c.base + ".h\"\n";
    uses += "  total += sizeof " + c.header + " + " + c.header + "_WIDTH * " + c.header + "_HEIGHT;\n";
  }
  program += "int main(void) {\n  size_t total = 0;\n" + uses + "  return total == 0;\n}\n";
  WriteBytes(dir / "names.c", BytesOf(program));
  const std::string flags = " -Wall -Wextra -pedantic -Werror -fsyntax-only -I" + dir.path() + " ";
  for (const std::string compiler : {"cc -std=c99", "c++ -x c++"}) {
    if (!HasCompiler(compiler.substr(0, compiler.find(' ')).c_str())) continue;
    EXPECT_EQ(RunCompiler(compiler + flags + (dir / "names.c"), dir / "compile.log"), "");
  }
}

// Each LVGL source's image is named as the table says, and all of them compile together
// against the stand-in for LVGL 9's lvgl.h with some of LVGL's own names beside it: a
// function, a font, a macro. The sources' designated initialisers are C's, not C++'s.
TEST_F(ConvertCNames, ImageNamesCompileBesideLvglsNames) {
  ConvertAll("lvgl");
  std::string program =
      "#include <stddef.h>\n#include <inttypes.h>\n#include <limits.h>\n#include <stdio.h>\n"
      "#include \"lvgl.h\"\n"
      "/* Names of LVGL's that the stand-in leaves out. */\n"
      "int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out);\n"
      "extern const int lv_font_montserrat_14;\n"
      "#define LV_COLOR_DEPTH 16\n";
  std::string uses;
  for (const NameCase& c : kNames) {
    EXPECT_EQ(NameInFirstLine(ReadBytes(dir / (c.base + ".c"))), c.image) << c.base;
    program += "#include \"" + c.base + ".c\"\n";
    uses += "  total += " + c.image + ".data_size;\n";
  }
  program += "int main(void) {\n  size_t total = 0;\n" + uses + "  return total == 0;\n}\n";
  WriteBytes(dir / "names_main.c", BytesOf(program));
  if (!HasCompiler("cc")) GTEST_SKIP() << "no C compiler";
  EXPECT_EQ(RunCompiler("cc -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only -I" + dir.path() + " -I" + kStubs +
                            "/lvgl9/lvgl " + (dir / "names_main.c"),
                        dir / "compile.log"),
            "");
}

// --name takes what a generated name could be and refuses, as a usage error that says
// why, what it could not; nothing is written.
TEST(ConvertCNameOption, RefusedWithTheReason) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(3, 2)));
  WriteBytes(dir / "other.bmp", Bmp24(Gradient(2, 2)));
  const std::string c = "--name takes a C identifier that C, C++ and their standard headers leave free, not '";
  const std::string lvgl = "--name takes a C identifier that C, C++, their standard headers and LVGL leave free, not '";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--to", "c", "--name", "1logo"}, c + "1logo': it starts with a digit"},
      {{"--to", "c", "--name", "_logo"}, c + "_logo': a name that starts with _ is reserved to the compiler"},
      {{"--to", "lvgl", "--name", "_lv_logo"}, lvgl + "_lv_logo': a name that starts with _ is reserved to the compiler"},
      {{"--to", "c", "--name", "my__logo"}, c + "my__logo': a name that holds __ is reserved to the compiler"},
      {{"--to", "c", "--name", "logo_"},
       c + "logo_': it ends in _, and logo__WIDTH would hold __, which is reserved to the compiler"},
      {{"--to", "lvgl", "--name", "logo_"},
       lvgl + "logo_': it ends in _, and logo__map would hold __, which is reserved to the compiler"},
      {{"--to", "c", "--name", "my-logo"}, c + "my-logo': it holds more than letters, digits and _"},
      {{"--to", "c", "--name", "caf\xC3\xA9"}, c + "caf\xC3\xA9': it holds more than letters, digits and _"},
      {{"--to", "c", "--name", ""}, c + "': it is empty"},
      {{"--to", "c", "--name", "class"}, c + "class': class is a keyword of C or C++"},
      {{"--to", "c", "--name", "uint8_t"}, c + "uint8_t': uint8_t is a name of <stdint.h>"},
      {{"--to", "c", "--name", "size_t"}, c + "size_t': size_t is a name of <stddef.h>"},
      {{"--to", "lvgl", "--name", "offsetof"}, lvgl + "offsetof': offsetof is a name of <stddef.h>"},
      {{"--to", "c", "--name", "PRId32"}, c + "PRId32': PRId32 is a name of <inttypes.h>"},
      {{"--to", "lvgl", "--name", "imaxdiv"}, lvgl + "imaxdiv': imaxdiv is a name of <inttypes.h>"},
      {{"--to", "c", "--name", "INT_MAX"}, c + "INT_MAX': INT_MAX is a name of <limits.h>"},
      {{"--to", "c", "--name", "CHAR"}, c + "CHAR': it would define CHAR_WIDTH, which is a name of <limits.h>"},
      {{"--to", "lvgl", "--name", "lv_logo"}, lvgl + "lv_logo': lv_logo is LVGL's: its names start with lv_, LV_ or LVGL_"},
      {{"--to", "lvgl", "--name", "LV_COLOR_DEPTH"},
       lvgl + "LV_COLOR_DEPTH': LV_COLOR_DEPTH is LVGL's: its names start with lv_, LV_ or LVGL_"},
      {{"--to", "lvgl", "--name", "lv_font_montserrat_14"},
       lvgl + "lv_font_montserrat_14': lv_font_montserrat_14 is LVGL's: its names start with lv_, LV_ or LVGL_"},
      {{"--to", "lvgl", "--name", "lv"},
       lvgl + "lv': it would define lv_map, which is LVGL's: its names start with lv_, LV_ or LVGL_"},
      // The name of one header of several pictures.
      {{"--to", "c", "-o", "icons.h", "--name", "ptrdiff_t", "other.bmp"},
       c + "ptrdiff_t': ptrdiff_t is a name of <stddef.h>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    std::vector<std::string> args = k.args;
    args.push_back("pic.bmp");
    ExpectUsageError(dir.path(), args, k.message);
    for (const char* written : {"pic.h", "pic.c", "icons.h"}) EXPECT_FALSE(FileExists(dir / written)) << written;
  }
}

// What is free stays free: LVGL's names in a C header, a header's macro stems in an LVGL
// source.
TEST(ConvertCNameOption, NamesFreeForTheirOutputAreTaken) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(3, 2)));
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string name;
  };
  const std::vector<Case> cases = {
      {{"--to", "c", "--name", "lv_logo"}, "pic.h", "lv_logo"},
      {{"--to", "lvgl", "--name", "CHAR"}, "pic.c", "CHAR"},
      {{"--to", "lvgl", "--name", "Lv"}, "pic.c", "Lv"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> args = {"-q", "--force"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    args.push_back("pic.bmp");
    const RunResult run = RunConvert(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NameInFirstLine(ReadBytes(dir / k.output)), k.name);
  }
}

}  // namespace
}  // namespace kelvane::test
