#pragma once
// Our bitmap class: a picture of colour values with a Windows BMP reader and writer.
// A new bitmap is empty (0 x 0). Pixels are addressed from the top-left corner.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "color.h"

namespace kelvane {

class Bitmap {
 public:
  // Pixel memory, taken with calloc and given back with free.
  struct Free {
    void operator()(TColor* p) const { std::free(p); }
  };
  using Pixels = std::unique_ptr<TColor[], Free>;

  Bitmap() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps no pixels: the bitmap is black afterwards. While either size is 0
  // the bitmap is empty.
  void SetWidth(int width);
  void SetHeight(int height);

  TColor Pixel(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
  void SetPixel(int x, int y, TColor c) { pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c & 0xFFFFFFu; }

  // True when the last file loaded ended before its pixel data did: the pixels it holds
  // were read, the rest are black.
  bool CutShort() const { return cut_short_; }

  // Reads a BMP file. Throws FileOpenError, StreamReadError, InvalidGraphic or
  // OutOfResources; the bitmap is unchanged when it throws.
  void LoadFromFile(const std::string& name);
  // Decodes BMP file bytes already in memory (the whole file). Same failures as above
  // but for FileOpenError.
  void LoadFromBytes(std::span<const std::uint8_t> bytes);

  // Writes an uncompressed 24-bit BMP file; an empty bitmap leaves a file of 0 bytes.
  // Throws FileCreateError or StreamWriteError.
  void SaveToFile(const std::string& name) const;
  // The bytes SaveToFile writes.
  std::vector<std::uint8_t> SaveToBytes() const;

 private:
  void Resize(int width, int height);
  void Take(int width, int height, Pixels pixels, bool cut_short);

  int width_ = 0;
  int height_ = 0;
  Pixels pixels_;  // row-major, top row first
  bool cut_short_ = false;
};

}  // namespace kelvane
