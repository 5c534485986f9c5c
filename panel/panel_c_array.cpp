/*
 * Turns a picture packed in a panel format into C header text: a comment whose first line gives
 * the size and what the pixels hold, an include guard, #defines for the sizes, an optional palette
 * array and the pixel array. WriteCArrayText wraps WriteCArrayDefinitions, and the
 * string-returning forms run the writers through TextOf. The first-line text from
 * PixelsDescription is also used in reverse: IsPanelHeaderFirstLine tries every format, layout and
 * invert until one description ends the line, so the two must stay in step. ArrayNames lists the
 * names the definitions emit.
 */
#include "panel_c_array.h"

#include <cstdint>

namespace kelvane::panel {

namespace {

// What the first line says after "/* NAME: W x H pixels, ".
std::string Description(PanelFormat format, MonoLayout layout, bool invert) {
  // Every format but mono returns its fixed text here, so only mono looks at layout and invert,
  // through the second switch.
  switch (format) {
    case PanelFormat::rgb565: return "RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.";
    case PanelFormat::bgr565: return "BGR565 (blue in bits 15-11, green in 10-5, red in 4-0), rows from the top.";
    case PanelFormat::rgb332: return "RGB332 (red in bits 7-5, green in 4-2, blue in 1-0), rows from the top.";
    case PanelFormat::rgb565a8: return "RGB565 words low byte first, then an alpha byte a pixel (LVGL's RGB565A8).";
    case PanelFormat::rgb888: return "RGB888 (bytes blue, green, red), rows from the top.";
    case PanelFormat::argb8888: return "ARGB8888 (bytes blue, green, red, alpha), rows from the top.";
    case PanelFormat::xrgb8888: return "XRGB8888 (bytes blue, green, red, 0xFF), rows from the top.";
    case PanelFormat::l8: return "a grey byte a pixel (LVGL's L8), rows from the top.";
    case PanelFormat::a8: return "an alpha byte a pixel (LVGL's A8), rows from the top.";
    case PanelFormat::i1: return "1-bit indices into NAME_palette (LVGL's I1), rows from the top.";
    case PanelFormat::i2: return "2-bit indices into NAME_palette (LVGL's I2), rows from the top.";
    case PanelFormat::i4: return "4-bit indices into NAME_palette (LVGL's I4), rows from the top.";
    case PanelFormat::i8: return "8-bit indices into NAME_palette (LVGL's I8), rows from the top.";
    case PanelFormat::mono: break;
  }
  // Invert changes only which level a 1 bit stands for, not where the bits lie.
  const std::string bit = invert ? "1 bit a pixel, 1 dark" : "1 bit a pixel, 1 light";
  switch (layout) {
    case MonoLayout::rows: return bit + ", rows from the top, the first pixel in bit 7.";
    case MonoLayout::rows_lsb: return bit + ", rows from the top, the first pixel in bit 0.";
    case MonoLayout::pages: return bit + ", pages of 8 rows, the top row in bit 0.";
  }
  return "";
}

// The comment's lines after the first, for the format.
std::string Explanation(const PanelImage& image, const CArrayTarget& target) {
  const std::string& n = target.name;
  switch (image.format) {
    case PanelFormat::rgb565:
    case PanelFormat::bgr565:
      // Only the 16-bit formats mention byte order, because only their arrays are uint16_t words
      // that AppendElements swaps.
      return target.big_endian ? " * Each word's bytes are swapped: on a little-endian processor the array's memory\n"
                                 " * holds the words high byte first, as many display controllers take them.\n"
                               : " * On a little-endian processor the array's memory holds the words low byte first.\n";
    // The order matches the planes PackPanel sets up for rgb565a8: the colour plane of words
    // first, then a byte-per-pixel alpha plane.
    case PanelFormat::rgb565a8:
      return " * " + n + " holds " + n + "_HEIGHT rows of " + n + "_WIDTH words, then the alpha plane of\n * " + n +
             "_HEIGHT rows of " + n + "_WIDTH bytes (0 transparent, 255 opaque).\n";
    // The sub-byte index formats need the extra rule on bit order and row padding; i8 holds one
    // whole byte per index, so it gets only the palette line.
    case PanelFormat::i1:
    case PanelFormat::i2:
    case PanelFormat::i4:
      return " * " + n + "_palette holds " + n + "_COLORS colours of 4 bytes: blue, green, red, alpha.\n * " + n +
             " holds the indices from a byte's most significant bit; each row starts a new byte.\n";
    case PanelFormat::i8:
      return " * " + n + "_palette holds " + n + "_COLORS colours of 4 bytes: blue, green, red, alpha.\n";
    case PanelFormat::mono:
      switch (target.layout) {
        case MonoLayout::rows: return " * Each row starts a new byte, as Adafruit GFX's drawBitmap takes it.\n";
        case MonoLayout::rows_lsb: return " * Each row starts a new byte, as XBM and u8g2 take it.\n";
        case MonoLayout::pages:
          return " * A byte holds a column of a page; the pages come from the top, each from the left,\n"
                 " * as SSD1306 and SH1106 take them. The rows below the picture in its last page are 0.\n";
      }
      return "";
    default:
      return "";
  }
}

// Digits are looked up by a 4-bit value, so the output is uppercase hex.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The array's elements, lines of row bytes each, "0x12, " or, for words, "0x1234, ";
// the last comma left out.
void AppendElements(TextOut& text, const std::uint8_t* bytes, const std::vector<PanelImage::Plane>& planes,
                    bool words, bool big_endian) {
  // The total across all planes is needed so that only the array's very last element loses its
  // comma, even where a plane boundary falls. For one plane of 4-byte rows and 2 rows, the lines
  // are "  0x01, 0x02, 0x03, 0x04," and "  0x05, 0x06, 0x07, 0x08".
  std::size_t total = 0;
  for (const PanelImage::Plane& plane : planes) total += plane.row_bytes * plane.rows;
  std::size_t at = 0;
  for (const PanelImage::Plane& plane : planes) {
    for (std::size_t row = 0; row < plane.rows; ++row) {
      text += "  ";
      // `at` is not reset per row or plane: it walks through bytes continuously, and a row ends
      // once row_bytes more bytes are used.
      for (std::size_t end = at + plane.row_bytes; at < end; at += words ? 2 : 1) {
        text += "0x";
        if (words) {
          // Words are read low byte first, as PanelImage holds them; with big_endian the halves
          // swap, so bytes 0x34, 0x12 print as 0x1234, or as 0x3412 when swapped.
          std::uint16_t w = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
          if (big_endian) w = std::uint16_t((w << 8) | (w >> 8));
          for (int shift = 12; shift >= 0; shift -= 4) text += kHexDigits[(w >> shift) & 15];
        } else {
          text += kHexDigits[bytes[at] >> 4];
          text += kHexDigits[bytes[at] & 15];
        }
        // No separator after the last element overall, a bare comma at the end of a row, and ", "
        // between elements within a row.
        text += at + (words ? 2 : 1) == total ? "" : end == at + (words ? 2 : 1) ? "," : ", ";
      }
      text += '\n';
    }
  }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// The size check comes first because substr with a start past the end would throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string PixelsDescription(PanelFormat format, MonoLayout layout, bool invert, std::string_view palette) {
  std::string description = Description(format, layout, invert);
  // Only the indexed formats' text holds the placeholder; 12 is the length of "NAME_palette",
  // which is replaced by the given palette name.
  if (const std::size_t at = description.find("NAME_palette"); at != std::string::npos) {
    description.replace(at, 12, palette);
  }
  return description;
}

std::string FormatExplanation(PanelFormat format, const CArrayTarget& target) {
  // Explanation reads only image.format from the image, so an otherwise empty image is enough
  // here.
  PanelImage image;
  image.format = format;
  return Explanation(image, target);
}

void WriteCArrayDefinitions(const PanelImage& image, const CArrayTarget& target, TextOut& text) {
  const std::string& n = target.name;
  // A non-empty attribute gets a trailing space so it sits between the type and the name.
  const std::string attribute = target.attribute.empty() ? "" : target.attribute + " ";
  const bool words = InfoOf(image.format).words;
  text += "#define " + n + "_WIDTH " + std::to_string(image.width) + "\n#define " + n + "_HEIGHT " +
          std::to_string(image.height) + "\n";
  // NAME_BYTES counts all planes' bytes, so for rgb565a8 it covers both the colour and the alpha
  // plane.
  if (!words) text += "#define " + n + "_BYTES " + std::to_string(image.pixels.size()) + "\n";
  if (!image.palette.empty()) {
    text += "#define " + n + "_COLORS " + std::to_string(image.palette.size() / 4) + "\n\n";
    text += "static const uint8_t " + attribute + n + "_palette[" + n + "_COLORS * 4] = {\n";
    // The palette is printed as a single plane of 4-byte rows, one entry per line, and never
    // byte-swapped.
    AppendElements(text, image.palette.data(), {{4, image.palette.size() / 4}}, false, false);
    text += "};\n";
  }
  text += "\n";
  text += words ? "static const uint16_t " + attribute + n + "[" + n + "_HEIGHT * " + n + "_WIDTH] = {\n"
                : "static const uint8_t " + attribute + n + "[" + n + "_BYTES] = {\n";
  AppendElements(text, image.pixels.data(), image.planes, words, target.big_endian);
  text += "};\n";
}

std::string CArrayDefinitions(const PanelImage& image, const CArrayTarget& target) {
  return TextOf([&](TextOut& out) { WriteCArrayDefinitions(image, target, out); });
}

void WriteCArrayText(const PanelImage& image, const CArrayTarget& target, TextOut& text) {
  // The order is the comment, the include guard, <stdint.h> for the fixed-width types, the
  // definitions, then the guard's #endif.
  const std::string& n = target.name;
  text += "/* " + n + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels, " +
          PixelsDescription(image.format, target.layout, target.invert, n + "_palette") + "\n" +
          Explanation(image, target) + " */\n" + "#ifndef " + n + "_H\n#define " + n + "_H\n\n#include <stdint.h>\n\n";
  WriteCArrayDefinitions(image, target, text);
  text += "\n#endif /* " + n + "_H */\n";
}

std::string CArrayText(const PanelImage& image, const CArrayTarget& target) {
  return TextOf([&](TextOut& out) { WriteCArrayText(image, target, out); });
}

std::vector<std::string> ArrayNames(const std::string& name, PanelFormat format) {
  // The order is the array, WIDTH and HEIGHT, then BYTES for byte arrays only, then COLORS and
  // palette for the indexed formats.
  std::vector<std::string> names = {name, name + "_WIDTH", name + "_HEIGHT"};
  if (!InfoOf(format).words) names.push_back(name + "_BYTES");
  if (HasPalette(format)) {
    names.push_back(name + "_COLORS");
    names.push_back(name + "_palette");
  }
  return names;
}

std::vector<std::string> DefinedNames(const std::string& name, PanelFormat format) {
  std::vector<std::string> names = ArrayNames(name, format);
  // The include guard goes second, straight after the array's name.
  names.insert(names.begin() + 1, name + "_H");
  return names;
}

bool HasPalette(PanelFormat format) {
  const std::optional<lvgl::ColorFormat> lvgl_format = InfoOf(format).lvgl;
  // bgr565, rgb332 and mono have no LVGL counterpart, so they never count as having a palette.
  return lvgl_format && lvgl::InfoOf(*lvgl_format).palette_entries > 0;
}

bool EndsWithPixelsDescription(std::string_view line, std::string_view before, std::string_view palette) {
  // This is a brute-force match over every format, all three layouts and both invert values.
  // Formats other than mono repeat the same text for each of those variants.
  for (const PanelFormatInfo& info : AllPanelFormats()) {
    for (const MonoLayout layout : {MonoLayout::rows, MonoLayout::rows_lsb, MonoLayout::pages}) {
      for (const bool invert : {false, true}) {
        if (EndsWith(line, std::string(before) + PixelsDescription(info.format, layout, invert, palette))) return true;
      }
    }
  }
  return false;
}

bool IsPanelHeaderFirstLine(std::string_view line) {
  // A trailing carriage return is dropped so that files with CRLF line ends are still recognised.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!StartsWith(line, "/* ")) return false;
  // The indexed formats' first line names the palette array after the name.
  const std::size_t name_end = line.find(':');
  const std::string palette =
      name_end == std::string_view::npos ? "" : std::string(line.substr(3, name_end - 3)) + "_palette";
  return EndsWithPixelsDescription(line, " pixels, ", palette);
}

}  // namespace kelvane::panel
