// The GIF reader: the first frame on its logical screen, colour tables, transparency
// over the background, interlaced rows; broken and oversized files are refused.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "gif_builder.h"
#include "gif_reader.h"
#include "refusals.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;

// TColor keeps red in the low byte and blue in the high one, as the table below shows: palette
// entry {10, 20, 30} is expected as 0x1E140A.
constexpr TColor kBackground = 0xFF8000;  // red 00, green 80, blue FF

using test::EncodeGif;
using test::GifFile;
using test::GifFrame;

TEST(GifReader, FirstFrameOnItsScreen) {
  struct Row {
    const char* what;
    GifFile file;
    int width, height;
    std::vector<TColor> expected;
  };
  // The builder writes this frame's rows in the four passes' order (0, 8; 4; 2, 6; 1, 3, 5, 7, 9),
  // so only a reader that puts each row back in its place gives the expected pixels.
  GifFile interlaced{.width = 2, .height = 10};
  interlaced.frames = {{.width = 2, .height = 10, .interlaced = true}};
  // Row y holds indexes {y % 4, 3 - y % 4}: row 5, for instance, is {1, 2}, expected as white then
  // 0x1E140A.
  for (int y = 0; y < 10; ++y) interlaced.frames[0].indexes.insert(interlaced.frames[0].indexes.end(), {y % 4, 3 - y % 4});
  std::vector<TColor> interlaced_expected;
  // The default global palette of GifFile, in TColor form.
  const TColor table[4] = {0x000000, 0xFFFFFF, 0x1E140A, 0x3264C8};
  for (int y = 0; y < 10; ++y) interlaced_expected.insert(interlaced_expected.end(), {table[y % 4], table[3 - y % 4]});

  // Each row pairs a file with the picture size and pixels expected, row by row from the top.
  const std::vector<Row> rows = {
      {"global colour table", {.width = 3, .height = 2, .frames = {{.width = 3, .height = 2, .indexes = {0, 1, 2, 3, 2, 1}}}},
       3, 2, {0x000000, 0xFFFFFF, 0x1E140A, 0x3264C8, 0x1E140A, 0xFFFFFF}},
      {"transparent index shows the background",
       {.width = 2, .height = 1, .transparent = 2, .frames = {{.width = 2, .indexes = {2, 3}}}},
       2, 1, {kBackground, 0x3264C8}},
      {"transparent index 0, the first entry, shows the background too",
       {.width = 2, .height = 1, .transparent = 0, .frames = {{.width = 2, .indexes = {0, 1}}}},
       2, 1, {kBackground, 0xFFFFFF}},
      {"the screen outside the frame shows the background",
       {.width = 3, .height = 3, .frames = {{.left = 1, .top = 1, .width = 2, .height = 1, .indexes = {1, 3}}}},
       3, 3, {kBackground, kBackground, kBackground, kBackground, 0xFFFFFF, 0x3264C8, kBackground, kBackground, kBackground}},
      {"a frame beyond the screen grows the picture",
       {.width = 1, .height = 1, .frames = {{.left = 1, .top = 0, .width = 1, .height = 2, .indexes = {1, 3}}}},
       2, 2, {kBackground, 0xFFFFFF, kBackground, 0x3264C8}},
      {"a local colour table wins",
       {.width = 2, .height = 1, .frames = {{.width = 2, .palette = {{1, 2, 3}, {4, 5, 6}}, .indexes = {1, 0}}}},
       2, 1, {0x060504, 0x030201}},
      {"an index beyond the table is black",
       {.width = 2, .height = 1, .frames = {{.width = 2, .palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, .indexes = {2, 3}}}},
       2, 1, {0x090807, 0x000000}},
      {"only the first frame",
       {.width = 2, .height = 1, .frames = {{.width = 2, .indexes = {1, 1}}, {.width = 2, .indexes = {2, 2}}}},
       2, 1, {0xFFFFFF, 0xFFFFFF}},
      {"interlaced rows in their places", interlaced, 2, 10, interlaced_expected},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The background colour passed here is what transparent pixels and the screen outside the
    // frame must show.
    const FullPicture p = DecodeGif(EncodeGif(r.file), "t.gif", kBackground);
    EXPECT_EQ(p.width, r.width);
    EXPECT_EQ(p.height, r.height);
    EXPECT_EQ(p.pixels, r.expected);
  }
}

// For a writer that keeps alpha: the transparent index and the screen outside the frame
// are transparent, every other pixel opaque, black ones too.
TEST(GifReader, PixelsWithTheirOpacity) {
  // Only the top row is covered by the frame, so the whole second row lies outside it and must
  // come out clear.
  const GifFile file{.width = 3, .height = 2, .transparent = 2,
                     .frames = {{.left = 0, .top = 0, .width = 3, .height = 1, .indexes = {0, 2, 3}}}};
  const RgbaPicture p = DecodeGifRgba(EncodeGif(file), "t.gif");
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 2);
  const Rgba8 clear{0, 0, 0, 0};
  // Index 0 is black but opaque, index 2 is the transparent one, and index 3 is {200, 100, 50}.
  EXPECT_EQ(p.pixels, (std::vector<Rgba8>{{0, 0, 0, 255}, clear, {200, 100, 50, 255}, clear, clear, clear}));
}

// Truncates a copy to its first keep bytes; keep is meant to be at most the size.
Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// A 1 x 1 file whose one frame claims to be width x height.
Bytes FrameOf(int width, int height) {
  // The default GifFile is a 1 x 1 GIF89a with a four-entry palette and no extension, so the image
  // descriptor starts right after the colour table.
  Bytes gif = EncodeGif({.frames = {{.indexes = {1}}}});
  // 6 bytes of signature, 7 of screen, 12 of colour table (4 entries), then the frame:
  // "," left, top, width, height (2 bytes each, little-endian).
  const std::size_t frame = 6 + 7 + 12;
  // Only the frame's size changes, so the screen stays 1 x 1: 9000 x 9000 is 81,000,000 pixels,
  // over the 67,108,864 limit, although both sides are under 32768.
  gif[frame + 5] = std::uint8_t(width);
  gif[frame + 6] = std::uint8_t(width >> 8);
  gif[frame + 7] = std::uint8_t(height);
  gif[frame + 8] = std::uint8_t(height >> 8);
  return gif;
}

TEST(GifReader, RefusesBrokenAndOversizedFiles) {
  // A 64 x 64 frame makes a file long enough that cutting it at half its size lands inside the
  // compressed pixels.
  GifFile big{.width = 64, .height = 64, .frames = {{.width = 64, .height = 64}}};
  for (int i = 0; i < 64 * 64; ++i) big.frames[0].indexes.push_back((i * 7 + i / 13) % 4);
  const Bytes good = EncodeGif(big);
  Bytes not_gif = good;
  // Replaces the 'G' of the signature, leaving the rest of the file intact.
  not_gif[0] = 'J';
  const std::vector<test::Refusal> rows = {
      {"empty file", {}, "Cannot read b.gif: not a valid GIF file: the file is empty"},
      {"not a GIF", not_gif, "Cannot read b.gif: not a valid GIF file: Data is not in GIF format"},
      {"cut short in the screen", Cut(good, 9), "Cannot read b.gif: not a valid GIF file: No screen descriptor detected"},
      {"cut short in the pixels", Cut(good, good.size() / 2),
       "Cannot read b.gif: not a valid GIF file: Failed to read from given file"},
      {"no picture", EncodeGif({.width = 4, .height = 4}), "Cannot read b.gif: not a valid GIF file: no picture in the file"},
      {"screen too wide", EncodeGif({.width = 40000, .height = 1, .frames = {{.indexes = {1}}}}),
       "Cannot read b.gif: its GIF picture of 40000 x 1 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"frame too large", FrameOf(9000, 9000),
       "Cannot read b.gif: its GIF picture of 9000 x 9000 pixels is larger than 32768 x 32768 or 67108864 pixels"},
  };
  // Each row's bytes are decoded as b.gif, and the call must throw with that row's message.
  test::ExpectRefusals(rows, [](const Bytes& b) { DecodeGif(b, "b.gif", 0); });
}

TEST(GifReader, ReadsAFileByItsName) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.gif", EncodeGif({.width = 2, .height = 1, .frames = {{.width = 2, .indexes = {3, 1}}}}));
  // Indexes 3 and 1 of the default palette are {200, 100, 50} and white.
  EXPECT_EQ(ReadGif(dir / "a.gif", 0).pixels, (std::vector<TColor>{0x3264C8, 0xFFFFFF}));
  // A name that does not exist is refused with the path in the message.
  EXPECT_EQ(MessageOf([&] { ReadGif(dir / "none.gif", 0); }), "Cannot open file " + (dir / "none.gif"));
}

}  // namespace
}  // namespace kelvane
