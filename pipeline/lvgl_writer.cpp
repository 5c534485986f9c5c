/*
 * Holds a conversion's rows as pixels with their opacity and, after the last row, hands the whole
 * picture to a write function that appends the file's bytes to the attached output. LvglWriter's
 * write packs the picture into an LVGL image, then appends either a binary image (its header, then
 * raw or compressed data) or the text of a C source. Start reserves the budget and empties the
 * picture, Take grows it a row at a time, and Finish writes and releases it, so Attach must come
 * before Finish.
 */
#include "lvgl_writer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "errors.h"
#include "memory_budget.h"
#include "stages.h"

namespace kelvane {

namespace {

// The colour value's three low bytes become the first three channels in order, fully opaque:
// 0x00332211 gives {0x11, 0x22, 0x33, 255}.
Rgba8 Opaque(TColor color) {
  return {std::uint8_t(color & 0xFF), std::uint8_t(color >> 8 & 0xFF), std::uint8_t(color >> 16 & 0xFF), 255};
}

class HeldRgba : public RowWriter {
 public:
  HeldRgba(std::function<void(RgbaPicture&, OutputFile&)> write, PeakBytes peak)
      : write_(std::move(write)), peak_(std::move(peak)) {}

  Wanted Start(int width, int height) override {
    picture_.width = width;
    picture_.height = height;
    // All the writer will hold, taken before any of it; the memory itself follows the
    // rows that come, not the size a header claims.
    ReservePicture(peak_(width, height), width, height);
    picture_.pixels.clear();
    return {width, height, false};
  }

  void Take(int y, const Row& row) override {
    // Grows the pixels to y + 1 rows, so memory follows the rows actually given: width 100 at y 4
    // holds 500 pixels.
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
    // write may already have let go of the picture; resetting it afterwards frees the memory
    // either way.
    write_(picture_, *out_);
    picture_ = RgbaPicture();
  }

 private:
  std::function<void(RgbaPicture&, OutputFile&)> write_;
  PeakBytes peak_;
  RgbaPicture picture_;
  std::vector<TColor> colors_;
};

}  // namespace

void AppendText(OutputFile& out, std::string_view text) {
  out.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), kDiskFullText);
}

std::unique_ptr<RowWriter> HeldRgbaWriter(std::function<void(RgbaPicture&, OutputFile&)> write, PeakBytes peak) {
  return std::make_unique<HeldRgba>(std::move(write), std::move(peak));
}

std::unique_ptr<RowWriter> LvglWriter(LvglTarget target, PeakBytes peak) {
  return HeldRgbaWriter(
      [target = std::move(target)](RgbaPicture& picture, OutputFile& out) {
        lvgl::Image image = lvgl::PackImage(picture, target.pack);
        // Packed, the picture is not needed any more.
        picture = RgbaPicture();
        if (!target.c_source) {
          out.Append(lvgl::BinFileHeader(image, target.compression), kDiskFullText);
          if (target.compression == lvgl::Compression::none) {
            out.Append(image.data, kDiskFullText);
          } else {
            // The compressed data is a separate copy, so the packed image is let go before that
            // copy is appended.
            const std::vector<std::uint8_t> stored = lvgl::StoredData(image, target.compression);
            image = lvgl::Image();
            out.Append(stored, kDiskFullText);
          }
          return;
        }
        // Each piece of text the C source writer makes is appended as it comes; Flush appends
        // whatever is left.
        TextOut text([&](std::string_view piece) { AppendText(out, piece); });
        lvgl::WriteCSource(image, target.compression, target.name, target.version, text);
        text.Flush();
      },
      std::move(peak));
}

}  // namespace kelvane
