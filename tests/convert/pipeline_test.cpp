// Every conversion goes one way: a reader's rows through the stages to a writer that
// writes them as they come. What it writes must be what the formats' whole-picture
// readers and writers write (and, between the window's formats, what the picture store
// writes), for every pair of formats and every setting that changes pixels; and a
// conversion that fails after part of its output is written leaves nothing.

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "c_header.h"
#include "gif_builder.h"
#include "jpeg_builder.h"
#include "picture_files.h"
#include "picture_formats.h"
#include "png_builder.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

namespace fs = std::filesystem;

struct Source {
  std::string name;
  Bytes bytes;
  std::vector<std::string> from = {};  // --from and --width, for files without a size
};

Bytes LittleEndian(const std::vector<std::uint16_t>& words) {
  Bytes bytes;
  for (const std::uint16_t w : words) {
    bytes.push_back(std::uint8_t(w));
    bytes.push_back(std::uint8_t(w >> 8));
  }
  return bytes;
}

// RGBA samples that differ from pixel to pixel, alpha from transparent to opaque.
PngBuilder Rgba(int width, int height, int depth, bool interlaced) {
  PngBuilder png;
  png.width = width;
  png.height = height;
  png.bit_depth = depth;
  png.colour_type = 6;
  png.interlaced = interlaced;
  const std::uint32_t top = depth == 16 ? 65535 : 255;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      png.samples.push_back(std::uint32_t(x * 7 + y * 3) * 257 % (top + 1));
      png.samples.push_back(std::uint32_t(x * 5 + y * 11) * 263 % (top + 1));
      png.samples.push_back(std::uint32_t(x * y + 19) * 271 % (top + 1));
      png.samples.push_back(std::uint32_t(x + 2 * y) * 61 % (top + 1));
    }
  }
  return png;
}

// A lossless WebP file whose alpha runs from transparent to opaque.
Bytes AlphaWebp(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (const int v : {x * 3 + y, x + y * 7, x * y, (x + 2 * y) * 5}) rgba.push_back(std::uint8_t(v));
    }
  }
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// A GIF file whose picture covers part of its screen and has a transparent index.
Bytes TransparentGif() {
  GifFile file;
  file.width = 300;
  file.height = 20;
  file.transparent = 2;
  GifFrame frame;
  frame.left = 20;
  frame.top = 3;
  frame.width = 270;
  frame.height = 15;
  frame.interlaced = true;
  for (int i = 0; i < frame.width * frame.height; ++i) frame.indexes.push_back(i * 7 % 5 % 4);
  file.frames.push_back(frame);
  return EncodeGif(file);
}

// Sources larger than an ANI file's corner one way or both, with alpha or without, read
// a row at a time or held whole.
std::vector<Source> Sources() {
  std::vector<Source> sources;
  sources.push_back({"wide.bmp", Bmp24(Gradient(300, 260))});
  sources.push_back({"small.bmp", Bmp24(Gradient(37, 21))});
  sources.push_back({"tall.ani", LittleEndian(WordsOf(Gradient(128, 300)))});
  sources.push_back({"narrow.ani", LittleEndian(WordsOf(Gradient(64, 40))), {"--from", "ani", "--width", "64"}});
  sources.push_back({"words.raw", LittleEndian(WordsOf(Gradient(100, 30))), {"--from", "rgb565", "--width", "100"}});
  sources.push_back({"rgba.png", Rgba(300, 270, 8, false).Build()});
  sources.push_back({"rgba16-interlaced.png", Rgba(61, 37, 16, true).Build()});
  sources.push_back({"rgba-interlaced.png", Rgba(270, 20, 8, true).Build()});
  sources.push_back({"baseline.jpg", EncodeJpeg({.width = 300, .height = 270})});
  sources.push_back({"progressive.jpg", EncodeJpeg({.width = 90, .height = 70, .progressive = true})});
  sources.push_back({"alpha.webp", AlphaWebp(280, 30)});
  sources.push_back({"transparent.gif", TransparentGif()});
  return sources;
}

// The settings that change pixels or bytes: none, --dither, a background for alpha, and
// the other byte order for the formats that have one.
struct Variant {
  std::string name;
  std::vector<std::string> args;
  bool rgb565_only = false;      // for targets of RGB565 words
  bool byte_order_only = false;  // for targets or sources with a byte order
};
const std::vector<Variant> kVariants = {
    {"plain", {}},
    {"dither", {"--dither"}, true},
    {"background", {"--background", "336699"}},
    {"big-endian", {"--byte-order", "big"}, false, true},
};

// What the formats' whole-picture route writes to path: the source read whole by its
// format's reader and written by the target's writer; between the window's formats,
// through the picture store as the window's batch converts.
void WriteWhole(const std::string& source, const Source& s, const FileFormat& to, const Variant& v,
                const std::string& path) {
  FormatSettings settings;
  const FileFormat* from = nullptr;
  for (std::size_t i = 0; i + 1 < s.from.size(); i += 2) {
    if (s.from[i] == "--from") from = FormatNamed(s.from[i + 1]);
    if (s.from[i] == "--width") settings.width = std::stoi(s.from[i + 1]);
  }
  if (from == nullptr) from = RecogniseSource(source).format;
  ASSERT_NE(from, nullptr);
  settings.dither = v.name == "dither";
  if (v.name == "background") settings.background = RGB(0x33, 0x66, 0x99);
  if (v.name == "big-endian") settings.order = ByteOrder::Big;
  settings.c_name = "out";
  if (from->through_store && to.through_store && settings.width == 0) {
    from->load(source);
    if (settings.dither) {
      to.write(StorePicture(), path, settings);
    } else {
      to.save(path);
    }
    return;
  }
  to.write(from->read(source, settings).picture, path, settings);
}

TEST(ConvertPipeline, EveryPairWritesWhatTheWholePictureWritersWrite) {
  for (const Source& s : Sources()) {
    TempDir dir;
    WriteBytes(dir / s.name, s.bytes);
    fs::create_directory(dir / "whole");
    for (const std::string to : {"ani", "bmp", "rgb565", "c", "png"}) {
      const FileFormat& target = *FormatNamed(to);
      for (const Variant& v : kVariants) {
        if (v.rgb565_only && !target.rgb565) continue;
        if (v.byte_order_only && !target.byte_order && !(s.from.size() > 1 && s.from[1] == "rgb565")) continue;
        SCOPED_TRACE(s.name + " --to " + to + " " + v.name);
        const std::string out = "out" + std::string(target.extension);
        std::vector<std::string> args = {"-q", "--force", "--to", to, "-o", out};
        args.insert(args.end(), s.from.begin(), s.from.end());
        args.insert(args.end(), v.args.begin(), v.args.end());
        args.push_back(s.name);
        const RunResult run = RunConvert(dir.path(), args);
        ASSERT_EQ(run.status, 0) << run.err;
        WriteWhole(dir / s.name, s, target, v, dir / ("whole/" + out));
        EXPECT_TRUE(ReadBytes(dir / out) == ReadBytes(dir / ("whole/" + out)));
      }
    }
  }
}

// The names in dir, hidden ones too.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A picture whose words fill several of the pieces the writer writes at a time.
PngBuilder Large() {
  PngBuilder png = Rgba(700, 500, 8, false);
  png.colour_type = 2;
  png.samples.clear();
  for (int i = 0; i < 700 * 500 * 3; ++i) png.samples.push_back(std::uint32_t(i * 7 % 251));
  return png;
}

// The output's file runs into the size limit after its first pieces are written: the
// run fails with the cause and leaves neither a part of the output nor its private
// folder.
TEST(ConvertPipeline, AWriteThatFailsPartwayLeavesNothing) {
  TempDir dir;
  WriteBytes(dir / "large.png", Large().Build());
  RunLimits limits;
  limits.max_file_bytes = 300 * 1024;
  limits.ignore_file_size_signal = true;
  const RunResult run = RunConvert(dir.path(), {"-q", "--to", "rgb565", "-o", "large.raw", "large.png"}, limits);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvane-convert: large.png: cannot write large.raw: File too large\n");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"large.png"});
}

// The source's data ends after part of its rows were converted and written: the run
// fails with the reader's message and the existing output stays as it was.
TEST(ConvertPipeline, ASourceThatFailsPartwayLeavesTheOutputAlone) {
  TempDir dir;
  const PngBuilder png = Large();
  Bytes bytes = png.Build();
  bytes.resize(bytes.size() * 3 / 4);
  WriteBytes(dir / "cut.png", bytes);
  const Bytes before(1000, 0x5A);
  WriteBytes(dir / "cut.raw", before);
  const RunResult run = RunConvert(dir.path(), {"-q", "--to", "rgb565", "cut.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("kelvane-convert: cut.png: not a valid PNG file: ")) << run.err;
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"cut.png", "cut.raw"}));
  EXPECT_EQ(ReadBytes(dir / "cut.raw"), before);
}

}  // namespace
}  // namespace kelvane::test
