#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "full_picture_fixture.h"
#include "picture_file_error.h"
#include "raw_rgb565.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::FileExists;
using test::MessageOf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

Bytes StreamOf(const std::vector<std::uint16_t>& words, ByteOrder order) {
  return test::Raw(words, order == ByteOrder::Big);
}

const char* NameOf(ByteOrder order) { return order == ByteOrder::Little ? "little" : "big"; }

struct SizeCase {
  int width;
  int height;
};

// Written at full size in either order, the file is the stream of the text route's
// words; read back with its width and order it gives the same words.
TEST(RawRgb565Test, WrittenThenReadBackInEitherByteOrder) {
  TempDir dir;
  const SizeCase sizes[] = {{1, 1}, {3, 5}, {255, 255}, {320, 240}};
  for (const SizeCase& size : sizes) {
    const FullPicture picture = test::Gradient(size.width, size.height);
    const std::vector<std::uint16_t> expected = test::WordsByText(picture);
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " " + NameOf(order));
      const std::string path = dir / "picture.raw";
      WriteRawRgb565(TruncateToRgb565(picture), path, order);
      ASSERT_EQ(ReadBytes(path), StreamOf(expected, order));

      const Rgb565Picture back = ReadRawRgb565(path, size.width, order);
      EXPECT_EQ(back.width, size.width);
      EXPECT_EQ(back.height, size.height);
      ASSERT_EQ(back.words, expected);
      // As colours, what a BMP of it would hold: the source with the bits RGB565 has
      // no room for cleared.
      const FullPicture colours = ColorsOf(back);
      ASSERT_EQ(colours.width, size.width);
      ASSERT_EQ(colours.height, size.height);
      for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        ASSERT_EQ(colours.pixels[i], picture.pixels[i] & 0xF8FCF8u) << i;
      }
    }
  }
}

TEST(RawRgb565Test, ByteOrderOfOnePixel) {
  TempDir dir;
  // Red then blue: 0xF800, 0x001F.
  FullPicture picture{2, 1, {RGB(255, 0, 0), RGB(0, 0, 255)}};
  WriteRawRgb565(TruncateToRgb565(picture), dir / "little.raw", ByteOrder::Little);
  WriteRawRgb565(TruncateToRgb565(picture), dir / "big.raw", ByteOrder::Big);
  EXPECT_EQ(ReadBytes(dir / "little.raw"), (Bytes{0x00, 0xF8, 0x1F, 0x00}));
  EXPECT_EQ(ReadBytes(dir / "big.raw"), (Bytes{0xF8, 0x00, 0x00, 0x1F}));
  // Read in the other order, every word comes back with its bytes swapped.
  EXPECT_EQ(ReadRawRgb565(dir / "big.raw", 2, ByteOrder::Little).words, (std::vector<std::uint16_t>{0x00F8, 0x1F00}));
}

TEST(RawRgb565Test, TheHeightFollowsFromTheSize) {
  TempDir dir;
  const std::string path = dir / "p.raw";
  WriteBytes(path, Bytes(2 * 12, 0x55));
  struct Case {
    int width;
    int height;
  };
  for (const Case c : {Case{1, 12}, Case{3, 4}, Case{4, 3}, Case{12, 1}}) {
    const Rgb565Picture p = ReadRawRgb565(path, c.width, ByteOrder::Little);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height) << c.width;
    EXPECT_EQ(p.words, std::vector<std::uint16_t>(12, 0x5555));
  }
}

// An empty file is a picture of no rows, as an empty ANI file loads as 128 x 0.
TEST(RawRgb565Test, AnEmptyFileHasNoRows) {
  TempDir dir;
  WriteBytes(dir / "empty.raw", {});
  const Rgb565Picture p = ReadRawRgb565(dir / "empty.raw", 320, ByteOrder::Big);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 0);
  EXPECT_TRUE(p.words.empty());
  // And a picture of no pixels writes an empty file.
  WriteRawRgb565(p, dir / "again.raw", ByteOrder::Big);
  EXPECT_EQ(ReadBytes(dir / "again.raw"), Bytes{});
}

TEST(RawRgb565Test, AFileThatIsNotAWholeNumberOfRowsFails) {
  TempDir dir;
  struct Case {
    std::size_t bytes;
    int width;
    const char* reason;
  };
  const Case cases[] = {
      {1, 1, "its 1 bytes are not a whole number of rows of 1 pixels (2 bytes each)"},  // half a word
      {7, 3, "its 7 bytes are not a whole number of rows of 3 pixels (6 bytes each)"},  // a row and a half words
      {8, 3, "its 8 bytes are not a whole number of rows of 3 pixels (6 bytes each)"},  // a row cut short
      {640 * 2 + 2, 320, "its 1282 bytes are not a whole number of rows of 320 pixels (640 bytes each)"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "cut.raw";
    WriteBytes(path, Bytes(c.bytes, 0));
    EXPECT_EQ(MessageOf([&] { ReadRawRgb565(path, c.width, ByteOrder::Little); }),
              "Cannot read " + path + ": " + c.reason);
  }
}

// Picture sizes beyond the BMP reader's limits fail on the file's size alone; sparse
// files stand in for the large ones. The limits themselves are accepted.
TEST(RawRgb565Test, LimitsAreCheckedBeforeReading) {
  TempDir dir;
  const std::string path = dir / "large.raw";
  struct Case {
    std::int64_t bytes;
    int width;
    const char* reason;  // "" when the file is read
  };
  const Case cases[] = {
      {2 * 32768, 1, ""},
      {2 * 32768, 32768, ""},
      {2 * 32769, 1, "rows of 1 pixels make it 32769 rows high, more than 32768"},
      {2 * std::int64_t(32768) * 2049, 32768, "rows of 32768 pixels make it 32768 x 2049, more than 67108864 pixels"},
      {0, 0, "a row of 0 pixels is outside 1 to 32768"},
      {0, -5, "a row of -5 pixels is outside 1 to 32768"},
      {2 * 32769, 32769, "a row of 32769 pixels is outside 1 to 32768"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, {});
    ASSERT_EQ(::truncate(path.c_str(), c.bytes), 0);
    const std::string message = MessageOf([&] { ReadRawRgb565(path, c.width, ByteOrder::Little); });
    EXPECT_EQ(message, *c.reason ? "Cannot read " + path + ": " + c.reason : "") << c.width;
  }
}

TEST(RawRgb565Test, OnlyARegularFileIsRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A FIFO without a writer would hold a blocking open for ever.
  EXPECT_EQ(MessageOf([&] { ReadRawRgb565(dir / "fifo", 4, ByteOrder::Little); }),
            "Cannot read " + (dir / "fifo") + ": it is not a regular file");
  EXPECT_EQ(MessageOf([&] { ReadRawRgb565("/dev/zero", 4, ByteOrder::Little); }),
            "Cannot read /dev/zero: it is not a regular file");
  EXPECT_EQ(MessageOf([&] { ReadRawRgb565(dir.path(), 4, ByteOrder::Little); }),
            "Cannot read " + dir.path() + ": it is a folder");
  EXPECT_EQ(MessageOf([&] { ReadRawRgb565(dir / "missing.raw", 4, ByteOrder::Little); }),
            "Cannot read " + (dir / "missing.raw") + ": No such file or directory");
}

TEST(RawRgb565Test, AReadOnlyFileIsRead) {
  TempDir dir;
  const std::string path = dir / "ro.raw";
  WriteBytes(path, {0x1F, 0x00});
  ::chmod(path.c_str(), 0444);
  EXPECT_EQ(test::AsNobody([&] {
              return std::to_string(ReadRawRgb565(path, 1, ByteOrder::Little).words.at(0));
            }),
            "31");
}

TEST(RawRgb565Test, WriterFailuresNameTheFileAndLeaveNoFile) {
  TempDir dir;
  const Rgb565Picture picture = TruncateToRgb565(test::Gradient(320, 240));

  const std::string no_folder = dir / "no/such/folder.raw";
  EXPECT_EQ(MessageOf([&] { WriteRawRgb565(picture, no_folder, ByteOrder::Little); }),
            "Cannot write " + no_folder + ": No such file or directory");

  if (test::DiskFullDeviceIsThere()) {
    EXPECT_EQ(MessageOf([&] { WriteRawRgb565(picture, "/dev/full", ByteOrder::Little); }),
              "Cannot write /dev/full: No space left on device");
  } else {
    ADD_FAILURE() << "/dev/full is not the full device";
  }

  // A FIFO without a reader fails at once instead of waiting for one.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(MessageOf([&] { WriteRawRgb565(picture, dir / "fifo", ByteOrder::Little); }),
            "Cannot write " + (dir / "fifo") + ": No such device or address");

  // A file-size limit stops the writer half-way: the cut-short file is removed.
  const std::string limited = dir / "limited.raw";
  EXPECT_EQ(test::InChild([&] {
              ::signal(SIGXFSZ, SIG_IGN);
              struct rlimit limit {100000, 100000};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              return MessageOf([&] { WriteRawRgb565(picture, limited, ByteOrder::Big); });
            }),
            "Cannot write " + limited + ": File too large");
  EXPECT_FALSE(FileExists(limited));

  // A read-only file is not written, and stays as it was.
  const std::string read_only = dir / "ro.raw";
  WriteBytes(read_only, {1, 2, 3});
  ::chmod(read_only.c_str(), 0444);
  EXPECT_EQ(test::AsNobody([&] { return MessageOf([&] { WriteRawRgb565(picture, read_only, ByteOrder::Little); }); }),
            "Cannot write " + read_only + ": Permission denied");
  EXPECT_EQ(ReadBytes(read_only), (Bytes{1, 2, 3}));
}

TEST(RawRgb565Test, ALongerFileIsReplacedWhole) {
  TempDir dir;
  const std::string path = dir / "p.raw";
  WriteBytes(path, Bytes(1000, 0xEE));
  WriteRawRgb565(TruncateToRgb565(FullPicture{1, 1, {RGB(255, 255, 255)}}), path, ByteOrder::Little);
  EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xFF}));
}

}  // namespace
}  // namespace kelvane
