#include "rgb565_picture.h"

#include "memory_budget.h"
#include "rgb565_rows.h"

namespace kelvane {

// The sizes are multiplied as size_t only after the sign tests, so a negative side cannot turn
// into a huge count.
bool HoldsItsSize(const Rgb565Picture& picture) {
  return picture.width >= 0 && picture.height >= 0 &&
         picture.words.size() == std::size_t(picture.width) * std::size_t(picture.height);
}

Rgb565Picture TruncateToRgb565(const FullPicture& picture) {
  Rgb565Picture out;
  out.width = picture.width;
  out.height = picture.height;
  // Memory is reserved against the budget before the vector grows. The width and height are copied
  // and not checked against the pixel count.
  ReserveMemory(picture.pixels.size() * sizeof(std::uint16_t));
  out.words.resize(picture.pixels.size());
  ColorsToWords(picture.pixels, out.words);
  return out;
}

FullPicture ColorsOf(const Rgb565Picture& picture) {
  FullPicture out;
  out.width = picture.width;
  out.height = picture.height;
  ReserveMemory(picture.words.size() * sizeof(TColor));
  out.pixels.resize(picture.words.size());
  // The size comes from the words, not from width * height.
  WordsToColors(picture.words, out.pixels);
  return out;
}

}  // namespace kelvane
