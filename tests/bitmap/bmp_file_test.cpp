#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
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
      LoadBMP(name);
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

TEST(BmpFileTest, AFailedLoadChangesNothing) {
  TempDir dir;
  ::mkdir((dir / "folder.bmp").c_str(), 0755);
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
  ConvertFile(dir / "in.bmp", dir / "in.ani", Direction::BmpToAni);
  EXPECT_EQ(ReadBytes(dir / "in.ani").size(), 3u * 128u * 2u);
  FillStore();
  ConvertFile(dir / "in.ani", dir / "out.bmp", Direction::AniToBmp);
  Bitmap out;
  out.LoadFromFile(dir / "out.bmp");
  EXPECT_EQ(test::RowsOf(out), picture);
}

}  // namespace
}  // namespace kelvane
