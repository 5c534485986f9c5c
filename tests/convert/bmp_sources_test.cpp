// BMP files as other programs write them. Those with an alpha mask (GIMP, icon
// editors): kelvane-convert lays their pixels over --background for its full-size
// targets, and keeps the stored colours where the window's formats are written. Those
// it refuses: the message says why.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "png_reader.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

using H = BmpBuilder::Header;

// Three pixels a row, each given as its stored colour and alpha.
struct Pixel {
  std::uint8_t r, g, b, a;
};
const std::vector<Pixel> kPixels = {
    {255, 0, 0, 255},    // opaque red
    {0, 255, 0, 0},      // wholly transparent green
    {255, 255, 255, 128} // white at half opacity
};

// A 32-bit file of kPixels: blue, green, red, alpha bytes.
BmpBuilder Bmp32(H header, std::uint32_t compression, std::vector<std::uint32_t> masks, std::uint32_t alpha_mask,
                 std::vector<Pixel> pixels = kPixels) {
  BmpBuilder b;
  b.header = header;
  b.width = int(pixels.size());
  b.height = 1;
  b.bits_per_pixel = 32;
  b.compression = compression;
  b.masks = std::move(masks);
  b.alpha_mask = alpha_mask;
  for (const Pixel& p : pixels) b.pixels.insert(b.pixels.end(), {p.b, p.g, p.r, p.a});
  return b;
}
const std::vector<std::uint32_t> kArgbMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};

// A 16-bit V5 file of pixels given as stored words.
BmpBuilder Bmp16(std::vector<std::uint32_t> masks, std::uint32_t alpha_mask, std::vector<std::uint16_t> words) {
  BmpBuilder b;
  b.header = H::kV5;
  b.width = int(words.size());
  b.height = 1;
  b.bits_per_pixel = 16;
  b.compression = 3;
  b.masks = std::move(masks);
  b.alpha_mask = alpha_mask;
  for (std::uint16_t w : words) b.pixels.insert(b.pixels.end(), {std::uint8_t(w), std::uint8_t(w >> 8)});
  b.pixels.resize(b.pixels.size() + (4 - b.pixels.size() % 4) % 4, 0);
  return b;
}

std::vector<std::uint16_t> LittleEndianWords(const Bytes& bytes) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) words.push_back(std::uint16_t(bytes[i] | (bytes[i + 1] << 8)));
  return words;
}

// Over --background 4080C0 (0x4418 as RGB565): opaque red stays 0xF800, transparent
// green becomes 0x4418, half-opaque white (255 * 128 + c * 127 + 127) / 255 for each
// background channel c: A0 C0 E0, 0xA61C. Stored colours alone: F800 07E0 FFFF.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kWhite = 0xFFFF, kBackground = 0x4418, kHalfWhite = 0xA61C;

struct AlphaCase {
  const char* what;
  BmpBuilder file;
  std::vector<std::uint16_t> words;
};

TEST(ConvertBmpAlpha, FullSizeTargetsLayAlphaOverTheBackground) {
  const std::vector<std::uint16_t> composited = {kRed, kBackground, kHalfWhite};
  const std::vector<std::uint16_t> stored = {kRed, kGreen, kWhite};
  const AlphaCase cases[] = {
      {"V3 header, bit fields with an alpha mask", Bmp32(H::kV3, 3, kArgbMasks, 0xFF000000), composited},
      {"40-byte header, alpha bit fields (four masks behind it)",
       Bmp32(H::kInfo, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0), composited},
      {"V4 header", Bmp32(H::kV4, 3, kArgbMasks, 0xFF000000), composited},
      {"V5 header, GIMP's 32 bits A8R8G8B8", Bmp32(H::kV5, 3, kArgbMasks, 0xFF000000), composited},
      // Alpha in the top four bits: 8 widens to 0x88, giving A6 C4 E2 over the background.
      {"V5 header, 16-bit 4-4-4-4",
       Bmp16({0x0F00, 0x00F0, 0x000F}, 0xF000, {0xFF00, 0x00F0, 0x8FFF}), {kRed, kBackground, 0xA63C}},
      {"V5 header, 16-bit 1-5-5-5",
       Bmp16({0x7C00, 0x03E0, 0x001F}, 0x8000, {0xFC00, 0x03E0, 0xFFFF}), {kRed, kBackground, kWhite}},
      // Without bit fields no mask says what the fourth byte is: it is not alpha.
      {"32 bits, no compression, fourth bytes 255, 0 and 128", Bmp32(H::kInfo, 0, {}, 0), stored},
      {"V5 header, no compression, an alpha mask", Bmp32(H::kV5, 0, kArgbMasks, 0xFF000000), stored},
      {"40-byte header, three bit fields", Bmp32(H::kInfo, 3, kArgbMasks, 0), stored},
      // Every pixel's alpha 0: a writer that declared the mask and never filled it in.
      {"V5 header, alpha 0 in every pixel",
       Bmp32(H::kV5, 3, kArgbMasks, 0xFF000000, {{255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}}), stored},
  };
  TempDir dir;
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "icon.bmp", c.file.Build());
    // Plain --to rgb565 reads the rows straight into words; --to png reads the whole
    // picture first: both lay the alpha over the background.
    const RunResult raw = RunConvert(dir.path(), {"--to", "rgb565", "--background", "4080C0", "icon.bmp"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(LittleEndianWords(ReadBytes(dir / "icon.raw")), c.words);
    const RunResult png = RunConvert(dir.path(), {"--to", "png", "--background", "4080C0", "icon.bmp"});
    ASSERT_EQ(png.status, 0) << png.err;
    const FullPicture picture = DecodePng(ReadBytes(dir / "icon.png"), "icon.png", 0);
    std::vector<std::uint16_t> png_words;
    for (TColor c : picture.pixels) {
      png_words.push_back(std::uint16_t((RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | BlueOf(c) >> 3));
    }
    EXPECT_EQ(png_words, c.words);
  }
}

TEST(ConvertBmpAlpha, AniAndBmpTargetsKeepTheStoredColours) {
  TempDir dir;
  WriteBytes(dir / "icon.bmp", Bmp32(H::kV5, 3, kArgbMasks, 0xFF000000).Build());
  const RunResult ani = RunConvert(dir.path(), {"--to", "ani", "--background", "4080C0", "icon.bmp"});
  ASSERT_EQ(ani.status, 0) << ani.err;
  EXPECT_EQ(LittleEndianWords(ReadBytes(dir / "icon.ani")), (std::vector<std::uint16_t>{kRed, kGreen, kWhite}));
  const RunResult bmp = RunConvert(dir.path(), {"--to", "bmp", "--from", "bmp", "-o", "copy.bmp", "icon.bmp"});
  ASSERT_EQ(bmp.status, 0) << bmp.err;
  const Bytes copy = ReadBytes(dir / "copy.bmp");
  ASSERT_EQ(copy.size(), 54u + 12u);
  // Red, green, white as blue, green, red bytes.
  EXPECT_EQ(Bytes(copy.begin() + 54, copy.begin() + 63), (Bytes{0, 0, 255, 0, 255, 0, 255, 255, 255}));
}

TEST(ConvertBmpRefused, TheMessageSaysWhy) {
  TempDir dir;
  // OS/2's 64-byte info header, where compression 4 is 24-bit run-length data.
  BmpBuilder rle24;
  rle24.compression = 4;
  rle24.gap = 24;
  rle24.pixels = {0, 1};
  Bytes file = rle24.Build();
  file[14] = 64;
  WriteBytes(dir / "rle24.bmp", file);
  BmpBuilder planes;
  planes.planes = 3;
  planes.pixels = {0, 0, 0, 0};
  WriteBytes(dir / "planes.bmp", planes.Build());
  for (const char* to : {"ani", "png", "rgb565"}) {
    SCOPED_TRACE(to);
    const RunResult run = RunConvert(dir.path(), {"--to", to, "rle24.bmp", "planes.bmp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kelvane-convert: rle24.bmp: Bitmap image is not valid: compression 4 (RLE24) is not supported\n"
              "kelvane-convert: planes.bmp: Bitmap image is not valid: planes must be 1\n");
  }
}

}  // namespace
}  // namespace kelvane::test
