// Raw files and C headers in every colour format: LVGL's formats hold the bytes of LVGL's
// images, --to rgb565 stays what --to raw writes in rgb565, the headers compile and hold
// the raw files' bytes, and the options that do not go together are refused before any
// file is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_builder.h"
#include "picture_files.h"
#include "run_convert.h"
#include "usage_error.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

const char* const kLvglFormats[] = {"rgb565", "rgb565a8", "rgb888", "argb8888", "xrgb8888", "l8",
                                    "a8",     "i1",       "i2",     "i4",       "i8"};

// An 8-bit RGBA PNG file of width x height pixels whose channels and alpha change from
// pixel to pixel, with more colours than i4 holds.
Bytes AlphaPng(int width, int height) {
  PngBuilder png;
  png.width = width;
  png.height = height;
  png.colour_type = 6;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      png.samples.insert(png.samples.end(), {std::uint32_t(x * 37 + y * 11) % 256, std::uint32_t(x * 5 + y * 53) % 256,
                                             std::uint32_t(x * y * 7 + 3) % 256, std::uint32_t(x * 40 + y * 9) % 256});
    }
  }
  return png.Build();
}

RunResult Forced(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-q", "--force"});
  return RunConvert(dir.path(), args);
}

// A raw file in one of LVGL's formats is an LVGL 9 binary image's data without its
// 12-byte header, dithered or not, over any background.
TEST(ConvertPanel, LvglFormatsHoldTheDataOfLvglImages) {
  TempDir dir;
  WriteBytes(dir / "a.png", AlphaPng(13, 7));
  for (const char* format : kLvglFormats) {
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--background", "3366CC"}, {"--dither"}}) {
      const bool dithers = std::string(format) == "rgb565" || std::string(format) == "rgb565a8" || format[0] == 'i';
      if (!more.empty() && more[0] == "--dither" && !dithers) continue;
      SCOPED_TRACE(std::string(format) + (more.empty() ? "" : " " + more[0]));
      std::vector<std::string> raw = {"--to", "raw", "--cf", format, "-o", "a.raw", "a.png"};
      std::vector<std::string> bin = {"--to", "lvgl-bin", "--cf", format, "-o", "a.bin", "a.png"};
      raw.insert(raw.begin(), more.begin(), more.end());
      bin.insert(bin.begin(), more.begin(), more.end());
      ASSERT_EQ(Forced(dir, raw).status, 0);
      ASSERT_EQ(Forced(dir, bin).status, 0);
      const Bytes image = ReadBytes(dir / "a.bin");
      ASSERT_GT(image.size(), 12u);
      EXPECT_TRUE(ReadBytes(dir / "a.raw") == Bytes(image.begin() + 12, image.end()));
    }
  }
}

// BGR565 lays a transparent pixel over the background as RGB565 does, then swaps red
// and blue with the picture's: over red, a transparent pixel is red (0x001F in BGR565),
// and an opaque blue one stays blue (0xF800), in the raw file and in the C header.
TEST(ConvertPanel, Bgr565LaysTransparentPixelsOverTheBackgroundAsGiven) {
  TempDir dir;
  PngBuilder png;
  png.width = 2;
  png.height = 1;
  png.colour_type = 6;
  png.samples = {0, 255, 0, 0,     // transparent green: the background shows
                 0, 0, 255, 255};  // opaque blue
  WriteBytes(dir / "a.png", png.Build());
  ASSERT_EQ(Forced(dir, {"--to", "raw", "--cf", "bgr565", "--background", "FF0000", "a.png"}).status, 0);
  EXPECT_EQ(ReadBytes(dir / "a.raw"), (Bytes{0x1F, 0x00, 0x00, 0xF8}));
  ASSERT_EQ(Forced(dir, {"--to", "c", "--cf", "bgr565", "--background", "FF0000", "a.png"}).status, 0);
  const Bytes header = ReadBytes(dir / "a.h");
  EXPECT_NE(std::string(header.begin(), header.end()).find("  0x001F, 0xF800\n"), std::string::npos);
}

// --to rgb565 is --to raw --cf rgb565 and --to raw alone, byte for byte, whatever the
// options that change its words; --to c --cf rgb565 is --to c.
TEST(ConvertPanel, Rgb565IsRawInRgb565) {
  TempDir dir;
  WriteBytes(dir / "a.png", AlphaPng(21, 9));
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--dither"}, {"--byte-order", "big"},
                                               {"--background", "336699"}}) {
    SCOPED_TRACE(more.empty() ? "plain" : more[0]);
    const auto output = [&](std::vector<std::string> args) {
      args.insert(args.end(), more.begin(), more.end());
      args.push_back("a.png");
      const RunResult run = Forced(dir, args);
      EXPECT_EQ(run.status, 0) << run.err;
      return ReadBytes(dir / (args[1] == "c" ? "a.h" : "a.raw"));
    };
    const Bytes words = output({"--to", "rgb565"});
    EXPECT_EQ(words.size(), 21u * 9u * 2u);
    EXPECT_TRUE(output({"--to", "raw"}) == words);
    EXPECT_TRUE(output({"--to", "raw", "--cf", "rgb565"}) == words);
    EXPECT_TRUE(output({"--to", "c", "--cf", "rgb565"}) == output({"--to", "c"}));
  }
}

// Each header compiles warning-free as C99 and as C++ and holds the raw file's bytes:
// the palette array, then the pixels' array. A later run replaces it without --force.
TEST(ConvertPanel, HeadersCompileAndHoldTheRawFilesBytes) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> arrays;
    std::string first_size;
  };
  const Case cases[] = {
      {{"--cf", "mono", "--layout", "pages"}, {"pic"}, "pic_BYTES"},
      {{"--cf", "mono", "--layout", "rows-lsb", "--invert", "--dither"}, {"pic"}, "pic_BYTES"},
      {{"--cf", "rgb332"}, {"pic"}, "pic_BYTES"},
      {{"--cf", "bgr565", "--byte-order", "big"}, {"pic"}, "(size_t)pic_WIDTH * pic_HEIGHT * 2"},
      {{"--cf", "rgb565a8"}, {"pic"}, "(size_t)pic_WIDTH * pic_HEIGHT * 3"},
      {{"--cf", "i4"}, {"pic_palette", "pic"}, "pic_COLORS * 4"},
      {{"--cf", "i1", "--dither"}, {"pic_palette", "pic"}, "2 * 4"},
  };
  TempDir dir;
  WriteBytes(dir / "pic.png", AlphaPng(11, 13));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> raw = {"--to", "raw", "pic.png"};
    std::vector<std::string> header = {"-q", "--to", "c", "pic.png"};
    raw.insert(raw.begin(), c.options.begin(), c.options.end());
    header.insert(header.begin(), c.options.begin(), c.options.end());
    ASSERT_EQ(Forced(dir, raw).status, 0);
    const RunResult run = RunConvert(dir.path(), header);  // no --force: Kelvane's own header is replaced
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes bytes = ReadBytes(dir / "pic.raw");
    EXPECT_EQ(CompiledArraysBytes(dir.path(), "pic", c.arrays, c.first_size, "cc -std=c99 -Wall -Wextra -pedantic -Werror"),
              bytes);
    EXPECT_EQ(CompiledArraysBytes(dir.path(), "pic", c.arrays, c.first_size,
                                  "c++ -x c++ -std=c++17 -Wall -Wextra -pedantic -Werror"),
              bytes);
  }
  // A header of another's is still kept.
  WriteBytes(dir / "pic.h", Bytes{'/', '/', ' ', 'm', 'i', 'n', 'e', '\n'});
  EXPECT_EQ(RunConvert(dir.path(), {"-q", "--to", "c", "--cf", "mono", "pic.png"}).status, 1);
}

// A 128 x 64 OLED logo in pages, as the README shows it: 8 pages of 128 bytes.
TEST(ConvertPanel, OledLogoInPages) {
  TempDir dir;
  WriteBytes(dir / "logo.png", AlphaPng(50, 20));
  const RunResult run = Forced(dir, {"--to", "c", "--cf", "mono", "--layout", "pages", "--resize", "128x64", "logo.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CompiledArraysBytes(dir.path(), "logo", {"logo"}, "1024", "cc -std=c99 -Werror").size(), 1024u);
}

TEST(ConvertPanel, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--to", "raw", "--cf", "cmyk"},
       "--color-format takes rgb565, rgb565a8, rgb888, argb8888, xrgb8888, l8, a8, i1, i2, i4, i8, bgr565, rgb332, "
       "mono, not 'cmyk'"},
      {{"--to", "raw", "--cf", "mono", "--layout", "columns"}, "--layout takes rows, rows-lsb or pages, not 'columns'"},
      {{"--to", "c", "--layout", "pages"}, "--layout is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "raw", "--cf", "rgb332", "--invert"}, "--invert is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "png", "--invert"}, "--invert is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "lvgl", "--cf", "mono"}, "--color-format mono is only for --to raw and --to c"},
      {{"--to", "rgb565", "--cf", "bgr565"}, "--color-format bgr565 is only for --to raw and --to c"},
      {{"--to", "rgb565", "--cf", "i4"}, "--color-format i4 is only for --to raw, --to c, --to lvgl and --to lvgl-bin"},
      {{"--to", "raw", "--cf", "rgb888", "--dither"},
       "--dither is for the colour formats rgb565, bgr565, rgb332, mono, rgb565a8 and i1 to i8, not --color-format "
       "rgb888"},
      {{"--to", "c", "--cf", "mono", "--byte-order", "big"},
       "--byte-order is only for the colour formats of 16-bit words, rgb565 and bgr565, not --color-format mono"},
  };
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(2, 2)));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.push_back("pic.bmp");
    ExpectUsageError(dir.path(), args, c.message);
    EXPECT_FALSE(FileExists(dir / "pic.h"));
    EXPECT_FALSE(FileExists(dir / "pic.raw"));
  }
  // A byte order a raw source takes is its own, whatever the target's format.
  WriteBytes(dir / "words.raw", Bytes{0x00, 0xF8, 0xFF, 0xFF});
  const RunResult run =
      RunConvert(dir.path(), {"-q", "--from", "rgb565", "--width", "2", "--byte-order", "big", "--to", "c", "--cf",
                              "mono", "words.raw"});
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace kelvane::test
