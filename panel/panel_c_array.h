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
#include "text_out.h"

namespace kelvane::panel {

struct CArrayTarget {
  std::string name;       // a C identifier, checked by the caller
  std::string attribute;  // between the arrays' type and name; empty: none
  bool big_endian = false;  // words: each word's bytes swapped
  MonoLayout layout = MonoLayout::rows;  // mono: the bits' layout, for the comment
  bool invert = false;                   // mono: 1 is dark, for the comment
};

// The header's text, whole or into out in pieces as it is made (flushed by the caller).
std::string CArrayText(const PanelImage& image, const CArrayTarget& target);
void WriteCArrayText(const PanelImage& image, const CArrayTarget& target, TextOut& out);

// What a header's arrays hold, the text after "W x H pixels, " on its first line, the
// indexed formats' palette array called palette: "RGB332 (red in bits 7-5, ...), rows
// from the top.".
std::string PixelsDescription(PanelFormat format, MonoLayout layout, bool invert, std::string_view palette);

// The comment's lines after its first, " * " each, for an array of format named
// target.name (its byte order, planes, palette and bit layout); "" when there is nothing
// more to say.
std::string FormatExplanation(PanelFormat format, const CArrayTarget& target);

// The part of the header that is the picture's own, so that another header can hold
// several of them: NAME_WIDTH and NAME_HEIGHT, NAME_BYTES, NAME_COLORS and NAME_palette
// where the format has them, and the array, through its closing "};" and line end.
std::string CArrayDefinitions(const PanelImage& image, const CArrayTarget& target);
void WriteCArrayDefinitions(const PanelImage& image, const CArrayTarget& target, TextOut& out);

// The names that CArrayDefinitions defines for the array name, in that order.
std::vector<std::string> ArrayNames(const std::string& name, PanelFormat format);

// The names a header of format defines for the array name: ArrayNames and the header's
// include guard NAME_H.
std::vector<std::string> DefinedNames(const std::string& name, PanelFormat format);

// True for the indexed formats, whose headers hold a palette array.
bool HasPalette(PanelFormat format);

// True when line ends with before and then what PixelsDescription says of one of the
// formats, palette naming the palette array.
bool EndsWithPixelsDescription(std::string_view line, std::string_view before, std::string_view palette);

// True when line, a file's first line without its line end, is the first line of a
// header written here: a file that a later run may replace.
bool IsPanelHeaderFirstLine(std::string_view line);

}  // namespace kelvane::panel
