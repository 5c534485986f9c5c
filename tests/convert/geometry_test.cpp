// --crop, --rotate, --flip, --resize, --fit and the camera's orientation through the
// real converter, on small pictures whose sides differ and whose every pixel differs,
// read back with the formats' own readers. Turns, mirrors and crops are checked pixel
// by pixel against where each output pixel must come from; resizing against the
// resampler (tested on its own against Pillow), to show that the converter lays it out,
// fills its margins and keeps the ANI file's corner as asked.

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bmp_file.h"
#include "jpeg_builder.h"
#include "jpeg_reader.h"
#include "picture_files.h"
#include "picture_formats.h"
#include "picture_limits.h"
#include "png_builder.h"
#include "png_reader.h"
#include "resize.h"
#include "run_convert.h"
#include "usage_error.h"
#include "test_support.h"
#include "webp_reader.h"

namespace kelvane::test {
namespace {

// The source pixel (x, y) that an output pixel comes from.
using From = std::function<std::pair<int, int>(int x, int y)>;

// picture's pixels taken as from says, into a picture of width x height.
FullPicture Mapped(const FullPicture& picture, int width, int height, const From& from) {
  FullPicture out{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto [sx, sy] = from(x, y);
      out.pixels.push_back(picture.At(sx, sy));
    }
  }
  return out;
}

// RGBA samples that differ from pixel to pixel, alpha from transparent to opaque.
PngBuilder RgbaPng(int width, int height) {
  PngBuilder png;
  png.width = width;
  png.height = height;
  png.colour_type = 6;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      png.samples.insert(png.samples.end(), {std::uint32_t(x * 40 + y * 3), std::uint32_t(y * 60 + x),
                                             std::uint32_t(250 - x * 20 - y * 7), std::uint32_t(x * 50 + y * 13)});
    }
  }
  return png;
}

Bytes LittleEndian(const std::vector<std::uint16_t>& words) {
  Bytes bytes;
  for (const std::uint16_t w : words) bytes.insert(bytes.end(), {std::uint8_t(w), std::uint8_t(w >> 8)});
  return bytes;
}

// A PNG file of builder's picture with an eXIf chunk holding tiff after IHDR.
Bytes PngWithExif(const PngBuilder& builder, const Bytes& tiff) {
  Bytes png = builder.Head();
  PngBuilder::Chunk(png, "eXIf", tiff);
  PngBuilder::Chunk(png, "IDAT", PngBuilder::Compress(builder.RawData()));
  PngBuilder::Chunk(png, "IEND", {});
  return png;
}

// A lossless WebP file of picture's pixels with an EXIF chunk holding tiff, put together
// by libwebpmux as tools that keep a photo's metadata do.
Bytes WebpWithExif(const FullPicture& picture, const Bytes& tiff) {
  Bytes rgba;
  for (const TColor c : picture.pixels) rgba.insert(rgba.end(), {RedOf(c), GreenOf(c), BlueOf(c), 255});
  std::uint8_t* encoded = nullptr;
  const std::size_t size =
      WebPEncodeLosslessRGBA(rgba.data(), picture.width, picture.height, picture.width * 4, &encoded);
  WebPMux* mux = WebPMuxNew();
  const WebPData image{encoded, size};
  const WebPData exif{tiff.data(), tiff.size()};
  WebPMuxSetImage(mux, &image, 1);
  WebPMuxSetChunk(mux, "EXIF", &exif, 1);
  WebPData assembled{};
  const bool ok = WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  Bytes out = ok ? Bytes(assembled.bytes, assembled.bytes + assembled.size) : Bytes{};
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  WebPFree(encoded);
  return out;
}

// Runs kelvane-convert --to png ARGS SOURCE -o out.png in dir and reads out.png back.
FullPicture ConvertedPng(const TempDir& dir, const std::string& source, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-q", "--force", "--to", "png", "-o", "out.png"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(source);
  const RunResult run = RunConvert(dir.path(), all);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (run.status != 0) return {};
  return ReadPng(dir / "out.png", 0);
}

// The orientations by their EXIF values, as a viewer shows a stored picture of w x h:
// where each shown pixel comes from, and whether the sides swap.
struct Shown {
  int value;
  bool swap;
  std::pair<int, int> (*from)(int x, int y, int w, int h);
};
constexpr Shown kShown[] = {
    {1, false, [](int x, int y, int, int) { return std::pair{x, y}; }},
    {2, false, [](int x, int y, int w, int) { return std::pair{w - 1 - x, y}; }},
    {3, false, [](int x, int y, int w, int h) { return std::pair{w - 1 - x, h - 1 - y}; }},
    {4, false, [](int x, int y, int, int h) { return std::pair{x, h - 1 - y}; }},
    {5, true, [](int x, int y, int, int) { return std::pair{y, x}; }},
    {6, true, [](int x, int y, int, int h) { return std::pair{y, h - 1 - x}; }},  // a quarter turn clockwise
    {7, true, [](int x, int y, int w, int h) { return std::pair{w - 1 - y, h - 1 - x}; }},
    {8, true, [](int x, int y, int w, int) { return std::pair{w - 1 - y, x}; }},
};

// Each option on a 5 x 4 picture read as each of the three forms rows come in: pixels
// with alpha (PNG), colour values (BMP) and RGB565 words (ANI). Steps apply in one
// order whatever the order on the command line: crop, rotate, flip.
TEST(ConvertGeometry, TurnsMirrorsAndCropsEveryPixel) {
  constexpr int w = 5, h = 4;
  const struct {
    std::vector<std::string> args;
    int width, height;
    From from;
  } cases[] = {
      {{}, w, h, [](int x, int y) { return std::pair{x, y}; }},
      {{"--rotate", "90"}, h, w, [](int x, int y) { return std::pair{y, h - 1 - x}; }},
      {{"--rotate", "180"}, w, h, [](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; }},
      {{"--rotate", "270"}, h, w, [](int x, int y) { return std::pair{w - 1 - y, x}; }},
      {{"--flip", "h"}, w, h, [](int x, int y) { return std::pair{w - 1 - x, y}; }},
      {{"--flip", "v"}, w, h, [](int x, int y) { return std::pair{x, h - 1 - y}; }},
      {{"--crop", "1,1,3,2"}, 3, 2, [](int x, int y) { return std::pair{x + 1, y + 1}; }},
      {{"--crop", "0,0,5,4"}, w, h, [](int x, int y) { return std::pair{x, y}; }},
      {{"--crop", "4,3,1,1"}, 1, 1, [](int, int) { return std::pair{4, 3}; }},
      // a quarter turn, then left to right: mirrored along the diagonal
      {{"--flip", "h", "--rotate", "90"}, h, w, [](int x, int y) { return std::pair{y, x}; }},
      {{"--rotate", "90", "--flip", "v"}, h, w, [](int x, int y) { return std::pair{w - 1 - y, h - 1 - x}; }},
      // the crop (3 x 2 from 1,0) first, then the turn
      {{"--rotate", "90", "--crop", "1,0,3,2"}, 2, 3, [](int x, int y) { return std::pair{y + 1, 1 - x}; }},
      {{"--crop", "2,1,3,3", "--flip", "h"}, 3, 3, [](int x, int y) { return std::pair{4 - x, y + 1}; }},
  };
  struct Source {
    std::string name;
    Bytes bytes;
    std::vector<std::string> from;
  };
  const Source sources[] = {
      {"rgba.png", RgbaPng(w, h).Build(), {"--background", "336699"}},
      {"colors.bmp", Bmp24(Gradient(w, h)), {}},
      {"words.ani", LittleEndian(WordsOf(Gradient(w, h))), {"--from", "ani", "--width", "5"}},
  };
  for (const Source& s : sources) {
    TempDir dir;
    WriteBytes(dir / s.name, s.bytes);
    FormatSettings settings;
    settings.width = w;
    settings.background = RGB(0x33, 0x66, 0x99);
    const FileFormat& format = s.name.ends_with(".ani") ? FormatOf(FormatId::Ani) : *RecogniseSource(dir / s.name).format;
    const FullPicture stored = format.read(dir / s.name, settings).picture;
    ASSERT_EQ(stored.width, w);
    for (const auto& c : cases) {
      std::vector<std::string> args = s.from;
      args.insert(args.end(), c.args.begin(), c.args.end());
      SCOPED_TRACE(s.name + " " + ::testing::PrintToString(c.args));
      const FullPicture out = ConvertedPng(dir, s.name, args);
      const FullPicture expected = Mapped(stored, c.width, c.height, c.from);
      EXPECT_EQ(out.width, expected.width);
      EXPECT_EQ(out.height, expected.height);
      EXPECT_EQ(out.pixels, expected.pixels);
    }
  }
}

// The resampled picture the converter must give: the resampler on the opaque source,
// laid out by PlanResize, the margins background.
FullPicture Resampled(const FullPicture& source, ResizeTarget target, FitMode fit, TColor background) {
  RgbaPicture rgba{source.width, source.height, {}};
  for (const TColor c : source.pixels) rgba.pixels.push_back(Rgba8{RedOf(c), GreenOf(c), BlueOf(c), 255});
  const RgbaPicture resized =
      Resized(rgba, PlanResize(source.width, source.height, target, fit),
              Rgba8{RedOf(background), GreenOf(background), BlueOf(background), 255});
  FullPicture out{resized.width, resized.height, {}};
  for (const Rgba8& p : resized.pixels) out.pixels.push_back(RGB(p.r, p.g, p.b));
  return out;
}

// The fit modes on a 2:1 picture, and a side from the aspect ratio.
TEST(ConvertGeometry, ResizesAsTheFitSays) {
  TempDir dir;
  const Picture gradient = Gradient(8, 4);
  WriteBytes(dir / "wide.bmp", Bmp24(gradient));
  bool cut = false;
  const FullPicture stored = ReadBmpPicture(dir / "wide.bmp", cut, 0);
  const TColor background = RGB(0x33, 0x66, 0x99);
  const struct {
    std::vector<std::string> args;
    ResizeTarget target;
    FitMode fit;
    int width, height;
  } cases[] = {
      {{"--resize", "4x4"}, {4, 4}, FitMode::Contain, 4, 4},
      {{"--resize", "4x4", "--fit", "contain"}, {4, 4}, FitMode::Contain, 4, 4},
      {{"--resize", "4x4", "--fit", "cover"}, {4, 4}, FitMode::Cover, 4, 4},
      {{"--resize", "4x4", "--fit", "fill"}, {4, 4}, FitMode::Fill, 4, 4},
      {{"--resize", "16x"}, {16, 0}, FitMode::Contain, 16, 8},
      {{"--resize", "x2"}, {0, 2}, FitMode::Contain, 4, 2},
      {{"--resize", "4X4", "--fit", "fill"}, {4, 4}, FitMode::Fill, 4, 4},  // a capital X as well
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--background", "336699"});
    const FullPicture out = ConvertedPng(dir, "wide.bmp", args);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(out.pixels, Resampled(stored, c.target, c.fit, background).pixels);
  }
  // Contain puts the 4 x 2 picture between a row of background above and below.
  const FullPicture contained = ConvertedPng(dir, "wide.bmp", {"--resize", "4x4", "--background", "336699"});
  ASSERT_EQ(contained.pixels.size(), 16u);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(contained.At(x, 0), background);
    EXPECT_EQ(contained.At(x, 3), background);
    EXPECT_NE(contained.At(x, 1), background);
  }
}

// Every EXIF orientation of a PNG file's eXIf chunk turns the picture as viewers show
// it; --no-auto-orient keeps the stored rows; the options then count in the turned
// picture.
TEST(ConvertGeometry, PngCameraOrientation) {
  constexpr int w = 5, h = 3;
  const PngBuilder builder = RgbaPng(w, h);
  TempDir dir;
  WriteBytes(dir / "plain.png", builder.Build());
  const FullPicture stored = ReadPng(dir / "plain.png", 0);
  for (const Shown& shown : kShown) {
    SCOPED_TRACE("orientation " + std::to_string(shown.value));
    WriteBytes(dir / "photo.png", PngWithExif(builder, OrientationTiff(shown.value)));
    const FullPicture out = ConvertedPng(dir, "photo.png", {});
    const auto from = [&](int x, int y) { return shown.from(x, y, w, h); };
    EXPECT_EQ(out.pixels, Mapped(stored, shown.swap ? h : w, shown.swap ? w : h, from).pixels);
    EXPECT_EQ(out.width, shown.swap ? h : w);
    EXPECT_EQ(ConvertedPng(dir, "photo.png", {"--no-auto-orient"}).pixels, stored.pixels);
  }
  // An empty eXIf chunk holds no orientation, nor anything else that fails the file.
  WriteBytes(dir / "photo.png", PngWithExif(builder, {}));
  EXPECT_EQ(ConvertedPng(dir, "photo.png", {}).pixels, stored.pixels);
  EXPECT_EQ(ConvertedPng(dir, "photo.png", {"--no-auto-orient"}).pixels, stored.pixels);
  // Turned a quarter clockwise to 3 x 5, then its top-left 2 x 1 kept, then turned back.
  WriteBytes(dir / "photo.png", PngWithExif(builder, OrientationTiff(6)));
  const FullPicture cropped = ConvertedPng(dir, "photo.png", {"--crop", "0,0,2,1", "--rotate", "270"});
  EXPECT_EQ(cropped.width, 1);
  EXPECT_EQ(cropped.pixels, (std::vector<TColor>{stored.At(0, 1), stored.At(0, 2)}));
}

// A WebP file's EXIF chunk.
TEST(ConvertGeometry, WebpCameraOrientation) {
  TempDir dir;
  const Picture gradient = Gradient(5, 3);
  WriteBytes(dir / "plain.bmp", Bmp24(gradient));
  bool cut = false;
  const FullPicture stored = ReadBmpPicture(dir / "plain.bmp", cut, 0);
  for (const int value : {2, 6, 7}) {
    SCOPED_TRACE("orientation " + std::to_string(value));
    const Shown& shown = kShown[value - 1];
    WriteBytes(dir / "photo.webp", WebpWithExif(stored, OrientationTiff(value)));
    ASSERT_EQ(ReadWebp(dir / "photo.webp", 0).pixels, stored.pixels);
    const auto from = [&](int x, int y) { return shown.from(x, y, 5, 3); };
    const FullPicture expected = Mapped(stored, shown.swap ? 3 : 5, shown.swap ? 5 : 3, from);
    EXPECT_EQ(ConvertedPng(dir, "photo.webp", {}).pixels, expected.pixels);
    EXPECT_EQ(ConvertedPng(dir, "photo.webp", {"--no-auto-orient"}).pixels, stored.pixels);
  }
}

// A JPEG file's APP1 segment, the way phones record a photo taken upright.
TEST(ConvertGeometry, JpegCameraOrientation) {
  TempDir dir;
  const Bytes plain = EncodeJpeg({.width = 24, .height = 16, .full_colour = true});
  WriteBytes(dir / "plain.jpg", plain);
  const FullPicture stored = ReadJpeg(dir / "plain.jpg", 0);
  for (const int value : {3, 6, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(value));
    const Shown& shown = kShown[value - 1];
    WriteBytes(dir / "photo.jpg", JpegWithExif(plain, OrientationTiff(value)));
    ASSERT_EQ(ReadJpeg(dir / "photo.jpg", 0).pixels, stored.pixels);  // the segment changes no pixel
    const auto from = [&](int x, int y) { return shown.from(x, y, 24, 16); };
    const FullPicture expected = Mapped(stored, shown.swap ? 16 : 24, shown.swap ? 24 : 16, from);
    EXPECT_EQ(ConvertedPng(dir, "photo.jpg", {}).pixels, expected.pixels);
    EXPECT_EQ(ConvertedPng(dir, "photo.jpg", {"--no-auto-orient"}).pixels, stored.pixels);
  }
}

// The most that any channel of two pictures of one size differs by.
int LargestDifference(const FullPicture& a, const FullPicture& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    for (const int shift : {0, 8, 16}) {
      most = std::max(most, std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)));
    }
  }
  return most;
}

// A JPEG photo resized to a small part of its size is decoded shrunk, by as much as the
// resize allows (DecodeShrinkFactor), then resampled: within 2 levels of the full picture
// resampled, in each fit, turned by the camera or --rotate first, baseline and
// progressive. With --crop, whose rectangle is in the full picture's pixels, it is not.
TEST(ConvertGeometry, JpegShrunkWhileDecodedStaysNearTheFullPicture) {
  TempDir dir;
  const TColor background = RGB(0x33, 0x66, 0x99);
  const int w = 517;
  const int h = 389;
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes plain = EncodeJpeg({.width = w, .height = h, .progressive = progressive, .quality = 90, .photo = true});
    WriteBytes(dir / "photo.jpg", plain);
    const FullPicture stored = ReadJpeg(dir / "photo.jpg", 0);
    const FullPicture turned = Mapped(stored, h, w, [&](int x, int y) { return kShown[5].from(x, y, w, h); });
    // Every camera orientation brings the decoder's partial last column and row to
    // another edge.
    for (const Shown& shown : kShown) {
      SCOPED_TRACE("orientation " + std::to_string(shown.value));
      WriteBytes(dir / "turned.jpg", JpegWithExif(plain, OrientationTiff(shown.value)));
      const FullPicture full = Mapped(stored, shown.swap ? h : w, shown.swap ? w : h,
                                      [&](int x, int y) { return shown.from(x, y, w, h); });
      ASSERT_EQ(DecodeShrinkFactor(full.width, full.height, {12, 0}, FitMode::Contain), 4);
      const FullPicture out = ConvertedPng(dir, "turned.jpg", {"--resize", "12x"});
      const FullPicture expected = Resampled(full, {12, 0}, FitMode::Contain, 0);
      ASSERT_EQ(std::pair(out.width, out.height), std::pair(expected.width, expected.height));
      EXPECT_LE(LargestDifference(out, expected), 2);
    }
    const struct {
      std::string file;
      std::vector<std::string> args;
      const FullPicture& full;  // as the resize sees it
      ResizeTarget target;
      FitMode fit;
      int factor;
    } cases[] = {
        {"photo.jpg", {"--resize", "30x"}, stored, {30, 0}, FitMode::Contain, 2},
        {"photo.jpg", {"--resize", "16x16"}, stored, {16, 16}, FitMode::Contain, 4},
        {"photo.jpg", {"--resize", "8x6", "--fit", "fill"}, stored, {8, 6}, FitMode::Fill, 8},
        {"photo.jpg", {"--resize", "20x20", "--fit", "cover"}, stored, {20, 20}, FitMode::Cover, 2},
        {"photo.jpg", {"--rotate", "90", "--resize", "x30"}, turned, {0, 30}, FitMode::Contain, 2},
        {"photo.jpg", {"--crop", "0,0,517,389", "--resize", "8x6", "--fit", "fill"}, stored, {8, 6}, FitMode::Fill, 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file + " " + ::testing::PrintToString(c.args));
      if (c.args[0] != "--crop") {
        EXPECT_EQ(DecodeShrinkFactor(c.full.width, c.full.height, c.target, c.fit), c.factor);
      }
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--background", "336699"});
      const FullPicture out = ConvertedPng(dir, c.file, args);
      const FullPicture expected = Resampled(c.full, c.target, c.fit, background);
      ASSERT_EQ(std::pair(out.width, out.height), std::pair(expected.width, expected.height));
      EXPECT_LE(LargestDifference(out, expected), 2);
      if (c.factor == 1) {
        EXPECT_EQ(out.pixels, expected.pixels);
      } else {
        EXPECT_NE(out.pixels, expected.pixels) << "the same pixels as the full picture's: not decoded shrunk";
      }
    }
  }
}

TEST(ConvertGeometry, UsageErrors) {
  const std::string too_many = std::to_string(kMaxPicturePixels);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--crop", "1,2,3"}, "--crop takes X,Y,W,H in pixels, W and H from 1 to 32768, not '1,2,3'"},
      {{"--crop", "0,0,0,4"}, "--crop takes X,Y,W,H in pixels, W and H from 1 to 32768, not '0,0,0,4'"},
      {{"--crop=-1,0,2,2"}, "--crop takes X,Y,W,H in pixels, W and H from 1 to 32768, not '-1,0,2,2'"},
      {{"--crop"}, "option --crop needs a value"},
      {{"--rotate", "45"}, "--rotate takes 90, 180 or 270 (degrees clockwise), not '45'"},
      {{"--rotate", "-90"}, "--rotate takes 90, 180 or 270 (degrees clockwise), not '-90'"},
      {{"--flip", "x"}, "--flip takes h (left to right) or v (top to bottom), not 'x'"},
      {{"--resize", "0x10"}, "--resize takes WxH, Wx or xH in pixels from 1 to 32768, not '0x10'"},
      {{"--resize", "x"}, "--resize takes WxH, Wx or xH in pixels from 1 to 32768, not 'x'"},
      {{"--resize", "40000x"}, "--resize takes WxH, Wx or xH in pixels from 1 to 32768, not '40000x'"},
      {{"--resize", "30000x30000"}, "--resize gives 30000x30000, more than " + too_many + " pixels"},
      {{"--fit", "cover"}, "--fit is only for --resize"},
      {{"--resize", "4x4", "--fit", "tile"}, "--fit takes contain, cover or fill, not 'tile'"},
  };
  TempDir dir;
  WriteBytes(dir / "in.bmp", Bmp24(Gradient(4, 4)));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The file first, so that an option without a value is the last argument.
    std::vector<std::string> args = {"--to", "rgb565", "in.bmp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ExpectUsageError(dir.path(), args, c.message);
    EXPECT_FALSE(FileExists(dir / "in.raw"));
  }
}

// A crop that one picture of a run cannot give fails that file alone, saying why.
TEST(ConvertGeometry, ACropOutsideThePictureFailsThatFile) {
  TempDir dir;
  WriteBytes(dir / "big.bmp", Bmp24(Gradient(6, 6)));
  WriteBytes(dir / "small.bmp", Bmp24(Gradient(4, 3)));
  const RunResult run = RunConvert(dir.path(), {"--to", "rgb565", "--crop", "2,2,3,3", "small.bmp", "big.bmp"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvane-convert: small.bmp: The crop 2,2,3,3 does not lie inside the picture of 4 x 3 pixels\n");
  EXPECT_EQ(run.out, "big.bmp -> big.raw\n");
  EXPECT_FALSE(FileExists(dir / "small.raw"));
  EXPECT_EQ(ReadBytes(dir / "big.raw").size(), 3u * 3u * 2u);
}

// With --resize an ANI file holds the picture asked for, and says only what a result
// still larger than 255 x 255 loses; without it, the picture's top-left 255 x 255.
TEST(ConvertGeometry, AniKeepsTheResizedPicture) {
  TempDir dir;
  WriteBytes(dir / "photo.bmp", Bmp24(Gradient(400, 300)));
  const struct {
    std::vector<std::string> args;
    int width, height;  // of the picture before the corner
    std::string warning;
  } cases[] = {
      {{"--resize", "200x"}, 200, 150, ""},
      {{"--resize", "255x255", "--fit", "fill"}, 255, 255, ""},
      {{"--resize", "300x"}, 300, 225,
       "kelvane-convert: photo.bmp: warning: an ANI file holds at most 255 x 255 pixels; only the top-left "
       "255 x 225 of its 300 x 225 are kept\n"},
      {{}, 400, 300,
       "kelvane-convert: photo.bmp: warning: an ANI file holds at most 255 x 255 pixels; only the top-left "
       "255 x 255 of its 400 x 300 are kept\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> ani = {"-q", "--to", "ani"};
    ani.insert(ani.end(), c.args.begin(), c.args.end());
    ani.push_back("photo.bmp");
    const RunResult run = RunConvert(dir.path(), ani);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.warning);
    // The same picture at its full size, as raw words: the ANI file is its corner.
    std::vector<std::string> raw = {"-q", "--to", "rgb565"};
    raw.insert(raw.end(), c.args.begin(), c.args.end());
    raw.push_back("photo.bmp");
    ASSERT_EQ(RunConvert(dir.path(), raw).status, 0);
    const Bytes full = ReadBytes(dir / "photo.raw");
    ASSERT_EQ(full.size(), std::size_t(c.width) * std::size_t(c.height) * 2);
    Bytes corner;
    const std::size_t row = std::size_t(c.width) * 2;
    for (int y = 0; y < std::min(c.height, 255); ++y) {
      corner.insert(corner.end(), full.begin() + std::ptrdiff_t(y * row),
                    full.begin() + std::ptrdiff_t(y * row + std::size_t(std::min(c.width, 255)) * 2));
    }
    EXPECT_TRUE(ReadBytes(dir / "photo.ani") == corner);
  }
}

}  // namespace
}  // namespace kelvane::test
