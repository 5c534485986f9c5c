#pragma once
// A picture in a panel colour format as a C header, for firmware sources: an include
// guard, NAME_WIDTH and NAME_HEIGHT, and the array NAME with a row per line. The words
// of bgr565 are a uint16_t array as RGB565's are; the other formats are uint8_t arrays
// of NAME_BYTES bytes, those of the raw file; an indexed format's palette is a second
// array, NAME_palette, of NAME_COLORS entries of 4 bytes (blue, green, red, alpha). The
// header compiles warning-free as C99 and as C++.

#include <string>
#include <string_view>
#include <vector>

#include "panel_packing.h"

namespace kelvane::panel {

struct CArrayTarget {
  std::string name;       // a C identifier, checked by the caller
  std::string attribute;  // between the arrays' type and name; empty: none
  bool big_endian = false;  // words: each word's bytes swapped
  MonoLayout layout = MonoLayout::rows;  // mono: the bits' layout, for the comment
  bool invert = false;                   // mono: 1 is dark, for the comment
};

// The header's text.
std::string CArrayText(const PanelImage& image, const CArrayTarget& target);

// The names a header of format defines for the array name: the array, its include
// guard, NAME_WIDTH and NAME_HEIGHT, and NAME_BYTES, NAME_COLORS and NAME_palette where
// the format has them.
std::vector<std::string> DefinedNames(const std::string& name, PanelFormat format);

// True when line, a file's first line without its line end, is the first line of a
// header written here: a file that a later run may replace.
bool IsPanelHeaderFirstLine(std::string_view line);

}  // namespace kelvane::panel
