#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "c_header.h"
#include "full_picture_fixture.h"
#include "raw_rgb565.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::FileExists;
using test::MessageOf;
using test::ReadBytes;
using test::TempDir;

TEST(CHeaderTest, ArrayNameFromTheFileName) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"out/logo.h", "logo"},
      {"logo", "logo"},
      {"a.b/My logo-2.h", "My_logo_2"},  // the folder's dot is no extension
      {"splash.screen.h", "splash_screen"},
      {"1logo.h", "img_1logo"},  // an identifier starts with a letter
      {"320x240.h", "img_320x240"},
      {"caf\xC3\xA9.h", "caf"},  // each byte of a UTF-8 letter is a "_", and the "_" at the end goes
      {"\xC3\xBC" "ber icon.h", "ber_icon"},  // and one at the start
      {".h", "picture"},           // nothing left of the base name
      {"dir/", "picture"},
      {"___.h", "picture"},
      // No "_" before a capital or another "_", and no "__" anywhere: the compiler's.
      {"_logo_.h", "logo"},      // NAME_ would make NAME__WIDTH
      {"a__b--c.h", "a_b_c"},
      {"__FILE__.h", "img_FILE"},  // FILE is <stdio.h>'s
      {"_Bool.h", "Bool"},
      {"-x.h", "x"},
      // Names C, C++ or a standard header already use get "img_" before them.
      {"int.h", "img_int"},
      {"class.h", "img_class"},
      {"and.h", "img_and"},
      {"main.h", "img_main"},
      {"std.h", "img_std"},
      {"linux.h", "img_linux"},
      {"uint16_t.h", "img_uint16_t"},
      {"INT8.h", "img_INT8"},  // INT8_WIDTH is a macro of <stdint.h>
      {"UINTPTR.h", "img_UINTPTR"},
      {"INT_FAST16.h", "img_INT_FAST16"},
      {"INTRO.h", "INTRO"},
      {"UINT.h", "img_UINT"},  // UINT_WIDTH is a macro of <limits.h>
      {"SIZE.h", "img_SIZE"},
      {"SIZE_MAX.h", "img_SIZE_MAX"},
      {"size_t.h", "img_size_t"},
      {"NULL.h", "img_NULL"},
      {"PRIx64.h", "img_PRIx64"},
      {"PRIME.h", "PRIME"},  // no conversion letter after PRI
      {"INT_MAX.h", "img_INT_MAX"},
      {"Int.h", "Int"},
      {"sizes.h", "sizes"},
      {"lv_logo.h", "lv_logo"},  // LVGL's names matter to LVGL sources only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CArrayName(c.path), c.name) << c.path;
    EXPECT_EQ(CNameRefusal(CArrayName(c.path)), "") << c.path;
  }
}

// An LVGL source's names: the image and NAME_map, beside lvgl.h.
TEST(CHeaderTest, ImageNameFromTheFileName) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"logo.c", "logo"},
      {"1.c", "img_1"},
      {"lv_logo.c", "img_lv_logo"},
      {"LV_COLOR_DEPTH.c", "img_LV_COLOR_DEPTH"},
      {"lv_font_montserrat_14.c", "img_lv_font_montserrat_14"},
      {"LVGL_VERSION_MAJOR.c", "img_LVGL_VERSION_MAJOR"},
      {"_lv_obj.c", "img_lv_obj"},
      {"lv.c", "img_lv"},     // lv_map is a function of LVGL's
      {"Lv.c", "Lv"},
      {"CHAR.c", "CHAR"},  // no CHAR_WIDTH in an LVGL source
      {"size_t.c", "img_size_t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CArrayName(c.path, CNameUse::lvgl), c.name) << c.path;
    EXPECT_EQ(CNameRefusal(CArrayName(c.path, CNameUse::lvgl), CNameUse::lvgl), "") << c.path;
  }
}

// Why a name is refused, for --name to say.
TEST(CHeaderTest, RefusedNamesSayWhy) {
  struct Case {
    const char* name;
    CNameUse use;
    const char* reason;
  };
  const Case cases[] = {
      {"", CNameUse::header, "it is empty"},
      {"my-logo", CNameUse::header, "it holds more than letters, digits and _"},
      {"1logo", CNameUse::header, "it starts with a digit"},
      {"_logo", CNameUse::header, "a name that starts with _ is reserved to the compiler"},
      {"a__b", CNameUse::header, "a name that holds __ is reserved to the compiler"},
      {"logo_", CNameUse::header, "it ends in _, and logo__WIDTH would hold __, which is reserved to the compiler"},
      {"logo_", CNameUse::lvgl, "it ends in _, and logo__map would hold __, which is reserved to the compiler"},
      {"int", CNameUse::header, "int is a keyword of C or C++"},
      {"size_t", CNameUse::lvgl, "size_t is a name of <stddef.h>"},
      {"imaxdiv", CNameUse::header, "imaxdiv is a name of <inttypes.h>"},
      {"INT_MAX", CNameUse::header, "INT_MAX is a name of <limits.h>"},
      {"CHAR", CNameUse::header, "it would define CHAR_WIDTH, which is a name of <limits.h>"},
      {"SIZE", CNameUse::header, "it would define SIZE_WIDTH, which is a name of <stdint.h>"},
      {"lv_obj_t", CNameUse::lvgl, "lv_obj_t is LVGL's: its names start with lv_, LV_ or LVGL_"},
      {"lv", CNameUse::lvgl, "it would define lv_map, which is LVGL's: its names start with lv_, LV_ or LVGL_"},
      {"lv", CNameUse::header, ""},
      {"CHAR", CNameUse::lvgl, ""},
      {"logo", CNameUse::header, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CNameRefusal(c.name, c.use), c.reason) << c.name;
}

TEST(CHeaderTest, TheWholeTextOfASmallHeader) {
  TempDir dir;
  // Red, green / blue, white: 0xF800, 0x07E0 / 0x001F, 0xFFFF, bytes swapped for Big.
  const FullPicture picture{2, 2, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)}};
  WriteCHeader(TruncateToRgb565(picture), dir / "icon.h", ByteOrder::Big);
  const Bytes bytes = ReadBytes(dir / "icon.h");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "/* icon: 2 x 2 pixels, RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.\n"
            " * Each word's bytes are swapped: on a little-endian processor the array's memory\n"
            " * holds the words high byte first, as many display controllers take them.\n"
            " */\n"
            "#ifndef icon_H\n"
            "#define icon_H\n"
            "\n"
            "#include <stdint.h>\n"
            "\n"
            "#define icon_WIDTH 2\n"
            "#define icon_HEIGHT 2\n"
            "\n"
            "static const uint16_t icon[icon_HEIGHT * icon_WIDTH] = {\n"
            "  0x00F8, 0xE007,\n"
            "  0x1F00, 0xFFFF\n"
            "};\n"
            "\n"
            "#endif /* icon_H */\n");
}

TEST(CHeaderTest, FailuresNameTheFile) {
  TempDir dir;
  const std::string path = dir / "empty.h";
  EXPECT_EQ(MessageOf([&] { WriteCHeader(Rgb565Picture{4, 0, {}}, path, ByteOrder::Little); }),
            "Cannot write " + path + ": the picture has no pixels, and C has no empty arrays");
  EXPECT_FALSE(FileExists(path));
  const std::string no_folder = dir / "no/logo.h";
  EXPECT_EQ(MessageOf([&] { WriteCHeader(TruncateToRgb565(test::Gradient(3, 5)), no_folder, ByteOrder::Little); }),
            "Cannot write " + no_folder + ": No such file or directory");
  if (test::DiskFullDeviceIsThere()) {
    EXPECT_EQ(
        MessageOf([&] { WriteCHeader(TruncateToRgb565(test::Gradient(300, 200)), "/dev/full", ByteOrder::Big); }),
        "Cannot write /dev/full: No space left on device");
  } else {
    ADD_FAILURE() << "/dev/full is not the full device";
  }
  // Words that do not fill the picture's size are refused before anything is written;
  // a width of 0 would otherwise never finish a row.
  for (const Rgb565Picture& odd : {Rgb565Picture{0, 3, {1, 2, 3}}, Rgb565Picture{2, 2, {1, 2, 3}}}) {
    EXPECT_EQ(MessageOf([&] { WriteCHeader(odd, path, ByteOrder::Little); }),
              "Cannot write " + path + ": a picture of " + std::to_string(odd.width) + " x " +
                  std::to_string(odd.height) + " pixels came with 3 words");
    EXPECT_EQ(MessageOf([&] { WriteRawRgb565(odd, path, ByteOrder::Little); }),
              "Cannot write " + path + ": a picture of " + std::to_string(odd.width) + " x " +
                  std::to_string(odd.height) + " pixels came with 3 words");
    EXPECT_FALSE(FileExists(path));
  }
}

// The runner of the system's compilers: the command's output goes to log, and a
// failure shows it.
void Compile(const std::string& command, const std::string& log) { ASSERT_EQ(test::RunCompiler(command, log), ""); }

// Headers of every size in both byte orders, and headers whose file names clash with
// what C, C++ and the standard headers use, all included by one program that writes each array's
// memory to a file. Built as C99 and as C++ with warnings as errors, on this
// little-endian processor the program writes the bytes of the raw RGB565 output of
// the same byte order.
TEST(CHeaderTest, CompiledHeadersHoldTheRawOutput) {
  TempDir dir;
  struct Header {
    std::string file;  // the header's file name
    FullPicture picture;
    ByteOrder order;
  };
  std::vector<Header> headers;
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {255, 255}, {320, 240}};
  for (const auto& [w, h] : sizes) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
      headers.push_back({"p" + std::to_string(w) + "x" + std::to_string(h) +
                             (order == ByteOrder::Little ? "-little.h" : "-big.h"),
                         test::Gradient(w, h), order});
    }
  }
  for (const char* clash : {"int.h", "class.h", "and.h", "main.h", "std.h", "linux.h", "unix.h", "uint16_t.h", "INT8.h",
                            "UINTMAX.h", "INT_LEAST8.h", "INTRO.h", "SIZE.h", "WINT.h", "__FILE__.h", "_Bool.h",
                            "1logo.h", ".h", "size_t.h", "NULL.h", "offsetof.h", "PRId32.h", "imaxdiv.h",
                            "INT_MAX.h", "CHAR.h", "LONG.h", "_x_.h"}) {
    headers.push_back({clash, test::Gradient(2, 1), ByteOrder::Little});
  }

  std::string program = "#include <stddef.h>\n#include <inttypes.h>\n#include <limits.h>\n#include <stdio.h>\n";
  std::string calls;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const Header& h = headers[i];
    const std::string name = CArrayName(h.file);
    WriteCHeader(TruncateToRgb565(h.picture), dir / h.file, h.order);
    WriteRawRgb565(TruncateToRgb565(h.picture), dir / (std::to_string(i) + ".raw"), h.order);
    program += "#include \"" + h.file + "\"\n";
    // Twice: the include guard must hold.
    program += "#include \"" + h.file + "\"\n";
    calls += "  failures += dump(argv[1], " + std::to_string(i) + ", " + name + ", sizeof " + name + ", " + name +
             "_WIDTH, " + name + "_HEIGHT);\n";
  }
  program +=
      "\n"
      "static int dump(const char *dir, int index, const void *data, size_t size, int width, int height) {\n"
      "  char path[4096];\n"
      "  FILE *f;\n"
      "  int ok;\n"
      "  if (size != (size_t)width * (size_t)height * 2) return 1;\n"
      "  snprintf(path, sizeof path, \"%s/%d.out\", dir, index);\n"
      "  f = fopen(path, \"wb\");\n"
      "  if (f == NULL) return 1;\n"
      "  ok = fwrite(data, 1, size, f) == size;\n"
      "  return fclose(f) == 0 && ok ? 0 : 1;\n"
      "}\n"
      "\n"
      "int main(int argc, char **argv) {\n"
      "  int failures = 0;\n"
      "  if (argc != 2) return 2;\n" +
      calls +
      "  return failures;\n"
      "}\n";
  test::WriteBytes(dir / "dump.c", Bytes(program.begin(), program.end()));

  const std::string in = " -I" + dir.path() + " " + (dir / "dump.c");
  const std::string compilers[] = {
      "cc -std=c99 -Wall -Wextra -pedantic -Werror -o " + (dir / "dump-c") + in,
      "c++ -Wall -Wextra -pedantic -Werror -x c++ -o " + (dir / "dump-c++") + in,
  };
  for (const std::string& command : compilers) {
    SCOPED_TRACE(command);
    Compile(command, dir / "compile.log");
    const std::string binary = command.substr(command.find(" -o ") + 4, command.find(" -I") - command.find(" -o ") - 4);
    ASSERT_EQ(std::system((binary + " " + dir.path()).c_str()), 0);
    for (std::size_t i = 0; i < headers.size(); ++i) {
      ASSERT_EQ(ReadBytes(dir / (std::to_string(i) + ".out")), ReadBytes(dir / (std::to_string(i) + ".raw")))
          << headers[i].file;
    }
  }
}

}  // namespace
}  // namespace kelvane
