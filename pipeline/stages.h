#pragma once
// The stages between a reader and a writer. Each takes rows, does one thing to them and
// gives them to the next sink; a conversion chains those its formats and options ask for.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "color.h"
#include "dither.h"
#include "rows.h"

namespace kelvane {

// Keeps the top-left part of the picture, at most side pixels wide and high (an ANI
// file's 255 x 255, the window's corner of a BMP picture). Readers are asked for that
// part only; a reader that can skip the rest does not decode it.
class CornerStage final : public RowSink {
 public:
  CornerStage(RowSink& next, int side) : next_(next), side_(side) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override { next_.Take(y, row); }
  void Finish() override { next_.Finish(); }

  // The picture's size as the reader gave it, and whether the corner left part of it out.
  int FullWidth() const { return width_; }
  int FullHeight() const { return height_; }
  bool Cut() const { return width_ > side_ || height_ > side_; }

 private:
  RowSink& next_;
  int side_;
  int width_ = 0;
  int height_ = 0;
};

// Lays pixels with alpha over the background (see Composite), giving colour values.
// Rows in the other forms pass as they are.
class AlphaStage final : public RowSink {
 public:
  AlphaStage(RowSink& next, TColor background) : next_(next), background_(background) {}
  Wanted Start(int width, int height) override { return next_.Start(width, height); }
  void Take(int y, const Row& row) override;
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  TColor background_;
  std::vector<TColor> colors_;
};

// Colour values to RGB565 words by truncation, as the window reduces them (the low bits
// are cut off). Words pass as they are; readers that can give words directly are told
// that words are enough.
class Rgb565Packing final : public RowSink {
 public:
  explicit Rgb565Packing(RowSink& next) : next_(next) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  std::vector<std::uint16_t> words_;
};

// Colour values to RGB565 words by Floyd-Steinberg error diffusion (Rgb565Dither), for
// --dither. Words are taken as the colours they read back as.
class DitherStage final : public RowSink {
 public:
  explicit DitherStage(RowSink& next) : next_(next) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  std::optional<Rgb565Dither> dither_;
  std::vector<TColor> colors_;
  std::vector<std::uint16_t> words_;
};

// The colour values of a row in any form but Rgba, in buffer when they must be made.
std::span<const TColor> MadeColors(const Row& row, std::vector<TColor>& buffer);
inline std::span<const TColor> ColorsOfRow(const Row& row, std::vector<TColor>& buffer) {
  return row.form() == Row::Form::Colors ? row.colors() : MadeColors(row, buffer);
}
// The RGB565 words of a row in any form but Rgba, cut from colours by truncation.
std::span<const std::uint16_t> MadeWords(const Row& row, std::vector<std::uint16_t>& buffer);
inline std::span<const std::uint16_t> WordsOfRow(const Row& row, std::vector<std::uint16_t>& buffer) {
  return row.form() == Row::Form::Words ? row.words() : MadeWords(row, buffer);
}

}  // namespace kelvane
