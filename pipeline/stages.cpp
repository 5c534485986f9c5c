/*
 * Stage bodies: each Start passes the size on and may change what the next sink is asked to want,
 * and each Take turns a row into the form the next sink needs and hands it on with the same y.
 * Converted rows live in the stage's own buffer, reused for every row.
 */
#include "stages.h"

#include <algorithm>
#include <cassert>

#include "picture_rows.h"
#include "rgb565_rows.h"

namespace kelvane {

std::span<const TColor> MadeColors(const Row& row, std::vector<TColor>& buffer) {
  assert(row.form() == Row::Form::Words);
  buffer.resize(row.words().size());
  WordsToColors(row.words(), buffer);
  return buffer;
}

std::span<const std::uint16_t> MadeWords(const Row& row, std::vector<std::uint16_t>& buffer) {
  assert(row.form() == Row::Form::Colors);
  buffer.resize(row.colors().size());
  ColorsToWords(row.colors(), buffer);
  return buffer;
}

Wanted CornerStage::Start(int width, int height) {
  width_ = width;
  height_ = height;
  // The next sink sees at most side x side, while the full size stays for FullWidth and Cut; 300 x
  // 200 with side 255 gives 255 x 200.
  return next_.Start(std::min(width, side_), std::min(height, side_));
}

void AlphaStage::Take(int y, const Row& row) {
  if (row.form() != Row::Form::Rgba) {
    next_.Take(y, row);
    return;
  }
  const std::span<const Rgba8> pixels = row.rgba();
  colors_.resize(pixels.size());
  for (std::size_t x = 0; x < pixels.size(); ++x) {
    const Rgba8 p = pixels[x];
    colors_[x] = Composite(p.r, p.g, p.b, p.a, background_);
  }
  next_.Take(y, Row(std::span<const TColor>(colors_)));
}

Wanted Rgb565Packing::Start(int width, int height) {
  Wanted wanted = next_.Start(width, height);
  // Set after the next sink answers: Take packs any other form itself.
  wanted.words_enough = true;
  return wanted;
}

void Rgb565Packing::Take(int y, const Row& row) {
  if (row.form() == Row::Form::Words) {
    next_.Take(y, row);
    return;
  }
  next_.Take(y, Row(WordsOfRow(row, words_)));
}

Wanted DitherStage::Start(int width, int height) {
  Wanted wanted = next_.Start(width, height);
  // Sized by the width the next sink wants; words_enough is cleared because dithering needs the
  // full colour values.
  dither_.emplace(wanted.width);
  words_.resize(std::size_t(wanted.width));
  wanted.words_enough = false;
  return wanted;
}

void DitherStage::Take(int y, const Row& row) {
  dither_->Row(ColorsOfRow(row, colors_), words_);
  next_.Take(y, Row(std::span<const std::uint16_t>(words_)));
}

}  // namespace kelvane
