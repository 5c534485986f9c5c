// What kelvane-convert takes a source for, whatever the target: a picture by its first
// bytes, an ANI file by its name or by --from, and anything else no picture at all; and
// how it says why a source cannot be read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webp/encode.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gif_builder.h"
#include "picture_files.h"
#include "png_builder.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string kNotAPicture =
    "not a picture Kelvane reads (bmp, png, jpeg, gif, webp by their first bytes; ani by a name ending in .ani, or "
    "with --from ani)";

const Picture kPicture = Gradient(5, 3);
const Bytes kBmp = Bmp24(kPicture);
const Bytes kRaw = Raw(WordsOf(kPicture), false);  // also its ANI file: rows of 5 words

std::vector<std::uint16_t> AniWords() { return SteppedWords(256); }
const Bytes kAni = Ani(AniWords());  // two rows of 128

// The picture of the ANI file's words cut into rows of width, a part row left out.
Picture AniPictureAt(int width) {
  Picture p = PictureOfWords(AniWords());
  p.width = width;
  p.height = 256 / width;
  p.pixels.resize(std::size_t(p.width) * std::size_t(p.height));
  return p;
}

// A 2 x 1 palette PNG whose second entry is half transparent, and the same file with
// the checksum of its tRNS chunk damaged.
const Bytes kTrnsPng = [] {
  PngBuilder b;
  b.width = 2;
  b.colour_type = 3;
  b.palette = {10, 20, 30, 40, 50, 60};
  b.trns = {255, 128};
  b.samples = {0, 1};
  return b.Build();
}();
const Bytes kTrnsBadChecksum = [] {
  Bytes png = kTrnsPng;
  // Signature 8, IHDR 25, PLTE 12 + 6: tRNS's length, type, 2 bytes of data, checksum.
  const std::size_t trns = 8 + 25 + 18;
  EXPECT_EQ(std::string(png.begin() + trns + 4, png.begin() + trns + 8), "tRNS");
  png[trns + 10] ^= 0x40;
  return png;
}();

Bytes WithFirstByte(Bytes bytes, std::uint8_t first) {
  bytes[0] = first;
  return bytes;
}

// The start of a Windows icon: reserved 0, type 1, one entry of 16 x 16 at 32 bits,
// 1128 bytes at offset 22; then the entry's BITMAPINFOHEADER. No "BM" anywhere at its head.
const Bytes kIco = [] {
  Bytes ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0x68, 4, 0, 0, 22, 0, 0, 0};
  const Bytes header = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
  ico.insert(ico.end(), header.begin(), header.end());
  ico.resize(22 + 1128, 0x7F);
  return ico;
}();

// A JPEG's start of image and JFIF segment with its first byte damaged.
const Bytes kJpegDamaged = {0xFE, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};

// A little-endian TIFF's header: "II", 42, the first directory at offset 8, which holds
// no entries.
const Bytes kTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct Target {
  std::string to;
  std::string extension;
};
const Target kTargets[] = {{"ani", ".ani"}, {"bmp", ".bmp"}, {"rgb565", ".raw"}, {"c", ".h"}, {"png", ".png"}};

struct Source {
  std::string what;
  std::string name;
  std::optional<Bytes> bytes;              // nullopt: no such file
  std::vector<std::string> options = {};   // besides --to and -o
  std::string message = {};               // after "kelvane-convert: NAME: "; empty: it converts
  std::map<std::string, Bytes> outputs = {};  // by --to, where the bytes are known
};

std::vector<Source> Sources() {
  const Bytes ani_at_128 = Bmp24(PictureOfWords(AniWords()));
  return {
      // No picture: whatever the target, the job fails and nothing is written.
      {.what = "text", .name = "notes.txt", .bytes = Text("eggs, milk, flour\n"), .message = kNotAPicture},
      {.what = "text_named_as_a_bmp", .name = "photo.bmp", .bytes = Text("eggs, milk, flour\n"), .message = kNotAPicture},
      {.what = "ico", .name = "icon.ico", .bytes = kIco, .message = kNotAPicture},
      {.what = "tiff", .name = "scan.tif", .bytes = kTiff, .message = kNotAPicture},
      {.what = "empty", .name = "empty.bmp", .bytes = Bytes{}, .message = "the file is empty: " + kNotAPicture},
      {.what = "damaged_png_signature", .name = "photo.png", .bytes = WithFirstByte(kTrnsPng, 0x88), .message = kNotAPicture},
      {.what = "damaged_bmp_signature", .name = "pic.bmp", .bytes = WithFirstByte(kBmp, 'b'), .message = kNotAPicture},
      {.what = "damaged_jpeg_signature", .name = "photo.jpg", .bytes = kJpegDamaged, .message = kNotAPicture},
      {.what = "words_named_as_a_png", .name = "pic.png", .bytes = kAni, .message = kNotAPicture},
      // Damage is a failure, in an ancillary chunk too; the same file intact converts.
      {.what = "trns_with_a_bad_checksum",
       .name = "alpha.png",
       .bytes = kTrnsBadChecksum,
       .message = "not a valid PNG file: invalid chunk checksum"},
      {.what = "trns_intact", .name = "alpha.png", .bytes = kTrnsPng},
      // A missing file reads the same whatever would have read it.
      {.what = "missing", .name = "gone.bmp", .bytes = std::nullopt, .message = "File not found"},
      {.what = "missing_ani", .name = "gone.ani", .bytes = std::nullopt, .message = "File not found"},
      {.what = "missing_png", .name = "gone.png", .bytes = std::nullopt, .message = "File not found"},
      {.what = "missing_from_rgb565",
       .name = "gone.raw",
       .bytes = std::nullopt,
       .options = {"--from", "rgb565", "--width", "5"},
       .message = "File not found"},
      // ANI files, known by their name in any letter case or by --from, whatever they hold.
      {.what = "ani_name",
       .name = "words.ANI",
       .bytes = kAni,
       .outputs = {{"ani", kAni}, {"bmp", ani_at_128}, {"rgb565", kAni}}},
      {.what = "from_ani",
       .name = "words.dat",
       .bytes = kAni,
       .options = {"--from", "ani"},
       .outputs = {{"ani", kAni}, {"bmp", ani_at_128}, {"rgb565", kAni}}},
      {.what = "from_ani_text",  // told to, it reads anything of whole rows
       .name = "notes.txt",
       .bytes = Bytes(256, 'x'),
       .options = {"--from", "ani"},
       .outputs = {{"rgb565", Bytes(256, 'x')}}},
      {.what = "from_ani_width_64",  // 256 words: 4 rows of 64
       .name = "words.dat",
       .bytes = kAni,
       .options = {"--from", "ani", "--width", "64"},
       .outputs = {{"ani", kAni}, {"bmp", Bmp24(AniPictureAt(64))}, {"rgb565", kAni}}},
      {.what = "from_ani_width_100",  // 2 rows of 100; the 56 words after them are no whole row
       .name = "words.ani",
       .bytes = kAni,
       .options = {"--from", "ani", "--width", "100"},
       .outputs = {{"ani", Bytes(kAni.begin(), kAni.begin() + 400)},
                   {"bmp", Bmp24(AniPictureAt(100))},
                   {"rgb565", Bytes(kAni.begin(), kAni.begin() + 400)}}},
      // A BMP is a BMP by its first bytes, named so or not, also for --to bmp.
      {.what = "bmp_without_its_name",
       .name = "pic.dat",
       .bytes = kBmp,
       .outputs = {{"ani", kRaw}, {"bmp", kBmp}, {"rgb565", kRaw}}},
  };
}

void PrintTo(const Source& source, std::ostream* os) { *os << source.what; }

class ConvertSource : public testing::TestWithParam<Source> {};

TEST_P(ConvertSource, EveryTarget) {
  const Source& source = GetParam();
  for (const Target& target : kTargets) {
    SCOPED_TRACE("--to " + target.to);
    TempDir dir;
    if (source.bytes) WriteBytes(dir / source.name, *source.bytes);
    const std::string output = "out" + target.extension;
    std::vector<std::string> args = {"--to", target.to};
    args.insert(args.end(), source.options.begin(), source.options.end());
    args.insert(args.end(), {"-o", output, source.name});

    const RunResult run = RunConvert(dir.path(), args, {.timeout_seconds = 20});

    if (source.message.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, source.name + " -> " + output + "\n");
      EXPECT_EQ(run.err, "");
      ASSERT_TRUE(FileExists(dir / output));
      if (const auto it = source.outputs.find(target.to); it != source.outputs.end()) {
        EXPECT_TRUE(ReadBytes(dir / output) == it->second);
      }
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "kelvane-convert: " + source.name + ": " + source.message + "\n");
      EXPECT_FALSE(FileExists(dir / output));
    }
    // The source is as it was, and nothing else is left in the folder.
    if (source.bytes) {
      EXPECT_TRUE(ReadBytes(dir / source.name) == *source.bytes);
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      static_cast<void>(entry);
      ++files;
    }
    EXPECT_EQ(files, std::size_t(source.bytes ? 1 : 0) + (source.message.empty() ? 1 : 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, ConvertSource, testing::ValuesIn(Sources()),
                         [](const testing::TestParamInfo<Source>& info) { return info.param.what; });

// The names of formats and byte orders are taken in any letter case: a run spelt in
// capitals writes what the run spelt in lower case writes. A name that is no format's is
// quoted as given.
TEST(ConvertOptions, NamesInAnyLetterCase) {
  struct Case {
    std::vector<std::string> upper, lower;
  };
  const Case cases[] = {
      {{"--to", "PNG", "pic.bmp"}, {"--to", "png", "pic.bmp"}},
      {{"--to=Ani", "pic.bmp"}, {"--to=ani", "pic.bmp"}},
      {{"--to", "rgb565", "--byte-order", "BIG", "pic.bmp"}, {"--to", "rgb565", "--byte-order", "big", "pic.bmp"}},
      {{"--to", "C", "--byte-order=Little", "pic.bmp"}, {"--to", "c", "--byte-order=little", "pic.bmp"}},
      {{"--to", "BMP", "--from", "RGB565", "--width", "5", "pic.dat"},
       {"--to", "bmp", "--from", "rgb565", "--width", "5", "pic.dat"}},
      {{"--to", "rgb565", "--from", "Ani", "words.dat"}, {"--to", "rgb565", "--from", "ani", "words.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upper[1]);
    std::vector<Bytes> written;
    std::vector<std::string> printed;
    for (const auto* args : {&c.upper, &c.lower}) {
      TempDir dir;
      WriteBytes(dir / "pic.bmp", kBmp);
      WriteBytes(dir / "pic.dat", kRaw);
      WriteBytes(dir / "words.dat", kAni);
      std::vector<std::string> with_output = {"-o", "out"};
      with_output.insert(with_output.end(), args->begin(), args->end());
      const RunResult run = RunConvert(dir.path(), with_output);
      EXPECT_EQ(run.status, 0) << run.err;
      printed.push_back(run.out);
      ASSERT_TRUE(FileExists(dir / "out"));
      written.push_back(ReadBytes(dir / "out"));
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_TRUE(written[0] == written[1]);
  }
  const RunResult gif = RunConvert("/", {"--to", "GIF", "pic.bmp"});
  EXPECT_EQ(gif.status, 2);
  EXPECT_TRUE(gif.err.starts_with("kelvane-convert: --to takes ani, bmp, rgb565, raw, c, png, lvgl, lvgl-bin, not 'GIF'\n")) << gif.err;
}

// A missing source fails as such also where its output would have been itself, which a
// file that exists is skipped for with a warning.
TEST(ConvertSources, MissingWhereTheOutputWouldBeItself) {
  TempDir dir;
  for (const auto& [to, name] : {std::pair{"bmp", "gone.bmp"}, {"ani", "gone.ani"}, {"rgb565", "gone.raw"}}) {
    const RunResult run = RunConvert(dir.path(), {"--to", to, name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, "kelvane-convert: " + std::string(name) + ": File not found\n");
  }
}

// The BMP reader's "Cannot open file NAME" does not repeat the name after it.
TEST(ConvertSources, NotOpenedNamesTheFileOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "p.bmp").c_str(), 0666), 0);
  const RunResult run = RunConvert(dir.path(), {"--to", "ani", "p.bmp"}, {.timeout_seconds = 20});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvane-convert: p.bmp: Cannot open the file\n");
}

TEST(ConvertOptions, WidthIsForRawAndAniSources) {
  const RunResult bmp = RunConvert("/", {"--to", "rgb565", "--width", "64", "pic.bmp"});
  EXPECT_EQ(bmp.status, 2);
  EXPECT_TRUE(bmp.err.starts_with("kelvane-convert: --width is only for --from rgb565, --from raw and --from ani\n")) << bmp.err;
  const RunResult zero = RunConvert("/", {"--to", "rgb565", "--from", "ani", "--width", "0", "pic.ani"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_TRUE(zero.err.starts_with("kelvane-convert: --width takes a number of pixels from 1 to 32768, not '0'\n"))
      << zero.err;
}

// C1 control characters are escaped as C0 ones are, each byte in octal: in UTF-8
// (U+0080-U+009F) and as lone bytes of another encoding. Other characters beyond ASCII,
// whose UTF-8 bytes fall in 0x80-0x9F too, are printed as they are.
TEST(ConvertMessages, ControlCharactersBeyondAscii) {
  struct Case {
    std::string name, printed;
  };
  const Case cases[] = {
      {"a\xC2\x9B" "2J.bmp", "$'a\\302\\2332J.bmp'"},  // U+009B, CSI
      {"b\x9B" "2J.bmp", "$'b\\2332J.bmp'"},           // 0x9B, CSI in 8-bit encodings
      {"c\xC2\x85.bmp", "$'c\\302\\205.bmp'"},         // U+0085, next line
      {"d\x80\xC2\x9F.bmp", "$'d\\200\\302\\237.bmp'"},
      {"it's\xC2\x9B.bmp", "$'it\\'s\\302\\233.bmp'"},
      {"\xCF\x80.bmp", "\xCF\x80.bmp"},                // pi: CF 80
      {"\xE2\x82\xAC.bmp", "\xE2\x82\xAC.bmp"},        // the euro sign: E2 82 AC
      {"\xF0\x9F\x98\x80.bmp", "\xF0\x9F\x98\x80.bmp"},  // U+1F600: F0 9F 98 80
      {"e\xC2\xA0.bmp", "e\xC2\xA0.bmp"},              // U+00A0, just past C1
      {"f\xE9.bmp", "f\xE9.bmp"},                      // Latin-1 e acute: no control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    TempDir dir;
    const RunResult missing = RunConvert(dir.path(), {"--to", "ani", c.name});
    EXPECT_EQ(missing.err, "kelvane-convert: " + c.printed + ": File not found\n");
    WriteBytes(dir / c.name, kBmp);
    const RunResult run = RunConvert(dir.path(), {"--to", "rgb565", "-o", "out.raw", c.name});
    EXPECT_EQ(run.out, c.printed + " -> out.raw\n");
  }
}

// Sources that are larger than their pictures need, made by extending small files to
// gigabytes without writing them (sparse files): read as far as their pictures need, or
// refused from their first bytes, with far less memory than their size (ulimit -v).
TEST(ConvertSources, ReadNoMoreOfAFileThanItsPictureNeeds) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory in the address space";
#else
  constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
  TempDir dir;
  Bytes rgba;
  for (const Rgb& p : kPicture.pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
  std::uint8_t* encoded = nullptr;
  const std::size_t encoded_size = WebPEncodeLosslessRGBA(rgba.data(), kPicture.width, kPicture.height,
                                                          kPicture.width * 4, &encoded);
  const Bytes webp(encoded, encoded + encoded_size);
  WebPFree(encoded);
  ASSERT_FALSE(webp.empty());
  GifFile gif;
  gif.width = 3;
  gif.height = 2;
  gif.frames = {GifFrame{0, 0, 3, 2, false, {}, {0, 1, 2, 3, 2, 1}}};
  Bytes webp_claiming = webp;  // its RIFF header declaring 4 GiB
  webp_claiming[4] = webp_claiming[5] = webp_claiming[6] = webp_claiming[7] = 0xFF;
  // 16 x 16 l8 pixels, plain and RLE-compressed, the compressed size declared 3 GiB.
  const Bytes bin = {0x19, 0x06, 0, 0, 16, 0, 16, 0, 16, 0, 0, 0};
  const Bytes rle_bin = {0x19, 0x06, 0x08, 0, 16, 0, 16, 0, 16, 0, 0, 0, 1, 0, 0, 0, 0xE8, 0xFF, 0xFF, 0xBF, 0, 1, 0, 0};

  struct Case {
    const char* what;
    Bytes start;           // the file's first bytes, then zeros
    std::uint64_t size;    // the file's size
    std::vector<std::string> from;
    std::string message;   // empty: converted as the file of the first bytes alone is
  };
  const std::vector<Case> cases = {
      {"WebP followed by 3 GiB of zeros", webp, 3 * kGiB, {}, ""},
      {"GIF followed by 3 GiB of zeros", EncodeGif(gif), 3 * kGiB, {}, ""},
      {"WebP declaring 4 GiB", webp_claiming, 4 * kGiB + 8, {},
       "its WebP data of 4294967303 bytes is more than the 536870912 bytes read of a WebP file"},
      {"LVGL image followed by 3 GiB of zeros", bin, 3 * kGiB, {"--from", "lvgl-bin"},
       "data of 3221225460 bytes where the header declares 256 bytes"},
      {"LVGL image declaring 3 GiB of RLE data", rle_bin, 24 + 0xBFFFFFE8u, {"--from", "lvgl-bin"},
       "3221225448 bytes of rle data are more than the 256 bytes declared take compressed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "small", c.start);
    WriteBytes(dir / "large", c.start);
    ASSERT_EQ(::truncate((dir / "large").c_str(), off_t(c.size)), 0);
    std::vector<std::string> args = {"-q", "-j", "1", "--force", "--to", "png"};
    args.insert(args.end(), c.from.begin(), c.from.end());
    auto with = [&](const std::string& source, const std::string& out) {
      std::vector<std::string> all = args;
      all.insert(all.end(), {"-o", out, source});
      return all;
    };
    const RunResult run = RunConvert(dir.path(), with("large", "large.png"), {.max_address_space = 512 << 20});
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(RunConvert(dir.path(), with("small", "small.png")).status, 0);
      EXPECT_EQ(ReadBytes(dir / "large.png"), ReadBytes(dir / "small.png"));
    } else {
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.err.find("large: " + c.message), std::string::npos) << run.err;
    }
    std::remove((dir / "large").c_str());
  }
#endif
}

}  // namespace
}  // namespace kelvane::test
