#pragma once
// A picture on its way through a conversion, a row at a time: a reader gives its rows
// from the top down to a chain of sinks, each of which takes rows and gives rows to the
// next (the kept corner, alpha over the background, dither, packing into a format's
// words), and the last of which writes them.
//
// A row comes in one of three forms, from the richest: pixels with their opacity, colour
// values, or RGB565 words. A reader gives the form its file holds, or words where the
// sinks say that words are enough; each sink takes every form that can reach it.

#include <cstdint>
#include <span>

#include "color.h"
#include "rgba.h"

namespace kelvane {

class Row {
 public:
  enum class Form { Rgba, Colors, Words };

  // Pixels with straight alpha, not yet laid over anything.
  explicit Row(std::span<const Rgba8> pixels) : form_(Form::Rgba), rgba_(pixels) {}
  // Opaque colour values, 0x00BBGGRR.
  explicit Row(std::span<const TColor> colors) : form_(Form::Colors), colors_(colors) {}
  // RGB565 words in the CPU's order. held: the words stay where they are until the
  // sinks are finished (a reader that holds the whole picture), so that a writer may
  // write them from there instead of copying them.
  explicit Row(std::span<const std::uint16_t> words, bool held = false)
      : form_(Form::Words), words_(words), held_(held) {}

  Form form() const { return form_; }
  std::span<const Rgba8> rgba() const { return rgba_; }
  std::span<const TColor> colors() const { return colors_; }
  std::span<const std::uint16_t> words() const { return words_; }
  bool held() const { return held_; }
  int width() const {
    return int(form_ == Form::Rgba ? rgba_.size() : form_ == Form::Colors ? colors_.size() : words_.size());
  }

 private:
  Form form_;
  std::span<const Rgba8> rgba_;
  std::span<const TColor> colors_;
  std::span<const std::uint16_t> words_;
  bool held_ = false;
};

// What a sink asks of the rows it is given: the top-left width x height part of the
// picture (inside it), and whether RGB565 words, cut from the colours by truncation,
// carry all that it keeps of them.
struct Wanted {
  int width = 0;
  int height = 0;
  bool words_enough = false;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Asked before Start by a reader that can give its picture of width x height shrunk
  // while decoding it, for less work than the whole (a JPEG decoder's scaled transform):
  // by how much it may, 1 (not at all), 2, 4 or 8. A picture shrunk by f comes as
  // (width + f - 1) / f x (height + f - 1) / f pixels, its last column and row standing
  // for the rest of the picture's. Only a sink that resizes the picture anyway says more
  // than 1, and then takes the smaller picture for the whole.
  virtual int ShrinkFactor(int width, int height) {
    static_cast<void>(width);
    static_cast<void>(height);
    return 1;
  }
  // Called once, with the picture's size, before any row; returns the part wanted.
  virtual Wanted Start(int width, int height) = 0;
  // Row y of the part wanted, exactly its width: every row from 0 to its height - 1,
  // in that order, each once.
  virtual void Take(int y, const Row& row) = 0;
  // After the last row.
  virtual void Finish() {}
};

// A source file read as rows. Open reads what comes before the pixels (and, for a
// format whose rows do not come from the top down, all of the picture) and starts
// sink; Give then gives sink the rows it wanted, and whoever runs the reader finishes
// the sink. A failure of the file
// throws the format's reader's error, a failure of a sink passes through unchanged.
class RowReader {
 public:
  virtual ~RowReader() = default;
  virtual Wanted Open(RowSink& sink) = 0;
  virtual void Give(RowSink& sink) = 0;
  // True once the file's pixel data has been found to end before the picture does: the
  // rows it does not reach are given black.
  virtual bool CutShort() const { return false; }
  // True when the rows may come with alpha (Row::Form::Rgba), which a stage then lays
  // over the background; a reader that never gives them spares its rows that stage.
  virtual bool GivesAlpha() const { return false; }
};

}  // namespace kelvane
