#pragma once
// The stages that turn, cut and size the picture, before the others: the camera's
// orientation, --crop, --rotate, --flip and --resize. Each takes rows in any form and
// gives pixels with their opacity (colour values and words are opaque). A crop, a
// left-to-right mirror and a resize work a row at a time; a turn or a top-to-bottom
// mirror holds the picture, as its first rows out are the source's last or its columns.

#include <optional>
#include <span>
#include <vector>

#include "camera_orientation.h"
#include "color.h"
#include "geometry_options.h"
#include "resize.h"
#include "rgba.h"
#include "rows.h"

namespace kelvane {

// The pixels of a row in any form: as they are, or made in buffer (opaque), through
// colors for words.
std::span<const Rgba8> RgbaOfRow(const Row& row, std::vector<Rgba8>& buffer, std::vector<TColor>& colors);

// Holds the whole picture, then gives it turned or mirrored as orientation says
// (Oriented), a row at a time from what it holds. Each row is held as it comes, so that
// memory follows the rows a file really holds, not the size its header claims.
class TurnStage : public RowSink {
 public:
  TurnStage(RowSink& next, CameraOrientation orientation) : next_(next), orientation_(orientation) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override;

 private:
  RowSink& next_;
  CameraOrientation orientation_;
  Wanted wanted_;  // of next_
  int width_ = 0;
  int height_ = 0;
  std::vector<std::vector<Rgba8>> held_;  // the rows taken so far
  std::vector<Rgba8> row_;
  std::vector<TColor> colors_;
};

// Mirrors each row left to right.
class MirrorRowsStage : public RowSink {
 public:
  explicit MirrorRowsStage(RowSink& next) : next_(next) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  Wanted wanted_;  // of next_
  std::vector<Rgba8> row_;
  std::vector<TColor> colors_;
};

// Keeps a rectangle of the picture. Start throws Error (CheckCrop) when the rectangle
// does not lie inside the picture. Readers are asked only for the rows and columns up
// to the rectangle's far corner.
class CropStage : public RowSink {
 public:
  CropStage(RowSink& next, CropRectangle crop) : next_(next), crop_(crop) {}
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  CropRectangle crop_;
  Wanted wanted_;  // of next_
  std::vector<Rgba8> row_;
  std::vector<TColor> colors_;
};

// Resizes the picture as PlanResize lays it out (ResizeRows), holding a few rows; the
// output around a contained picture is background. Start throws PlanResize's Error.
class ResizeStage : public RowSink {
 public:
  ResizeStage(RowSink& next, ResizeTarget target, FitMode fit, TColor background)
      : next_(next), target_(target), fit_(fit), background_(background) {}
  // The picture will come shrunk as shrunk says (RowSink::ShrinkFactor), in the sides
  // this stage sees: its layout is planned for the full size, so that the output is the
  // one the full picture gives, within the filter's rounding. Start then throws
  // std::invalid_argument for a picture of another size.
  void ExpectShrunk(const ShrunkSource& shrunk) { shrunk_ = shrunk; }
  Wanted Start(int width, int height) override;
  void Take(int y, const Row& row) override;
  void Finish() override;

 private:
  // Gives next_ the output rows that are ready.
  void GiveReady();

  RowSink& next_;
  ResizeTarget target_;
  FitMode fit_;
  TColor background_;
  ShrunkSource shrunk_;
  Wanted wanted_;  // of next_
  std::optional<ResizeRows> resize_;
  int given_ = 0;  // output rows given so far
  std::vector<Rgba8> row_;
  std::vector<TColor> colors_;
};

}  // namespace kelvane
