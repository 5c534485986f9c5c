#include "resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "errors.h"
#include "picture_limits.h"

namespace kelvane {

namespace {

// numerator / denominator rounded to the nearest whole number, halves up, at least 1.
std::int64_t RoundedRatio(std::int64_t numerator, std::int64_t denominator) {
  return std::max<std::int64_t>(1, (2 * numerator + denominator) / (2 * denominator));
}

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// A level from 0 to 255, rounded to the nearest (the value is never negative once clamped).
std::uint8_t Channel(float value) { return std::uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

}  // namespace

ResizeLayout PlanResize(int source_width, int source_height, ResizeTarget target, FitMode fit) {
  if (source_width < 1 || source_height < 1) throw Error("Cannot resize an empty picture");
  if (target.width < 0 || target.height < 0 || (target.width == 0 && target.height == 0)) {
    throw Error("Cannot resize a picture to no size");
  }
  const std::int64_t sw = source_width;
  const std::int64_t sh = source_height;
  auto refuse = [&](std::int64_t width, std::int64_t height) {
    throw Error("Resized to " + SizeText(width, height) + ", the picture of " + SizeText(sw, sh) +
                " pixels would pass the largest picture (" + std::to_string(kMaxPictureSide) + " pixels a side, " +
                std::to_string(kMaxPicturePixels) + " in all)");
  };
  // Every side within the limit before any product of two, which then fits in 64 bits.
  if (sw > kMaxPictureSide || sh > kMaxPictureSide || target.width > kMaxPictureSide ||
      target.height > kMaxPictureSide) {
    refuse(target.width, target.height);
  }
  const std::int64_t width = target.width != 0 ? target.width : RoundedRatio(sw * target.height, sh);
  const std::int64_t height = target.height != 0 ? target.height : RoundedRatio(sh * target.width, sw);
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    refuse(width, height);
  }

  ResizeLayout layout;
  layout.output_width = int(width);
  layout.output_height = int(height);
  std::int64_t scaled_width = width;
  std::int64_t scaled_height = height;
  if (target.width != 0 && target.height != 0 && fit != FitMode::Fill) {
    // Which side the scale follows: width / sw against height / sh, cross-multiplied.
    const bool width_is_tighter = width * sh <= height * sw;
    if (fit == FitMode::Contain) {
      if (width_is_tighter) {
        scaled_height = std::min(height, RoundedRatio(sh * width, sw));
      } else {
        scaled_width = std::min(width, RoundedRatio(sw * height, sh));
      }
    } else if (width_is_tighter) {  // cover: the looser side fills, the other sticks out
      scaled_width = std::max(width, RoundedRatio(sw * height, sh));
    } else {
      scaled_height = std::max(height, RoundedRatio(sh * width, sw));
    }
  }
  // Scaled sides are at most kMaxPictureSide squared over 1, which an int holds.
  layout.scaled_width = int(scaled_width);
  layout.scaled_height = int(scaled_height);
  layout.placed_width = int(std::min(width, scaled_width));
  layout.placed_height = int(std::min(height, scaled_height));
  layout.window_x = int(scaled_width - layout.placed_width) / 2;
  layout.window_y = int(scaled_height - layout.placed_height) / 2;
  layout.placed_x = int(width - layout.placed_width) / 2;
  layout.placed_y = int(height - layout.placed_height) / 2;
  return layout;
}

// How many times the size it is resampled to a picture shrunk while decoding must keep.
// A shrunk decode is not the full picture averaged: the scaled transform drops each
// block's finer coefficients, which rings at sharp edges. Lanczos then evens that out the
// more, the more pixels it weighs for each it makes; at 8 on sharp photographs (text,
// fine detail) every level stayed within 2 of the full picture's resize, at 6 a few
// were 3 off, at 2 (Pillow's thumbnail) up to 18.
constexpr std::int64_t kShrinkMargin = 8;

int DecodeShrinkFactor(int source_width, int source_height, ResizeTarget target, FitMode fit) {
  ResizeLayout layout;
  try {
    layout = PlanResize(source_width, source_height, target, fit);
  } catch (const Error&) {
    return 1;
  }
  for (const int factor : {8, 4, 2}) {
    if (std::int64_t(source_width) >= kShrinkMargin * factor * layout.scaled_width &&
        std::int64_t(source_height) >= kShrinkMargin * factor * layout.scaled_height) {
      return factor;
    }
  }
  return 1;
}

namespace {

// The layout as PlanResize makes it: every side at least 1, the window inside the
// scaled picture and the placed part inside the output.
const ResizeLayout& Checked(const ResizeLayout& l, int source_width, int source_height) {
  const bool good = source_width >= 1 && source_height >= 1 && l.placed_width >= 1 && l.placed_height >= 1 &&
                    l.window_x >= 0 && l.window_y >= 0 && l.placed_x >= 0 && l.placed_y >= 0 &&
                    std::int64_t(l.window_x) + l.placed_width <= l.scaled_width &&
                    std::int64_t(l.window_y) + l.placed_height <= l.scaled_height &&
                    std::int64_t(l.placed_x) + l.placed_width <= l.output_width &&
                    std::int64_t(l.placed_y) + l.placed_height <= l.output_height;
  if (!good) throw std::invalid_argument("ResizeRows: a layout that PlanResize does not make");
  return l;
}

// How many source pixels a side of a shrunk source spans: the full side over the factor,
// which the rounded-up side holds.
double Extent(const ShrunkSource& shrunk, int full_side, int source_side) {
  if (shrunk.factor == 1) return source_side;
  if (shrunk.factor < 1 || full_side < 1 || (std::int64_t(full_side) + shrunk.factor - 1) / shrunk.factor != source_side) {
    throw std::invalid_argument("ResizeRows: a shrunk source of another size");
  }
  return double(full_side) / double(shrunk.factor);
}

}  // namespace

ResizeRows::ResizeRows(int source_width, int source_height, const ResizeLayout& layout, Rgba8 background,
                       const ShrunkSource& shrunk)
    : layout_(Checked(layout, source_width, source_height)),
      source_width_(source_width),
      source_height_(source_height),
      horizontal_(LanczosTaps(source_width, layout.scaled_width, layout.window_x, layout.placed_width,
                              Extent(shrunk, shrunk.full_width, source_width), shrunk.part_first_x)),
      vertical_(LanczosTaps(source_height, layout.scaled_height, layout.window_y, layout.placed_height,
                            Extent(shrunk, shrunk.full_height, source_height), shrunk.part_first_y)),
      shrinking_(layout.scaled_height < source_height),
      premultiplied_(std::size_t(source_width)),
      resampled_(std::size_t(layout.placed_width)),
      column_sums_(std::size_t(layout.placed_width)),
      output_(std::size_t(layout.output_width), background),
      background_(std::size_t(layout.output_width), background) {
  if (shrinking_) {
    // The most output rows that one source row falls under: first and first + count
    // never decrease, so those rows are consecutive and distinct modulo this number.
    std::vector<int> opened(std::size_t(source_height) + 1, 0);
    for (int j = 0; j < vertical_.size; ++j) {
      ++opened[std::size_t(vertical_.first[std::size_t(j)])];
      --opened[std::size_t(vertical_.first[std::size_t(j)] + vertical_.count[std::size_t(j)])];
    }
    int open = 0;
    for (int s = 0; s < source_height; ++s) rows_held_ = std::max(rows_held_, open += opened[std::size_t(s)]);
  } else {
    rows_held_ = vertical_.max_count;
  }
  held_.resize(std::size_t(rows_held_) * std::size_t(layout.placed_width));
}

bool ResizeRows::RowReady() const {
  if (rows_given_ >= layout_.output_height) return false;
  const int j = rows_given_ - layout_.placed_y;
  if (j < 0 || j >= layout_.placed_height) return true;
  return rows_taken_ >= vertical_.first[std::size_t(j)] + vertical_.count[std::size_t(j)];
}

std::span<const Rgba8> ResizeRows::NextRow() {
  if (!RowReady()) throw std::logic_error("ResizeRows::NextRow: no row is ready");
  const int j = rows_given_++ - layout_.placed_y;
  if (j < 0 || j >= layout_.placed_height) return background_;

  const std::size_t width = std::size_t(layout_.placed_width);
  const Sums* sums = held_.data() + std::size_t(j % rows_held_) * width;
  if (!shrinking_) {
    std::fill(column_sums_.begin(), column_sums_.end(), Sums{});
    const float* weights = vertical_.WeightsOf(j);
    const int first = vertical_.first[std::size_t(j)];
    for (int k = 0; k < vertical_.count[std::size_t(j)]; ++k) {
      const Sums* row = held_.data() + std::size_t((first + k) % rows_held_) * width;
      const float w = weights[k];
      for (std::size_t x = 0; x < width; ++x) column_sums_[x].v += row[x].v * w;
    }
    sums = column_sums_.data();
  }
  // Back from premultiplied values; ringing may take them past 0 or 255, and a colour
  // past its alpha, so each is clamped before and after the division.
  Rgba8* out = output_.data() + layout_.placed_x;
  for (std::size_t x = 0; x < width; ++x) {
    const Channels& s = sums[x].v;
    const float alpha = std::clamp(s[3], 0.0f, 255.0f);
    const std::uint8_t alpha8 = Channel(alpha);
    if (alpha8 == 0) {
      out[x] = Rgba8{0, 0, 0, 0};
      continue;
    }
    const float unpremultiply = 255.0f / alpha;
    out[x] = Rgba8{Channel(std::clamp(s[0], 0.0f, 255.0f) * unpremultiply),
                   Channel(std::clamp(s[1], 0.0f, 255.0f) * unpremultiply),
                   Channel(std::clamp(s[2], 0.0f, 255.0f) * unpremultiply), alpha8};
  }
  return output_;
}

void ResizeRows::TakeRow(std::span<const Rgba8> row) {
  if (row.size() != std::size_t(source_width_) || rows_taken_ >= source_height_ || RowReady()) {
    throw std::logic_error("ResizeRows::TakeRow: a row of the wrong width, one too many, or ready rows not taken");
  }
  const int s = rows_taken_++;
  if (layout_.placed_height == 0) return;
  // Rows above the next output's window, or below the last one's, are never read.
  const int next = std::clamp(rows_given_ - layout_.placed_y, 0, layout_.placed_height - 1);
  const std::size_t last = std::size_t(layout_.placed_height - 1);
  if (s < vertical_.first[std::size_t(next)] || s >= vertical_.first[last] + vertical_.count[last]) return;

  for (std::size_t x = 0; x < row.size(); ++x) {
    const float a = row[x].a;
    const float f = a / 255.0f;
    premultiplied_[x].v = Channels{row[x].r * f, row[x].g * f, row[x].b * f, a};
  }
  const std::size_t width = std::size_t(layout_.placed_width);
  Sums* target = shrinking_ ? resampled_.data() : held_.data() + std::size_t(s % rows_held_) * width;
  for (std::size_t x = 0; x < width; ++x) {
    const float* weights = horizontal_.WeightsOf(int(x));
    const Sums* from = premultiplied_.data() + horizontal_.first[std::size_t(x)];
    Channels sum{};
    for (int k = 0; k < horizontal_.count[std::size_t(x)]; ++k) sum += from[k].v * weights[k];
    // Ringing past 0 or 255 is clamped between the passes, as Pillow's 8-bit
    // intermediate rows do; carried on, it would ring again in the vertical pass and
    // differ from Pillow by up to a dozen levels at sharp edges.
    const Channels zero{}, full = zero + 255.0f;
    target[x].v = sum < zero ? zero : sum > full ? full : sum;
  }
  if (!shrinking_) return;
  // Into every output row from the next one on whose source rows include this one; the
  // first of its rows starts its sums afresh.
  for (int j = next; j < layout_.placed_height && vertical_.first[std::size_t(j)] <= s; ++j) {
    const int k = s - vertical_.first[std::size_t(j)];
    if (k >= vertical_.count[std::size_t(j)]) continue;
    const float w = vertical_.WeightsOf(j)[k];
    Sums* sums = held_.data() + std::size_t(j % rows_held_) * width;
    if (k == 0) {
      for (std::size_t x = 0; x < width; ++x) sums[x].v = resampled_[x].v * w;
    } else {
      for (std::size_t x = 0; x < width; ++x) sums[x].v += resampled_[x].v * w;
    }
  }
}

RgbaPicture Resized(const RgbaPicture& picture, const ResizeLayout& layout, Rgba8 background) {
  ResizeRows stage(picture.width, picture.height, layout, background);
  RgbaPicture out;
  out.width = stage.width();
  out.height = stage.height();
  out.pixels.reserve(std::size_t(out.width) * std::size_t(out.height));
  auto give = [&] {
    while (stage.RowReady()) {
      const auto row = stage.NextRow();
      out.pixels.insert(out.pixels.end(), row.begin(), row.end());
    }
  };
  for (int y = 0; y < picture.height; ++y) {
    give();
    stage.TakeRow(picture.Row(y));
  }
  give();
  return out;
}

}  // namespace kelvane
