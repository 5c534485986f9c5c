// The JPEG reader: baseline, progressive and greyscale files give exactly the pixels
// that libjpeg-turbo's own djpeg gives; broken and oversized files are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include "errors.h"
#include "jpeg_builder.h"
#include "jpeg_reader.h"
#include "refusals.h"
#include "rows.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;

using test::EncodeJpeg;
using test::JpegOptions;

// The picture djpeg writes for these bytes, as colour values (a PGM's grey level
// repeated in all three channels).
// options: more of djpeg's options, such as "-scale 1/4".
std::vector<TColor> DjpegPixels(const Bytes& jpeg, const std::string& options = "") {
  test::TempDir dir;
  test::WriteBytes(dir / "in.jpg", jpeg);
  const std::string command = "djpeg -ppm " + options + " -outfile " + (dir / "out.pnm") + " " + (dir / "in.jpg");
  if (std::system(command.c_str()) != 0) return {};
  const Bytes pnm = test::ReadBytes(dir / "out.pnm");
  // "P6\n37 23\n255\n" then the samples (P5 for grey).
  std::size_t at = 0;
  int newlines = 0;
  while (at < pnm.size() && newlines < 3) newlines += pnm[at++] == '\n';
  const bool grey = pnm[1] == '5';
  std::vector<TColor> pixels;
  for (; at < pnm.size(); at += grey ? 1 : 3) {
    pixels.push_back(grey ? RGB(pnm[at], pnm[at], pnm[at]) : RGB(pnm[at], pnm[at + 1], pnm[at + 2]));
  }
  return pixels;
}

TEST(JpegReader, GivesDjpegsPixels) {
  struct Row {
    const char* what;
    JpegOptions options;
  };
  const std::vector<Row> rows = {
      {"baseline, colour 4:2:0", {}},
      {"baseline, colour 4:4:4", {.full_colour = true}},
      {"progressive, colour", {.progressive = true}},
      {"baseline, greyscale", {.grey = true}},
      {"progressive, greyscale", {.grey = true, .progressive = true}},
      {"one row, one column", {.width = 1, .height = 1, .quality = 50}},
      {"wider than a few blocks, odd", {.width = 101, .height = 3, .progressive = true, .quality = 30}},
      // The most scans read: as many as cjpeg's and jpegtran's scan scripts may hold.
      {"100 scans", {.quality = 95, .scans = 100}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Bytes jpeg = EncodeJpeg(r.options);
    const FullPicture p = DecodeJpeg(jpeg, "t.jpg", 0xFFFFFF);
    EXPECT_EQ(p.width, r.options.width);
    EXPECT_EQ(p.height, r.options.height);
    const std::vector<TColor> expected = DjpegPixels(jpeg);
    ASSERT_EQ(expected.size(), std::size_t(r.options.width * r.options.height)) << "djpeg failed";
    EXPECT_EQ(p.pixels, expected);
  }
}

// A flat mid-grey block is coded exactly: its one coefficient is 0.
TEST(JpegReader, FlatGreyIsExact) {
  const FullPicture p = DecodeJpeg(EncodeJpeg({.width = 16, .height = 8, .grey = true, .level = 128}), "g.jpg", 0);
  EXPECT_EQ(p.pixels, std::vector<TColor>(16 * 8, 0x808080));
}

// The byte where the start-of-frame segment (FF C0 baseline, FF C2 progressive) begins.
std::size_t FrameStart(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i;
  }
  return 0;
}

Bytes WithSize(Bytes jpeg, int width, int height) {
  const std::size_t sof = FrameStart(jpeg);
  // FF C0, length (2), precision (1), height (2), width (2): big-endian.
  jpeg[sof + 5] = std::uint8_t(height >> 8);
  jpeg[sof + 6] = std::uint8_t(height);
  jpeg[sof + 7] = std::uint8_t(width >> 8);
  jpeg[sof + 8] = std::uint8_t(width);
  return jpeg;
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

TEST(JpegReader, RefusesBrokenAndOversizedFiles) {
  const Bytes good = EncodeJpeg({.width = 64, .height = 64});
  const Bytes progressive = EncodeJpeg({.width = 64, .height = 64, .progressive = true});
  Bytes not_jpeg = good;
  not_jpeg[1] = 0x00;
  const std::vector<test::Refusal> rows = {
      {"empty file", {}, "Cannot read b.jpg: not a valid JPEG file: the file is empty"},
      {"not a JPEG", not_jpeg, "Cannot read b.jpg: not a valid JPEG file: Not a JPEG file: starts with 0xff 0x00"},
      {"cut short in the header", Cut(good, 100), "Cannot read b.jpg: not a valid JPEG file: Premature end of JPEG file"},
      {"cut short in the pixels", Cut(good, good.size() / 2),
       "Cannot read b.jpg: not a valid JPEG file: Premature end of JPEG file"},
      {"progressive, cut short", Cut(progressive, progressive.size() / 2),
       "Cannot read b.jpg: not a valid JPEG file: Premature end of JPEG file"},
      {"one side too long", WithSize(good, 40000, 16),
       "Cannot read b.jpg: its JPEG picture of 40000 x 16 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"too many pixels, progressive", WithSize(progressive, 20000, 20000),
       "Cannot read b.jpg: its JPEG picture of 20000 x 20000 pixels is larger than 32768 x 32768 or 67108864 pixels"},
      {"size 0", WithSize(good, 0, 16), "Cannot read b.jpg: not a valid JPEG file: Empty JPEG image (DNL not supported)"},
      // 8192 x 8192 pixels are 1,048,576 blocks: at least 131,072 bytes.
      {"progressive, too short for its size", WithSize(progressive, 8192, 8192),
       "Cannot read b.jpg: not a valid JPEG file: too short for a picture of 8192 x 8192 pixels"},
      {"claims more rows than it holds", WithSize(good, 64, 4000),
       "Cannot read b.jpg: not a valid JPEG file: Corrupt JPEG data: premature end of data segment"},
      // Each scan is a pass over the whole picture, however few bytes it takes.
      {"101 scans", EncodeJpeg({.width = 64, .height = 64, .scans = 101}),
       "Cannot read b.jpg: not a valid JPEG file: more than 100 progressive scans"},
      {"2090 scans", EncodeJpeg({.width = 64, .height = 64, .scans = 2090}),
       "Cannot read b.jpg: not a valid JPEG file: more than 100 progressive scans"},
  };
  test::ExpectRefusals(rows, [](const Bytes& b) { DecodeJpeg(b, "b.jpg", 0); });
}

TEST(JpegReader, ReadsAFileByItsName) {
  test::TempDir dir;
  test::WriteBytes(dir / "grey.png", EncodeJpeg({.width = 8, .height = 8, .grey = true, .level = 128}));
  EXPECT_EQ(ReadJpeg(dir / "grey.png", 0).pixels, std::vector<TColor>(64, 0x808080));
  EXPECT_EQ(MessageOf([&] { ReadJpeg(dir / "none.jpg", 0); }), "Cannot open file " + (dir / "none.jpg"));
}

// A sink that asks for the picture shrunk by factor and keeps all it is given.
class ShrinkingSink : public RowSink {
 public:
  explicit ShrinkingSink(int factor) : factor_(factor) {}
  int ShrinkFactor(int, int) override { return factor_; }
  Wanted Start(int width, int height) override {
    size = {width, height};
    return {width, height, false};
  }
  void Take(int, const Row& row) override {
    ++rows;
    pixels.insert(pixels.end(), row.colors().begin(), row.colors().end());
  }

  std::pair<int, int> size;
  int rows = 0;
  std::vector<TColor> pixels;

 private:
  int factor_;
};

// Shrunk while it is decoded, a picture is what djpeg -scale 1/N gives, its sides rounded
// up: baseline and progressive, colour, 4:4:4 and grey, sides that no factor divides. A
// factor the reader does not offer gives the picture at its full size.
TEST(JpegReader, ShrinksAsDjpegScales) {
  test::TempDir dir;
  const JpegOptions files[] = {
      {.width = 37, .height = 23},
      {.width = 37, .height = 23, .progressive = true},
      {.width = 37, .height = 23, .full_colour = true},
      {.width = 61, .height = 9, .grey = true},
  };
  const struct {
    int asked;
    int factor;
  } factors[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {3, 1}, {16, 1}};
  for (const JpegOptions& options : files) {
    const Bytes jpeg = EncodeJpeg(options);
    test::WriteBytes(dir / "in.jpg", jpeg);
    for (const auto& f : factors) {
      SCOPED_TRACE(std::to_string(options.width) + (options.progressive ? " progressive" : "") + (options.grey ? " grey" : "") +
                   ", asked " + std::to_string(f.asked));
      ShrinkingSink sink(f.asked);
      const std::unique_ptr<RowReader> reader = JpegRows(dir / "in.jpg");
      reader->Open(sink);
      reader->Give(sink);
      const int width = (options.width + f.factor - 1) / f.factor;
      const int height = (options.height + f.factor - 1) / f.factor;
      EXPECT_EQ(sink.size, std::pair(width, height));
      EXPECT_EQ(sink.rows, height);
      EXPECT_EQ(sink.pixels, DjpegPixels(jpeg, "-scale 1/" + std::to_string(f.factor)));
    }
  }
}

}  // namespace
}  // namespace kelvane
