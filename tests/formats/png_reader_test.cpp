// The PNG reader: every colour type and depth, interlaced or not, transparency over the
// background, 16-bit rounding, and the files it must refuse.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "picture_format_error.h"
#include "png_builder.h"
#include "png_reader.h"
#include "refusals.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;
using test::PngBuilder;

// A background whose three channels differ, so that a channel taken from the wrong
// place shows.
constexpr TColor kBackground = 0xFF8000;  // red 00, green 80, blue FF

struct PngCase {
  const char* what;
  int colour_type;
  int bit_depth;
  std::vector<std::vector<std::uint32_t>> levels;  // the samples of each distinct pixel
  std::vector<TColor> expected;                    // what each becomes
  Bytes palette = {};
  Bytes trns = {};
};

const std::vector<PngCase> kCases = {
    {"grey 1-bit", 0, 1, {{0}, {1}}, {0x000000, 0xFFFFFF}},
    {"grey 2-bit, levels times 85", 0, 2, {{1}, {2}, {3}}, {0x555555, 0xAAAAAA, 0xFFFFFF}},
    {"grey 4-bit, levels times 17", 0, 4, {{1}, {10}}, {0x111111, 0xAAAAAA}},
    {"grey 8-bit", 0, 8, {{0x12}, {0xFE}}, {0x121212, 0xFEFEFE}},
    // 0x0080 rounds down, 0x0081 up; 0x01FF gives 2 where its high byte says 1.
    {"grey 16-bit rounded", 0, 16, {{0x0080}, {0x0081}, {0x01FF}}, {0x000000, 0x010101, 0x020202}},
    {"grey 8-bit, tRNS key", 0, 8, {{0x12}, {0x13}}, {kBackground, 0x131313}, {}, {0x00, 0x12}},
    {"grey 16-bit, tRNS key", 0, 16, {{0x1234}, {0x1235}}, {kBackground, 0x121212}, {}, {0x12, 0x34}},
    // 200 at alpha 128 over 00 80 FF: (200 * 128 + b * 127 + 127) / 255 = 100, 164, 227.
    {"grey + alpha 8-bit", 4, 8, {{200, 255}, {200, 0}, {200, 128}}, {0xC8C8C8, kBackground, 0xE3A464}},
    // Alpha 0x8080 rounds to 128: black at half over the background.
    {"grey + alpha 16-bit", 4, 16, {{0xC8C8, 0xFFFF}, {0x0000, 0x8080}}, {0xC8C8C8, 0x7F4000}},
    {"palette 1-bit, entry 0 transparent", 3, 1, {{0}, {1}}, {kBackground, 0x3C3228},
     {10, 20, 30, 40, 50, 60}, {0}},
    // Entry 2 has no tRNS byte: opaque.
    {"palette 2-bit, tRNS shorter than PLTE", 3, 2, {{0}, {1}, {2}}, {0x1E140A, 0x9D5914, 0x4B4137},
     {10, 20, 30, 40, 50, 60, 55, 65, 75}, {255, 128}},
    {"palette 4-bit", 3, 4, {{15}, {1}}, {0x030201, 0x060504}, {0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 1, 2, 3}},
    {"palette 8-bit", 3, 8, {{0}, {1}}, {0x332211, 0xCCBBAA}, {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC}},
    {"RGB 8-bit", 2, 8, {{1, 2, 3}, {250, 128, 7}}, {0x030201, 0x0780FA}},
    {"RGB 16-bit rounded", 2, 16, {{0x01FF, 0x0080, 0xFFFF}, {0x8000, 0x1234, 0x0081}}, {0xFF0002, 0x011280}},
    {"RGB 8-bit, tRNS key", 2, 8, {{1, 2, 3}, {1, 2, 4}}, {kBackground, 0x040201}, {}, {0, 1, 0, 2, 0, 3}},
    // Green at alpha 128 over 00 80 FF: 0, (255 * 128 + 128 * 127 + 127) / 255 = 192, 127.
    {"RGBA 8-bit", 6, 8, {{255, 0, 0, 255}, {255, 0, 0, 0}, {0, 255, 0, 128}}, {0x0000FF, kBackground, 0x7FC000}},
    // Channels 255, 1, 127 at alpha 64 (each rounded from 16 bits), then composited.
    {"RGBA 16-bit", 6, 16, {{0xFFFF, 0x0100, 0x7FFF, 0x4000}, {0, 0, 0, 0xFFFF}}, {0xDF6040, 0x000000}},
};

// An 11 x 7 picture of the case's pixels in a pattern that differs from row to row, so
// that a pixel of an interlaced pass put in the wrong place shows.
constexpr int kWidth = 11;
constexpr int kHeight = 7;
std::size_t PatternAt(int x, int y, std::size_t n) { return std::size_t(x + 3 * y) % n; }

PngBuilder BuilderFor(const PngCase& c, bool interlaced) {
  PngBuilder b;
  b.width = kWidth;
  b.height = kHeight;
  b.colour_type = c.colour_type;
  b.bit_depth = c.bit_depth;
  b.interlaced = interlaced;
  b.palette = c.palette;
  b.trns = c.trns;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto& level = c.levels[PatternAt(x, y, c.levels.size())];
      b.samples.insert(b.samples.end(), level.begin(), level.end());
    }
  }
  return b;
}

TEST(PngReader, EveryColourTypeAndDepthInterlacedOrNot) {
  for (const PngCase& c : kCases) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (interlaced ? ", interlaced" : ""));
      const FullPicture p = DecodePng(BuilderFor(c, interlaced).Build(), "t.png", kBackground);
      ASSERT_EQ(p.width, kWidth);
      ASSERT_EQ(p.height, kHeight);
      ASSERT_EQ(p.pixels.size(), std::size_t(kWidth * kHeight));
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          ASSERT_EQ(p.At(x, y), c.expected[PatternAt(x, y, c.expected.size())]) << "at " << x << ", " << y;
        }
      }
    }
  }
}

// Interlaced pictures narrower and shorter than an 8 x 8 block leave passes empty.
TEST(PngReader, InterlacedPicturesWithEmptyPasses) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 2}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    PngBuilder b;
    b.width = w;
    b.height = h;
    b.interlaced = true;
    for (int i = 0; i < w * h; ++i) b.samples.insert(b.samples.end(), {std::uint32_t(i), 7, 200});
    const FullPicture p = DecodePng(b.Build(), "t.png", 0);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(p.pixels[std::size_t(i)], RGB(std::uint8_t(i), 7, 200));
  }
}

// Some encoders store all the data in one IDAT chunk: the limits on the chunks a
// decoder keeps (text, profiles) must not apply to it.
TEST(PngReader, OneLargeDataChunk) {
  PngBuilder b;
  b.width = 700;
  b.height = 700;
  std::uint32_t seed = 1;
  for (int i = 0; i < 700 * 700 * 3; ++i) {
    seed = seed * 1103515245u + 12345u;
    b.samples.push_back(seed >> 24);  // noise: incompressible
  }
  const Bytes png = b.Build();
  ASSERT_GT(png.size(), std::size_t(1400000));
  const FullPicture p = DecodePng(png, "big.png", 0);
  EXPECT_EQ(p.At(699, 699), RGB(std::uint8_t(b.samples[b.samples.size() - 3]),
                                std::uint8_t(b.samples[b.samples.size() - 2]), std::uint8_t(b.samples.back())));
}

TEST(PngReader, ReadsAFileByItsName) {
  test::TempDir dir;
  PngBuilder b;
  b.width = 2;
  b.samples = {1, 2, 3, 4, 5, 6};
  // Named .bmp: the reader goes by what it is told the file is, never by its name.
  test::WriteBytes(dir / "photo.bmp", b.Build());
  const FullPicture p = ReadPng(dir / "photo.bmp", 0);
  EXPECT_EQ(p.pixels, (std::vector<TColor>{0x030201, 0x060504}));
  EXPECT_EQ(MessageOf([&] { ReadPng(dir / "missing.png", 0); }), "Cannot open file " + (dir / "missing.png"));
  EXPECT_EQ(MessageOf([&] { ReadPng(dir.path(), 0); }), "Cannot open file " + dir.path());
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

Bytes WithSize(std::uint32_t w, std::uint32_t h) {
  PngBuilder b;
  b.width = int(w);
  b.height = int(h);
  PngBuilder small;  // a few bytes of data, far fewer than the picture needs
  small.width = 4;
  small.samples.assign(12, 0);
  return b.BuildWithData(PngBuilder::Compress(small.RawData()));
}

Bytes Gradient(int w, int h) {
  PngBuilder b;
  b.width = w;
  b.height = h;
  for (int i = 0; i < w * h; ++i) b.samples.insert(b.samples.end(), {std::uint32_t(i % 256), 1, 2});
  return b.Build();
}

// png with the checksum of its first chunk of this type damaged.
Bytes WithBadChecksum(Bytes png, const std::string& type) {
  const auto at = std::search(png.begin(), png.end(), type.begin(), type.end());
  const std::size_t start = std::size_t(at - png.begin()) - 4;  // the chunk's length field
  const std::size_t length = std::size_t(png[start]) << 24 | std::size_t(png[start + 1]) << 16 |
                             std::size_t(png[start + 2]) << 8 | png[start + 3];
  png[start + 8 + length] ^= 0x40;  // the checksum's first byte
  return png;
}

// png with a private ancillary chunk ("prVt": lower-case first letter) before IEND.
Bytes WithPrivateChunk(Bytes png) {
  Bytes chunk;
  PngBuilder::Chunk(chunk, "prVt", {1, 2, 3});
  png.insert(png.end() - 12, chunk.begin(), chunk.end());
  return png;
}

// A 2 x 1 palette picture whose second entry is half transparent.
Bytes WithTrns() {
  PngBuilder b;
  b.width = 2;
  b.colour_type = 3;
  b.palette = {10, 20, 30, 40, 50, 60};
  b.trns = {255, 128};
  b.samples = {0, 1};
  return b.Build();
}

// The same chunks with their checksums intact are read: tRNS makes the second pixel half
// transparent, over black here; the private chunk is passed over.
TEST(PngReader, ReadsIntactAncillaryChunks) {
  const FullPicture p = DecodePng(WithTrns(), "t.png", RGB(0, 0, 0));
  ASSERT_EQ(p.pixels.size(), 2u);
  EXPECT_EQ(p.pixels[0], RGB(10, 20, 30));
  EXPECT_TRUE(RedOf(p.pixels[1]) >= 19 && RedOf(p.pixels[1]) <= 21) << p.pixels[1];
  EXPECT_EQ(DecodePng(WithPrivateChunk(Gradient(16, 16)), "t.png", 0).pixels, DecodePng(Gradient(16, 16), "t.png", 0).pixels);
}

TEST(PngReader, RefusesHostileAndBrokenFiles) {
  const Bytes good = Gradient(16, 16);
  const std::size_t idat_end = good.size() - 12;  // IEND is the last 12 bytes
  Bytes bad_crc = good;
  bad_crc[29] ^= 1;  // IHDR's checksum
  Bytes not_png = good;
  not_png[1] = 'X';
  const std::vector<test::Refusal> rows = {
      {"a bomb: 100,000 x 100,000 in a few bytes", WithSize(100000, 100000),
       "Cannot read b.png: its PNG picture of 100000 x 100000 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"one side too long", WithSize(32769, 1),
       "Cannot read b.png: its PNG picture of 32769 x 1 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"too many pixels", WithSize(8193, 8192),
       "Cannot read b.png: its PNG picture of 8193 x 8192 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"width 0", WithSize(0, 5), "Cannot read b.png: not a valid PNG file: invalid image width"},
      {"empty file", {}, "Cannot read b.png: not a valid PNG file: the file is empty"},
      {"not a PNG", not_png, "Cannot read b.png: not a valid PNG file: invalid signature"},
      {"damaged header checksum", bad_crc, "Cannot read b.png: not a valid PNG file: invalid chunk checksum"},
      // Ancillary chunks, which the library would otherwise drop without a word.
      {"damaged tRNS checksum", WithBadChecksum(WithTrns(), "tRNS"), "Cannot read b.png: not a valid PNG file: invalid chunk checksum"},
      {"damaged checksum of a private chunk", WithBadChecksum(WithPrivateChunk(good), "prVt"),
       "Cannot read b.png: not a valid PNG file: invalid chunk checksum"},
      {"cut short in the header", Cut(good, 20), "Cannot read b.png: not a valid PNG file: end of stream"},
      {"cut short in the pixels", Cut(good, idat_end - 30), "Cannot read b.png: not a valid PNG file: end of stream"},
      {"cut short before IEND", Cut(good, idat_end), "Cannot read b.png: not a valid PNG file: end of stream"},
      {"pixels missing", WithSize(16, 16), "Cannot read b.png: not a valid PNG file: IDAT stream too short"},
  };
  test::ExpectRefusals(rows, [](const Bytes& b) { DecodePng(b, "b.png", 0); });
}

// The bomb is refused from its header, and a file that claims a large picture but
// holds two rows fails without taking the picture's memory: both fit in 30 MB of
// address space more than the process already has.
TEST(PngReader, HostileFilesTakeNoPictureMemory) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory in the address space";
#else
  const Bytes bomb = WithSize(100000, 100000);
  const Bytes claims_8192 = WithSize(8192, 8192);
  const std::string result = test::InChild([&] {
    if (!test::LimitAddressSpace(std::uint64_t(30) << 20)) return std::string("setrlimit failed");
    return MessageOf([&] { DecodePng(bomb, "b.png", 0); }) + "|" +
           MessageOf([&] { DecodePng(claims_8192, "c.png", 0); });
  });
  EXPECT_EQ(result,
            "Cannot read b.png: its PNG picture of 100000 x 100000 pixels is larger than 32768 x 32768 or 67108864 pixels|"
            "Cannot read c.png: not a valid PNG file: IDAT stream too short");
#endif
}

}  // namespace
}  // namespace kelvane
