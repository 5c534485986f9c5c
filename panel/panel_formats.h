#pragma once
// The colour formats of raw files and C headers (--to raw, --to c): LVGL 9's, in the
// bytes LVGL's images hold, and those of panels LVGL has no format for: BGR565, RGB332
// and 1-bit monochrome in the three layouts display libraries take. Which options each
// format takes is decided here, once, for the converter's checks and its help.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color_formats.h"

namespace kelvane::panel {

enum class PanelFormat { rgb565, rgb565a8, rgb888, argb8888, xrgb8888, l8, a8, i1, i2, i4, i8, bgr565, rgb332, mono };

// How a mono picture's bits lie in its bytes.
enum class MonoLayout {
  rows,      // rows from the top, each from the left, the first pixel in a byte's most
             // significant bit, each row padded to a byte (Adafruit GFX's drawBitmap)
  rows_lsb,  // the same, the first pixel in the least significant bit (XBM, u8g2)
  pages,     // pages of 8 rows from the top, a byte a column from the left, the page's
             // top row in the least significant bit (SSD1306, SH1106)
};

// mono: a pixel of grey 128 or more is light, unless --threshold says otherwise.
inline constexpr int kDefaultThreshold = 128;

// What a run writes raw files and C headers in (--color-format, --layout, --invert).
struct PanelSettings {
  PanelFormat format = PanelFormat::rgb565;
  MonoLayout layout = MonoLayout::rows;
  // mono: 1 is a dark pixel instead of a light one.
  bool invert = false;
  // mono without dither: the least grey of a light pixel (--threshold).
  int threshold = kDefaultThreshold;
};

struct PanelFormatInfo {
  PanelFormat format;
  const char* name;                       // as --color-format takes it
  std::optional<lvgl::ColorFormat> lvgl;  // LVGL's format of the same bytes, if any
  bool words;    // 16-bit pixel words: uint16_t in C, and --byte-order applies
  bool dithers;  // --dither changes it
};

const PanelFormatInfo& InfoOf(PanelFormat format);
// LVGL's formats in LVGL's order, then the others.
const std::vector<PanelFormatInfo>& AllPanelFormats();
std::optional<PanelFormat> PanelFormatNamed(std::string_view name);
// "rgb565, rgb565a8, ..., mono": the names, for messages and the help.
std::string PanelFormatNames();
// The formats LVGL has no format for: "bgr565, rgb332, mono".
std::string NonLvglFormatNames();
// "rgb565, bgr565, rgb332, mono, rgb565a8 and i1 to i8": the formats --dither changes.
std::string DitheredFormatNames();

std::optional<MonoLayout> MonoLayoutNamed(std::string_view name);
const char* NameOf(MonoLayout layout);

// What the options given with settings leave to refuse, as the converter's usage error
// says it (targets: "--to raw and --to c"), or "" when they go together: --layout and
// --invert only with mono, --threshold only with mono and without --dither (which
// diffuses the error to black and white: no grey is cut at a level), --dither only where
// it changes the bytes, --byte-order only for the formats of words.
struct GivenOptions {
  bool layout = false;
  bool invert = false;
  bool dither = false;
  bool byte_order = false;
  bool threshold = false;
};
std::string Refusal(const PanelSettings& settings, const GivenOptions& given, std::string_view targets);

}  // namespace kelvane::panel
