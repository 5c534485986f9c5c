// C sources for LVGL 9 and 8, built with the system's C compiler against small
// stand-ins for LVGL's headers (stubs/) and run: the descriptor each declares holds the
// header and the bytes of the binary image, or LVGL 8's layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bin_file.h"
#include "c_source.h"
#include "lvgl_error.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "test_support.h"

namespace kelvane::lvgl {
namespace {

using test::Bytes;
using test::TempDir;

const std::string kStubs = KELVANE_LVGL_STUBS;
// Strict C99 with warnings turned into errors, so a generated source passes only if it compiles
// with no warning at all. The trailing space lets flags be appended directly.
const std::string kCompile = "cc -std=c99 -Wall -Wextra -pedantic -Werror ";

void Write(const std::string& path, const std::string& text) { test::WriteBytes(path, Bytes(text.begin(), text.end())); }

// One generated C file: name serves as both the file stem and the descriptor's C identifier, and
// image and compression are what CSource turns into that file.
struct Source {
  std::string name;
  Image image;
  Compression compression;
};

// A program that writes each descriptor's header fields (as LVGL 9's binary header, or
// for LVGL 8 cf, w, h as 16-bit words) and data_size bytes of its data to DIR/N.out.
std::string DumpProgram(const std::vector<Source>& sources, LvglVersion version) {
  // The version picks both the declare macro (LV_IMAGE_DECLARE or LV_IMG_DECLARE) and the
  // descriptor type (lv_image_dsc_t or lv_img_dsc_t).
  const bool nine = version == LvglVersion::v9;
  std::string program = "#include <stdio.h>\n#include \"lvgl.h\"\n\n";
  std::string list;
  for (const Source& s : sources) {
    program += std::string(nine ? "LV_IMAGE_DECLARE(" : "LV_IMG_DECLARE(") + s.name + ");\n";
    // The images array lists descriptors in the order of sources, so output i.out belongs to
    // sources[i].
    list += "  &" + s.name + ",\n";
  }
  program += std::string("static const ") + (nine ? "lv_image_dsc_t" : "lv_img_dsc_t") + " *const images[] = {\n" + list +
             "};\n\n"
             "int main(int argc, char **argv) {\n"
             "  unsigned i;\n"
             "  if (argc != 2) return 2;\n"
             "  for (i = 0; i < sizeof(images) / sizeof(images[0]); ++i) {\n"
             "    char path[4096];\n"
             "    FILE *f;\n";
  // For LVGL 9 the six words, each written low byte first, rebuild the 12-byte binary header:
  // magic in the low byte and cf in the high byte of the first word, then flags, w, h, stride and
  // a zero word. For LVGL 8 four words give an 8-byte prefix of cf, w, h and always_zero|reserved.
  program += nine ? "    const unsigned fields[] = {images[i]->header.magic | images[i]->header.cf << 8,\n"
                    "                               images[i]->header.flags, images[i]->header.w, images[i]->header.h,\n"
                    "                               images[i]->header.stride, 0};\n"
                  : "    const unsigned fields[] = {images[i]->header.cf, images[i]->header.w, images[i]->header.h,\n"
                    "                               images[i]->header.always_zero | images[i]->header.reserved};\n";
  // Any open, write or close failure exits with 1, so the caller's check of a zero exit status
  // catches a short dump.
  program +=
      "    unsigned k;\n"
      "    sprintf(path, \"%s/%u.out\", argv[1], i);\n"
      "    f = fopen(path, \"wb\");\n"
      "    if (f == NULL) return 1;\n"
      "    for (k = 0; k < sizeof(fields) / sizeof(fields[0]); ++k) {\n"
      "      fputc((int)(fields[k] & 0xFF), f);\n"
      "      fputc((int)(fields[k] >> 8), f);\n"
      "    }\n"
      "    if (fwrite(images[i]->data, 1, images[i]->data_size, f) != images[i]->data_size) return 1;\n"
      "    if (fclose(f) != 0) return 1;\n"
      "  }\n"
      "  return 0;\n"
      "}\n";
  // The program has one main; every descriptor it names must be defined by one of the source files
  // compiled with it.
  return program;
}

// Writes the sources and the dump program to dir, builds them with flags and runs the
// program; the outputs are dir/N.out.
void BuildAndRun(const TempDir& dir, const std::vector<Source>& sources, LvglVersion version, const std::string& flags) {
  // Each source is written to dir/name.c, and files collects those paths, space-separated, for a
  // single compiler call.
  std::string files;
  for (const Source& s : sources) {
    Write(dir / (s.name + ".c"), CSource(s.image, s.compression, s.name, version));
    files += " " + (dir / (s.name + ".c"));
  }
  Write(dir / "dump.c", DumpProgram(sources, version));
  // The sources and dump.c are compiled and linked in one command, so the flags (include path,
  // defines) apply to every generated file alike.
  const std::string command = kCompile + flags + " -o " + (dir / "dump") + files + " " + (dir / "dump.c");
  // RunCompiler gives an empty string on success and the compiler's messages otherwise, so a
  // failing build shows its errors in the assertion.
  ASSERT_EQ(test::RunCompiler(command, dir / "compile.log"), "");
  // The temp directory is passed as argv[1]; the program writes its N.out files there.
  ASSERT_EQ(std::system(((dir / "dump") + " " + dir.path()).c_str()), 0);
}

// Each value becomes two bytes, low byte first, the order in which the dump program's fputc calls
// write them; only the low 16 bits are kept.
Bytes Words(std::vector<unsigned> fields) {
  Bytes b;
  for (unsigned f : fields) b.insert(b.end(), {std::uint8_t(f), std::uint8_t(f >> 8)});
  return b;
}

// All formats times all three compressions go into one program and one compiler run.
TEST(CSource, Lvgl9DescriptorsHoldTheBinaryImage) {
  const RgbaPicture picture = test::Gradient(47, 33);
  std::vector<Source> sources;
  for (const ColorFormatInfo& info : AllColorFormats()) {
    for (const Compression compression : {Compression::none, Compression::rle, Compression::lz4}) {
      sources.push_back({std::string("img_") + info.name + "_" + NameOf(compression),
                         PackImage(picture, {info.format, {1, 2, 3, 255}, false}), compression});
    }
  }
  TempDir dir;
  // lvgl.h on the include path.
  BuildAndRun(dir, sources, LvglVersion::v9, "-I" + kStubs + "/lvgl9/lvgl");
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    // The header words plus data_size bytes must equal BinFile's output byte for byte, so each
    // descriptor carries exactly the binary file's header and its possibly compressed data.
    EXPECT_EQ(test::ReadBytes(dir / (std::to_string(i) + ".out")), BinFile(sources[i].image, sources[i].compression));
  }
  // lvgl/lvgl.h below the include path.
  EXPECT_EQ(test::RunCompiler(kCompile + "-fsyntax-only -I" + kStubs + "/lvgl9 " + (dir / (sources[0].name + ".c")),
                              dir / "compile.log"),
            "");
}

TEST(CSource, Lvgl8DescriptorsHoldLvgl8sLayouts) {
  const RgbaPicture picture = test::Gradient(47, 33);
  struct Format {
    ColorFormat format;
    unsigned lvgl8_code;
  };
  // lvgl8_code is the cf value each LVGL 8 descriptor must carry for that format.
  const std::vector<Format> formats = {{ColorFormat::rgb565, 4}, {ColorFormat::rgb565a8, 5}, {ColorFormat::a8, 14},
                                       {ColorFormat::i1, 7},     {ColorFormat::i2, 8},       {ColorFormat::i4, 9},
                                       {ColorFormat::i8, 10}};
  std::vector<Source> sources;
  for (const Format& f : formats) {
    sources.push_back({std::string("img_") + InfoOf(f.format).name, PackImage(picture, {f.format}), Compression::none});
  }
  // The swap setting is a compile-time define, so each setting gets its own directory and build.
  for (const int swap : {0, 1}) {
    SCOPED_TRACE(swap ? "LV_COLOR_16_SWAP 1" : "LV_COLOR_16_SWAP 0");
    TempDir dir;
    BuildAndRun(dir, sources, LvglVersion::v8, "-DLV_COLOR_16_SWAP=" + std::to_string(swap) + " -I" + kStubs + "/lvgl8/lvgl");
    for (std::size_t i = 0; i < sources.size(); ++i) {
      SCOPED_TRACE(sources[i].name);
      const Image& image = sources[i].image;
      // The expected dump starts with the 8-byte prefix: the format's code, 47, 33 and a zero
      // word.
      Bytes expected = Words({formats[i].lvgl8_code, 47, 33, 0});
      // 47 x 33 gives 1551 pixels. Indexing by 2 * p relies on rgb565 rows of 94 bytes with no
      // padding, and on the alpha plane starting at byte 3102.
      const std::size_t pixels = 47 * 33;
      // LVGL 8 interleaves the pixels: two colour bytes, then that pixel's alpha. For p = 0 with
      // swap = 1 this pushes data[1], data[0], then data[3102].
      if (image.format == ColorFormat::rgb565 || image.format == ColorFormat::rgb565a8) {
        // Each word low byte first, or high byte first when swapped; with alpha, each
        // word followed by its alpha.
        for (std::size_t p = 0; p < pixels; ++p) {
          expected.push_back(image.data[2 * p + std::size_t(swap)]);
          expected.push_back(image.data[2 * p + 1 - std::size_t(swap)]);
          if (image.format == ColorFormat::rgb565a8) expected.push_back(image.data[2 * pixels + p]);
        }
      } else {
        // a8 and the indexed formats keep the same bytes as LVGL 9's packed data.
        expected.insert(expected.end(), image.data.begin(), image.data.end());
      }
      EXPECT_EQ(test::ReadBytes(dir / (std::to_string(i) + ".out")), expected);
    }
  }
}

// With LV_COLOR_DEPTH 32, the RGB565 source must fail on its own #error with a message naming the
// image. The a8 mask carries no such guard and must compile.
TEST(CSource, Lvgl8TrueColourNeedsSixteenBitColour) {
  TempDir dir;
  const RgbaPicture picture = test::Gradient(5, 3);
  Write(dir / "rgb.c", CSource(PackImage(picture, {ColorFormat::rgb565}), Compression::none, "rgb", LvglVersion::v8));
  Write(dir / "mask.c", CSource(PackImage(picture, {ColorFormat::a8}), Compression::none, "mask", LvglVersion::v8));
  const std::string flags = kCompile + "-fsyntax-only -DLV_COLOR_DEPTH=32 -I" + kStubs + "/lvgl8/lvgl ";
  const std::string failure = test::RunCompiler(flags + (dir / "rgb.c"), dir / "compile.log");
  EXPECT_NE(failure.find("rgb holds RGB565 colours: it needs LV_COLOR_DEPTH 16"), std::string::npos) << failure;
  EXPECT_EQ(test::RunCompiler(flags + (dir / "mask.c"), dir / "compile.log"), "");
}

TEST(CSource, TheFilesReadAsLvglsConvertersWriteThem) {
  // Red is 0xF800 and blue 0x001F in RGB565; low byte first they give 00 f8 1f 00, the map
  // expected below.
  const Image image = PackImage(test::PictureOf(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}), {ColorFormat::rgb565});
  EXPECT_EQ(CSource(image, Compression::none, "logo", LvglVersion::v9),
            "/* logo: 2 x 1 pixels, an LVGL 9 image in LV_COLOR_FORMAT_RGB565.\n"
            " * Draw it with LV_IMAGE_DECLARE(logo); and lv_image_set_src(img, &logo);\n"
            " */\n"
            "\n"
            "#ifdef __has_include\n"
            "    #if __has_include(\"lvgl.h\")\n"
            "        #ifndef LV_LVGL_H_INCLUDE_SIMPLE\n"
            "            #define LV_LVGL_H_INCLUDE_SIMPLE\n"
            "        #endif\n"
            "    #endif\n"
            "#endif\n"
            "\n"
            "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n"
            "    #include \"lvgl.h\"\n"
            "#else\n"
            "    #include \"lvgl/lvgl.h\"\n"
            "#endif\n"
            "\n"
            "#ifndef LV_ATTRIBUTE_MEM_ALIGN\n"
            "#define LV_ATTRIBUTE_MEM_ALIGN\n"
            "#endif\n"
            "\n"
            "#ifndef LV_ATTRIBUTE_IMAGE_LOGO\n"
            "#define LV_ATTRIBUTE_IMAGE_LOGO\n"
            "#endif\n"
            "\n"
            "static const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST LV_ATTRIBUTE_IMAGE_LOGO\n"
            "uint8_t logo_map[] = {\n"
            "  /* 1 rows of 4 bytes */\n"
            "  0x00, 0xf8, 0x1f, 0x00,\n"
            "};\n"
            "\n"
            "const lv_image_dsc_t logo = {\n"
            "  .header.magic = LV_IMAGE_HEADER_MAGIC,\n"
            "  .header.cf = LV_COLOR_FORMAT_RGB565,\n"
            "  .header.flags = 0,\n"
            "  .header.w = 2,\n"
            "  .header.h = 1,\n"
            "  .header.stride = 4,\n"
            "  .data_size = sizeof(logo_map),\n"
            "  .data = logo_map,\n"
            "};\n");
  // Only the LVGL 8 source's tail is pinned, from the colour-depth guard on. The swapped branch
  // holds the same words high byte first: f8 00 00 1f.
  const std::string eight = CSource(image, Compression::none, "logo", LvglVersion::v8);
  const std::string tail =
      "#if LV_COLOR_DEPTH != 16\n"
      "#error \"logo holds RGB565 colours: it needs LV_COLOR_DEPTH 16\"\n"
      "#endif\n"
      "\n"
      "static const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST LV_ATTRIBUTE_IMG_LOGO\n"
      "uint8_t logo_map[] = {\n"
      "#if LV_COLOR_16_SWAP == 0\n"
      "  /* RGB565 words, low byte first */\n"
      "  0x00, 0xf8, 0x1f, 0x00,\n"
      "#else\n"
      "  /* RGB565 words, high byte first */\n"
      "  0xf8, 0x00, 0x00, 0x1f,\n"
      "#endif\n"
      "};\n"
      "\n"
      "const lv_img_dsc_t logo = {\n"
      "  .header.cf = LV_IMG_CF_TRUE_COLOR,\n"
      "  .header.always_zero = 0,\n"
      "  .header.reserved = 0,\n"
      "  .header.w = 2,\n"
      "  .header.h = 1,\n"
      "  .data_size = 4,\n"
      "  .data = logo_map,\n"
      "};\n";
  // This keeps substr from throwing std::out_of_range if the source is shorter than the tail.
  ASSERT_GE(eight.size(), tail.size());
  EXPECT_EQ(eight.substr(eight.size() - tail.size()), tail);
}

TEST(CSource, Lvgl8RefusesWhatItLacks) {
  const RgbaPicture picture = test::Gradient(5, 3);
  // These four formats have no LVGL 8 counterpart. Lvgl8Refusal returns the reason as text, and
  // CSource throws with the same message.
  for (const ColorFormat format : {ColorFormat::rgb888, ColorFormat::argb8888, ColorFormat::xrgb8888, ColorFormat::l8}) {
    const std::string reason = std::string("LVGL 8 has no colour format ") + InfoOf(format).name +
                               "; it has rgb565, rgb565a8, a8, i1, i2, i4 and i8";
    EXPECT_EQ(Lvgl8Refusal(format, Compression::none), reason);
    EXPECT_EQ(test::MessageOf([&] { CSource(PackImage(picture, {format}), Compression::none, "x", LvglVersion::v8); }),
              reason);
  }
  // An empty reason means the combination is accepted. Compression is refused even for a format
  // LVGL 8 has.
  EXPECT_EQ(Lvgl8Refusal(ColorFormat::rgb565, Compression::none), "");
  EXPECT_EQ(Lvgl8Refusal(ColorFormat::i4, Compression::rle), "LVGL 8 images are not compressed; compression is for LVGL 9");
  // A width of 2048 is one past the 2047 limit, so a single row is enough to be refused.
  const RgbaPicture wide = test::PictureOf(2048, 1, std::vector<Rgba8>(2048));
  EXPECT_EQ(test::MessageOf([&] { CSource(PackImage(wide, {ColorFormat::a8}), Compression::none, "x", LvglVersion::v8); }),
            "a picture of 2048 x 1 pixels is larger than LVGL 8's images hold (2047 x 2047)");
}

}  // namespace
}  // namespace kelvane::lvgl
