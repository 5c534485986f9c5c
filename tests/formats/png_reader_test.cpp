// The PNG reader: every colour type and depth, interlaced or not, transparency over the
// background, 16-bit rounding, and the files it must refuse; its two ways of decoding
// (the data inflated whole, or a row at a time by libspng) giving the same pixels and
// the same messages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "picture_format_error.h"
#include "png_builder.h"
#include "png_chunk_order.h"
#include "png_reader.h"
#include "png_whole_stream.h"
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
  // Small enough for its data to be inflated whole (48 MB), were it there.
  const Bytes claims_4000 = WithSize(4000, 4000);
  const std::string result = test::InChild([&] {
    if (!test::LimitAddressSpace(std::uint64_t(30) << 20)) return std::string("setrlimit failed");
    return MessageOf([&] { DecodePng(bomb, "b.png", 0); }) + "|" +
           MessageOf([&] { DecodePng(claims_8192, "c.png", 0); }) + "|" +
           MessageOf([&] { DecodePng(claims_4000, "d.png", 0); });
  });
  EXPECT_EQ(result,
            "Cannot read b.png: its PNG picture of 100000 x 100000 pixels is larger than 32768 x 32768 or 67108864 pixels|"
            "Cannot read c.png: not a valid PNG file: IDAT stream too short|"
            "Cannot read d.png: not a valid PNG file: IDAT stream too short");
#endif
}

// Every row of a file, wanted up to a part of it, kept as pixels with their alpha:
// colour values as opaque pixels. With words_enough, opaque pixels are kept as their
// RGB565 words would show them (the low bits cut), as words given for them do.
class KeepingSink : public RowSink {
 public:
  KeepingSink(int less_wide, int less_high, bool words_enough)
      : less_wide_(less_wide), less_high_(less_high), words_enough_(words_enough) {}
  Wanted Start(int width, int height) override {
    return {std::max(1, width - less_wide_), std::max(1, height - less_high_), words_enough_};
  }
  void Take(int y, const Row& row) override {
    EXPECT_EQ(y, rows_given++);
    std::vector<Rgba8> given;
    if (row.form() == Row::Form::Rgba) given.assign(row.rgba().begin(), row.rgba().end());
    for (TColor c : row.colors()) given.push_back({RedOf(c), GreenOf(c), BlueOf(c), 255});
    for (std::uint16_t w : row.words()) {
      EXPECT_TRUE(words_enough_) << "words given where they are not enough";
      given.push_back({std::uint8_t(w >> 8 & 0xF8), std::uint8_t(w >> 3 & 0xFC), std::uint8_t(w << 3 & 0xF8), 255});
    }
    for (Rgba8& p : given) {
      if (words_enough_ && p.a == 255) p = {std::uint8_t(p.r & 0xF8), std::uint8_t(p.g & 0xFC), std::uint8_t(p.b & 0xF8), 255};
    }
    EXPECT_EQ(int(given.size()), row.width());
    pixels.insert(pixels.end(), given.begin(), given.end());
  }
  std::vector<Rgba8> pixels;
  int rows_given = 0;

 private:
  int less_wide_;
  int less_high_;
  bool words_enough_;
};

// What PngRows gives for the file, or its message.
std::string RowsOf(const std::string& name, PngDecoding decoding, int less_wide = 0, int less_high = 0,
                   bool words_enough = false) {
  KeepingSink sink(less_wide, less_high, words_enough);
  std::string message = MessageOf([&] {
    const std::unique_ptr<RowReader> reader = PngRows(name, decoding);
    reader->Open(sink);
    reader->Give(sink);
  });
  for (const Rgba8& p : sink.pixels) message += {char(p.r), char(p.g), char(p.b), char(p.a)};
  return message + "|" + std::to_string(sink.rows_given);
}

// The header of a file made by PngBuilder, as libspng reads it.
spng_ihdr HeaderOf(const Bytes& png) {
  auto at = [&](std::size_t i) { return std::uint32_t(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]; };
  return {at(16), at(20), png[24], png[25], png[26], png[27], png[28]};
}

struct Kind {
  int colour_type;
  int bit_depth;
  bool trns;
};

// Every colour type and depth, with tRNS where it may be; each made in several sizes,
// interlaced or not, every row filter used, the data split into small IDAT chunks, of
// random samples of which every third pixel is the first (the tRNS key).
std::vector<std::pair<std::string, PngBuilder>> GeneratedPngs() {
  const std::vector<Kind> kinds = {{0, 1, false}, {0, 2, true},  {0, 4, false},  {0, 8, false}, {0, 8, true},
                                   {0, 16, false}, {0, 16, true}, {2, 8, false},  {2, 8, true},  {2, 16, false},
                                   {2, 16, true},  {3, 1, false}, {3, 2, true},   {3, 4, false}, {3, 8, false},
                                   {3, 8, true},   {4, 8, false}, {4, 16, false}, {6, 8, false}, {6, 16, false}};
  std::vector<std::pair<std::string, PngBuilder>> pngs;
  std::uint32_t seed = 7;
  auto random = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const Kind& k : kinds) {
    for (auto [w, h] : {std::pair{1, 1}, {13, 11}, {37, 5}, {3, 17}}) {
      for (bool interlaced : {false, true}) {
        PngBuilder b;
        b.width = w;
        b.height = h;
        b.colour_type = k.colour_type;
        b.bit_depth = k.bit_depth;
        b.interlaced = interlaced;
        b.filter = -1;
        b.idat_bytes = 7;
        const std::uint32_t levels = k.colour_type == 3 ? std::min(1u << k.bit_depth, 200u) : 1u << k.bit_depth;
        for (int i = 0; i < w * h; ++i) {
          for (int c = 0; c < b.Channels(); ++c) {
            b.samples.push_back(i % 3 == 0 && i > 0 ? b.samples[std::size_t(c)] : random() % levels);
          }
        }
        if (k.colour_type == 3) {
          for (std::uint32_t e = 0; e < levels * 3; ++e) b.palette.push_back(std::uint8_t(random()));
          if (k.trns) {
            for (std::uint32_t e = 0; e < levels / 2 + 1; ++e) b.trns.push_back(std::uint8_t(random()));
          }
        } else if (k.trns) {
          for (int c = 0; c < b.Channels(); ++c) PngBuilder::Put16(b.trns, b.samples[std::size_t(c)]);
        }
        pngs.emplace_back("type " + std::to_string(k.colour_type) + ", " + std::to_string(k.bit_depth) + "-bit" +
                              (k.trns ? ", tRNS" : "") + ", " + std::to_string(w) + " x " + std::to_string(h) +
                              (interlaced ? ", interlaced" : ""),
                          b);
      }
    }
  }
  return pngs;
}

TEST(PngReader, BothWaysGiveTheSamePixels) {
  test::TempDir dir;
  for (const auto& [what, b] : GeneratedPngs()) {
    SCOPED_TRACE(what);
    const Bytes png = b.Build();
    PngWholeStream whole;
    ASSERT_TRUE(whole.Decode(png, HeaderOf(png))) << "left to the library";
    const FullPicture fast = DecodePng(png, "t.png", kBackground, PngDecoding::Fastest);
    const FullPicture slow = DecodePng(png, "t.png", kBackground, PngDecoding::RowByRow);
    ASSERT_EQ(fast.width, slow.width);
    ASSERT_EQ(fast.height, slow.height);
    ASSERT_EQ(fast.pixels, slow.pixels);
    test::WriteBytes(dir / "t.png", png);
    const std::string rows = RowsOf(dir / "t.png", PngDecoding::Fastest);
    ASSERT_EQ(rows, RowsOf(dir / "t.png", PngDecoding::RowByRow));
    ASSERT_EQ(rows.size(), std::size_t(b.width * b.height) * 4 + 1 + std::to_string(b.height).size());
    // A part of the picture: its rows cut as they are given; and words where they are
    // enough.
    ASSERT_EQ(RowsOf(dir / "t.png", PngDecoding::Fastest, 2, 3), RowsOf(dir / "t.png", PngDecoding::RowByRow, 2, 3));
    ASSERT_EQ(RowsOf(dir / "t.png", PngDecoding::Fastest, 0, 0, true),
              RowsOf(dir / "t.png", PngDecoding::RowByRow, 0, 0, true));
  }
}

// Files that the fast way leaves to the library, which decodes them or refuses them as
// it always has: the same pixels or the same message both ways.
TEST(PngReader, FilesLeftToTheLibraryDecodeAsBefore) {
  PngBuilder plain;
  plain.width = 9;
  plain.height = 4;
  plain.filter = -1;
  for (int i = 0; i < 9 * 4 * 3; ++i) plain.samples.push_back(std::uint32_t(i * 7 % 256));
  const Bytes raw = plain.RawData();
  Bytes longer = raw;  // one byte more than the rows
  longer.push_back(0);
  Bytes shorter = raw;  // one byte less
  shorter.pop_back();
  Bytes bad_filter = raw;
  bad_filter[0] = 5;
  Bytes trailing = PngBuilder::Compress(raw);  // bytes after the end of the stream
  trailing.insert(trailing.end(), {1, 2, 3});
  Bytes bad_adler = PngBuilder::Compress(raw);
  bad_adler.back() ^= 1;
  Bytes split = plain.Build();  // a private chunk between two IDAT chunks
  {
    PngBuilder b = plain;
    b.idat_bytes = 20;
    split = b.Build();
    const Bytes idat = {'I', 'D', 'A', 'T'};
    const auto second = std::search(split.begin() + 40, split.end(), idat.begin(), idat.end()) - 4;
    Bytes chunk;
    PngBuilder::Chunk(chunk, "prVt", {9});
    split.insert(second, chunk.begin(), chunk.end());
  }
  PngBuilder palette;  // index 3 of a palette of 2 entries
  palette.width = 4;
  palette.colour_type = 3;
  palette.palette = {10, 20, 30, 40, 50, 60};
  palette.samples = {0, 1, 3, 1};
  PngBuilder empty_idat = plain;
  const Bytes compressed = PngBuilder::Compress(raw);
  Bytes with_empty = empty_idat.Head();
  PngBuilder::Chunk(with_empty, "IDAT", compressed);
  PngBuilder::Chunk(with_empty, "IDAT", {});
  PngBuilder::Chunk(with_empty, "IEND", {});

  const std::vector<std::pair<const char*, Bytes>> files = {
      {"inflates to more than the rows", plain.BuildWithData(PngBuilder::Compress(longer))},
      {"inflates to less than the rows", plain.BuildWithData(PngBuilder::Compress(shorter))},
      {"an unknown row filter", plain.BuildWithData(PngBuilder::Compress(bad_filter))},
      {"bytes after the stream", plain.BuildWithData(trailing)},
      {"a damaged Adler-32", plain.BuildWithData(bad_adler)},
      {"IDAT chunks split by another", split},
      {"a palette index past the palette", palette.Build()},
      {"an empty IDAT chunk last", with_empty},
  };
  test::TempDir dir;
  for (const auto& [what, png] : files) {
    SCOPED_TRACE(what);
    PngWholeStream whole;
    EXPECT_FALSE(whole.Decode(png, HeaderOf(png))) << "taken by the fast way";
    std::string fast_message, slow_message;
    FullPicture fast, slow;
    fast_message = MessageOf([&] { fast = DecodePng(png, "b.png", kBackground, PngDecoding::Fastest); });
    slow_message = MessageOf([&] { slow = DecodePng(png, "b.png", kBackground, PngDecoding::RowByRow); });
    EXPECT_EQ(fast_message, slow_message);
    EXPECT_EQ(fast.pixels, slow.pixels);
    test::WriteBytes(dir / "b.png", png);
    EXPECT_EQ(RowsOf(dir / "b.png", PngDecoding::Fastest), RowsOf(dir / "b.png", PngDecoding::RowByRow));
  }
  // What today's decoding says of the stream's length and checksum.
  EXPECT_EQ(MessageOf([&] { DecodePng(files[1].second, "b.png", 0); }),
            "Cannot read b.png: not a valid PNG file: IDAT stream too short");
}

// png with a PLTE chunk of these entries put before its IEND chunk (after IDAT) or, with
// before_idat, after its first PLTE chunk.
Bytes WithSecondPalette(Bytes png, const Bytes& entries, bool before_idat) {
  Bytes chunk;
  PngBuilder::Chunk(chunk, "PLTE", entries);
  const std::string idat = "IDAT";
  const auto at = before_idat ? std::search(png.begin(), png.end(), idat.begin(), idat.end()) - 4 : png.end() - 12;
  png.insert(at, chunk.begin(), chunk.end());
  return png;
}

// PLTE must come before the image data, and once: a palette read after the rows would
// colour them one way when they are decoded whole and another a row at a time.
TEST(PngReader, RefusesAPaletteAfterTheDataOrTwice) {
  PngBuilder indexed;  // one red pixel
  indexed.colour_type = 3;
  indexed.palette = {255, 0, 0};
  indexed.samples = {0};
  PngBuilder rgb;  // a suggested palette is allowed before the data
  rgb.samples = {1, 2, 3};
  const Bytes black = {0, 0, 0};
  const std::string after = "Cannot read b.png: not a valid PNG file: a PLTE chunk after the image data";
  const std::string twice = "Cannot read b.png: not a valid PNG file: more than one PLTE chunk";
  const std::vector<test::Refusal> rows = {
      {"a second palette after the data", WithSecondPalette(indexed.Build(), black, false), after},
      {"a second palette before the data", WithSecondPalette(indexed.Build(), black, true), twice},
      {"an RGB picture's only palette after the data", WithSecondPalette(rgb.Build(), black, false), after},
      {"an RGB picture's second palette", WithSecondPalette(WithSecondPalette(rgb.Build(), black, true), black, true),
       twice},
  };
  for (const PngDecoding decoding : {PngDecoding::Fastest, PngDecoding::RowByRow}) {
    test::ExpectRefusals(rows, [&](const Bytes& b) { DecodePng(b, "b.png", 0, decoding); });
  }
  test::TempDir dir;
  for (const test::Refusal& r : rows) {
    SCOPED_TRACE(r.what);
    test::WriteBytes(dir / "b.png", r.bytes);
    const std::string fast = RowsOf(dir / "b.png", PngDecoding::Fastest);
    const std::string reason = r.message.substr(r.message.find(':'));
    EXPECT_TRUE(fast.starts_with("Cannot read " + (dir / "b.png") + reason)) << fast;
    EXPECT_EQ(fast, RowsOf(dir / "b.png", PngDecoding::RowByRow));
  }
  EXPECT_EQ(DecodePng(WithSecondPalette(rgb.Build(), black, true), "b.png", 0).pixels, std::vector<TColor>{0x030201});
  // The row reader's decoder reads a few bytes at a time: a chunk's header may come in
  // pieces.
  for (const test::Refusal& r : rows) {
    SCOPED_TRACE(r.what);
    PngChunkOrder whole, piecemeal;
    whole.Take(r.bytes);
    for (const std::uint8_t byte : r.bytes) piecemeal.Take({&byte, 1});
    ASSERT_NE(whole.fault(), nullptr);
    EXPECT_TRUE(r.message.ends_with(whole.fault()));
    EXPECT_STREQ(whole.fault(), piecemeal.fault());
  }
}

// png with a chunk put before its first IDAT chunk or, with after_idat, before IEND.
Bytes WithChunk(Bytes png, const std::string& type, const Bytes& data, bool after_idat) {
  Bytes chunk;
  PngBuilder::Chunk(chunk, type, data);
  const std::string idat = "IDAT";
  const auto at = after_idat ? png.end() - 12 : std::search(png.begin(), png.end(), idat.begin(), idat.end()) - 4;
  png.insert(at, chunk.begin(), chunk.end());
  return png;
}

// An empty eXIf chunk holds no EXIF data: the file reads as one without it, whole or as
// rows, both ways; a damaged one still fails on its checksum. The row reader reads its
// file 64 KiB at a time, so a chunk's 12 bytes may be split between two reads.
TEST(PngReader, AnEmptyExifChunkIsNone) {
  const Bytes good = Gradient(16, 16);
  const std::vector<TColor> pixels = DecodePng(good, "t.png", 0).pixels;
  Bytes large_text(65536 - 33 - 12 - 5, 'x');  // the eXIf chunk after it from byte 65531
  large_text[3] = 0;
  struct Case {
    const char* what;
    Bytes png;
  };
  const std::vector<Case> cases = {
      {"before the data", WithChunk(good, "eXIf", {}, false)},
      {"after the data", WithChunk(good, "eXIf", {}, true)},
      {"split between two reads", WithChunk(WithChunk(good, "tEXt", large_text, false), "eXIf", {}, false)},
      {"with an EXIF chunk elsewhere", WithChunk(WithChunk(good, "eXIf", {}, false), "eXIf",
                                                 {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, false)},
  };
  test::TempDir dir;
  test::WriteBytes(dir / "g.png", good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(dir / "t.png", c.png);
    for (const PngDecoding decoding : {PngDecoding::Fastest, PngDecoding::RowByRow}) {
      EXPECT_EQ(MessageOf([&] { EXPECT_EQ(DecodePng(c.png, "t.png", 0, decoding).pixels, pixels); }), "");
      const std::string rows = RowsOf(dir / "t.png", decoding);
      EXPECT_TRUE(rows == RowsOf(dir / "g.png", decoding)) << rows.substr(0, rows.find('\0'));
    }
  }
  EXPECT_EQ(MessageOf([&] { DecodePng(WithBadChecksum(cases[0].png, "eXIf"), "t.png", 0); }),
            "Cannot read t.png: not a valid PNG file: invalid chunk checksum");
}

// The refusals above, through the row reader: the same message both ways.
TEST(PngReader, RowsRefuseBrokenFilesAlikeBothWays) {
  test::TempDir dir;
  const Bytes good = Gradient(16, 16);
  Bytes bad_crc = good;
  bad_crc[29] ^= 1;
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"bomb", WithSize(100000, 100000)},
      {"width 0", WithSize(0, 5)},
      {"damaged header checksum", bad_crc},
      {"damaged tRNS checksum", WithBadChecksum(WithTrns(), "tRNS")},
      {"damaged private chunk", WithBadChecksum(WithPrivateChunk(good), "prVt")},
      {"damaged IDAT checksum", WithBadChecksum(good, "IDAT")},
      {"cut short in the pixels", Cut(good, good.size() - 40)},
      {"cut short before IEND", Cut(good, good.size() - 12)},
      {"pixels missing", WithSize(16, 16)},
  };
  for (const auto& [what, png] : files) {
    SCOPED_TRACE(what);
    test::WriteBytes(dir / "b.png", png);
    const std::string fast = RowsOf(dir / "b.png", PngDecoding::Fastest);
    EXPECT_TRUE(fast.starts_with("Cannot read")) << fast;
    EXPECT_EQ(fast, RowsOf(dir / "b.png", PngDecoding::RowByRow));
  }
}

}  // namespace
}  // namespace kelvane
