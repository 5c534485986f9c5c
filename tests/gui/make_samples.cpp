// Writes the pictures of samples/ with the program's own writers:
//   kelvane_make_samples DIR
// testcard.bmp (160 x 120) and testcard.ani (128 x 128): colour bars, a grey ramp, a
// white frame and a circle; ramp.bmp (64 x 64): red across, green down, blue diagonal.

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "ani_file.h"
#include "bmp_file.h"
#include "file_names.h"
#include "picture_store.h"

namespace kelvane {

namespace {

// These are looked up by x * 8 / width: at width 160 each bar is 20 columns wide (bar 0 covers
// columns 0 to 19), and at width 128 each bar is 16 columns wide.
constexpr TColor kBars[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                            RGB(255, 0, 255),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 0, 0)};

// Later tests overwrite earlier ones for each pixel, so the frame is drawn over the circle, and
// the circle over the bars and the ramp.
void DrawTestCard(int width, int height) {
  ClearImage();
  ImageWidth = width;
  ImageHeight = height;
  // The bars take the top three fifths: at height 120 that is rows 0 to 71, and the grey ramp
  // fills rows 72 to 119.
  const int bars_end = height * 3 / 5;
  // The centre lies between the middle pixels: 79.5, 59.5 for 160 x 120.
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  // For 160 x 120 the radius is 42, and for 128 x 128 it is 44.8.
  const double radius = std::min(width, height) * 0.35;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      TColor c;
      if (y < bars_end) {
        c = kBars[x * 8 / width];
      } else {
        // Integer division maps x = 0 to 0 and x = width - 1 to 255; at width 160, x = 80 gives
        // 20400 / 159, which is 128.
        const auto level = std::uint8_t(x * 255 / (width - 1));
        c = RGB(level, level, level);
      }
      const double distance = std::hypot(x - cx, y - cy);
      // This draws a ring about 1.6 pixels wide around the radius.
      if (std::abs(distance - radius) < 0.8) c = RGB(255, 255, 255);
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) c = RGB(255, 255, 255);
      ImageBuf[x][y] = c;
    }
  }
}

void DrawRamp(int side) {
  ClearImage();
  ImageWidth = side;
  ImageHeight = side;
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      // At side 64, pixel (63, 63) is white, and pixel (32, 0) is 129, 0, 64.
      ImageBuf[x][y] = RGB(std::uint8_t(x * 255 / (side - 1)), std::uint8_t(y * 255 / (side - 1)),
                           std::uint8_t((x + y) * 255 / (2 * side - 2)));
    }
  }
}

}  // namespace

}  // namespace kelvane

int main(int argc, char* argv[]) {
  using namespace kelvane;
  // The exit status is 2 for bad usage and 1 for a failed draw or write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  try {
    // Each Draw rebuilds the shared image that the next Save reads, so every draw must come right
    // before its save.
    DrawTestCard(160, 120);
    SaveBMP(JoinPath(dir, "testcard.bmp"));
    DrawTestCard(128, 128);
    SaveANI(JoinPath(dir, "testcard.ani"));
    DrawRamp(64);
    SaveBMP(JoinPath(dir, "ramp.bmp"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
