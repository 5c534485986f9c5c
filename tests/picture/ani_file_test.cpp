/*
 * Tests loading and saving ANI pictures against the shared picture store (ImageBuf, ImageWidth,
 * ImageHeight). A file is a flat run of little-endian RGB565 words: a load puts them in rows 128
 * wide, and a save writes the store's current extent row by row. Each test first fills the store
 * with a stale colour through FillStore, so any cell that a load or a failed call leaves alone can
 * be seen. Failures are checked through the thrown error's message. Loads that could block run in
 * a child process, and the read-only case runs under another user.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "ani_file.h"
#include "errors.h"
#include "picture_store.h"
#include "rgb565.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The word at position i of a test file: distinct for every position below 65,536.
std::uint16_t WordAt(std::size_t i) { return std::uint16_t(i * 40503u + 7u); }

// Builds a file of the given number of words, word i being WordAt(i), so a cell's colour shows
// which file position it came from.
Bytes AniBytes(std::size_t words) {
  std::vector<std::uint16_t> w;
  for (std::size_t i = 0; i < words; ++i) w.push_back(WordAt(i));
  return test::Ani(w);
}

// Marks cells that a load or a failed call must leave alone; the tests compare cells against it
// after each call.
constexpr TColor kStale = 0x00123456;

// Every cell of the store, also those outside width x height, takes c, and the extent is set
// without touching the pixels.
void FillStore(TColor c, int width, int height) {
  for (auto& column : ImageBuf) {
    for (TColor& cell : column) cell = c;
  }
  ImageWidth = width;
  ImageHeight = height;
}

struct SizeCase {
  const char* what;
  std::size_t bytes;
  int height;        // extent after the load (width is always 128)
  std::size_t cells;  // words assigned to cells, counted in row order
};

TEST(AniFileTest, LoadsWholeRowsOf128Words) {
  // Height is the number of whole 128-word rows, capped at 256, yet every word read up to 32,768
  // lands in a cell: 300 words give height 2 (256 words) while word 299 still fills column 43 of
  // row 2.
  const SizeCase cases[] = {
      {"empty", 0, 0, 0},
      {"100 words: an incomplete first row", 200, 0, 100},
      {"300 words: two rows and 44 words of a third", 600, 2, 300},
      {"65,536 bytes: the full height", 65536, 256, 32768},
      {"more than the store holds: the first 256 rows", 65536 + 600, 256, 32768},
  };
  TempDir dir;
  const Rgb565Tables& rgb = Rgb565();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir / "pic.ani";
    WriteBytes(name, AniBytes(c.bytes / 2));
    FillStore(kStale, 17, 3);
    LoadANI(name);
    EXPECT_EQ(ImageWidth, 128);
    EXPECT_EQ(ImageHeight, c.height);
    for (std::size_t i = 0; i < 256 * 128; ++i) {
      const TColor expected = i < c.cells ? rgb.ColorOf(WordAt(i)) : kStale;
      ASSERT_EQ(ImageBuf[i % 128][i / 128], expected) << "word " << i;
    }
    // Columns from 128 on must never be written, since loads wrap at 128.
    for (int x = 128; x < 256; ++x) ASSERT_EQ(ImageBuf[x][0], kStale);
  }
}

TEST(AniFileTest, OddLengthFailsAfterTheWholeWordsAndKeepsTheExtent) {
  TempDir dir;
  const std::string name = dir / "odd.ani";
  // Five bytes: the whole words 0xFFFF and 0x8410, little-endian, then one stray byte.
  WriteBytes(name, {0xFF, 0xFF, 0x10, 0x84, 0x01});
  FillStore(kStale, 200, 100);
  try {
    LoadANI(name);
    FAIL() << "no failure";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 100);
    EXPECT_STREQ(e.what(), "Read beyond end of file");
  }
  // The failed load keeps the old 200 x 100 extent but has already rewritten the first two cells.
  EXPECT_EQ(ImageWidth, 200);
  EXPECT_EQ(ImageHeight, 100);
  // 0xFFFF decodes to 248, 252, 248 because RGB565 keeps 5, 6 and 5 bits of the channels; 0x8410
  // is grey 128.
  EXPECT_EQ(ImageBuf[0][0], RGB(248, 252, 248));
  EXPECT_EQ(ImageBuf[1][0], RGB(128, 128, 128));
  EXPECT_EQ(ImageBuf[2][0], kStale);
}

TEST(AniFileTest, SavesRowsOfTheExtentWidthThatReloadRewrapped) {
  TempDir dir;
  const std::string name = dir / "wide.ani";
  const Rgb565Tables& rgb = Rgb565();
  FillStore(RGB(255, 255, 255), 100, 50);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) ImageBuf[x][y] = rgb.ColorOf(WordAt(std::size_t(y * 100 + x)));
  }
  // The 100-wide extent is saved as it stands: 50 rows of 100 words give 5000 words, 10,000 bytes.
  SaveANI(name);
  const Bytes bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 10000u);
  EXPECT_EQ(bytes, AniBytes(5000)) << "rows top to bottom, pixels left to right, little-endian";

  // Reloading rewraps those words at 128: 5000 = 39 x 128 + 8, so the height is 39 and the last 8
  // words fill columns 0 to 7 of row 39, word 4999 at column 7.
  LoadANI(name);
  EXPECT_EQ(ImageWidth, 128);
  EXPECT_EQ(ImageHeight, 39);
  EXPECT_EQ(ImageBuf[0][1], rgb.ColorOf(WordAt(128)));
  EXPECT_EQ(ImageBuf[7][39], rgb.ColorOf(WordAt(4999))) << "the 8 words of the incomplete row";
}

TEST(AniFileTest, WritesTheKnownWords) {
  TempDir dir;
  const std::string name = dir / "known.ani";
  FillStore(0, 2, 1);
  ImageBuf[0][0] = RGB(255, 255, 255);
  ImageBuf[1][0] = RGB(128, 128, 128);
  SaveANI(name);
  EXPECT_EQ(ReadBytes(name), (Bytes{0xFF, 0xFF, 0x10, 0x84}));
}

TEST(AniFileTest, EmptyExtentEmptiesAnExistingFile) {
  TempDir dir;
  const std::string name = dir / "old.ani";
  WriteBytes(name, AniBytes(300));
  // A zero in either dimension empties the file; the existing 600-byte file shows that the save
  // truncates rather than leaving old bytes.
  for (const auto& [w, h] : {std::pair{0, 0}, {128, 0}, {0, 5}}) {
    FillStore(kStale, w, h);
    SaveANI(name);
    EXPECT_EQ(ReadBytes(name).size(), 0u) << w << " x " << h;
  }
}

struct FailureCase {
  const char* what;
  std::string name;  // relative to the test folder
  bool save;
  const char* message;
};

TEST(AniFileTest, OpenFailuresCarryTheirCodeAndLeaveTheStore) {
  TempDir dir;
  ::mkdir((dir / "folder").c_str(), 0755);
  WriteBytes(dir / "plain.txt", {});
  const FailureCase cases[] = {
      {"missing file", "nothing.ani", false, "File not found"},
      {"missing folder on load", "no/such.ani", false, "Invalid filename"},
      {"missing folder on save", "no/such.ani", true, "Invalid filename"},
      {"folder on load", "folder", false, "File access denied"},
      {"folder on save", "folder", true, "File access denied"},
      {"a file used as a folder on load", "plain.txt/x.ani", false, "Invalid filename"},
      {"a file used as a folder on save", "plain.txt/x.ani", true, "Invalid filename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FillStore(kStale, 3, 4);
    const std::string path = dir / c.name;
    // c.save picks which call runs; either must throw with the message and leave the extent and
    // the first cell as FillStore set them.
    EXPECT_EQ(MessageOf([&] { c.save ? SaveANI(path) : LoadANI(path); }), c.message);
    EXPECT_EQ(ImageWidth, 3);
    EXPECT_EQ(ImageHeight, 4);
    EXPECT_EQ(ImageBuf[0][0], kStale);
  }
}

// Only a regular file loads: a FIFO (which would wait for a writer forever), a socket
// and devices are refused as a folder is, and the store keeps its picture. The loads run
// in a child with an alarm, so that a load that waits fails this test alone.
TEST(AniFileTest, NonFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.ani").c_str(), 0666), 0);
  const std::string socket_path = dir / "socket.ani";
  const int listener = test::BindSocket(socket_path);
  ASSERT_GE(listener, 0);
  for (const std::string& name : {dir / "fifo.ani", socket_path, std::string("/dev/null"), std::string("/dev/zero"),
                                 std::string("/dev/urandom")}) {
    SCOPED_TRACE(name);
    const std::string outcome = test::InChild([&] {
      ::alarm(10);
      FillStore(kStale, 3, 4);
      const std::string message = MessageOf([&] { LoadANI(name); });
      // Appending a note when the store changed makes any change fail the single string
      // comparison.
      const bool kept = ImageWidth == 3 && ImageHeight == 4 && ImageBuf[0][0] == kStale;
      return message + (kept ? "" : "; store changed");
    });
    EXPECT_EQ(outcome, "File access denied");
  }
  ::close(listener);
}

TEST(AniFileTest, ReadOnlyFileLoadsButIsNotOverwritten) {
  TempDir dir;
  const std::string name = dir / "locked.ani";
  const Bytes original = AniBytes(256);
  WriteBytes(name, original);
  ::chmod(name.c_str(), 0444);
  const std::string outcome = test::AsNobody([&] {
    LoadANI(name);
    std::string result = std::to_string(ImageWidth) + "x" + std::to_string(ImageHeight);
    result += "; " + MessageOf([&] { SaveANI(name); });
    return result;
  });
  // 256 words make two whole rows, hence 128x2.
  EXPECT_EQ(outcome, "128x2; File access denied");
  // The refused save must not have truncated or rewritten the file.
  EXPECT_EQ(ReadBytes(name), original);
}

}  // namespace
}  // namespace kelvane
