// kelvane-convert writes its files straight from the source's rows, not through the
// picture store; what it writes and how it fails must stay what the store's route gives
// (LoadBMP or LoadANI, then SaveANI or SaveBMP), whatever the file and however many
// workers convert side by side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bmp_variants.h"
#include "conversion.h"
#include "errors.h"
#include "picture_store.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

struct Source {
  std::string name;
  Bytes bytes;
  // Where the converter parts from the store's route: it reads no file whose first bytes
  // are no picture's, which LoadBMP tries (text) or takes as a picture of no pixels (an
  // empty file). Its message then, after the name.
  std::string not_a_picture = {};
};

const std::string kNotAPicture =
    "not a picture Kelvane reads (bmp, png, jpeg, gif, webp by their first bytes; ani by a name ending in .ani, or "
    "with --from ani)";

// ANI files of every length the reader treats apart: empty, less than a row, whole rows
// and a part row, exactly 256 rows, and beyond them even and odd (the words past 256
// rows are not read, nor is the odd byte after them), and odd lengths that fail.
std::vector<Source> AniSources() {
  std::vector<Source> files;
  for (const std::size_t size : {0, 2, 200, 256, 600, 1200, 65534, 65536, 65537, 65538, 70000, 5, 513, 65535}) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 29 + i / 256);
    files.push_back({"len" + std::to_string(size) + ".ani", bytes});
  }
  return files;
}

std::vector<Source> BmpSources() {
  std::vector<Source> files;
  for (BmpVariant& v : BmpVariants()) {
    const bool empty = v.bytes.empty();
    files.push_back({v.name + ".bmp", std::move(v.bytes), empty ? "the file is empty: " + kNotAPicture : ""});
  }
  // Files the reader refuses, each with its message.
  files.push_back({"text.bmp", {'h', 'e', 'l', 'l', 'o'}, kNotAPicture});
  Bytes header_only = files.front().bytes;
  header_only.resize(30);
  files.push_back({"header-only.bmp", header_only});
  return files;
}

// What the store's route does with source: the bytes it writes, or its message.
struct Expected {
  std::string line;   // what kelvane-convert prints for it
  Bytes output;
  bool written = false;
};

// The width and height a BMP file's info header gives: 16-bit in a core header of 12
// bytes, else 32-bit, a negative height meaning rows stored top to bottom.
std::pair<int, int> BmpSize(const Bytes& bmp) {
  const auto at = [&bmp](std::size_t i, int size) {
    std::uint32_t v = 0;
    for (int b = size - 1; b >= 0; --b) v = v << 8 | bmp[i + std::size_t(b)];
    return v;
  };
  if (at(14, 4) == 12) return {int(at(18, 2)), int(at(20, 2))};
  return {int(at(18, 4)), std::abs(std::int32_t(at(22, 4)))};
}

Expected ByTheStore(const TempDir& dir, const Source& source, const FileFormat& format) {
  if (!source.not_a_picture.empty()) return {"kelvane-convert: " + source.name + ": " + source.not_a_picture, {}, false};
  const std::string target = OutputName(source.name, format);
  const std::string expected = dir / ("expected-" + target);
  try {
    const bool cut_short = BatchSourceFormat(format).load(dir / source.name);
    // The window writes an empty picture as a file of 0 bytes; the converter writes none.
    if (ImageWidth == 0 || ImageHeight == 0) {
      return {"kelvane-convert: " + source.name + ": cannot write " + target + ": the picture has no pixels", {}, false};
    }
    format.save(expected);
    std::string line = source.name + " -> " + target;
    if (format.id == FormatId::Ani) {
      const auto [width, height] = BmpSize(source.bytes);
      if (width > 255 || height > 255) {
        line = "kelvane-convert: " + source.name + ": warning: an ANI file holds at most 255 x 255 pixels; only the " +
               "top-left " + std::to_string(ImageWidth) + " x " + std::to_string(ImageHeight) + " of its " +
               std::to_string(width) + " x " + std::to_string(height) + " are kept\n" + line;
      }
    }
    if (cut_short) line = "kelvane-convert: " + source.name + ": warning: the picture's data ends early; the rest is black\n" + line;
    return {line, ReadBytes(expected), true};
  } catch (const std::exception& e) {
    std::string message = e.what();
    // The converter says why a BMP file is refused; the window shows the message alone.
    if (const auto* invalid = dynamic_cast<const InvalidGraphic*>(&e); invalid && !invalid->reason().empty()) {
      message += ": " + invalid->reason();
    }
    // The readers name the file as they were given it.
    for (std::size_t at = message.find(dir.path() + "/"); at != std::string::npos; at = message.find(dir.path() + "/")) {
      message.erase(at, dir.path().size() + 1);
    }
    return {"kelvane-convert: " + source.name + ": " + message, {}, false};
  }
}

void ExpectSameAsTheStore(const std::vector<Source>& sources, const FileFormat& format, const std::string& to) {
  for (const std::string jobs : {"1", "3"}) {
    SCOPED_TRACE("-j " + jobs);
    TempDir dir;
    std::vector<std::string> args = {"--to", to, "-j", jobs};
    for (const Source& s : sources) {
      WriteBytes(dir / s.name, s.bytes);
      args.push_back(s.name);
    }
    std::vector<Expected> expected;
    for (const Source& s : sources) expected.push_back(ByTheStore(dir, s, format));

    const RunResult run = RunConvert(dir.path(), args);

    // Lines on both streams, merged in the order of the sources.
    std::string out, err;
    bool all = true;
    for (const Expected& e : expected) {
      all &= e.written;
      for (std::size_t start = 0; start < e.line.size();) {
        const std::size_t end = e.line.find('\n', start);
        const std::string line = e.line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        (line.starts_with("kelvane-convert: ") ? err : out) += line + "\n";
        start = end == std::string::npos ? e.line.size() : end + 1;
      }
    }
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, all ? 0 : 1);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const std::string target = dir / OutputName(sources[i].name, format);
      if (expected[i].written) {
        EXPECT_TRUE(ReadBytes(target) == expected[i].output) << sources[i].name;
      } else {
        EXPECT_FALSE(FileExists(target)) << sources[i].name;
      }
    }
  }
}

TEST(ConvertStream, EveryBmpVariantGivesTheStoresBytesAndMessages) {
  ExpectSameAsTheStore(BmpSources(), FormatOf(FormatId::Ani), "ani");
}

TEST(ConvertStream, EveryAniLengthGivesTheStoresBytesAndMessages) {
  ExpectSameAsTheStore(AniSources(), FormatOf(FormatId::Bmp), "bmp");
}

}  // namespace
}  // namespace kelvane::test
