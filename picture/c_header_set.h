#pragma once
// Several pictures in one C header, for a sprite or icon set that firmware includes once:
// an include guard, then for each picture its NAME_WIDTH, NAME_HEIGHT and array as a
// header of one picture has them, then a table of the pictures' names, sizes and arrays
// (for the colour formats of bytes, also each array's length, and for the indexed ones
// its palette and the palette's number of colours):
//
//   typedef struct icons_image {
//     const char *name;
//     uint16_t width;
//     uint16_t height;
//     const uint16_t *data;
//   } icons_image;
//   #define icons_COUNT 3
//   static const icons_image icons_images[icons_COUNT] = {{"a", a_WIDTH, a_HEIGHT, a}, ...};
//
// The header is made of the pieces below, in that order, so that a writer can put each
// picture's array into the file as its rows come and hold none of them. It compiles
// warning-free as C99 and as C++.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rgb565_picture.h"

namespace kelvane {

// The identifiers that a header named name defines besides its pictures' arrays and their
// size macros: its include guard, the table's type, the table and its count.
std::vector<std::string> CHeaderSetNames(const std::string& name);

// What the table of a header holds for each picture besides its name, width, height and
// array, by its arrays' colour format. Every array of a header has the same format.
struct CHeaderSetTable {
  std::string_view element = "uint16_t";  // the arrays' C type, as data points to it
  bool bytes = false;    // size_t bytes: the array's length, NAME_BYTES
  bool palette = false;  // const uint8_t *palette and uint16_t colors: NAME_palette, NAME_COLORS
};

// What the first line says of the pixels of RGB565 arrays, after "N pictures, ".
inline constexpr std::string_view kRgb565Pixels =
    "RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.";

// How the first line names the palette of each picture, in the indexed formats.
inline constexpr std::string_view kCHeaderSetPalette = "each picture's NAME_palette";

// The header's first lines: what it holds ("/* NAME: N pictures, " and pixels, then the
// comment's lines of explanation), its include guard, <stdint.h>, and <stddef.h> for a
// table that holds the arrays' lengths. count is the number of pictures.
std::string CHeaderSetOpening(const std::string& name, std::size_t count, std::string_view pixels,
                              std::string_view explanation, const CHeaderSetTable& table);

// The comment's lines on the byte order of arrays of 16-bit words.
std::string CHeaderSetWordOrder(ByteOrder order);

// A picture's size macros and the start of its array declaration, up to the "{" of
// its initialiser. attribute, when given, stands between the type and the name.
std::string CArrayOpening(const std::string& name, int width, int height, std::string_view element,
                          const std::string& attribute);

// The end of an array.
std::string CArrayClosing();

// One picture as the table lists it.
struct CHeaderSetEntry {
  std::string name;
};

// The table of the pictures, in their order, and the end of the header.
std::string CHeaderSetClosing(const std::string& name, const std::vector<CHeaderSetEntry>& entries,
                              const CHeaderSetTable& table);

}  // namespace kelvane
