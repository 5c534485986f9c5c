#include "lvgl_writer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "errors.h"
#include "memory_budget.h"
#include "stages.h"

namespace kelvane {

namespace {

Rgba8 Opaque(TColor color) {
  return {std::uint8_t(color & 0xFF), std::uint8_t(color >> 8 & 0xFF), std::uint8_t(color >> 16 & 0xFF), 255};
}

class HeldRgba : public RowWriter {
 public:
  explicit HeldRgba(std::function<std::vector<std::uint8_t>(const RgbaPicture&)> bytes_of)
      : bytes_of_(std::move(bytes_of)) {}

  Wanted Start(int width, int height) override {
    picture_.width = width;
    picture_.height = height;
    // The memory follows the rows that come, not the size a header claims.
    ReserveMemory(std::uint64_t(width) * std::uint64_t(height) * sizeof(Rgba8));
    picture_.pixels.clear();
    return {width, height, false};
  }

  void Take(int y, const Row& row) override {
    picture_.pixels.resize((std::size_t(y) + 1) * std::size_t(picture_.width));
    const std::span<Rgba8> out = picture_.Row(y);
    if (row.form() == Row::Form::Rgba) {
      std::copy(row.rgba().begin(), row.rgba().end(), out.begin());
      return;
    }
    const std::span<const TColor> colors = ColorsOfRow(row, colors_);
    std::transform(colors.begin(), colors.end(), out.begin(), Opaque);
  }

  void Finish() override {
    const std::vector<std::uint8_t> bytes = bytes_of_(picture_);
    picture_ = RgbaPicture();
    out_->Append(bytes, kDiskFullText);
  }

 private:
  std::function<std::vector<std::uint8_t>(const RgbaPicture&)> bytes_of_;
  RgbaPicture picture_;
  std::vector<TColor> colors_;
};

}  // namespace

std::unique_ptr<RowWriter> HeldRgbaWriter(std::function<std::vector<std::uint8_t>(const RgbaPicture&)> bytes_of) {
  return std::make_unique<HeldRgba>(std::move(bytes_of));
}

std::unique_ptr<RowWriter> LvglWriter(LvglTarget target) {
  return HeldRgbaWriter([target = std::move(target)](const RgbaPicture& picture) {
    const lvgl::Image image = lvgl::PackImage(picture, target.pack);
    if (!target.c_source) return lvgl::BinFile(image, target.compression);
    const std::string text = lvgl::CSource(image, target.compression, target.name, target.version);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  });
}

}  // namespace kelvane
