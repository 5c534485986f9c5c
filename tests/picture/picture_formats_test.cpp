#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ani_file.h"
#include "full_picture_fixture.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "rgb565_rows.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;
using test::TempDir;
using test::WriteBytes;

TEST(PictureFormatsTest, NamesAndExtensions) {
  std::set<std::string_view> extensions;
  for (const FileFormat& format : FileFormats()) {
    SCOPED_TRACE(std::string(format.name));
    // Each row is the one its name and its id find: no name or id is given twice.
    EXPECT_EQ(FormatNamed(format.name), &format);
    EXPECT_EQ(&FormatOf(format.id), &format);
    // A written file's extension tells its format: a dot, lower case, one per format;
    // but raw files of every colour format share the ".raw" of raw RGB565 files.
    ASSERT_GE(format.extension.size(), 2u);
    EXPECT_EQ(format.extension[0], '.');
    EXPECT_EQ(format.extension.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos);
    if (format.id != FormatId::Raw) {
      EXPECT_TRUE(extensions.insert(format.extension).second);
    }
  }
  // Names are matched exactly: another case, an extension or nothing names no format.
  for (const char* name : {"ANI", "RAW", "jpg", "bin", ""}) EXPECT_EQ(FormatNamed(name), nullptr) << name;
}

// The window loads by the extension alone, and only its two formats.
TEST(PictureFormatsTest, WindowFormatByExtension) {
  struct Case {
    const char* path;
    std::optional<FormatId> id;
  };
  const Case cases[] = {
      {"/p/pic.bmp", FormatId::Bmp},
      {"/p/PIC.BMP", FormatId::Bmp},
      {"/p/Sprite.Ani", FormatId::Ani},
      {"/p/photo.final.bmp", FormatId::Bmp},
      {"/p/logo.raw", std::nullopt},  // the converter's formats are not the window's
      {"/p/logo.h", std::nullopt},
      {"/p/notes.txt", std::nullopt},
      {"/p/readme", std::nullopt},
      {"/p/x.", std::nullopt},
      {"/p/a.anim", std::nullopt},
      {"/p/dir.bmp/readme", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const FileFormat* format = StoreFormatOfName(c.path);
    ASSERT_EQ(format != nullptr, c.id.has_value()) << c.path;
    if (format != nullptr) {
      EXPECT_EQ(format->id, *c.id) << c.path;
    }
  }
}

// A source is what its first bytes say; a file that no recogniser takes is ANI only by
// a name ending in ".ani", in any letter case, and otherwise no picture. A file that
// cannot be looked into is taken by its name alone.
TEST(PictureFormatsTest, RecogniseSource) {
  TempDir dir;
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<FormatId> id;
  };
  const Case cases[] = {
      {"bmp", {'B', 'M', 0, 0, 0, 0}, FormatId::Bmp},
      {"bm_alone", {'B', 'M'}, FormatId::Bmp},
      {"bmp_named.ani", {'B', 'M', 0, 0}, FormatId::Bmp},
      {"b_alone", {'B'}, std::nullopt},
      {"lower_case", {'b', 'm', 0, 0}, std::nullopt},
      {"ba", {'B', 'A', 0, 0}, std::nullopt},
      {"empty", {}, std::nullopt},
      {"empty.ani", {}, FormatId::Ani},
      {"words", {0x1F, 0x00, 0xE0, 0x07}, std::nullopt},
      {"words.ani", {0x1F, 0x00, 0xE0, 0x07}, FormatId::Ani},
      {"words.AnI", {0x1F, 0x00, 0xE0, 0x07}, FormatId::Ani},
      {"words.ani.txt", {0x1F, 0x00, 0xE0, 0x07}, std::nullopt},
      {"words.bmp", {0x1F, 0x00, 0xE0, 0x07}, std::nullopt},
      {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, FormatId::Png},
      {"png.ani", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, FormatId::Png},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, FormatId::Jpeg},
      {"gif", {'G', 'I', 'F', '8', '9', 'a'}, FormatId::Gif},
      {"webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, FormatId::Webp},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / c.what, c.bytes);
    const SourceRecognition r = RecogniseSource(dir / c.what);
    EXPECT_TRUE(r.looked_into) << c.what;
    EXPECT_EQ(r.empty, c.bytes.empty()) << c.what;
    ASSERT_EQ(r.format != nullptr, c.id.has_value()) << c.what;
    if (r.format != nullptr) {
      EXPECT_EQ(r.format->id, *c.id) << c.what;
    }
  }
  const auto not_looked_into = [](const std::string& path, const FileFormat* format) {
    const SourceRecognition r = RecogniseSource(path);
    EXPECT_FALSE(r.looked_into) << path;
    EXPECT_FALSE(r.empty) << path;
    EXPECT_EQ(r.format, format) << path;
  };
  not_looked_into(dir / "missing", nullptr);
  not_looked_into(dir / "missing.ani", &FormatOf(FormatId::Ani));
  not_looked_into(dir.path(), nullptr);
  // A FIFO without a writer is not waited for.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  not_looked_into(dir / "fifo", nullptr);
}

// Every format with a reader and a writer gives back what it wrote at full size: BMP
// and PNG every colour, the RGB565 forms the colours with their low bits cleared, an LVGL
// binary image (rgb565) the same RGB565 words. ANI reads
// rows of 128 and holds at most 255 x 255, so its picture is 128 x 251; the others are
// odd sizes past the store's.
TEST(PictureFormatsTest, FullSizeRoundTrips) {
  TempDir dir;
  for (const FileFormat& format : FileFormats()) {
    if (format.read == nullptr || format.write == nullptr) continue;
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
      SCOPED_TRACE(std::string(format.name) + (order == ByteOrder::Big ? " big" : " little"));
      const bool ani = format.id == FormatId::Ani;
      const FullPicture picture = test::Gradient(ani ? 128 : 301, ani ? 251 : 263);
      const FormatSettings settings{picture.width, order, false};
      const std::string path = dir / ("pic" + std::string(format.extension));
      format.write(picture, path, settings);
      const SourcePicture back = format.read(path, settings);
      EXPECT_FALSE(back.cut_short);
      ASSERT_EQ(back.picture.width, picture.width);
      ASSERT_EQ(back.picture.height, picture.height);
      if (format.id == FormatId::Bmp || format.id == FormatId::Png) {
        EXPECT_EQ(back.picture.pixels, picture.pixels);
      } else if (format.id == FormatId::LvglBin) {
        // LVGL widens RGB565 by repeating each channel's top bits: the same words.
        EXPECT_EQ(TruncateToRgb565(back.picture).words, TruncateToRgb565(picture).words);
      } else {
        EXPECT_EQ(back.picture.pixels, ColorsOf(TruncateToRgb565(picture)).pixels);
      }
    }
  }
}

Bytes AniBytes(std::size_t words) { return test::Ani(test::SteppedWords(words)); }

// An ANI file at full size: rows of 128 as LoadANI cuts it, its incomplete last row
// left out, but every whole row, also past the 256 the store holds.
TEST(PictureFormatsTest, AniAtFullSize) {
  TempDir dir;
  struct Case {
    std::size_t words;
    int height;
  };
  for (const Case& c : {Case{0, 0}, Case{100, 0}, Case{300, 2}, Case{128 * 300, 300}, Case{128 * 300 + 5, 300}}) {
    SCOPED_TRACE(c.words);
    const Bytes bytes = AniBytes(c.words);
    WriteBytes(dir / "p.ani", bytes);
    const FullPicture picture = ReadAniPicture(dir / "p.ani");
    EXPECT_EQ(picture.width, 128);
    ASSERT_EQ(picture.height, c.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      ASSERT_EQ(picture.pixels[i], ColorOfWord(std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8))) << i;
    }
  }
  // The picture store is not touched.
  ImageWidth = 7;
  ReadAniPicture(dir / "p.ani");
  EXPECT_EQ(ImageWidth, 7);

  WriteBytes(dir / "odd.ani", Bytes(5, 0));
  EXPECT_EQ(MessageOf([&] { ReadAniPicture(dir / "odd.ani"); }),
            "Cannot read " + (dir / "odd.ani") + ": its 5 bytes are not a whole number of 2-byte words");
  WriteBytes(dir / "tall.ani", AniBytes(128 * 32769));
  EXPECT_EQ(MessageOf([&] { ReadAniPicture(dir / "tall.ani"); }),
            "Cannot read " + (dir / "tall.ani") + ": rows of 128 pixels make it 32769 rows high, more than 32768");
  EXPECT_EQ(MessageOf([&] { ReadAniPicture(dir / "missing.ani"); }),
            "Cannot read " + (dir / "missing.ani") + ": No such file or directory");
}

// An ANI file holds the top-left 255 x 255 pixels of a larger picture, as the window
// keeps them of a BMP file: too wide, too tall, or both.
TEST(PictureFormatsTest, AniKeepsTheWindowsCorner) {
  TempDir dir;
  for (const auto& [width, height] : {std::pair{300, 270}, {300, 20}, {20, 300}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const FullPicture picture = test::Gradient(width, height);
    FormatOf(FormatId::Ani).write(picture, dir / "p.ani", FormatSettings{});
    const test::Bytes bytes = test::ReadBytes(dir / "p.ani");
    const int kept_width = std::min(width, 255);
    const int kept_height = std::min(height, 255);
    ASSERT_EQ(bytes.size(), 2u * std::size_t(kept_width) * std::size_t(kept_height));
    for (int y = 0; y < kept_height; ++y) {
      for (int x = 0; x < kept_width; ++x) {
        const std::size_t i = 2 * (std::size_t(y) * std::size_t(kept_width) + std::size_t(x));
        ASSERT_EQ(bytes[i] | bytes[i + 1] << 8, WordOfColor(picture.At(x, y))) << x << "," << y;
      }
    }
  }
}

// The store's extent as a full picture, rows from the top.
TEST(PictureFormatsTest, StorePicture) {
  ClearImage();
  ImageWidth = 3;
  ImageHeight = 2;
  ImageBuf[2][0] = RGB(1, 2, 3);
  ImageBuf[0][1] = RGB(4, 5, 6);
  ImageBuf[3][0] = RGB(9, 9, 9);  // outside the extent
  const FullPicture picture = StorePicture();
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.pixels, (std::vector<TColor>{0, 0, RGB(1, 2, 3), RGB(4, 5, 6), 0, 0}));
  ClearImage();
}

}  // namespace
}  // namespace kelvane
