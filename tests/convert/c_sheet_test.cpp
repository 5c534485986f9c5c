// Several sources with -o NAME.h: one header with an array per picture and a table of
// them, compiled as C and C++ and read back; names that would clash refused before any
// file is touched; a source that fails leaves no header; an existing header is replaced
// only by the rules every output follows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_files.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

namespace fs = std::filesystem;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes Bytes_(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string kTryHelp = "Try 'kelvane-convert --help' for more information.\n";

// Builds a program in dir with command (which names the source and the binary), runs it
// and returns what it printed.
std::string BuildAndRun(const std::string& dir, const std::string& program, const std::string& command) {
  WriteBytes(dir + "/walk.c", Bytes_(program));
  const std::string log = RunCompiler(command + " -I" + dir + " -o " + dir + "/walk " + dir + "/walk.c",
                                      dir + "/walk.log");
  if (!log.empty()) return "(does not build) " + log;
  if (std::system((dir + "/walk >" + dir + "/walk.out").c_str()) != 0) return "(failed)";
  return Text(ReadBytes(dir + "/walk.out"));
}

// A program that walks the table of icons.h: each picture's name and size, and whether
// its data is the array of that name.
const std::string kWalk = R"(#include <stdio.h>
#include "icons.h"
int main(void) {
  size_t i;
  const uint16_t *arrays[] = {a, b, c};
  for (i = 0; i < sizeof icons_images / sizeof icons_images[0]; ++i) {
    printf("%s %u x %u %s\n", icons_images[i].name, (unsigned)icons_images[i].width,
           (unsigned)icons_images[i].height, icons_images[i].data == arrays[i] ? "same" : "other");
  }
  printf("%d\n", icons_COUNT);
  return 0;
}
)";

// Three pictures of three sizes: each array holds what the picture's raw output holds, in
// either byte order, with an attribute and through the geometry's steps, and the table
// lists them in the order given; C99 and C++11 compilers take it without a warning.
TEST(ConvertCSheet, OneHeaderHoldsEveryPicture) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(5, 3)));
  WriteBytes(dir / "b.bmp", Bmp24(Gradient(1, 7)));
  // Its array is more text than one piece of the writer.
  WriteBytes(dir / "c.bmp", Bmp24(Gradient(120, 80)));
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> raw_options;  // the same pictures' raw output
    std::string flags;
    std::string walked;
  } cases[] = {
      {{}, {}, "-std=c99 -pedantic -Wall -Wextra -Werror", "a 5 x 3 same\nb 1 x 7 same\nc 120 x 80 same\n3\n"},
      {{"--byte-order", "big", "--c-attribute", "PROGMEM"}, {"--byte-order", "big"},
       "-std=c99 -pedantic -Wall -Wextra -Werror -DPROGMEM=", "a 5 x 3 same\nb 1 x 7 same\nc 120 x 80 same\n3\n"},
      // Each picture goes through the geometry's steps.
      {{"--rotate", "90"}, {"--rotate", "90"}, "-std=c99 -pedantic -Wall -Wextra -Werror",
       "a 3 x 5 same\nb 7 x 1 same\nc 80 x 120 same\n3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"--to", "c", "-o", "icons.h"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"a.bmp", "b.bmp", "c.bmp"});
    const RunResult run = RunConvert(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a.bmp -> icons.h\nb.bmp -> icons.h\nc.bmp -> icons.h\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(FileExists(dir / "a.h"));
    const std::string header = Text(ReadBytes(dir / "icons.h"));
    EXPECT_EQ(header.substr(0, header.find('\n')),
              "/* icons: 3 pictures, RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.");
    for (const std::string name : {"a", "b", "c"}) {
      SCOPED_TRACE(name);
      std::vector<std::string> raw = {"-q", "-f", "--to", "rgb565"};
      raw.insert(raw.end(), c.raw_options.begin(), c.raw_options.end());
      raw.push_back(name + ".bmp");
      ASSERT_EQ(RunConvert(dir.path(), raw).status, 0);
      EXPECT_EQ(CompiledArrayBytes(dir.path(), name, c.flags, "icons.h"), ReadBytes(dir / (name + ".raw")));
    }
    EXPECT_EQ(BuildAndRun(dir.path(), kWalk, "cc " + c.flags), c.walked);
    EXPECT_EQ(BuildAndRun(dir.path(), kWalk, "c++ -x c++ -std=c++11 -pedantic -Wall -Wextra -Werror -DPROGMEM="),
              c.walked);
  }
}

// The walk of a header of byte arrays: each picture's data, length and palette are its
// own arrays'.
const std::string kWalkBytes = R"(#include <stdio.h>
#include "icons.h"
int main(void) {
  size_t i;
  const uint8_t *arrays[] = {a, b};
  const size_t lengths[] = {sizeof a, sizeof b};
  for (i = 0; i < icons_COUNT; ++i) {
    printf("%s %u x %u %s %s", icons_images[i].name, (unsigned)icons_images[i].width,
           (unsigned)icons_images[i].height, icons_images[i].data == arrays[i] ? "same" : "other",
           icons_images[i].bytes == lengths[i] ? "all" : "part");
#ifdef WITH_PALETTE
    printf(" %s %u", icons_images[i].palette == (i == 0 ? a_palette : b_palette) ? "same" : "other",
           (unsigned)icons_images[i].colors);
#endif
    printf("\n");
  }
  return 0;
}
)";

// Every colour format a header of one picture takes: each array, and palette, holds what
// that picture's raw file of the format holds, the table points at them with the arrays'
// element type, and C99 and C++11 take it without a warning. Each run replaces the
// header of the run before, of another format.
TEST(ConvertCSheet, EveryColourFormat) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(5, 3)));
  WriteBytes(dir / "b.bmp", Bmp24(Gradient(8, 11)));  // two pages, the second cut short
  const std::string c_flags = "cc -std=c99 -pedantic -Wall -Wextra -Werror";
  const std::string cpp_flags = "c++ -x c++ -std=c++11 -pedantic -Wall -Wextra -Werror";
  const struct {
    std::vector<std::string> options;  // the sheet's and the raw files'
    std::string first_line;            // after "/* icons: 2 pictures, "
    std::vector<std::string> arrays;   // read back in turn: the raw files of a, then b
    std::string first_size;
    std::string walk_flags;  // "": a header of words, not walked as bytes
    std::string walked;
  } cases[] = {
      {{"--cf", "mono", "--layout", "pages"},
       "1 bit a pixel, 1 light, pages of 8 rows, the top row in bit 0.",
       {"a", "b"}, "a_BYTES", " ", "a 5 x 3 same all\nb 8 x 11 same all\n"},
      {{"--cf", "mono", "--layout", "rows-lsb", "--invert", "--dither"},
       "1 bit a pixel, 1 dark, rows from the top, the first pixel in bit 0.",
       {"a", "b"}, "3", " ", "a 5 x 3 same all\nb 8 x 11 same all\n"},
      {{"--cf", "i4"},
       "4-bit indices into each picture's NAME_palette (LVGL's I4), rows from the top.",
       {"a_palette", "a", "b_palette", "b"}, "a_COLORS * 4", " -DWITH_PALETTE",
       "a 5 x 3 same all same 16\nb 8 x 11 same all same 16\n"},
      {{"--cf", "rgb332", "--dither"},
       "RGB332 (red in bits 7-5, green in 4-2, blue in 1-0), rows from the top.",
       {"a", "b"}, "15", " ", "a 5 x 3 same all\nb 8 x 11 same all\n"},
      {{"--cf", "bgr565", "--byte-order", "big"},
       "BGR565 (blue in bits 15-11, green in 10-5, red in 4-0), rows from the top.",
       {"a", "b"}, "30", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"-q", "--to", "c", "-o", "icons.h"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"a.bmp", "b.bmp"});
    const RunResult run = RunConvert(dir.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string header = Text(ReadBytes(dir / "icons.h"));
    EXPECT_EQ(header.substr(0, header.find('\n')), "/* icons: 2 pictures, " + c.first_line);
    Bytes raw_files;
    for (const std::string name : {"a", "b"}) {
      std::vector<std::string> raw = {"-q", "-f", "--to", "raw"};
      raw.insert(raw.end(), c.options.begin(), c.options.end());
      raw.push_back(name + ".bmp");
      ASSERT_EQ(RunConvert(dir.path(), raw).status, 0);
      const Bytes bytes = ReadBytes(dir / (name + ".raw"));
      raw_files.insert(raw_files.end(), bytes.begin(), bytes.end());
    }
    // The header includes what it uses: it compiles as the first include of its file,
    // with nothing declared before it (size_t of the byte arrays' table from <stddef.h>).
    WriteBytes(dir / "first.c", Bytes_("#include \"icons.h\"\nint icons_count(void) { return icons_COUNT; }\n"));
    EXPECT_EQ(RunCompiler("cc -std=c99 -c -I" + dir.path() + " -o " + (dir / "first.o") + " " + (dir / "first.c"),
                          dir / "first.log"),
              "");
    for (const std::string& compiler : {c_flags, cpp_flags}) {
      SCOPED_TRACE(compiler);
      EXPECT_EQ(CompiledArraysBytes(dir.path(), "icons", c.arrays, c.first_size, compiler), raw_files);
      if (!c.walk_flags.empty()) {
        EXPECT_EQ(BuildAndRun(dir.path(), kWalkBytes, compiler + c.walk_flags), c.walked);
      }
    }
  }
}

// --name names the header's guard and table; the arrays keep their sources' names.
TEST(ConvertCSheet, NameNamesTheTable) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(2, 2)));
  WriteBytes(dir / "b.bmp", Bmp24(Gradient(3, 1)));
  fs::create_directory(dir / "inc");
  const RunResult run = RunConvert(dir.path(), {"-q", "--to", "c", "--name", "ui", "-o", "inc/x.h", "a.bmp", "b.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = Text(ReadBytes(dir / "inc/x.h"));
  for (const std::string line : {"#ifndef ui_H\n", "#define ui_COUNT 2\n", "} ui_image;\n",
                                 "static const ui_image ui_images[ui_COUNT] = {\n  {\"a\", a_WIDTH, a_HEIGHT, a},\n"
                                 "  {\"b\", b_WIDTH, b_HEIGHT, b}\n};\n",
                                 "static const uint16_t b[b_HEIGHT * b_WIDTH] = {\n"}) {
    EXPECT_NE(header.find(line), std::string::npos) << line << " in\n" << header;
  }
}

// Refused before any file is touched, with exit status 2.
TEST(ConvertCSheet, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // a.b and a-b both give a_b
      {{"--to", "c", "-o", "icons.h", "a.b.bmp", "a-b.bmp"},
       "a.b.bmp and a-b.bmp would both define a_b in icons.h; rename one of them"},
      // The same file twice.
      {{"--to", "c", "-o", "icons.h", "a.b.bmp", "./a.b.bmp"},
       "a.b.bmp and ./a.b.bmp would both define a_b in icons.h; rename one of them"},
      // a's size macro.
      {{"--to", "c", "-o", "icons.h", "a.bmp", "a_WIDTH.bmp"},
       "a.bmp and a_WIDTH.bmp would both define a_WIDTH in icons.h; rename one of them"},
      // The header's own names.
      {{"--to", "c", "-o", "icons.h", "a.bmp", "icons_images.bmp"},
       "icons_images.bmp would define icons_images, which the table of icons.h defines; rename it, or name the table "
       "otherwise with --name"},
      {{"--to", "c", "-o", "sheet.h", "--name", "a", "a_H.bmp", "b.bmp"},
       "a_H.bmp would define a_H, which the table of sheet.h defines; rename it, or name the table otherwise with "
       "--name"},
      // The names of a colour format's arrays: its palette and its length.
      {{"--to", "c", "--cf", "i4", "-o", "icons.h", "a.bmp", "a_palette.bmp"},
       "a.bmp and a_palette.bmp would both define a_palette in icons.h; rename one of them"},
      {{"--to", "c", "--cf", "mono", "-o", "icons.h", "a_BYTES.bmp", "a.bmp"},
       "a_BYTES.bmp and a.bmp would both define a_BYTES in icons.h; rename one of them"},
      {{"--to", "c", "-o", "icons.c", "a.bmp", "b.bmp"},
       "-o with several input FILEs names the header that holds them all, ending in .h, not 'icons.c'"},
      {{"--to", "c", "-o", "-", "a.bmp", "b.bmp"}, "-o names the output of one input FILE"},
      {{"--to", "rgb565", "-o", "all.h", "a.bmp", "b.bmp"}, "-o names the output of one input FILE"},
      {{"--to", "lvgl", "-o", "all.h", "a.bmp", "b.bmp"}, "-o names the output of one input FILE"},
      {{"--to", "c", "-o", "icons.h", "a.bmp", "sub"},
       "-o icons.h holds the pictures of the input FILEs, and sub is a folder"},
      {{"--to", "c", "-o", "inc/stdint.h", "a.bmp", "b.bmp"},
       "-o inc/stdint.h would hide the standard header <stdint.h>; name the header otherwise"},
      {{"--to", "c", "-o", "b.bmp.h", "a.bmp", "b.bmp.h"}, "-o b.bmp.h is the input FILE b.bmp.h too"},
      {{"--to", "c", "-o", "icons.h", "--name", "int", "a.bmp", "b.bmp"},
       "--name takes a C identifier that C, C++ and their standard headers leave free, not 'int': int is a "
       "keyword of C or C++"},
  };
  TempDir dir;
  for (const std::string name : {"a.b.bmp", "a-b.bmp", "a.bmp", "b.bmp", "a_WIDTH.bmp", "icons_images.bmp", "a_H.bmp",
                                 "a_palette.bmp", "a_BYTES.bmp"}) {
    WriteBytes(dir / name, Bmp24(Gradient(2, 2)));
  }
  WriteBytes(dir / "b.bmp.h", Bmp24(Gradient(2, 2)));
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "inc");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult run = RunConvert(dir.path(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kelvane-convert: " + c.message + "\n" + kTryHelp);
    EXPECT_EQ(run.out, "");
    for (const std::string written : {"icons.h", "icons.c", "all.h", "sheet.h", "inc/stdint.h", "a.h", "a.ani"}) {
      EXPECT_FALSE(FileExists(dir / written)) << written;
    }
    EXPECT_EQ(fs::directory_iterator(dir / "inc"), fs::directory_iterator());
  }
}

// Every leftover of the private folder where the header is staged.
std::vector<std::string> Staged(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".kelvane")) names.push_back(name);
  }
  return names;
}

// A source that fails, wherever it stands, leaves no header and the old one as it was;
// the failure names that source, and no line says a picture was converted.
TEST(ConvertCSheet, AFailingSourceLeavesNoHeader) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(4, 4)));
  Bytes damaged = Bmp24(Gradient(4, 4));
  damaged.resize(30);  // cut inside its info header
  WriteBytes(dir / "bad.bmp", damaged);
  WriteBytes(dir / "c.bmp", Bmp24(Gradient(3, 3)));
  const struct {
    std::vector<std::string> sources;
    std::string failure;
  } cases[] = {
      {{"a.bmp", "bad.bmp", "c.bmp"}, "kelvane-convert: bad.bmp: *"},
      {{"a.bmp", "c.bmp", "missing.bmp"}, "kelvane-convert: missing.bmp: File not found"},
      {{"empty.png", "a.bmp"}, "kelvane-convert: empty.png: the file is empty: not a picture Kelvane reads *"},
  };
  WriteBytes(dir / "empty.png", {});
  for (const bool existing : {false, true}) {
    if (existing) {
      ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "c", "-o", "icons.h", "a.bmp", "c.bmp"}).status, 0);
    }
    const Bytes before = existing ? ReadBytes(dir / "icons.h") : Bytes{};
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.sources) + (existing ? " over an old header" : ""));
      std::vector<std::string> args = {"--to", "c", "-o", "icons.h"};
      args.insert(args.end(), c.sources.begin(), c.sources.end());
      const RunResult run = RunConvert(dir.path(), args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      const std::string first = run.err.substr(0, run.err.find('\n') + 1);
      const std::string prefix = c.failure.substr(0, c.failure.find('*'));
      EXPECT_EQ(first.substr(0, prefix.size()), prefix) << run.err;
      EXPECT_EQ(run.err.substr(first.size()), "kelvane-convert: icons.h: not written\n");
      EXPECT_EQ(FileExists(dir / "icons.h"), existing);
      if (existing) {
        EXPECT_EQ(ReadBytes(dir / "icons.h"), before);
      }
      EXPECT_EQ(Staged(dir.path()), std::vector<std::string>{});
    }
  }
}

// A header that cannot be written whole (ulimit -f) fails under the source whose array
// went past the limit, and leaves the old header as it was.
TEST(ConvertCSheet, AFullDiskLeavesTheOldHeader) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(4, 4)));
  WriteBytes(dir / "c.bmp", Bmp24(Gradient(8, 8)));
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "c", "-o", "icons.h", "a.bmp", "./c.bmp"}).status, 0);
  const Bytes before = ReadBytes(dir / "icons.h");
  WriteBytes(dir / "c.bmp", Bmp24(Gradient(160, 80)));  // some 100 KB of text
  const RunResult run = RunConvert(dir.path(), {"--to", "c", "-o", "icons.h", "a.bmp", "./c.bmp"},
                                   {.max_file_bytes = 80 * 1024});
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvane-convert: ./c.bmp: cannot write icons.h: File too large\n"
                     "kelvane-convert: icons.h: not written\n");
  EXPECT_EQ(ReadBytes(dir / "icons.h"), before);
  EXPECT_EQ(Staged(dir.path()), std::vector<std::string>{});
}

// The header replaces a header this program wrote, of one picture or several, but a
// header or a picture of anyone else only with --force.
TEST(ConvertCSheet, ReplacesOnlyWhatItMayReplace) {
  TempDir dir;
  WriteBytes(dir / "a.bmp", Bmp24(Gradient(4, 4)));
  WriteBytes(dir / "b.bmp", Bmp24(Gradient(3, 3)));
  const std::vector<std::string> args = {"-q", "--to", "c", "-o", "icons.h", "a.bmp", "b.bmp"};
  const std::string hand = "#ifndef ICONS_H\n#define ICONS_H\n/* my own table */\n#endif\n";
  const std::string refused = "kelvane-convert: icons.h: its output icons.h is a header that Kelvane did not write; "
                              "not replaced (--force replaces it)\n";
  WriteBytes(dir / "icons.h", Bytes_(hand));
  RunResult run = RunConvert(dir.path(), args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, refused);
  EXPECT_EQ(Text(ReadBytes(dir / "icons.h")), hand);
  // A header of one picture that this program wrote, then one of several.
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "-f", "--to", "c", "-o", "icons.h", "a.bmp"}).status, 0);
  for (int i = 0; i < 2; ++i) {
    run = RunConvert(dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Text(ReadBytes(dir / "icons.h")).find("icons_images"), std::string::npos);
  }
  // --force replaces the hand-written one.
  WriteBytes(dir / "icons.h", Bytes_(hand));
  std::vector<std::string> forced = args;
  forced.insert(forced.begin(), "-f");
  run = RunConvert(dir.path(), forced);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Text(ReadBytes(dir / "icons.h")).find("icons_images"), std::string::npos);
  // A header of several pictures is replaced by one of one picture, as a Kelvane header.
  run = RunConvert(dir.path(), {"-q", "--to", "c", "-o", "icons.h", "a.bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Text(ReadBytes(dir / "icons.h")).find("icons_images"), std::string::npos);
}

}  // namespace
}  // namespace kelvane::test
