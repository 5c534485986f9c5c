#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "ani_file.h"
#include "bitmap.h"
#include "bmp_file.h"
#include "bmp_test_util.h"
#include "conversion.h"
#include "picture_store.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;
using test::ReadBytes;
using test::Rows;
using test::TempDir;
using test::WriteBytes;

constexpr TColor kStale = 0x00123456;

// The whole store, to tell whether a routine changed any of it.
struct StoreState {
  std::int32_t width;
  std::int32_t height;
  std::array<std::array<TColor, kStoreSize>, kStoreSize> cells;
  bool operator==(const StoreState&) const = default;
};

StoreState Snapshot() {
  StoreState s{ImageWidth, ImageHeight, {}};
  for (int x = 0; x < kStoreSize; ++x) {
    for (int y = 0; y < kStoreSize; ++y) s.cells[std::size_t(x)][std::size_t(y)] = ImageBuf[x][y];
  }
  return s;
}

// An earlier picture: extent 7 x 9, every cell a colour of its own.
void FillStore() {
  for (int x = 0; x < kStoreSize; ++x) {
    for (int y = 0; y < kStoreSize; ++y) ImageBuf[x][y] = kStale + TColor(x * kStoreSize + y);
  }
  ImageWidth = 7;
  ImageHeight = 9;
}

// A colour telling apart every pixel of a picture up to 4,096 pixels square.
TColor ColourAt(int x, int y) { return RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t(((x >> 8) << 4) | (y >> 8))); }

Rows Gradient(int width, int height) {
  Rows rows(std::size_t(height), std::vector<TColor>(std::size_t(width), 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[std::size_t(y)][std::size_t(x)] = ColourAt(x, y);
  }
  return rows;
}

TEST(BmpFileTest, KeepsTheTopLeft255x255Pixels) {
  struct Case {
    int width, height;
    int kept_width, kept_height;
  };
  const Case cases[] = {{256, 256, 255, 255}, {300, 40, 255, 40}, {40, 300, 40, 255}, {255, 255, 255, 255}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    for (bool top_down : {false, true}) {
      const std::string name = dir / "picture.bmp";
      WriteBytes(name, test::Bmp24(Gradient(c.width, c.height), top_down).Build());
      FillStore();
      const StoreState before = Snapshot();
      EXPECT_FALSE(LoadBMP(name));  // the whole picture is there
      ASSERT_EQ(ImageWidth, c.kept_width);
      ASSERT_EQ(ImageHeight, c.kept_height);
      for (int x = 0; x < kStoreSize; ++x) {
        for (int y = 0; y < kStoreSize; ++y) {
          const bool inside = x < c.kept_width && y < c.kept_height;
          const TColor expected = inside ? ColourAt(x, y) : before.cells[std::size_t(x)][std::size_t(y)];
          ASSERT_EQ(ImageBuf[x][y], expected) << x << "," << y;
        }
      }
    }
  }
}

// Run-length data is decoded only into the kept corner; runs that cross its edge are cut
// there.
TEST(BmpFileTest, KeepsTheTopLeftOfARunLengthPicture) {
  std::vector<TColor> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(RGB(std::uint8_t(i * 16 + 1), 3, std::uint8_t(200 - i)));
  // 300 x 300 at 8 bits, bottom row first: row y from the top is a run of 200 pixels of
  // index y % 16 and a run of 100 of index (y + 1) % 16.
  test::BmpBuilder b;
  b.width = 300;
  b.height = 300;
  b.bits_per_pixel = 8;
  b.compression = 1;
  b.palette = palette;
  for (int y = 299; y >= 0; --y) {
    b.pixels.insert(b.pixels.end(), {200, std::uint8_t(y % 16), 100, std::uint8_t((y + 1) % 16), 0, 0});
  }
  b.pixels.insert(b.pixels.end(), {0, 1});
  TempDir dir;
  WriteBytes(dir / "runs.bmp", b.Build());
  FillStore();
  EXPECT_FALSE(LoadBMP(dir / "runs.bmp"));
  ASSERT_EQ(ImageWidth, 255);
  ASSERT_EQ(ImageHeight, 255);
  for (int x = 0; x < 255; ++x) {
    for (int y = 0; y < 255; ++y) {
      ASSERT_EQ(ImageBuf[x][y], palette[std::size_t(x < 200 ? y % 16 : (y + 1) % 16)]) << x << "," << y;
    }
  }
}

TEST(BmpFileTest, TellsWhenThePixelDataEndsEarly) {
  TempDir dir;
  Bytes file = test::Bmp24(Gradient(3, 2)).Build();
  file.resize(54 + 12);  // the bottom row only
  WriteBytes(dir / "cut.bmp", file);
  FillStore();
  EXPECT_TRUE(LoadBMP(dir / "cut.bmp"));
  ASSERT_EQ(ImageWidth, 3);
  ASSERT_EQ(ImageHeight, 2);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(ImageBuf[x][0], 0u);
    EXPECT_EQ(ImageBuf[x][1], ColourAt(x, 1));
  }
}

TEST(BmpFileTest, AFailedLoadChangesNothing) {
  TempDir dir;
  ::mkdir((dir / "folder.bmp").c_str(), 0755);
  // Opening these must not wait: a FIFO with no writer, a socket, a device.
  ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0644), 0);
  const int socket = test::BindSocket(dir / "socket.bmp");
  ASSERT_GE(socket, 0);
  WriteBytes(dir / "ten.bmp", Bytes(10, 'B'));
  WriteBytes(dir / "text.bmp", Bytes(100, 'x'));
  test::BmpBuilder planes = test::Bmp24(Gradient(2, 2));
  planes.planes = 0;
  WriteBytes(dir / "planes.bmp", planes.Build());
  test::BmpBuilder table;
  table.bits_per_pixel = 8;
  table.palette.assign(16, kStale);
  Bytes cut = table.Build();
  cut.resize(60);  // inside the colour table
  WriteBytes(dir / "table.bmp", cut);
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {dir / "missing.bmp", "Cannot open file " + dir / "missing.bmp"},
      {dir / "folder.bmp", "Cannot open file " + dir / "folder.bmp"},
      {dir / "pipe.bmp", "Cannot open file " + dir / "pipe.bmp"},
      {dir / "socket.bmp", "Cannot open file " + dir / "socket.bmp"},
      {"/dev/zero", "Cannot open file /dev/zero"},
      {dir / "ten.bmp", "Stream read error"},
      {dir / "text.bmp", "Bitmap image is not valid"},
      {dir / "planes.bmp", "Bitmap image is not valid"},
      {dir / "table.bmp", "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillStore();
    const StoreState before = Snapshot();
    EXPECT_EQ(MessageOf([&] { LoadBMP(c.name); }), c.message);
    EXPECT_TRUE(Snapshot() == before);
  }
  ::close(socket);
}

// Files far larger than any picture, holes of zeros that take no disk space: the reader
// must neither read them whole nor fail for want of memory.
TEST(BmpFileTest, AHugeFileIsNotReadWhole) {
  TempDir dir;
  const struct {
    const char* name;
    const char* start;
    std::uint64_t size;
    const char* message;
  } cases[] = {
      {"video.bmp", "RIFF", std::uint64_t(64) << 30, "Bitmap image is not valid"},
      // Begins with "BM", then zeros: the header size 0 is refused.
      {"huge.bmp", "BM", std::uint64_t(16) << 30, "Bitmap image is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir / c.name;
    WriteBytes(name, Bytes(c.start, c.start + std::strlen(c.start)));
    ASSERT_EQ(::truncate(name.c_str(), off_t(c.size)), 0);
    FillStore();
    const StoreState before = Snapshot();
    EXPECT_EQ(MessageOf([&] { LoadBMP(name); }), c.message);
    EXPECT_TRUE(Snapshot() == before);
  }
}

// Memory follows the picture, not the header's claim or the file's length: each file
// loads with no more than 64 MB of address space beyond what the process already has,
// where a picture of the claimed size would take 256 MB.
TEST(BmpFileTest, MemoryFollowsThePictureNotTheFile) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit here";
#endif
  constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
  constexpr TColor kColour = RGB(10, 20, 30);
  TempDir dir;
  test::BmpBuilder claim;  // 8192 x 8192 at 24 bits, with 6 bytes of pixel data: 60 bytes
  claim.width = 8192;
  claim.height = 8192;
  claim.pixels = Bytes(6, 0x40);
  test::BmpBuilder rle = claim;  // the same at 8 bits, run-length coded
  rle.bits_per_pixel = 8;
  rle.compression = 1;
  rle.palette.assign(256, kColour);
  rle.pixels = {};
  const struct {
    const char* name;
    Bytes start;
    std::uint64_t size;  // the rest up to this size is a hole of zeros
    const char* outcome;
  } cases[] = {
      {"claim.bmp", claim.Build(), 0, "255 x 255, cut short"},
      {"tail.bmp", test::Bmp24({{kColour}}).Build(), kGiB, "1 x 1"},
      // 2^26 pixels of zeros: stored rows, and end-of-line codes to the end of the data.
      {"sparse.bmp", claim.Build(), 4 * kGiB, "255 x 255"},
      {"sparse-rle.bmp", rle.Build(), 4 * kGiB, "255 x 255"},
  };
  for (const auto& c : cases) {
    const std::string name = dir / c.name;
    WriteBytes(name, c.start);
    if (c.size != 0) {
      ASSERT_EQ(::truncate(name.c_str(), off_t(c.size)), 0);
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = test::InChild([&] {
      if (!test::LimitAddressSpace(std::uint64_t(64) << 20)) return std::string("setrlimit failed");
      std::string result;
      const std::string message = MessageOf([&] {
        const bool cut_short = LoadBMP(dir / c.name);
        result = std::to_string(ImageWidth) + " x " + std::to_string(ImageHeight) + (cut_short ? ", cut short" : "");
      });
      return message.empty() ? result : message;
    });
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST(BmpFileTest, AFileThatCannotBeReadChangesNothing) {
  TempDir dir;
  const std::string name = dir / "locked.bmp";
  WriteBytes(name, test::Bmp24(Gradient(2, 2)).Build());
  ::chmod(name.c_str(), 0200);
  const std::string result = test::AsNobody([&] {
    FillStore();
    const StoreState before = Snapshot();
    const std::string message = MessageOf([&] { LoadBMP(name); });
    return message + (Snapshot() == before ? "|unchanged" : "|changed");
  });
  EXPECT_EQ(result, "Cannot open file " + name + "|unchanged");
}

TEST(BmpFileTest, AFileOfZeroBytesLoadsAsAnEmptyPicture) {
  TempDir dir;
  WriteBytes(dir / "empty.bmp", {});
  FillStore();
  const StoreState before = Snapshot();
  LoadBMP(dir / "empty.bmp");
  EXPECT_EQ(ImageWidth, 0);
  EXPECT_EQ(ImageHeight, 0);
  EXPECT_TRUE(Snapshot().cells == before.cells);
}

TEST(BmpFileTest, SavesAnOddSizedGradientThatLoadsBackCellForCell) {
  constexpr int kWidth = 47;
  constexpr int kHeight = 33;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) ImageBuf[x][y] = RGB(std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x * y));
  }
  ImageWidth = kWidth;
  ImageHeight = kHeight;
  const StoreState saved = Snapshot();
  TempDir dir;
  SaveBMP(dir / "gradient.bmp");
  EXPECT_TRUE(Snapshot() == saved);  // saving changes nothing

  const Bytes file = ReadBytes(dir / "gradient.bmp");
  ASSERT_EQ(file.size(), 54u + 33u * 144u);  // rows of 141 bytes padded to 144
  EXPECT_EQ(file[28], 24);                   // bits per pixel
  EXPECT_EQ(file[30], 0);                    // compression

  FillStore();
  LoadBMP(dir / "gradient.bmp");
  ASSERT_EQ(ImageWidth, kWidth);
  ASSERT_EQ(ImageHeight, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(ImageBuf[x][y], saved.cells[std::size_t(x)][std::size_t(y)]) << x << "," << y;
  }
}

TEST(BmpFileTest, SavingAnEmptyExtentLeavesAFileOfZeroBytes) {
  TempDir dir;
  const std::string name = dir / "empty.bmp";
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{128, 0}, std::pair{0, 5}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    WriteBytes(name, Bytes(100, 'x'));  // an earlier file is emptied
    ImageWidth = w;
    ImageHeight = h;
    SaveBMP(name);
    EXPECT_EQ(ReadBytes(name).size(), 0u);
    FillStore();
    LoadBMP(name);
    EXPECT_EQ(ImageWidth, 0);
    EXPECT_EQ(ImageHeight, 0);
  }
}

TEST(BmpFileTest, SavingOntoAnExistingFileReplacesItsWholeContent) {
  TempDir dir;
  FillStore();
  SaveBMP(dir / "fresh.bmp");
  WriteBytes(dir / "old.bmp", Bytes(100000, 0xEE));
  SaveBMP(dir / "old.bmp");
  EXPECT_EQ(ReadBytes(dir / "old.bmp"), ReadBytes(dir / "fresh.bmp"));
}

TEST(BmpFileTest, AFileThatCannotBeWrittenIsReported) {
  TempDir dir;
  ::mkdir((dir / "folder.bmp").c_str(), 0755);
  FillStore();
  const StoreState before = Snapshot();
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {dir / "no/such/folder.bmp", "Cannot create file " + dir / "no/such/folder.bmp"},
      {dir / "folder.bmp", "Cannot create file " + dir / "folder.bmp"},
      {"/dev/full", "Stream write error"},  // every write fails: no space left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageOf([&] { SaveBMP(c.name); }), c.message);
    EXPECT_TRUE(Snapshot() == before);
  }
}

TEST(BmpFileTest, AReadOnlyFileIsLeftUntouched) {
  TempDir dir;
  const std::string name = dir / "read-only.bmp";
  const Bytes old(30, 'r');
  WriteBytes(name, old);
  ::chmod(name.c_str(), 0444);
  FillStore();
  const std::string result = test::AsNobody([&] { return MessageOf([&] { SaveBMP(name); }); });
  EXPECT_EQ(result, "Cannot create file " + name);
  EXPECT_EQ(ReadBytes(name), old);
}

TEST(BmpFileTest, ABmpConvertsToAniAndBack) {
  // ANI files hold RGB565 words in rows of 128; these colours survive that exactly.
  Rows picture(3, std::vector<TColor>(128));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 128; ++x) picture[std::size_t(y)][std::size_t(x)] = RGB(std::uint8_t((x % 32) * 8), std::uint8_t((x + y) % 64 * 4), std::uint8_t(y * 64));
  }
  TempDir dir;
  WriteBytes(dir / "in.bmp", test::Bmp24(picture).Build());
  ConvertFile(dir / "in.bmp", dir / "in.ani", FormatOf(FormatId::Ani));
  EXPECT_EQ(ReadBytes(dir / "in.ani").size(), 3u * 128u * 2u);
  FillStore();
  ConvertFile(dir / "in.ani", dir / "out.bmp", FormatOf(FormatId::Bmp));
  Bitmap out;
  out.LoadFromFile(dir / "out.bmp");
  EXPECT_EQ(test::RowsOf(out), picture);
}

}  // namespace
}  // namespace kelvane
