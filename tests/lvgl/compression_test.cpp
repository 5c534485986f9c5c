// LVGL's RLE and LZ4 blocks: the packets LVGL's converter writes, round trips, the
// decoders' refusals and the bound on what compressed bytes can give.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "compression.h"
#include "lvgl_fixtures.h"
#include "packing.h"
#include "test_support.h"

namespace kelvane::lvgl {
namespace {

using test::Bytes;
using test::MessageOf;

Bytes Repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
Bytes Join(std::vector<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Runs and changes mixed, so that both packets and the edge of 16 come up.
Bytes Mixed(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const std::size_t run = random() % 3 == 0 ? random() % 200 : 1 + random() % 3;
    bytes.insert(bytes.end(), std::min(run, size - bytes.size()), std::uint8_t(random() % 4));
  }
  return bytes;
}

TEST(Rle, PacketsAsLvglsConverterWritesThem) {
  struct Case {
    const char* what;
    Bytes data;
    int block;
    Bytes packed;
  };
  Bytes distinct;
  for (int i = 0; i < 120; ++i) distinct.push_back(std::uint8_t(i));
  const std::vector<Case> cases = {
      {"a run of 20, then three changes", Join({Repeat(20, 0xAA), {1, 2, 3}}), 1, {20, 0xAA, 0x83, 1, 2, 3}},
      {"a run of 15 stays literal", Join({Repeat(15, 7), {1}}), 1, Join({{0x90}, Repeat(15, 7), {1}})},
      {"a run of 16 is a run", Repeat(16, 7), 1, {16, 7}},
      {"runs stop at 127", Repeat(300, 0), 1, {127, 0, 127, 0, 46, 0}},
      {"two-byte blocks, the last padded", {1, 2, 1, 2, 9}, 2, {0x83, 1, 2, 1, 2, 9, 0}},
      {"four-byte blocks", Join({Repeat(16 * 4, 0x55)}), 4, {16, 0x55, 0x55, 0x55, 0x55}},
      // A padded last block never ends a run packet, LVGL's decoder would leave it out;
      // zeros pad it, so runs of zeros reach into it.
      {"a run into the padding leaves it a literal", Join({Repeat(40, 7), Repeat(33, 0)}), 2,
       {20, 7, 7, 16, 0, 0, 0x81, 0, 0}},
      {"a run shorter without it stays literal", Repeat(31, 0), 2, Join({{0x90}, Repeat(32, 0)})},
      // LVGL's converter would count 130 here and write 0x82: the packet stops at 127.
      {"literals stop at 127", Join({distinct, Repeat(10, 200)}), 1,
       Join({{0xFF}, distinct, Repeat(7, 200), {0x83}, Repeat(3, 200)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CompressRle(c.data, c.block), c.packed);
    EXPECT_EQ(DecompressRle(c.packed, c.block, c.data.size()), c.data);
  }
}

TEST(Rle, RoundTripsForEveryBlockSize) {
  for (int block = 1; block <= 4; ++block) {
    for (const std::size_t size : {0u, 1u, 5u, 127u, 128u, 1000u, 4099u}) {
      SCOPED_TRACE(std::to_string(block) + "-byte blocks, " + std::to_string(size) + " bytes");
      const Bytes data = Mixed(size, unsigned(size * 7 + std::size_t(block)));
      const Bytes packed = CompressRle(data, block);
      EXPECT_EQ(DecompressRle(packed, block, size), data);
      EXPECT_LE(size, MostDecompressedBytes(Compression::rle, packed.size(), block));
    }
  }
}

// LVGL 9.4's lv_rle_decompress, as it reads: packets fill an output of exactly size
// bytes; one that would run past the end by a block at most ends the decoding as a
// success, a literal packet giving the bytes that fit, a run packet all its blocks but
// the last, which it leaves as the buffer held them. Any other overrun, or a packet cut
// short, gives 0. Returns what it returns; out is filled with fill first, so that bytes
// it never writes show.
std::size_t LvglDecompress(const Bytes& in, std::size_t block, Bytes& out, std::size_t size, std::uint8_t fill) {
  out.assign(size, fill);
  std::size_t read = 0;
  std::size_t written = 0;
  while (read < in.size()) {
    const std::size_t control = in[read++];
    const std::size_t count = control & 0x7F;
    if (control & 0x80) {
      const std::size_t bytes = count * block;
      if (read + bytes > in.size()) return 0;
      if (written + bytes > size) {
        if (written + bytes > size + block) return 0;
        std::memcpy(out.data() + written, in.data() + read, size - written);
        return size;
      }
      std::memcpy(out.data() + written, in.data() + read, bytes);
      read += bytes;
      written += bytes;
    } else {
      if (read + block > in.size()) return 0;
      const bool past_end = written + count * block > size;
      if (past_end && written + count * block > size + block) return 0;
      for (std::size_t i = 0; i < (past_end ? count - 1 : count); ++i, written += block) {
        std::memcpy(out.data() + written, in.data() + read, block);
      }
      if (past_end) return size;
      read += block;
    }
  }
  return written;
}

// An icon: a small mark in the top-left corner, the rest transparent, so that the data
// of every format ends in a long run.
RgbaPicture Icon(int width, int height) {
  RgbaPicture picture = test::Gradient(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= (width + 3) / 4 || y >= (height + 3) / 4) picture.pixels[std::size_t(y * width + x)] = Rgba8{0, 0, 0, 0};
    }
  }
  return picture;
}

TEST(Rle, LvglsDecoderRestoresEveryByte) {
  struct Size {
    int width, height;
  };
  // Odd sizes leave rgb565a8's data half a block short of whole blocks.
  const std::vector<Size> sizes = {{25, 25}, {15, 15}, {45, 45}, {35, 1}, {41, 1}, {1, 1}, {3, 67}, {16, 8}, {64, 64}};
  for (const ColorFormatInfo& info : AllColorFormats()) {
    for (const Size size : sizes) {
      for (const bool icon : {true, false}) {
        SCOPED_TRACE(std::string(info.name) + ", " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                     (icon ? ", icon" : ", gradient"));
        const RgbaPicture picture = icon ? Icon(size.width, size.height) : test::Gradient(size.width, size.height);
        const Image image = PackImage(picture, {info.format, {0, 0, 0, 255}, false});
        const Bytes packed = CompressRle(image.data, RleBlockSize(info.format));
        for (const std::uint8_t fill : {0x00, 0xFF}) {
          Bytes out;
          ASSERT_EQ(LvglDecompress(packed, std::size_t(RleBlockSize(info.format)), out, image.data.size(), fill),
                    image.data.size());
          ASSERT_EQ(out, image.data);
        }
      }
    }
  }
}

TEST(Rle, RefusesBrokenStreams) {
  struct Case {
    const char* what;
    Bytes packed;
    int block;
    std::size_t size;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a literal packet cut short", {0x84, 1, 2}, 1, 4, "RLE data ends inside a packet"},
      {"a run without its block", {20, 1}, 2, 40, "RLE data ends inside a packet"},
      {"more than declared", {20, 1}, 1, 10, "RLE data gives more than the 10 bytes declared"},
      {"less than declared", {20, 1}, 1, 30, "RLE data gives 20 bytes where 30 are declared"},
      {"nothing", {}, 1, 3, "RLE data gives 0 bytes where 3 are declared"},
      // Only the last packet may reach into the padding of a block.
      {"padding before the end", {0x82, 1, 2, 3, 4, 0x81, 5, 6}, 2, 3, "RLE data gives more than the 3 bytes declared"},
      {"beyond the padding", {0x82, 1, 2, 3, 4}, 2, 2, "RLE data gives more than the 2 bytes declared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageOf([&] { DecompressRle(c.packed, c.block, c.size); }), c.message);
  }
}

TEST(Lz4, RoundTripsAndRefusesWrongSizes) {
  const Bytes data = Mixed(5000, 3);
  const Bytes packed = CompressLz4(data);
  EXPECT_LT(packed.size(), data.size());
  EXPECT_EQ(DecompressLz4(packed, data.size()), data);
  EXPECT_LE(data.size(), MostDecompressedBytes(Compression::lz4, packed.size(), 1));
  EXPECT_EQ(MessageOf([&] { DecompressLz4(packed, data.size() - 1); }),
            "LZ4 data is damaged or gives more than the 4999 bytes declared");
  EXPECT_EQ(MessageOf([&] { DecompressLz4(packed, data.size() + 1); }),
            "LZ4 data gives 5000 bytes where 5001 are declared");
  const Bytes cut(packed.begin(), packed.end() - 3);
  EXPECT_EQ(MessageOf([&] { DecompressLz4(cut, data.size()); }),
            "LZ4 data is damaged or gives more than the 5000 bytes declared");
}

TEST(Compression, BoundsHoldForTheMostCompressibleData) {
  const Bytes zeros(1 << 20, 0);
  for (int block = 1; block <= 4; ++block) {
    EXPECT_LE(zeros.size(), MostDecompressedBytes(Compression::rle, CompressRle(zeros, block).size(), block));
  }
  EXPECT_LE(zeros.size(), MostDecompressedBytes(Compression::lz4, CompressLz4(zeros).size(), 1));
}

}  // namespace
}  // namespace kelvane::lvgl
