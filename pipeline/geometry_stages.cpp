/*
 * Row-pipeline stages that turn, mirror, crop and resize a picture. Each stage's Start starts the
 * next stage with the size it will produce and gets back the part that stage wants, then returns
 * what it needs of its own input. Take then receives rows in order, and Finish ends the run.
 * RgbaOfRow turns any row that is not already RGBA into opaque RGBA, reusing the stage's buffers.
 */
#include "geometry_stages.h"

#include <algorithm>

#include "orientation.h"
#include "rgb565_rows.h"

namespace kelvane {

// The span returned points either into row or into buffer, so it stays valid only until that
// storage changes.
std::span<const Rgba8> RgbaOfRow(const Row& row, std::vector<Rgba8>& buffer, std::vector<TColor>& colors) {
  if (row.form() == Row::Form::Rgba) return row.rgba();
  std::span<const TColor> values = row.colors();
  if (row.form() == Row::Form::Words) {
    colors.resize(row.words().size());
    WordsToColors(row.words(), colors);
    values = colors;
  }
  buffer.resize(values.size());
  for (std::size_t x = 0; x < values.size(); ++x) {
    buffer[x] = Rgba8{RedOf(values[x]), GreenOf(values[x]), BlueOf(values[x]), 255};
  }
  return buffer;
}

namespace {

// Orientation values 5 and above swap width and height.
bool SidesSwap(CameraOrientation orientation) { return std::uint8_t(orientation) >= 5; }

}  // namespace

Wanted TurnStage::Start(int width, int height) {
  width_ = width;
  height_ = height;
  held_.clear();
  // The next stage is started with the sides as they will be after turning. The whole input is
  // asked for, since any pixel may land anywhere.
  wanted_ = SidesSwap(orientation_) ? next_.Start(height, width) : next_.Start(width, height);
  return {width, height, false};
}

void TurnStage::Take(int, const Row& row) {
  const std::span<const Rgba8> pixels = RgbaOfRow(row, row_, colors_);
  // Every row is copied and held, because no turned row can be made before the last input row has
  // arrived.
  held_.emplace_back(pixels.begin(), pixels.end());
}

void TurnStage::Finish() {
  std::vector<const Rgba8*> rows;
  rows.reserve(held_.size());
  for (const std::vector<Rgba8>& held : held_) rows.push_back(held.data());
  // A turned row is as long as the turned picture is wide, which is the input height when the
  // sides swap.
  row_.resize(std::size_t(SidesSwap(orientation_) ? height_ : width_));
  for (int y = 0; y < wanted_.height; ++y) {
    OrientedRow(rows, width_, orientation_, y, row_);
    // Only the rows and columns the next stage asked for are made and passed on.
    next_.Take(y, Row(std::span<const Rgba8>(row_).first(std::size_t(wanted_.width))));
  }
  // Assigning an empty vector frees the held rows before the next stage finishes.
  held_ = {};
  next_.Finish();
}

// The next stage's top-left part is the picture's top-right: every column is read.
Wanted MirrorRowsStage::Start(int width, int height) {
  wanted_ = next_.Start(width, height);
  // Reversed, the next stage's first columns are the input's last ones, so the full width is asked
  // for. The height passes straight through.
  return {width, wanted_.height, false};
}

void MirrorRowsStage::Take(int y, const Row& row) {
  const std::span<const Rgba8> pixels = RgbaOfRow(row, row_, colors_);
  // When RgbaOfRow returned the row's own pixels, they are first copied into row_, so reversing
  // never touches the input.
  if (pixels.data() != row_.data()) row_.assign(pixels.begin(), pixels.end());
  std::reverse(row_.begin(), row_.end());
  next_.Take(y, Row(std::span<const Rgba8>(row_).first(std::size_t(wanted_.width))));
}

Wanted CropStage::Start(int width, int height) {
  CheckCrop(crop_, width, height);
  wanted_ = next_.Start(crop_.width, crop_.height);
  // Asks only up to the far edge of the part the next stage wants. A crop at x 10, y 20 with 50 x
  // 30 wanted returns 60 x 50.
  return {crop_.x + wanted_.width, crop_.y + wanted_.height, false};
}

void CropStage::Take(int y, const Row& row) {
  // Rows above the crop are skipped, and y is shifted so the crop's top row reaches the next stage
  // as row 0.
  if (y < crop_.y) return;
  const std::span<const Rgba8> pixels = RgbaOfRow(row, row_, colors_);
  next_.Take(y - crop_.y, Row(pixels.subspan(std::size_t(crop_.x), std::size_t(wanted_.width))));
}

Wanted ResizeStage::Start(int width, int height) {
  const bool shrunk = shrunk_.factor != 1;
  // When the input has already been shrunk, the layout is planned from the full size recorded in
  // shrunk_, not from the shrunk size.
  const ResizeLayout layout = PlanResize(shrunk ? shrunk_.full_width : width, shrunk ? shrunk_.full_height : height,
                                         target_, fit_);
  resize_.emplace(width, height, layout, Rgba8{RedOf(background_), GreenOf(background_), BlueOf(background_), 255},
                  shrunk_);
  wanted_ = next_.Start(layout.output_width, layout.output_height);
  // The whole input is asked for, whatever part of the output the next stage wants.
  return {width, height, false};
}

void ResizeStage::GiveReady() {
  while (resize_->RowReady()) {
    const std::span<const Rgba8> out = resize_->NextRow();
    // Rows below the part the next stage wants are made and let go.
    if (given_ < wanted_.height) next_.Take(given_, Row(out.first(std::size_t(wanted_.width))));
    ++given_;
  }
}

void ResizeStage::Take(int, const Row& row) {
  // Rows the resizer has ready are passed on before it takes more input.
  GiveReady();
  resize_->TakeRow(RgbaOfRow(row, row_, colors_));
}

void ResizeStage::Finish() {
  // Any rows still ready are passed on before the resizer is dropped and the next stage finishes.
  GiveReady();
  resize_.reset();
  next_.Finish();
}

}  // namespace kelvane
