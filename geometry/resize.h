#pragma once
// Resizing with a Lanczos-3 filter, as a stage that takes source rows top to bottom and
// gives output rows as soon as they can be made. Each source row is resampled
// horizontally as it comes; vertically, when enlarging, the stage keeps the last few
// resampled rows and each output row gathers them, and when shrinking, each resampled
// row is added into the few output rows it falls under. Either way it holds about seven
// rows of the output's width (ResizeRows::RowsHeld()), whatever the scale. Transparent
// pixels are averaged premultiplied by their alpha, so that their hidden colour does not
// bleed into their neighbours, and un-premultiplied after.

#include <cstddef>
#include <span>
#include <vector>

#include "geometry_options.h"
#include "lanczos.h"
#include "rgba.h"

namespace kelvane {

// Where a resized picture lies in the output: the whole source is resampled to
// scaled_width x scaled_height; of that, the part placed_width x placed_height from
// (window_x, window_y) is kept (cover cuts the sides), and it lies at (placed_x,
// placed_y) in the output (contain centres it); the rest of the output is background.
struct ResizeLayout {
  int output_width = 0;
  int output_height = 0;
  int scaled_width = 0;
  int scaled_height = 0;
  int window_x = 0;
  int window_y = 0;
  int placed_x = 0;
  int placed_y = 0;
  int placed_width = 0;
  int placed_height = 0;

  friend bool operator==(const ResizeLayout&, const ResizeLayout&) = default;
};

// The layout of a source_width x source_height picture resized to target with fit.
// A side that follows from the aspect ratio is rounded to the nearest pixel and is at
// least 1; so is each scaled side of contain and cover. Throws Error when the output
// would pass kMaxPictureSide or kMaxPicturePixels, or the source or target is empty.
ResizeLayout PlanResize(int source_width, int source_height, ResizeTarget target, FitMode fit);

// A source decoded shrunk: a picture of full_width x full_height shrunk by factor, each
// side rounded up, so that its last column and row stand for part of a pixel; or its
// first ones, part_first_x and part_first_y, where it was turned or mirrored after it
// was decoded. factor 1 is a source at its full size.
struct ShrunkSource {
  int factor = 1;
  int full_width = 0;
  int full_height = 0;
  bool part_first_x = false;
  bool part_first_y = false;
};

// By how much a decoder may shrink a source_width x source_height picture before it is
// resized to target with fit: the largest of 8, 4 and 2 that leaves the shrunk picture
// at least 8 times the size that the whole picture is resampled to (layout's scaled
// sides), on both sides, or 1. With that margin the result stays within 2 levels of the
// one from the full picture. 1 also when the resize is refused (PlanResize throws),
// which is then left to the resize itself.
int DecodeShrinkFactor(int source_width, int source_height, ResizeTarget target, FitMode fit);

class ResizeRows {
 public:
  // background fills the output around the placed picture (contain); it is not
  // blended with the picture's own transparent pixels. Throws std::invalid_argument for
  // a layout that PlanResize does not make (a side of 0, a window outside).
  // shrunk_by: the source is a picture shrunk by this factor while it was decoded, its
  // sides rounded up (see RowSink::ShrinkFactor), and layout is planned for the picture's
  // full size; the source then spans the scaled picture as the full picture would, its
  // last column and row standing for the part of a pixel that they do.
  ResizeRows(int source_width, int source_height, const ResizeLayout& layout, Rgba8 background,
             const ShrunkSource& shrunk = {});

  int width() const { return layout_.output_width; }
  int height() const { return layout_.output_height; }
  // How many rows of placed_width pixels (16 bytes each) the stage holds.
  int RowsHeld() const { return rows_held_; }

  // True when the next output row can be given now.
  bool RowReady() const;
  // The next output row, width() pixels, valid until the next call. Needs RowReady().
  std::span<const Rgba8> NextRow();
  // Takes the next source row. Every ready row must have been taken with NextRow()
  // first; after the last source row, all remaining output rows are ready.
  void TakeRow(std::span<const Rgba8> row);

 private:
  // Red, green, blue and alpha as one 4-float vector (a GCC and Clang extension), which
  // the compiler multiplies and adds in one instruction each.
  typedef float Channels __attribute__((vector_size(16)));
  struct Sums {
    Channels v;
  };

  ResizeLayout layout_;
  int source_width_;
  int source_height_;
  ResampleTaps horizontal_;
  ResampleTaps vertical_;
  // Shrinking: held rows are sums for output rows, output row j at j % rows_held_.
  // Enlarging: they are resampled source rows, source row s at s % rows_held_.
  bool shrinking_ = false;
  int rows_held_ = 0;
  int rows_taken_ = 0;
  int rows_given_ = 0;
  std::vector<Sums> premultiplied_;  // the source row being taken
  std::vector<Sums> resampled_;      // the source row being taken, resampled horizontally
  std::vector<Sums> held_;           // rows_held_ rows
  std::vector<Sums> column_sums_;    // enlarging: the output row being made
  std::vector<Rgba8> output_;
  std::vector<Rgba8> background_;
};

// The whole picture resized through ResizeRows.
RgbaPicture Resized(const RgbaPicture& picture, const ResizeLayout& layout, Rgba8 background);

}  // namespace kelvane
