// LVGL images through kelvane-convert: --to lvgl and --to lvgl-bin write what the LVGL
// library packs of the source's pixels, alpha kept where the colour format has it;
// --from lvgl-bin reads them back; the options are refused where they do not apply;
// hostile binary images are refused by name; a C source or .bin file someone else made
// is kept; the C sources build against stand-ins for LVGL 9's and 8's headers.

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <string>
#include <vector>

#include "bin_file.h"
#include "bmp_builder.h"
#include "c_source.h"
#include "packing.h"
#include "png_builder.h"
#include "run_convert.h"
#include "usage_error.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

using lvgl::ColorFormat;
using lvgl::Compression;

const std::string kReference = KELVANE_LVGL_REFERENCE;
const std::string kStubs = KELVANE_LVGL_STUBS;

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// width x height pixels whose channels change along both axes, alpha through 0..255.
RgbaPicture AlphaGradient(int width, int height) {
  RgbaPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels.push_back({std::uint8_t(x * 37 + y * 11), std::uint8_t(x * 5 + y * 53), std::uint8_t(x * y * 7 + 3),
                                std::uint8_t((x + y * width) * 255 / (width * height - 1))});
    }
  }
  return picture;
}

// The picture as an 8-bit RGBA PNG file, built byte by byte.
Bytes PngOf(const RgbaPicture& picture) {
  PngBuilder png;
  png.width = picture.width;
  png.height = picture.height;
  png.colour_type = 6;
  for (const Rgba8& p : picture.pixels) png.samples.insert(png.samples.end(), {p.r, p.g, p.b, p.a});
  return png.Build();
}

// The picture as a lossless WebP file; the encoder keeps the colour under transparent
// pixels only when told to, so the test picture has none fully transparent.
Bytes WebpOf(const RgbaPicture& picture) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(picture.pixels.data()),
                                                  picture.width, picture.height, picture.width * 4, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

lvgl::Image Packed(const RgbaPicture& picture, ColorFormat format, Rgba8 background = {0, 0, 0, 255},
                   bool dither = false) {
  return lvgl::PackImage(picture, {format, background, dither});
}

RunResult Quiet(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "-q");
  return RunConvert(dir.path(), args);
}

// Every colour format and compression, with the options that change pixels: the .bin
// file is the library's binary image of the source's pixels. A PNG and a WebP source
// both keep their alpha on the way. Each run replaces the image the one before wrote,
// without --force.
TEST(ConvertLvgl, BinaryImagesHoldTheSourcesPixels) {
  TempDir dir;
  const RgbaPicture picture = AlphaGradient(23, 9);
  RgbaPicture no_clear = picture;
  for (Rgba8& p : no_clear.pixels) p.a = std::max<std::uint8_t>(p.a, 1);
  WriteBytes(dir / "g.png", PngOf(picture));
  WriteBytes(dir / "w.webp", WebpOf(no_clear));
  struct Variant {
    std::vector<std::string> args;
    Rgba8 background;
    bool dither;
  };
  const std::vector<Variant> variants = {
      {{}, {0, 0, 0, 255}, false},
      {{"--background", "336699"}, {0x33, 0x66, 0x99, 255}, false},
  };
  for (const lvgl::ColorFormatInfo& info : lvgl::AllColorFormats()) {
    for (const Compression compression : {Compression::none, Compression::rle, Compression::lz4}) {
      for (const Variant& v : variants) {
        for (const auto& [source, pixels] : {std::pair<std::string, const RgbaPicture*>{"g.png", &picture},
                                             std::pair<std::string, const RgbaPicture*>{"w.webp", &no_clear}}) {
          SCOPED_TRACE(source + " " + info.name + " " + lvgl::NameOf(compression) +
                       (v.args.empty() ? "" : " " + v.args[1]));
          std::vector<std::string> args = {"--to", "lvgl-bin", "--cf", info.name, "--compress",
                                           lvgl::NameOf(compression), "-o", "out.bin", source};
          args.insert(args.end(), v.args.begin(), v.args.end());
          const RunResult run = Quiet(dir, args);
          ASSERT_EQ(run.status, 0) << run.err;
          EXPECT_EQ(ReadBytes(dir / "out.bin"), lvgl::BinFile(Packed(*pixels, info.format, v.background), compression));
        }
      }
    }
  }
}

// A BMP file with alpha keeps it in the formats that have alpha: the pixels' stored
// colours and alpha reach the image as they are. The formats without alpha lay it over
// --background as the BMP reader does for every other target.
TEST(ConvertLvgl, BmpSourcesKeepTheirAlpha) {
  using H = BmpBuilder::Header;
  struct Source {
    const char* what;
    BmpBuilder bmp;
    std::vector<Rgba8> pixels;  // the stored colours and alpha, as 8-bit levels
  };
  // Stored as blue, green, red, alpha bytes.
  const std::vector<Rgba8> pixels32 = {{0x10, 0x20, 0x30, 0}, {0xF8, 0x00, 0x00, 64}, {0x00, 0xFC, 0x00, 128},
                                       {0xFF, 0xFF, 0xFF, 255}};
  auto bmp32 = [&](H header, std::uint32_t compression, std::vector<std::uint32_t> masks) {
    BmpBuilder b;
    b.header = header;
    b.width = int(pixels32.size());
    b.bits_per_pixel = 32;
    b.compression = compression;
    b.masks = std::move(masks);
    b.alpha_mask = 0xFF000000;
    for (const Rgba8& p : pixels32) b.pixels.insert(b.pixels.end(), {p.b, p.g, p.r, p.a});
    return b;
  };
  // 4 bits a channel, alpha in the top ones: each level v widens to v * 17.
  BmpBuilder bmp16;
  bmp16.header = H::kV5;
  bmp16.width = 4;
  bmp16.bits_per_pixel = 16;
  bmp16.compression = 3;
  bmp16.masks = {0x0F00, 0x00F0, 0x000F};
  bmp16.alpha_mask = 0xF000;
  for (const std::uint16_t w : {0x0123, 0x4F00, 0x80F0, 0xFFFF}) {
    bmp16.pixels.insert(bmp16.pixels.end(), {std::uint8_t(w), std::uint8_t(w >> 8)});
  }
  const std::vector<Source> sources = {
      {"32-bit V5", bmp32(H::kV5, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}), pixels32},
      {"32-bit V4", bmp32(H::kV4, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}), pixels32},
      {"32-bit alpha bit fields", bmp32(H::kInfo, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), pixels32},
      {"16-bit V5", bmp16, {{0x11, 0x22, 0x33, 0}, {0xFF, 0x00, 0x00, 68}, {0x00, 0xFF, 0x00, 136}, {0xFF, 0xFF, 0xFF, 255}}},
  };
  TempDir dir;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    WriteBytes(dir / "a.bmp", source.bmp.Build());
    auto data = [&](const char* format) {
      const RunResult run = Quiet(dir, {"--force", "--to", "lvgl-bin", "--cf", format, "--background", "4080C0", "a.bmp"});
      EXPECT_EQ(run.status, 0) << run.err;
      const Bytes bin = ReadBytes(dir / "a.bin");
      return bin.size() < 12 ? Bytes() : Bytes(bin.begin() + 12, bin.end());
    };
    Bytes argb, a8, rgb565a8;
    for (const Rgba8& p : source.pixels) {
      argb.insert(argb.end(), {p.b, p.g, p.r, p.a});
      a8.push_back(p.a);
      const std::uint16_t word = std::uint16_t((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
      rgb565a8.insert(rgb565a8.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
    }
    rgb565a8.insert(rgb565a8.end(), a8.begin(), a8.end());
    EXPECT_EQ(data("argb8888"), argb);
    EXPECT_EQ(data("a8"), a8);
    EXPECT_EQ(data("rgb565a8"), rgb565a8);

    // Over the background, as --to rgb565 lays it: the wholly transparent pixel is
    // 4080C0's word, 0x4418.
    const Bytes over = data("rgb565");
    const RunResult run = Quiet(dir, {"--force", "--to", "rgb565", "--background", "4080C0", "-o", "a.rgb565", "a.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(over, ReadBytes(dir / "a.rgb565"));
    ASSERT_EQ(over.size(), 8u);
    EXPECT_EQ(over[0] | over[1] << 8, 0x4418);
  }

  // A file that declares an alpha mask and leaves every pixel's alpha 0 means no
  // transparency by it: opaque, as viewers and the other targets show it.
  BmpBuilder unfilled = bmp32(H::kV5, 3, {0x00FF0000, 0x0000FF00, 0x000000FF});
  for (std::size_t i = 3; i < unfilled.pixels.size(); i += 4) unfilled.pixels[i] = 0;
  WriteBytes(dir / "a.bmp", unfilled.Build());
  const RunResult run = Quiet(dir, {"--force", "--to", "lvgl-bin", "--cf", "a8", "a.bmp"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "a.bin"), lvgl::BinFile(Packed(RgbaPicture{4, 1, std::vector<Rgba8>(4)}, ColorFormat::a8),
                                                    Compression::none));
}

// --dither changes the formats it applies to as the library dithers them.
TEST(ConvertLvgl, DitherAsTheLibraryDithers) {
  TempDir dir;
  const RgbaPicture picture = AlphaGradient(31, 17);
  WriteBytes(dir / "g.png", PngOf(picture));
  for (const ColorFormat format : {ColorFormat::rgb565, ColorFormat::rgb565a8, ColorFormat::i2, ColorFormat::i8}) {
    const char* name = lvgl::InfoOf(format).name;
    SCOPED_TRACE(name);
    const RunResult run = Quiet(dir, {"--force", "--to", "lvgl-bin", "--dither", "--cf", name, "g.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "g.bin"), lvgl::BinFile(Packed(picture, format, {0, 0, 0, 255}, true), Compression::none));
  }
}

// LVGL's own converter's files, where it packs as the library does (see
// tests/lvgl/reference/README.md: it darkens rgb888, xrgb8888 and l8, orders palettes by
// pngquant, and compresses LZ4 otherwise).
TEST(ConvertLvgl, TheFilesOfLvglsConverter) {
  TempDir dir;
  struct Case {
    const char* format;
    const char* picture;
  };
  for (const Case c : {Case{"rgb565", "opaque.png"}, Case{"rgb565a8", "alpha.png"}, Case{"argb8888", "alpha.png"},
                       Case{"a8", "alpha.png"}}) {
    for (const char* compression : {"none", "rle"}) {
      SCOPED_TRACE(std::string(c.format) + " " + compression);
      const RunResult run = Quiet(dir, {"--force", "--to", "lvgl-bin", "--cf", c.format, "--compress", compression, "-o",
                                      dir / "out.bin", kReference + "/" + c.picture});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadBytes(dir / "out.bin"),
                ReadBytes(kReference + "/" + c.format + "-" + compression + ".bin"));
    }
  }
}

// The C source is the library's, its names made from the output's name as --to c
// makes them, or given by --name.
TEST(ConvertLvgl, CSourcesNamedAsHeadersAre) {
  TempDir dir;
  const RgbaPicture picture = AlphaGradient(5, 4);
  WriteBytes(dir / "my-icon.png", PngOf(picture));
  struct Case {
    std::vector<std::string> args;
    const char* output;
    std::string name;
    ColorFormat format;
    Compression compression;
    lvgl::LvglVersion version;
  };
  const std::vector<Case> cases = {
      {{"--cf", "rgb565a8"}, "my-icon.c", "my_icon", ColorFormat::rgb565a8, Compression::none, lvgl::LvglVersion::v9},
      {{"--cf", "i4", "--compress", "lz4"}, "my-icon.c", "my_icon", ColorFormat::i4, Compression::lz4, lvgl::LvglVersion::v9},
      {{"--name", "logo", "-o", "x.c"}, "x.c", "logo", ColorFormat::rgb565, Compression::none, lvgl::LvglVersion::v9},
      {{"--lvgl-version", "8", "--cf", "a8"}, "my-icon.c", "my_icon", ColorFormat::a8, Compression::none, lvgl::LvglVersion::v8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.output);
    std::vector<std::string> args = {"--force", "--to", "lvgl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("my-icon.png");
    const RunResult run = Quiet(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / c.output), TextBytes(lvgl::CSource(Packed(picture, c.format), c.compression, c.name, c.version)));
  }
}

// What the display draws, to look at: every format and compression read back gives the
// library's pixels of the image, laid over the background by the PNG writer's route;
// and an argb8888 image read and written again is the same file, its alpha kept.
TEST(ConvertLvgl, BinaryImagesReadBack) {
  TempDir dir;
  const RgbaPicture picture = AlphaGradient(19, 7);
  WriteBytes(dir / "g.png", PngOf(picture));
  for (const lvgl::ColorFormatInfo& info : lvgl::AllColorFormats()) {
    for (const Compression compression : {Compression::none, Compression::rle, Compression::lz4}) {
      SCOPED_TRACE(std::string(info.name) + " " + lvgl::NameOf(compression));
      ASSERT_EQ(Quiet(dir, {"--force", "--to", "lvgl-bin", "--cf", info.name, "--compress", lvgl::NameOf(compression),
                          "-o", "img.bin", "g.png"}).status, 0);
      const RgbaPicture shown = lvgl::DecodeBinFile(ReadBytes(dir / "img.bin"));
      // Read back to an argb8888 image: the pixels LVGL draws, with their opacity.
      const RunResult run = Quiet(dir, {"--force", "--from", "lvgl-bin", "--to", "lvgl-bin", "--cf", "argb8888", "-o",
                                      "back.bin", "img.bin"});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadBytes(dir / "back.bin"), lvgl::BinFile(Packed(shown, ColorFormat::argb8888), Compression::none));
      // And to a PNG file, over a background: it reads back as the same picture would
      // from a PNG source.
      ASSERT_EQ(Quiet(dir, {"--force", "--from", "lvgl-bin", "--to", "png", "--background", "102030", "-o", "back.png",
                          "img.bin"}).status, 0);
      WriteBytes(dir / "shown.png", PngOf(shown));
      ASSERT_EQ(Quiet(dir, {"--force", "--to", "png", "--background", "102030", "-o", "expected.png", "shown.png"}).status, 0);
      EXPECT_EQ(ReadBytes(dir / "back.png"), ReadBytes(dir / "expected.png"));
    }
  }
}

// Usage errors: exit status 2 before any file is read (the source does not exist).
TEST(ConvertLvgl, UsageErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--to", "lvgl", "--cf", "rgb666"},
       "--color-format takes rgb565, rgb565a8, rgb888, argb8888, xrgb8888, l8, a8, i1, i2, i4, i8, bgr565, rgb332, mono, not 'rgb666'"},
      {{"--to", "png", "--color-format", "i4"}, "--color-format i4 is only for --to raw, --to c, --to lvgl and --to lvgl-bin"},
      {{"--to", "c", "--compress", "rle"}, "--compress is only for --to lvgl and --to lvgl-bin"},
      {{"--to", "lvgl", "--compress", "zip"}, "--compress takes none, rle or lz4, not 'zip'"},
      {{"--to", "lvgl", "--lvgl-version", "7"}, "--lvgl-version takes 8 or 9, not '7'"},
      {{"--to", "lvgl-bin", "--lvgl-version", "8"}, "--lvgl-version 8 is only for --to lvgl: the binary images are LVGL 9's"},
      {{"--to", "ani", "--lvgl-version", "9"}, "--lvgl-version is only for --to lvgl and --to lvgl-bin"},
      {{"--to", "lvgl", "--lvgl-version", "8", "--cf", "argb8888"},
       lvgl::Lvgl8Refusal(ColorFormat::argb8888, Compression::none)},
      {{"--to", "lvgl", "--lvgl-version", "8", "--compress", "lz4"},
       lvgl::Lvgl8Refusal(ColorFormat::rgb565, Compression::lz4)},
      {{"--to", "lvgl", "--dither", "--cf", "argb8888"},
       "--dither is for the colour formats rgb565, rgb565a8 and i1 to i8, not --color-format argb8888"},
      {{"--to", "lvgl-bin", "--name", "logo"}, "--name is only for --to c and --to lvgl"},
      {{"--to", "lvgl", "--name", "int"},
       "--name takes a C identifier that C, C++, their standard headers and LVGL leave free, not 'int': int is a "
       "keyword of C or C++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_FALSE(c.message.empty());
    std::vector<std::string> args = c.args;
    args.push_back("missing.png");
    ExpectUsageError(dir.path(), args, c.message);
  }
}

// The bytes of a binary image's header: magic, colour format, flags, width, height,
// stride, reserved.
Bytes Header(std::uint8_t magic, std::uint8_t format, std::uint16_t flags, std::uint16_t w, std::uint16_t h,
             std::uint16_t stride) {
  return {magic, format, std::uint8_t(flags), std::uint8_t(flags >> 8), std::uint8_t(w), std::uint8_t(w >> 8),
          std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(stride), std::uint8_t(stride >> 8), 0, 0};
}
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Hostile binary images: the line names the file and says why; nothing is written.
TEST(ConvertLvgl, HostileBinaryImagesAreRefusedByName) {
  TempDir dir;
  struct Case {
    const char* what;
    Bytes bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "the file ends inside the 12-byte image header, after 0 bytes"},
      {"wrong magic", Concat(Header(0x42, 0x12, 0, 1, 1, 2), {0, 0}), "no LVGL 9 image: the header's magic is 0x42, not 0x19"},
      {"unknown format", Concat(Header(0x19, 0x13, 0, 1, 1, 2), {0, 0}), "colour format 0x13 is none of those read"},
      {"data short", Concat(Header(0x19, 0x12, 0, 2, 2, 4), {1, 2, 3}), "data of 3 bytes where the header declares 8"},
      // 65535 x 65535 a8 pixels declared by a file of 14 bytes: refused, nothing taken.
      {"huge claim", Concat(Header(0x19, 0x0E, 0, 65535, 65535, 65535), {0, 0}), "is larger than 67108864 pixels"},
      // An image LVGL can hold, wider than the program's pictures.
      {"too wide", Concat(Header(0x19, 0x0E, 0, 40000, 1, 40000), Bytes(40000, 0x80)),
       "its LVGL picture of 40000 x 1 pixels is larger than 32768 x 32768"},
      {"compressed size", Concat(Header(0x19, 0x12, 0x0008, 1, 1, 2), {1, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 0x81, 0}),
       "compressed data of 2 bytes where its header declares 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "bad.bin", c.bytes);
    const RunResult run = RunConvert(dir.path(), {"--from", "lvgl-bin", "--to", "png", "bad.bin"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("kelvane-convert: bad.bin: ")) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(dir / "bad.png"));
  }
}

// A .c file that Kelvane did not write, and a .bin file that is no LVGL image, are kept
// unless --force; Kelvane's C sources and LVGL images are replaced.
TEST(ConvertLvgl, OtherPeoplesFilesAreKept) {
  TempDir dir;
  WriteBytes(dir / "icon.png", PngOf(AlphaGradient(3, 2)));
  struct Case {
    const char* target;
    const char* output;
    Bytes existing;
    std::string kind;  // "" when it is replaced
  };
  const Bytes image = lvgl::BinFile(Packed(AlphaGradient(2, 2), ColorFormat::a8), Compression::none);
  const std::vector<Case> cases = {
      {"lvgl", "icon.c", TextBytes("int main(void) { return 0; }\n"), "a C source that Kelvane did not write"},
      {"lvgl", "icon.c", TextBytes("/* icon: 1 x 1 pixels, an LVGL 9 image in LV_COLOR_FORMAT_A8.\n"), ""},
      {"lvgl", "icon.c", TextBytes("/* icon: 1 x 1 pixels, an LVGL 8 image in LV_IMG_CF_ALPHA_8BIT.\n"), ""},
      {"lvgl", "icon.c", {}, ""},
      {"lvgl-bin", "icon.bin", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0}, "a .bin file that is no LVGL image"},
      {"lvgl-bin", "icon.bin", image, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.kind);
    WriteBytes(dir / c.output, c.existing);
    RunResult run = RunConvert(dir.path(), {"-q", "--to", c.target, "icon.png"});
    if (c.kind.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(ReadBytes(dir / c.output), c.existing);
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelvane-convert: icon.png: its output " + std::string(c.output) + " is " + c.kind +
                           "; not replaced (--force replaces it)\n");
    EXPECT_EQ(ReadBytes(dir / c.output), c.existing);
    run = RunConvert(dir.path(), {"-q", "--force", "--to", c.target, "icon.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadBytes(dir / c.output), c.existing);
  }
}

// No empty pictures: an ANI file without a whole row gives none.
TEST(ConvertLvgl, EmptyPicturesAreNotWritten) {
  TempDir dir;
  WriteBytes(dir / "empty.ani", Bytes(10, 0));
  for (const char* target : {"lvgl", "lvgl-bin"}) {
    SCOPED_TRACE(target);
    const RunResult run = RunConvert(dir.path(), {"-q", "--to", target, "empty.ani"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the picture has no pixels"), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(dir / (std::string("empty") + (target == std::string("lvgl") ? ".c" : ".bin"))));
  }
}

// A picture that the colour format or LVGL version cannot hold fails as an output that
// cannot be written, with the reason, and leaves no file.
TEST(ConvertLvgl, PicturesTooLargeForTheImageAreNotWritten) {
  TempDir dir;
  WriteBytes(dir / "wide.png", PngOf(AlphaGradient(16385, 1)));
  struct Case {
    std::vector<std::string> args;
    const char* output;
    std::string cause;
  };
  const std::vector<Case> cases = {
      // 16385 pixels of 4 bytes: a stride beyond LVGL 9's 16 bits.
      {{"--to", "lvgl-bin", "--cf", "argb8888"}, "wide.bin", "cannot write wide.bin: "},
      // LVGL 8's images hold at most 2047 pixels a side.
      {{"--to", "lvgl", "--lvgl-version", "8"}, "wide.c", "cannot write wide.c: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args = c.args;
    args.push_back("wide.png");
    const RunResult run = Quiet(dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("kelvane-convert: wide.png: " + c.cause)) << run.err;
    EXPECT_FALSE(FileExists(dir / c.output));
  }
}

// The C sources kelvane-convert writes build with a strict C99 compiler against
// stand-ins for LVGL 9's and LVGL 8's headers.
TEST(ConvertLvgl, CSourcesBuild) {
  TempDir dir;
  WriteBytes(dir / "icon.png", PngOf(AlphaGradient(9, 5)));
  const std::string compile = "cc -std=c99 -Wall -Wextra -pedantic -Werror -fsyntax-only ";
  struct Case {
    std::vector<std::string> args;
    std::string flags;
  };
  const std::vector<Case> cases = {
      {{"--cf", "rgb565a8"}, "-I" + kStubs + "/lvgl9/lvgl"},
      {{"--cf", "i4", "--compress", "rle"}, "-I" + kStubs + "/lvgl9"},
      {{"--lvgl-version", "8"}, "-DLV_COLOR_DEPTH=16 -I" + kStubs + "/lvgl8/lvgl"},
      {{"--lvgl-version", "8", "--cf", "rgb565a8"}, "-DLV_COLOR_DEPTH=16 -DLV_COLOR_16_SWAP=1 -I" + kStubs + "/lvgl8/lvgl"},
      {{"--lvgl-version", "8", "--cf", "i2"}, "-I" + kStubs + "/lvgl8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<std::string> args = {"-q", "--force", "--to", "lvgl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("icon.png");
    ASSERT_EQ(RunConvert(dir.path(), args).status, 0);
    EXPECT_EQ(RunCompiler(compile + c.flags + " " + (dir / "icon.c"), dir / "compile.log"), "");
  }
}

}  // namespace
}  // namespace kelvane::test
