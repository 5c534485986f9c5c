// libFuzzer entry point: any bytes given to the BMP reader either load or fail with one
// of the program's own errors: as the window loads them (stored colours), and as the
// converter reads them (alpha over a background). The format table lends the reader its
// PNG and JPEG readers for the BMP files that hold such a file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "bmp_header.h"
#include "bmp_pixels.h"
#include "errors.h"
#include "picture_formats.h"

namespace {

// Pictures above this many pixels are decoded like smaller ones, but filling their
// memory (up to 256 MB) takes a second each and would starve the search of runs.
constexpr std::int64_t kMaxFuzzedPixels = std::int64_t(1) << 20;

// Every pixel, with alpha laid over a grey background.
class OverGrey : public kelvane::BmpRowSink {
 public:
  Window Start(int width, int height) override {
    width_ = width;
    pixels_.assign(std::size_t(width) * std::size_t(height), 0);
    return {width, height};
  }
  kelvane::TColor* Row(int y) override { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
  std::optional<kelvane::TColor> Background() const override { return kelvane::RGB(128, 128, 128); }

 private:
  int width_ = 0;
  std::vector<kelvane::TColor> pixels_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Links the format table, which lends the BMP reader its PNG and JPEG readers.
  static const bool table_linked = !kelvane::FileFormats().empty();
  (void)table_linked;
  try {
    const kelvane::BmpHeader header = kelvane::ParseBmpHeader({data, size});
    if (std::int64_t(header.width) * header.height > kMaxFuzzedPixels) return 0;
    kelvane::Bitmap bitmap;
    bitmap.LoadFromBytes({data, size});
    kelvane::BmpInput input({data, size});
    OverGrey picture;
    kelvane::DecodeBmp(input, picture);
  } catch (const kelvane::Error&) {
  }
  return 0;
}
