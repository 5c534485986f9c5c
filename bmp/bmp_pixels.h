#pragma once
// Decoding a BMP file's pixel data into colour values, once its headers are checked, row
// by row into a caller's sink.

#include <cstdint>
#include <optional>

#include "bmp_header.h"
#include "bmp_input.h"
#include "color.h"

namespace kelvane {

// Takes the rows of a picture as they are decoded.
class BmpRowSink {
 public:
  // The part of the picture a sink keeps: columns [0, width) of rows [0, height), counted
  // from the top-left corner.
  struct Window {
    int width = 0;
    int height = 0;
  };

  virtual ~BmpRowSink() = default;
  // Called once with the picture's size, after its headers are checked and before any
  // pixel is decoded; returns the window kept, which lies inside the picture.
  virtual Window Start(int width, int height) = 0;
  // Where the kept part of row y (counted from the top) goes: window width values, black
  // until the decoder writes them. Stored rows ask for each row at most once, top row
  // first. Run-length data asks in any order, as often as it writes into a row, and
  // expects the same storage each time. A row the data never reaches is not asked for
  // and stays black.
  virtual TColor* Row(int y) = 0;
  // Offers the stored bytes of the kept part of row y of a 24-bit picture (blue, green,
  // red; count pixels, fewer than the window's width when the data is cut short) before
  // they are decoded. A sink that takes them returns true and is not asked for the row;
  // the pixels past count are then black. By default rows are decoded into Row.
  virtual bool TakeBgrRow(int /*y*/, const std::uint8_t* /*bgr*/, int /*count*/) { return false; }
  // What a picture's alpha is laid over. Without one (the default) a BMP's pixels keep
  // the colours stored in them whatever their alpha, as the window shows them; the
  // transparent pixels of a JPEG or PNG picture inside a BMP file are laid over black.
  virtual std::optional<TColor> Background() const { return std::nullopt; }
  // Whether the sink keeps a picture's alpha beside its stored colours rather than
  // having it laid over a background (false, the default). Such a sink is asked for
  // AlphaRow, after Row, for each row of a picture whose alpha mask is set in some pixel.
  virtual bool KeepsAlpha() const { return false; }
  // Where the alpha levels of the kept part of row y go: window width values, opaque
  // until the decoder writes them. Asked for only of a sink that keeps alpha.
  virtual std::uint8_t* AlphaRow(int /*y*/) { return nullptr; }
};

// Decodes the pixel data that header describes from input into sink, starting it with
// the picture's size. Pixels that cut-short data does not reach stay black. Pixels with
// alpha, where the header declares an alpha mask, keep it in the sink's alpha rows when
// it keeps alpha, else are laid over the sink's background when it has one. Returns true
// when the data ended before every pixel was given.
// Throws InvalidGraphic for run-length data that would write outside the picture and
// for a JPEG or PNG picture that cannot be read or whose size is not the header's,
// StreamReadError when the system fails to read the file.
bool DecodeBmpPixels(const BmpHeader& header, BmpInput& input, BmpRowSink& sink);

// Reads a whole BMP file from input into sink: the headers, then the pixels. A file of 0
// bytes starts the sink with a size of 0 x 0. Returns what DecodeBmpPixels returns.
// Throws StreamReadError or InvalidGraphic.
bool DecodeBmp(BmpInput& input, BmpRowSink& sink);

}  // namespace kelvane
