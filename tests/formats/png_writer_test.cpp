// The PNG writer: 8-bit RGB files that read back to every pixel, and its failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <vector>

#include "errors.h"
#include "png_reader.h"
#include "png_writer.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;

FullPicture Gradient(int w, int h) {
  FullPicture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.pixels.push_back(RGB(std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x * y)));
  }
  return p;
}

TEST(PngWriter, RoundTripsEveryPixel) {
  for (auto [w, h] : {std::pair{47, 33}, {1, 1}, {1, 300}, {300, 1}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const FullPicture picture = Gradient(w, h);
    const Bytes png = EncodePng(picture);
    // IHDR: width and height, then depth 8 and colour type 2 (RGB), not interlaced.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ(png[28], 0);
    const FullPicture back = DecodePng(png, "back.png", 0x123456);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_EQ(back.pixels, picture.pixels);
  }
}

TEST(PngWriter, WritesAndReplacesAFile) {
  test::TempDir dir;
  const std::string name = dir / "out.png";
  test::WriteBytes(name, Bytes(100000, 0xAA));  // a longer file is replaced whole
  WritePng(Gradient(47, 33), name);
  EXPECT_EQ(test::ReadBytes(name), EncodePng(Gradient(47, 33)));
  EXPECT_EQ(ReadPng(name, 0).pixels, Gradient(47, 33).pixels);
}

TEST(PngWriter, Failures) {
  test::TempDir dir;
  EXPECT_EQ(MessageOf([&] { WritePng(Gradient(2, 2), dir / "missing/out.png"); }),
            "Cannot create file " + (dir / "missing/out.png"));
  EXPECT_EQ(MessageOf([&] { WritePng(FullPicture{}, dir / "empty.png"); }),
            "An empty picture cannot be written as PNG");
  EXPECT_FALSE(test::FileExists(dir / "empty.png"));
  // A full disk: /dev/full takes no byte. The device stays: only a regular file that
  // could not be written whole is removed.
  struct stat st {};
  if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
    EXPECT_EQ(MessageOf([&] { WritePng(Gradient(2, 2), "/dev/full"); }), "Stream write error");
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // A file cut short by a file-size limit is removed, not left behind.
  EXPECT_EQ(test::InChild([&] {
              ::signal(SIGXFSZ, SIG_IGN);
              const rlimit rl{100, 100};
              ::setrlimit(RLIMIT_FSIZE, &rl);
              return MessageOf([&] { WritePng(Gradient(47, 33), dir / "cut.png"); });
            }),
            "Stream write error");
  EXPECT_FALSE(test::FileExists(dir / "cut.png"));
  // A read-only file cannot be replaced (as nobody: root may write anything).
  test::WriteBytes(dir / "ro.png", {1, 2, 3});
  ASSERT_EQ(::chmod((dir / "ro.png").c_str(), 0444), 0);
  EXPECT_EQ(test::AsNobody([&] { return MessageOf([&] { WritePng(Gradient(2, 2), dir / "ro.png"); }); }),
            "Cannot create file " + (dir / "ro.png"));
  EXPECT_EQ(test::ReadBytes(dir / "ro.png"), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace kelvane
