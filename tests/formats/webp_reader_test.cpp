// The WebP reader: lossless pixels exactly, alpha over the background, lossy pictures,
// an animation's first frame; broken and oversized files are refused.
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "errors.h"
#include "refusals.h"
#include "test_support.h"
#include "webp_reader.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;

constexpr TColor kBackground = 0xFF8000;  // red 00, green 80, blue FF

Bytes Take(std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, data + size);
  WebPFree(data);
  return bytes;
}

Bytes Lossless(int w, int h, const Bytes& rgba) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
  return Take(out, size);
}

Bytes Lossy(int w, int h, const Bytes& rgba, float quality) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeRGBA(rgba.data(), w, h, w * 4, quality, &out);
  return Take(out, size);
}

// An animation of these frames (RGBA, w x h each), losslessly coded.
Bytes Animation(int w, int h, const std::vector<Bytes>& frames) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (const Bytes& rgba : frames) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = w;
    picture.height = h;
    WebPPictureImportRGBA(&picture, rgba.data(), w * 4);
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  Bytes bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return bytes;
}

// Three pixels: opaque, transparent, green at alpha 128 (see the PNG reader's tests
// for the blend's arithmetic).
const Bytes kRgba = {1, 2, 3, 255, 9, 9, 9, 0, 0, 255, 0, 128};
const std::vector<TColor> kExpected = {0x030201, kBackground, 0x7FC000};

TEST(WebpReader, LosslessPixelsExactlyOverTheBackground) {
  const FullPicture p = DecodeWebp(Lossless(3, 1, kRgba), "t.webp", kBackground);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 1);
  EXPECT_EQ(p.pixels, kExpected);
}

// For a writer that keeps alpha: the same pixels with their opacity. The encoder may
// change the colour under a transparent pixel, so only its alpha is compared.
TEST(WebpReader, LosslessPixelsWithTheirOpacity) {
  const RgbaPicture p = DecodeWebpRgba(Lossless(3, 1, kRgba), "t.webp");
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 1);
  EXPECT_EQ(p.pixels[0], (Rgba8{1, 2, 3, 255}));
  EXPECT_EQ(p.pixels[1].a, 0);
  EXPECT_EQ(p.pixels[2], (Rgba8{0, 255, 0, 128}));
}

TEST(WebpReader, LossyPicturesKeepTheirSizeAndColours) {
  // A flat colour comes back within a few levels; a transparent part (its alpha is
  // always coded losslessly) shows the background exactly.
  Bytes rgba;
  for (int i = 0; i < 24 * 16; ++i) rgba.insert(rgba.end(), {100, 150, 200, std::uint8_t(i < 24 * 8 ? 255 : 0)});
  const FullPicture p = DecodeWebp(Lossy(24, 16, rgba, 90), "t.webp", kBackground);
  ASSERT_EQ(p.width, 24);
  ASSERT_EQ(p.height, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      const TColor c = p.At(x, y);
      if (y >= 8) {
        EXPECT_EQ(c, kBackground);
      } else {
        EXPECT_NEAR(RedOf(c), 100, 3);
        EXPECT_NEAR(GreenOf(c), 150, 3);
        EXPECT_NEAR(BlueOf(c), 200, 3);
      }
    }
  }
}

TEST(WebpReader, FirstFrameOfAnAnimation) {
  const Bytes second = {50, 60, 70, 255, 50, 60, 70, 255, 50, 60, 70, 255};
  const FullPicture p = DecodeWebp(Animation(3, 1, {kRgba, second}), "a.webp", kBackground);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.pixels, kExpected);
}

// A lossless file whose header claims 16384 x 16384 pixels: its 14-bit sizes (less
// one) follow the signature byte 2F at offset 20.
Bytes Huge() {
  Bytes webp = Lossless(3, 1, kRgba);
  std::uint32_t bits = std::uint32_t(webp[21]) | std::uint32_t(webp[22]) << 8 | std::uint32_t(webp[23]) << 16 |
                       std::uint32_t(webp[24]) << 24;
  bits |= 0x0FFFFFFF;
  for (int i = 0; i < 4; ++i) webp[21 + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
  return webp;
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

TEST(WebpReader, RefusesBrokenAndOversizedFiles) {
  Bytes big;
  for (int i = 0; i < 64 * 64; ++i) big.insert(big.end(), {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i / 7), 255});
  const Bytes lossless = Lossless(64, 64, big);
  const Bytes lossy = Lossy(64, 64, big, 80);
  Bytes not_webp = lossless;
  not_webp[8] = 'X';
  const std::vector<test::Refusal> rows = {
      {"empty file", {}, "Cannot read b.webp: not a valid WebP file: the file is empty"},
      {"not a WebP", not_webp, "Cannot read b.webp: not a valid WebP file: corrupt data"},
      {"lossless, cut short", Cut(lossless, lossless.size() / 2), "Cannot read b.webp: not a valid WebP file: the file ends early"},
      {"lossy, cut short", Cut(lossy, lossy.size() / 2), "Cannot read b.webp: not a valid WebP file: the file ends early"},
      {"too many pixels", Huge(),
       "Cannot read b.webp: its WebP picture of 16384 x 16384 pixels is larger than 32768 x 32768 or 67108864 pixels"},
  };
  test::ExpectRefusals(rows, [](const Bytes& b) { DecodeWebp(b, "b.webp", 0); });
}

TEST(WebpReader, ReadsAFileByItsName) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.webp", Lossless(3, 1, kRgba));
  EXPECT_EQ(ReadWebp(dir / "a.webp", kBackground).pixels, kExpected);
  EXPECT_EQ(MessageOf([&] { ReadWebp(dir / "none.webp", 0); }), "Cannot open file " + (dir / "none.webp"));
}

}  // namespace
}  // namespace kelvane
