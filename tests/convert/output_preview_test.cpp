// What an output shows: a conversion into memory holds the very bytes kelvane-convert
// writes, and those bytes decoded back are the source's pixels as each target's colour
// format quantises them, worked out here by hand for small crafted pictures. Raw files
// of every colour format read back with --from raw as they decode; mono's --threshold
// cuts the greys where it says; --preview writes that picture beside an unchanged
// output; and a cancelled conversion throws and writes nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "options.h"
#include "output_preview.h"
#include "png_builder.h"
#include "png_reader.h"
#include "rgb565.h"
#include "run_convert.h"
#include "test_support.h"
#include "usage_error.h"

namespace kelvane::test {
namespace {

namespace fs = std::filesystem;

// A PNG file of the picture, 8-bit RGBA.
Bytes PngOf(const RgbaPicture& picture) {
  PngBuilder png;
  png.width = picture.width;
  png.height = picture.height;
  // Colour type 6 is PNG's truecolour with alpha, so each pixel adds four 8-bit samples in r, g,
  // b, a order, appended row by row in the order the pixels vector holds them.
  png.colour_type = 6;
  for (const Rgba8& p : picture.pixels) png.samples.insert(png.samples.end(), {p.r, p.g, p.b, p.a});
  return png.Build();
}

// Calls pixel once for each (x, y), rows top to bottom and x left to right, so pixels[y * width +
// x] is pixel(x, y); SamePictures turns an index back into x and y by the same rule.
RgbaPicture Made(int width, int height, const std::function<Rgba8(int, int)>& pixel) {
  RgbaPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(pixel(x, y));
  }
  return picture;
}

// 7 x 5: every channel changes from pixel to pixel; opaque, half and fully transparent
// pixels.
const RgbaPicture kColours = Made(7, 5, [](int x, int y) {
  // The alpha comes from (x + y) % 7, so each diagonal shares one alpha; the casts wrap, so pixel
  // (6, 4) gets red 6 * 37 + 4 * 11 = 266, stored as 10. Pixel (1, 2) is red 59, green 114, blue
  // 104 with alpha 0, fully transparent.
  const std::uint8_t alpha[] = {255, 255, 128, 0, 255, 200, 255};
  return Rgba8{std::uint8_t(x * 37 + y * 11), std::uint8_t(x * 5 + y * 53 + 3), std::uint8_t(x * y * 7 + 90),
               alpha[(x + y) % 7]};
});
// 7 x 5 opaque greys, 127, 128 and 129 among them.
const RgbaPicture kGreys = Made(7, 5, [](int x, int y) {
  // Row 2 runs 126 to 132, putting 127, 128 and 129 at x = 1, 2 and 3 so each mono threshold
  // around 128 meets them; other rows wrap, so (6, 4) gives 292, stored as 36.
  const std::uint8_t level = std::uint8_t(y == 2 ? 126 + x : x * 40 + y * 13);
  return Rgba8{level, level, level, 255};
});
// Four colours, one half transparent: an indexed format of 4 or more entries holds them.
const RgbaPicture kFour = Made(7, 5, [](int x, int y) {
  // The entry is (x + 2y) % 4, so all four colours appear; (1, 1) picks entry 3, and the third
  // entry keeps alpha 128 in formats that hold it.
  const Rgba8 colours[] = {{200, 10, 30, 255}, {0, 120, 250, 255}, {255, 255, 255, 128}, {10, 10, 10, 255}};
  return colours[(x + 2 * y) % 4];
});
// Two colours, for i1.
const RgbaPicture kTwo = Made(7, 5, [](int x, int y) {
  // Pixels with (x + y) a multiple of 3 take the opaque colour, all others the half-transparent
  // one, so the picture has exactly two colours.
  return (x + y) % 3 == 0 ? Rgba8{250, 200, 0, 255} : Rgba8{0, 60, 90, 128};
});

using Quantise = std::function<Rgba8(Rgba8)>;

// Lays p over an opaque background, rounding to nearest: (c * a + b * (255 - a) + 127) / 255. Red
// 200 at alpha 128 over black gives (25600 + 127) / 255 = 100; the result is always opaque.
Rgba8 Over(Rgba8 p, Rgba8 background = {0, 0, 0, 255}) {
  const auto over = [&](std::uint8_t c, std::uint8_t b) {
    return std::uint8_t((unsigned(c) * p.a + unsigned(b) * (255u - p.a) + 127u) / 255u);
  };
  return {over(p.r, background.r), over(p.g, background.g), over(p.b, background.b), 255};
}
// RGB565 as the program widens it everywhere but in LVGL images: the level shifted up.
Rgba8 Cut565(Rgba8 p) { return {std::uint8_t(p.r & 0xF8), std::uint8_t(p.g & 0xFC), std::uint8_t(p.b & 0xF8), p.a}; }
// RGB565 as LVGL's reader widens it: the top bits repeated below.
Rgba8 Lvgl565(Rgba8 p) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue, as an RGB565 word stores them.
  const unsigned r = p.r >> 3, g = p.g >> 2, b = p.b >> 3;
  // Repeats each field's top bits in the low bits, so a full field widens to 255. Red 200 keeps
  // 25, and 25 << 3 | 25 >> 2 = 200 | 6 = 206, where Cut565 would give 200.
  return {std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4), std::uint8_t(b << 3 | b >> 2), p.a};
}
Rgba8 Rgb332(Rgba8 p) {
  // Widens a 3-bit level by repeating its bits: 7 gives 224 | 28 | 3 = 255, 5 gives 160 | 20 | 2 =
  // 182. Blue's 2 bits times 0x55 give 0, 85, 170 or 255, and alpha is always 255.
  const auto three = [](unsigned v) { return std::uint8_t(v << 5 | v << 2 | v >> 1); };
  return {three(p.r >> 5), three(p.g >> 5), std::uint8_t((p.b >> 6) * 0x55), 255};
}
// The cut reads red alone, which works because every picture given to mono is grey with r = g = b.
// A level equal to the threshold is light, so Mono(0) makes every pixel white.
Quantise Mono(int threshold) {
  return [threshold](Rgba8 p) {
    const std::uint8_t level = p.r >= threshold ? 255 : 0;
    return Rgba8{level, level, level, 255};
  };
}

// The expected pixels of most 16-bit targets: laid over black, then cut to RGB565 with the low
// bits zero.
const Quantise kOver565 = [](Rgba8 p) { return Cut565(Over(p)); };
// As kOver565, but with LVGL's bit-repeating widening.
const Quantise kLvglOver565 = [](Rgba8 p) { return Lvgl565(Over(p)); };
// Only laid over black: 8-bit channels lose nothing but the alpha.
const Quantise kOver888 = [](Rgba8 p) { return Over(p); };
// Unchanged, alpha too: used for formats that keep full RGBA, grey levels, or a palette holding
// every colour of the picture.
const Quantise kKept = [](Rgba8 p) { return p; };
// Only alpha survives; the colour channels decode as zero.
const Quantise kAlphaOnly = [](Rgba8 p) { return Rgba8{0, 0, 0, p.a}; };

struct Case {
  std::vector<std::string> args;  // --to and its settings
  // Must point at one of the four pictures above: the test picks the source file by comparing this
  // pointer with their addresses.
  const RgbaPicture* source;
  Quantise quantise;  // nullptr: checked against the file only (dither)
};

// Built once on first call, as a function-local static. Each args vector begins with "--to" and
// the target name, which Extension relies on.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {{"--to", "ani"}, &kColours, kOver565},
      {{"--to", "bmp"}, &kColours, kOver888},
      {{"--to", "png"}, &kColours, kOver888},
      {{"--to", "png", "--background", "336699"}, &kColours, [](Rgba8 p) { return Over(p, {0x33, 0x66, 0x99, 255}); }},
      {{"--to", "rgb565"}, &kColours, kOver565},
      {{"--to", "rgb565", "--byte-order", "big"}, &kColours, kOver565},
      {{"--to", "rgb565", "--background", "336699"}, &kColours, [](Rgba8 p) { return Cut565(Over(p, {0x33, 0x66, 0x99, 255})); }},
      {{"--to", "rgb565", "--dither"}, &kColours, nullptr},
      {{"--to", "raw", "--cf", "rgb565"}, &kColours, kOver565},
      {{"--to", "raw", "--cf", "bgr565"}, &kColours, kOver565},
      {{"--to", "raw", "--cf", "bgr565", "--byte-order", "big"}, &kColours, kOver565},
      {{"--to", "raw", "--cf", "rgb332"}, &kColours, [](Rgba8 p) { return Rgb332(Over(p)); }},
      {{"--to", "raw", "--cf", "rgb332", "--dither"}, &kColours, nullptr},
      {{"--to", "raw", "--cf", "rgb888"}, &kColours, kOver888},
      {{"--to", "raw", "--cf", "xrgb8888"}, &kColours, kOver888},
      {{"--to", "raw", "--cf", "argb8888"}, &kColours, kKept},
      {{"--to", "raw", "--cf", "rgb565a8"}, &kColours, Cut565},
      {{"--to", "raw", "--cf", "l8"}, &kGreys, kKept},
      {{"--to", "raw", "--cf", "a8"}, &kColours, kAlphaOnly},
      {{"--to", "raw", "--cf", "i1"}, &kTwo, kKept},
      {{"--to", "raw", "--cf", "i2"}, &kFour, kKept},
      {{"--to", "raw", "--cf", "i4"}, &kFour, kKept},
      {{"--to", "raw", "--cf", "i8"}, &kFour, kKept},
      {{"--to", "raw", "--cf", "i4", "--dither"}, &kColours, nullptr},
      {{"--to", "raw", "--cf", "mono"}, &kGreys, Mono(128)},
      {{"--to", "raw", "--cf", "mono", "--invert"}, &kGreys, Mono(128)},
      {{"--to", "raw", "--cf", "mono", "--layout", "rows-lsb"}, &kGreys, Mono(128)},
      {{"--to", "raw", "--cf", "mono", "--layout", "pages", "--invert"}, &kGreys, Mono(128)},
      {{"--to", "raw", "--cf", "mono", "--threshold", "200"}, &kGreys, Mono(200)},
      {{"--to", "raw", "--cf", "mono", "--layout", "pages", "--threshold", "0"}, &kGreys, Mono(0)},
      {{"--to", "raw", "--cf", "mono", "--dither"}, &kGreys, nullptr},
      {{"--to", "c"}, &kColours, kOver565},
      {{"--to", "c", "--byte-order", "big", "--c-attribute", "PROGMEM"}, &kColours, kOver565},
      {{"--to", "c", "--cf", "bgr565", "--byte-order", "big"}, &kColours, kOver565},
      {{"--to", "c", "--cf", "rgb332"}, &kColours, [](Rgba8 p) { return Rgb332(Over(p)); }},
      {{"--to", "c", "--cf", "argb8888"}, &kColours, kKept},
      {{"--to", "c", "--cf", "rgb565a8"}, &kColours, Cut565},
      {{"--to", "c", "--cf", "a8"}, &kColours, kAlphaOnly},
      {{"--to", "c", "--cf", "l8"}, &kGreys, kKept},
      {{"--to", "c", "--cf", "i4"}, &kFour, kKept},
      {{"--to", "c", "--cf", "i1"}, &kTwo, kKept},
      {{"--to", "c", "--cf", "mono", "--layout", "pages", "--invert"}, &kGreys, Mono(128)},
      {{"--to", "c", "--cf", "mono", "--layout", "rows-lsb", "--threshold", "129"}, &kGreys, Mono(129)},
      {{"--to", "lvgl"}, &kColours, kLvglOver565},
      {{"--to", "lvgl", "--compress", "rle"}, &kColours, kLvglOver565},
      {{"--to", "lvgl", "--compress", "lz4"}, &kColours, kLvglOver565},
      {{"--to", "lvgl", "--dither"}, &kColours, nullptr},
      {{"--to", "lvgl", "--cf", "rgb565a8", "--compress", "rle"}, &kColours, Lvgl565},
      {{"--to", "lvgl", "--cf", "argb8888", "--compress", "lz4"}, &kColours, kKept},
      {{"--to", "lvgl", "--cf", "rgb888"}, &kColours, kOver888},
      {{"--to", "lvgl", "--cf", "xrgb8888"}, &kColours, kOver888},
      {{"--to", "lvgl", "--cf", "l8"}, &kGreys, kKept},
      {{"--to", "lvgl", "--cf", "a8"}, &kColours, kAlphaOnly},
      {{"--to", "lvgl", "--cf", "i2", "--compress", "rle"}, &kFour, kKept},
      {{"--to", "lvgl", "--lvgl-version", "8"}, &kColours, kLvglOver565},
      {{"--to", "lvgl", "--lvgl-version", "8", "--cf", "rgb565a8"}, &kColours, Lvgl565},
      {{"--to", "lvgl", "--lvgl-version", "8", "--cf", "a8"}, &kColours, kAlphaOnly},
      {{"--to", "lvgl", "--lvgl-version", "8", "--cf", "i4"}, &kFour, kKept},
      {{"--to", "lvgl-bin"}, &kColours, kLvglOver565},
      {{"--to", "lvgl-bin", "--cf", "argb8888", "--compress", "rle"}, &kColours, kKept},
      {{"--to", "lvgl-bin", "--cf", "i8", "--compress", "lz4"}, &kFour, kKept},
  };
  return cases;
}

// The pointers in argv point into args, which is taken by value and lives until the parse returns.
// Only the parsed options are kept.
Options OptionsOf(std::vector<std::string> args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseConverterArguments(argv).options;
}

// args is a copy, so the caller's vector is never changed; the tests use this to put options, -o
// and the input after a case's own arguments.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Extension(const std::vector<std::string>& args) {
  // Requires args[0] to be "--to" and args[1] a name in the format table, since FormatNamed's
  // result is dereferenced as it comes.
  return std::string(FormatNamed(args[1])->extension);
}

::testing::AssertionResult SamePictures(const RgbaPicture& got, const RgbaPicture& wanted) {
  // The size is checked first; when width and height match, the loop below compares pixel by
  // pixel.
  if (got.width != wanted.width || got.height != wanted.height) {
    return ::testing::AssertionFailure() << "size " << got.width << " x " << got.height << ", wanted " << wanted.width
                                         << " x " << wanted.height;
  }
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    const Rgba8 g = got.pixels[i], w = wanted.pixels[i];
    if (!(g == w)) {
      // Reports only the first differing pixel, turning index i back into x and y: with width 7,
      // index 9 is pixel 2,1.
      return ::testing::AssertionFailure() << "pixel " << i % std::size_t(got.width) << "," << i / std::size_t(got.width)
                                           << ": " << int(g.r) << " " << int(g.g) << " " << int(g.b) << " " << int(g.a)
                                           << ", wanted " << int(w.r) << " " << int(w.g) << " " << int(w.b) << " "
                                           << int(w.a);
    }
  }
  return ::testing::AssertionSuccess();
}

// Copies the source and maps each pixel on its own, so size and pixel order stay those of the
// source.
RgbaPicture Quantised(const RgbaPicture& source, const Quantise& quantise) {
  RgbaPicture out = source;
  for (Rgba8& p : out.pixels) p = quantise(p);
  return out;
}

// The PNG file at path with its alpha, not laid over anything.
RgbaPicture ReadPngRgba(const std::string& path) {
  // A row sink that fills an RGBA picture, keeping whatever alpha the rows carry.
  class Collect : public RowSink {
   public:
    // Sizes the picture to width * height pixels before any row arrives, and asks for the rows at
    // the picture's own width and height.
    Wanted Start(int width, int height) override {
      picture.width = width;
      picture.height = height;
      picture.pixels.resize(std::size_t(width) * std::size_t(height));
      return {width, height, false};
    }
    // A row comes in one of three forms: RGBA rows are copied with their alpha, while colour rows
    // and rows of 16-bit words go through TColor and come out opaque, the words decoded as RGB565.
    void Take(int y, const Row& row) override {
      const std::span<Rgba8> out = picture.Row(y);
      for (int x = 0; x < row.width(); ++x) {
        if (row.form() == Row::Form::Rgba) {
          out[std::size_t(x)] = row.rgba()[std::size_t(x)];
        } else {
          const TColor c = row.form() == Row::Form::Colors ? row.colors()[std::size_t(x)]
                                                           : Rgb565().ColorOf(row.words()[std::size_t(x)]);
          out[std::size_t(x)] = {RedOf(c), GreenOf(c), BlueOf(c), 255};
        }
      }
    }
    RgbaPicture picture;
  } sink;
  // Open is called before Give, both with the same sink, and the picture is read from the sink
  // afterwards.
  const std::unique_ptr<RowReader> reader = PngRows(path);
  reader->Open(sink);
  reader->Give(sink);
  return sink.picture;
}

// Only names directly in dir, without recursion; the tests compare them with the files they
// expect, so that any other file a run wrote would fail the check.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Every target and setting: the bytes in memory are those of the file kelvane-convert
// writes, and decoded back they are the source quantised by the target's colour format,
// at the source's size.
TEST(OutputPreview, MemoryHoldsTheFileAndDecodesToTheQuantisedSource) {
  TempDir dir;
  WriteBytes(dir / "colours.png", PngOf(kColours));
  WriteBytes(dir / "greys.png", PngOf(kGreys));
  WriteBytes(dir / "four.png", PngOf(kFour));
  WriteBytes(dir / "two.png", PngOf(kTwo));
  // A counter gives each case its own output name (out0, out1, ...), so no case ever finds an
  // earlier case's file at its output path.
  int i = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The source file is chosen by the case's picture pointer; any picture not among the first
    // three is taken to be kTwo.
    const std::string source = dir / (c.source == &kColours ? "colours.png"
                                      : c.source == &kGreys ? "greys.png"
                                      : c.source == &kFour  ? "four.png"
                                                            : "two.png");
    const std::string target = dir / ("out" + std::to_string(i++) + Extension(c.args));
    const std::vector<std::string> args = With(c.args, {"-o", target, source});
    // The conversion into memory runs before the program writes target, and then both results are
    // compared.
    const OutputInMemory out = ConvertToMemory(OptionsOf(args));
    // -q is put first; the run's exit status must be 0 before its file is read.
    const RunResult run = RunConvert(dir.path(), With({"-q"}, args));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(out.bytes == ReadBytes(target));
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.height, 5);
    // The options are parsed again only to obtain the conversion settings that decode the bytes.
    const RgbaPicture shown = DecodeOutput(out.bytes, OptionsOf(args).conversion, out.width, out.height);
    // Dithered cases have no hand-worked pixels, so for them only the count is checked: 7 x 5 =
    // 35.
    if (c.quantise) {
      EXPECT_TRUE(SamePictures(shown, Quantised(*c.source, c.quantise)));
    } else {
      EXPECT_EQ(shown.pixels.size(), 35u);
    }
  }
}

// The output's name gives a C file's names, as CollectJobs gives them; --name another.
TEST(OutputPreview, CNamesAreTheOutputs) {
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kFour));
  const auto text = [&](const std::vector<std::string>& args) {
    const OutputInMemory out = ConvertToMemory(OptionsOf(args));
    return std::string(out.bytes.begin(), out.bytes.end());
  };
  // Without -o the names come from the source's stem, pic.
  EXPECT_NE(text({"--to", "c", "--cf", "i4", dir / "pic.png"}).find("static const uint8_t pic_palette[pic_COLORS * 4]"),
            std::string::npos);
  // With -o, the output's stem, logo, names the image.
  EXPECT_NE(text({"--to", "lvgl", "-o", dir / "logo.c", dir / "pic.png"}).find("const lv_image_dsc_t logo = {"),
            std::string::npos);
  // --name replaces both the source's and the output's stem.
  EXPECT_NE(text({"--to", "c", "--name", "icon", dir / "pic.png"}).find("static const uint16_t icon[icon_HEIGHT"),
            std::string::npos);
}

// Nothing is written, so no existing output stops a conversion into memory: a picture
// someone else made where the output would go, or the source itself.
TEST(OutputPreview, ExistingOutputsDoNotStopIt) {
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kColours));
  // pic.bmp holds PNG bytes and sits where --to bmp would write by default.
  WriteBytes(dir / "pic.bmp", ReadBytes(dir / "pic.png"));
  // A 24-bit BMP of 7 x 5 pixels: a 54-byte header, then 5 rows of 7 * 3 = 21 bytes, each padded
  // to a multiple of 4, so 24.
  EXPECT_EQ(ConvertToMemory(OptionsOf({"--to", "bmp", dir / "pic.png"})).bytes.size(), 54u + 5u * 24u);
  // Here the output is the source itself; the conversion still succeeds and, checked next, leaves
  // the source's bytes as they were.
  EXPECT_EQ(ConvertToMemory(OptionsOf({"--to", "png", "-o", dir / "pic.png", dir / "pic.png"})).width, 7);
  EXPECT_EQ(ReadBytes(dir / "pic.png"), PngOf(kColours));
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"pic.png", "pic.bmp"}));
}

// A conversion told to stop throws, and leaves no file; one that fails says why.
TEST(OutputPreview, CancelledOrFailingConversionsThrow) {
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kColours));
  // The flag is set before any conversion starts, so each conversion of every target below must
  // throw.
  std::atomic<bool> cancelled{true};
  for (const char* to : {"raw", "c", "png", "lvgl"}) {
    SCOPED_TRACE(to);
    EXPECT_THROW(ConvertToMemory(OptionsOf({"--to", to, dir / "pic.png"}), &cancelled), ConversionCancelled);
  }
  cancelled = false;
  // Once the flag is cleared the same call succeeds: 70 bytes is 35 pixels at two bytes each.
  EXPECT_EQ(ConvertToMemory(OptionsOf({"--to", "raw", dir / "pic.png"}), &cancelled).bytes.size(), 70u);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"pic.png"});

  // Three bytes that no reader takes as a picture.
  WriteBytes(dir / "not.png", Bytes{'n', 'o', 't'});
  try {
    ConvertToMemory(OptionsOf({"--to", "raw", dir / "not.png"}));
    // Reached only when the conversion returned without throwing.
    ADD_FAILURE() << "no failure";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("not a picture Kelvane reads"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ConvertToMemory(OptionsOf({"--to", "raw", dir / "missing.png"})), Error);
}

// Bytes that are not the output of the conversion and size given are refused, never
// read past: a cut-short raw file, a header whose array was edited, a size that is not
// the file's.
TEST(OutputPreview, DecodingRefusesOtherBytes) {
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kFour));
  // Each row converts pic.png untouched, spoils the bytes, then decodes them at width x height,
  // which stays 7 x 5 unless the row gives another size.
  struct Refusal {
    std::vector<std::string> args;
    std::function<void(Bytes&)> spoil;
    int width = 7;
    int height = 5;
  };
  // Replaces only the first occurrence. If from is absent, ASSERT_NE records a failure and returns
  // from the lambda with the bytes unchanged.
  const auto replace = [](Bytes& bytes, const std::string& from, const std::string& to) {
    std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    bytes.assign(text.begin(), text.end());
  };
  // The rows without a spoil refuse by size: 5 x 8 asks for 40 pixels where the raw file holds 35,
  // and 8 x 5 or 7 x 6 do not match their files either.
  const Refusal refusals[] = {
      {{"--to", "raw", "--cf", "i4"}, [](Bytes& b) { b.pop_back(); }},
      {{"--to", "raw", "--cf", "mono", "--layout", "pages"}, [](Bytes& b) { b.push_back(0); }},
      {{"--to", "raw"}, [](Bytes&) {}, 5, 7 + 1},
      {{"--to", "ani"}, [](Bytes&) {}, 8, 5},
      {{"--to", "c", "--cf", "i4"}, [&](Bytes& b) { replace(b, "0x", "0x100"); }},       // too large for a byte
      {{"--to", "c"}, [&](Bytes& b) { replace(b, "0x", "1"); }},                         // not hexadecimal
      {{"--to", "c"}, [&](Bytes& b) { replace(b, "};", "}"); }},                         // the array does not end
      {{"--to", "c", "--cf", "i4"}, [&](Bytes& b) { replace(b, "4] = {", "4];"); }},  // one array
      {{"--to", "lvgl"}, [&](Bytes& b) { replace(b, "0x", "0x0, 0x"); }},                // a byte more
      {{"--to", "lvgl-bin"}, [](Bytes& b) { b[0] = 0; }},
      {{"--to", "png"}, [](Bytes& b) { b.resize(b.size() / 2); }},
      {{"--to", "bmp"}, [](Bytes&) {}, 7, 6},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    const std::vector<std::string> args = With(r.args, {dir / "pic.png"});
    // The bytes come from an unspoiled conversion, so each refusal stems from the spoil or the
    // size given.
    Bytes bytes = ConvertToMemory(OptionsOf(args)).bytes;
    r.spoil(bytes);
    EXPECT_THROW(DecodeOutput(bytes, OptionsOf(args).conversion, r.width, r.height), Error);
  }
}

// --from raw reads every colour format --to raw writes as DecodeOutput decodes it, laid
// over the background for a PNG file without alpha; mono in pages comes in whole pages.
// --from raw --cf rgb565 is --from rgb565.
TEST(OutputPreview, RawFilesReadBackAsTheyDecode) {
  // In the mono layouts, index 3 holds the layout name, which the pages check below reads.
  const std::vector<std::vector<std::string>> formats = {
      {"--cf", "rgb565"}, {"--cf", "rgb565", "--byte-order", "big"}, {"--cf", "bgr565"},
      {"--cf", "bgr565", "--byte-order", "big"}, {"--cf", "rgb332"}, {"--cf", "rgb888"}, {"--cf", "argb8888"},
      {"--cf", "xrgb8888"}, {"--cf", "rgb565a8"}, {"--cf", "l8"}, {"--cf", "a8"}, {"--cf", "i1"}, {"--cf", "i2"},
      {"--cf", "i4"}, {"--cf", "i8"}, {"--cf", "mono"}, {"--cf", "mono", "--layout", "rows-lsb", "--invert"},
      {"--cf", "mono", "--layout", "pages"}, {"--cf", "mono", "--layout", "pages", "--invert"},
  };
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kColours));
  const Rgba8 grey{0x80, 0x80, 0x80, 255};
  for (const std::vector<std::string>& format : formats) {
    SCOPED_TRACE(::testing::PrintToString(format));
    // Writes pic.raw beside pic.png, laid over grey 808080.
    const std::vector<std::string> write = With(With({"--to", "raw", "--background", "808080"}, format), {"pic.png"});
    ASSERT_EQ(RunConvert(dir.path(), With({"-q"}, write)).status, 0);
    // Reads pic.raw back at 7 pixels wide, with the same colour format settings and the same
    // background, into a PNG file without alpha.
    const RunResult read = RunConvert(
        dir.path(),
        With(With({"-q", "--force", "--to", "png", "--background", "808080", "--from", "raw", "--width", "7"}, format),
             {"-o", "back.png", "pic.raw"}));
    ASSERT_EQ(read.status, 0) << read.err;
    // The input path is made absolute, since OptionsOf parses in the test's own working directory
    // rather than in dir.
    std::vector<std::string> in_dir = write;
    in_dir.back() = dir / "pic.png";
    const RgbaPicture shown =
        DecodeOutput(ReadBytes(dir / "pic.raw"), OptionsOf(in_dir).conversion, kColours.width, kColours.height);
    RgbaPicture back = ReadPngRgba(dir / "back.png");
    // Mono in pages stores whole pages of 8 rows, so the 5 rows read back as 8.
    const bool pages = format.size() > 3 && format[3] == "pages";
    EXPECT_EQ(back.height, pages ? 8 : 5);
    // Pixels are stored row by row, so keeping the first 35 pixels keeps the top 5 rows.
    back.height = 5;
    back.pixels.resize(35);
    // The decoded picture is laid over the same grey, as the PNG file without alpha is.
    EXPECT_TRUE(SamePictures(back, Quantised(shown, [&](Rgba8 p) { return Over(p, grey); })));
  }
  // Written with no --cf, then read once as --from raw and once as --from rgb565: the two BMP
  // files must be identical.
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "raw", "pic.png"}).status, 0);
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "bmp", "--from", "raw", "--width", "7", "-o", "raw.bmp", "pic.raw"}).status, 0);
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "bmp", "--from", "rgb565", "--width", "7", "-o", "rgb565.bmp", "pic.raw"}).status, 0);
  EXPECT_EQ(ReadBytes(dir / "raw.bmp"), ReadBytes(dir / "rgb565.bmp"));
}

// A raw file that ends inside a row is refused, naming the file; an empty one has no
// pixels; the height is never more than the file holds.
TEST(OutputPreview, RawFilesOfOtherSizes) {
  TempDir dir;
  WriteBytes(dir / "short.raw", Bytes(4 * 16 + 7 * 2 + 1, 0));  // i4: 64 bytes of palette, two rows of 4 and one more
  WriteBytes(dir / "empty.raw", Bytes{});
  // 10 bytes fall short of even the 1024-byte palette that i8 needs.
  WriteBytes(dir / "palette.raw", Bytes(10, 0));
  // Each byte of a page holds 8 rows of one column, so 14 bytes at width 7 make two pages, 16
  // rows.
  WriteBytes(dir / "pages.raw", Bytes(14, 0xFF));  // two pages of 7 columns
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // 79 is 64 bytes of palette, two 4-byte rows and one byte more. The empty file passes the
  // reading step with zero rows and is refused only when the PNG is written.
  const Row rows[] = {
      {{"--cf", "i4", "short.raw"}, 1,
       "kelvane-convert: short.raw: its 79 bytes are not a palette of 64 bytes and a whole "
       "number of rows of 7 pixels in i4 (4 bytes each)\n"},
      {{"--cf", "i8", "palette.raw"}, 1,
       "kelvane-convert: palette.raw: its 10 bytes are not a palette of 1024 bytes and a "
       "whole number of rows of 7 pixels in i8 (7 bytes each)\n"},
      {{"--cf", "rgb888", "empty.raw"}, 1, "kelvane-convert: empty.raw: cannot write empty.png: the picture has no pixels\n"},
      {{"--cf", "mono", "--layout", "pages", "pages.raw"}, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    // Every row reads at width 7 and writes a PNG named after its input.
    const RunResult run = RunConvert(dir.path(), With({"-q", "--to", "png", "--from", "raw", "--width", "7"}, row.args));
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
  }
  // Two pages of 8 rows read back as 16 rows.
  EXPECT_EQ(ReadPngRgba(dir / "pages.png").height, 16);
}

// --threshold: a grey of 127, 128 or 129 is light (a 1 bit, the first pixel in bit 7)
// when it is the threshold or more; 128 is what mono always cut at.
TEST(OutputPreview, ThresholdCutsTheGreys) {
  TempDir dir;
  // One row of three greys: 127, 128 and 129.
  WriteBytes(dir / "g.png", PngOf(Made(3, 1, [](int x, int) {
               const std::uint8_t level = std::uint8_t(127 + x);
               return Rgba8{level, level, level, 255};
             })));
  // With the first pixel in bit 7, threshold 128 lights 128 and 129, giving bits 6 and 5: 0x60.
  // Threshold 0 lights all three, 0xE0; 129 lights only the last, 0x20. --invert turns 0x60 into
  // 0x80, and rows-lsb puts the first pixel in bit 0, 0x07.
  const struct {
    std::vector<std::string> options;
    std::uint8_t byte;
  } rows[] = {
      {{}, 0x60},
      {{"--threshold", "128"}, 0x60},
      {{"--threshold", "0"}, 0xE0},
      {{"--threshold", "129"}, 0x20},
      {{"--threshold", "255"}, 0x00},
      {{"--threshold", "128", "--invert"}, 0x80},
      {{"--threshold", "0", "--layout", "rows-lsb"}, 0x07},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.options));
    // Every row writes g.raw again, so each check reads the byte of its own run.
    const RunResult run = RunConvert(dir.path(), With(With({"-q", "--to", "raw", "--cf", "mono"}, row.options), {"g.png"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "g.raw"), Bytes{row.byte});
  }
}

// --preview writes the PNG file of what the output shows, with alpha where it has any,
// and leaves the output's bytes as they are without it; its file follows the rules of
// outputs.
TEST(OutputPreview, PreviewIsTheDecodedOutput) {
  TempDir dir;
  WriteBytes(dir / "pic.png", PngOf(kColours));
  for (const std::vector<std::string>& to : std::vector<std::vector<std::string>>{
           {"--to", "c", "--cf", "i4"}, {"--to", "raw", "--cf", "argb8888"}, {"--to", "lvgl-bin", "--compress", "lz4"},
           {"--to", "ani"}, {"--to", "raw", "--cf", "mono", "--layout", "pages"}}) {
    SCOPED_TRACE(::testing::PrintToString(to));
    const std::string out = "out" + Extension(to);
    // Written once without --preview, giving the bytes that the run with it must leave unchanged.
    ASSERT_EQ(RunConvert(dir.path(), With(to, {"-q", "-o", out, "pic.png"})).status, 0);
    const Bytes plain = ReadBytes(dir / out);
    const RunResult run = RunConvert(dir.path(), With(to, {"-o", out, "--preview", "shown.png", "pic.png"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Without -q the run names only the output; the preview file is not reported.
    EXPECT_EQ(run.out, "pic.png -> out" + Extension(to) + "\n");
    EXPECT_TRUE(ReadBytes(dir / out) == plain);
    // The preview must equal the decoded plain output, alpha included, so it is read without being
    // laid over anything.
    const RgbaPicture shown = DecodeOutput(plain, OptionsOf(With(to, {dir / "pic.png"})).conversion, 7, 5);
    EXPECT_TRUE(SamePictures(ReadPngRgba(dir / "shown.png"), shown));
  }
  // To standard output the output goes alone, the preview to its file.
  const RunResult piped = RunConvert(dir.path(), {"--to", "raw", "--cf", "a8", "-o", "-", "--preview", "a8.png", "pic.png"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.size(), 35u);
  EXPECT_TRUE(SamePictures(ReadPngRgba(dir / "a8.png"), Quantised(kColours, kAlphaOnly)));
  // A PNG file Kelvane did not write is kept unless --force; the output is written.
  WriteBytes(dir / "mine.png", PngOf(kFour));
  // mine.png existed before and was not written by the program, so the run fails with status 1 and
  // keeps it.
  const RunResult kept = RunConvert(dir.path(), {"-q", "--to", "raw", "-o", "kept.raw", "--preview", "mine.png", "pic.png"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err,
            "kelvane-convert: pic.png: its output mine.png is a PNG picture that Kelvane did not write; not replaced "
            "(--force replaces it)\n");
  EXPECT_EQ(ReadBytes(dir / "mine.png"), PngOf(kFour));
  // -f lets the preview replace it; no -o is given, so the output takes its default name.
  EXPECT_EQ(RunConvert(dir.path(), {"-q", "-f", "--to", "raw", "--preview", "mine.png", "pic.png"}).status, 0);
  EXPECT_NE(ReadBytes(dir / "mine.png"), PngOf(kFour));
}

TEST(OutputPreview, UsageErrors) {
  TempDir dir;
  // The one folder, used by the row that gives a folder to --preview.
  fs::create_directory(dir / "folder");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"--to", "raw", "--cf", "mono", "--threshold", "256", "a.png"}, "--threshold takes a grey level from 0 to 255, not '256'"},
      {{"--to", "raw", "--cf", "mono", "--threshold", "-1", "a.png"}, "--threshold takes a grey level from 0 to 255, not '-1'"},
      {{"--to", "raw", "--cf", "mono", "--threshold=", "a.png"}, "--threshold takes a grey level from 0 to 255, not ''"},
      {{"--to", "raw", "--cf", "l8", "--threshold", "10", "a.png"}, "--threshold is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "c", "--threshold", "10", "a.png"}, "--threshold is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "png", "--threshold", "10", "a.png"}, "--threshold is only for --color-format mono of --to raw and --to c"},
      {{"--to", "raw", "--cf", "mono", "--dither", "--threshold", "10", "a.png"},
       "--threshold and --dither cannot be used together: --dither diffuses the error to black and white instead of "
       "cutting the greys at a level"},
      {{"--to", "png", "--from", "raw", "--cf", "mono", "a.raw"}, "--from raw needs --width: its files hold no size"},
      {{"--to", "png", "--from", "raw", "--width", "4", "--cf", "l8", "--layout", "pages", "a.raw"},
       "--layout is only for --color-format mono (--to raw and --to c)"},
      {{"--to", "png", "--from", "raw", "--width", "4", "--cf", "l8", "--byte-order", "big", "a.raw"},
       "--byte-order is only for the colour formats of 16-bit words, rgb565 and bgr565, not --color-format l8"},
      {{"--to", "png", "--width", "4", "a.raw"}, "--width is only for --from rgb565, --from raw and --from ani"},
      {{"--to", "raw", "--preview", "p.png", "a.png", "b.png"}, "--preview shows the output of one input FILE"},
      {{"--to", "raw", "--preview", "p.png", "folder"}, "--preview shows the output of one FILE, and folder is a folder"},
      {{"--to", "raw", "--preview", "-", "a.png"}, "--preview names a PNG file to write, not standard output"},
      {{"--to", "raw", "--preview=", "a.png"}, "--preview needs a file name"},
      {{"--to", "png", "-o", "p.png", "--preview", "p.png", "a.png"}, "--preview and -o name one file: 'p.png'"},
  };
  // Each row must fail as a usage error with its message.
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    ExpectUsageError(dir.path(), row.args, row.message);
  }
  // None of the runs wrote a file, and the inputs a.png, b.png and a.raw are never created.
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"folder"});
}

}  // namespace
}  // namespace kelvane::test
