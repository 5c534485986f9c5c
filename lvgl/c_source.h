#pragma once
// C source files that declare an LVGL image descriptor ready to draw: LVGL 9's
// lv_image_dsc_t, or LVGL 8's lv_img_dsc_t. A program draws NAME after
//   LV_IMAGE_DECLARE(NAME);  (LVGL 8: LV_IMG_DECLARE(NAME);)
//   lv_image_set_src(img, &NAME);  (LVGL 8: lv_img_set_src(img, &NAME);)

#include <string>
#include <string_view>

#include "color_formats.h"
#include "compression.h"
#include "text_out.h"

namespace kelvane::lvgl {

enum class LvglVersion { v8 = 8, v9 = 9 };

// LVGL 8's images hold at most 2047 pixels a side (11-bit fields).
inline constexpr int kMaxSideLvgl8 = 2047;

// "" when LVGL 8 has a colour format for format and can take compression, else the
// reason, naming what it has: for the converter to refuse the options before it reads
// any picture.
std::string Lvgl8Refusal(ColorFormat format, Compression compression);

// The C file for image, its array NAME_map and its descriptor NAME (a C identifier the
// caller has checked). LVGL 9: the bytes of BinFile after its header, flags
// LV_IMAGE_FLAGS_COMPRESSED when compressed. LVGL 8 takes rgb565 as
// LV_IMG_CF_TRUE_COLOR (words in both byte orders, chosen by LV_COLOR_16_SWAP; the file
// stops the build unless LV_COLOR_DEPTH is 16), rgb565a8 as LV_IMG_CF_TRUE_COLOR_ALPHA
// (each pixel's two bytes then its alpha), a8 as LV_IMG_CF_ALPHA_8BIT and i1 to i8 as
// LV_IMG_CF_INDEXED_1BIT to _8BIT. Throws LvglError with Lvgl8Refusal's reason, or for
// an LVGL 8 picture larger than kMaxSideLvgl8.
std::string CSource(const Image& image, Compression compression, std::string_view name, LvglVersion version);
// The same text into out, in pieces as it is made; out is flushed by the caller.
void WriteCSource(const Image& image, Compression compression, std::string_view name, LvglVersion version,
                  TextOut& out);

// True when line, a file's first line without its line end, is the first line of a C
// source that CSource writes ("/* NAME: W x H pixels, an LVGL 9 image in ..."): a file
// that a later run may replace.
bool IsCSourceFirstLine(std::string_view line);

}  // namespace kelvane::lvgl
