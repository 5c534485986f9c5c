/*
 * Turns a packed Image into the text of a C file that declares a byte array NAME_map and an LVGL
 * image descriptor NAME. WriteCSource sends LVGL 9 straight to Lvgl9Source. For LVGL 8 it first
 * throws LvglError with Lvgl8Refusal's reason, or when a side is over kMaxSideLvgl8, and only then
 * calls Lvgl8Source. Each writer appends to one TextOut, in order: a first comment line, the
 * include block, the attribute macros, the array and the descriptor. IsCSourceFirstLine recognises
 * the first comment line that either writer puts at the top.
 */
#include "c_source.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "lvgl_error.h"

namespace kelvane::lvgl {

namespace {

// Where lvgl.h is on the include path the file takes it from there, else from an lvgl/
// folder, as LVGL's own converters write it.
constexpr const char* kIncludeLvgl =
    "#ifdef __has_include\n"
    "    #if __has_include(\"lvgl.h\")\n"
    "        #ifndef LV_LVGL_H_INCLUDE_SIMPLE\n"
    "            #define LV_LVGL_H_INCLUDE_SIMPLE\n"
    "        #endif\n"
    "    #endif\n"
    "#endif\n"
    "\n"
    "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n"
    "    #include \"lvgl.h\"\n"
    "#else\n"
    "    #include \"lvgl/lvgl.h\"\n"
    "#endif\n"
    "\n";

// The number of bytes on each line of an array. Lvgl8Source also builds its chunk size from it, so
// writing in pieces breaks lines where a single call would.
constexpr std::size_t kBytesPerLine = 16;

// Bytes as "  0x12, 0x34, ...", kBytesPerLine to a line, each line ending in a comma.
void AppendBytes(TextOut& out, std::span<const std::uint8_t> bytes) {
  constexpr const char* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The index within this span, not within the file, picks the two-space indent, so every call
    // begins a fresh line.
    out += i % kBytesPerLine == 0 ? "  " : " ";
    out += {'0', 'x', digits[bytes[i] >> 4], digits[bytes[i] & 15], ','};
    // A line ends after each 16th byte and after the span's last byte: 20 bytes give a line of 16
    // and a line of 4, and an empty span writes nothing.
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) out += '\n';
  }
}

// Casting each char to unsigned char keeps bytes above 0x7f valid for std::toupper; a name "logo"
// gives the attribute LV_ATTRIBUTE_IMAGE_LOGO.
std::string Upper(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return upper;
}

// Defines LV_ATTRIBUTE_MEM_ALIGN and the image's own attribute as empty when the build has not
// defined them, so the array declaration that follows compiles either way.
std::string AttributeMacros(const std::string& attribute) {
  return "#ifndef LV_ATTRIBUTE_MEM_ALIGN\n"
         "#define LV_ATTRIBUTE_MEM_ALIGN\n"
         "#endif\n"
         "\n"
         "#ifndef " + attribute + "\n"
         "#define " + attribute + "\n"
         "#endif\n"
         "\n";
}

std::string ArrayStart(const std::string& attribute, std::string_view name) {
  return "static const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST " + attribute + "\nuint8_t " + std::string(name) +
         "_map[] = {\n";
}

// An empty string marks a format that LVGL 8 has no colour format for, and Lvgl8Refusal refuses on
// exactly that.
std::string Lvgl8FormatName(ColorFormat format) {
  switch (format) {
    case ColorFormat::rgb565: return "LV_IMG_CF_TRUE_COLOR";
    case ColorFormat::rgb565a8: return "LV_IMG_CF_TRUE_COLOR_ALPHA";
    case ColorFormat::a8: return "LV_IMG_CF_ALPHA_8BIT";
    case ColorFormat::i1: return "LV_IMG_CF_INDEXED_1BIT";
    case ColorFormat::i2: return "LV_IMG_CF_INDEXED_2BIT";
    case ColorFormat::i4: return "LV_IMG_CF_INDEXED_4BIT";
    case ColorFormat::i8: return "LV_IMG_CF_INDEXED_8BIT";
    default: return "";
  }
}

std::string Size(const Image& image) { return std::to_string(image.width) + " x " + std::to_string(image.height); }

void Lvgl9Source(const Image& image, Compression compression, std::string_view name, TextOut& out) {
  const ColorFormatInfo& info = InfoOf(image.format);
  const std::string attribute = "LV_ATTRIBUTE_IMAGE_" + Upper(name);
  // IsCSourceFirstLine finds files to replace by " pixels, an LVGL 9 image in LV_COLOR_FORMAT_",
  // so this text and info.lvgl_name must keep that shape.
  out += "/* " + std::string(name) + ": " + Size(image) + " pixels, an LVGL 9 image in " + info.lvgl_name +
                    (compression == Compression::none ? "" : std::string(", ") + (compression == Compression::rle ? "RLE" : "LZ4") + " compressed") +
                    ".\n * Draw it with LV_IMAGE_DECLARE(" + std::string(name) + "); and lv_image_set_src(img, &" +
                    std::string(name) + ");\n */\n\n";
  out += kIncludeLvgl;
  out += AttributeMacros(attribute);
  out += ArrayStart(attribute, name);
  const std::span<const std::uint8_t> data(image.data);
  if (compression != Compression::none) {
    out += "  /* the compressed data's header, then the compressed data */\n";
    // StoredData puts the 12-byte compressed header before the packed bytes, so the array holds
    // both and gets no palette or plane notes.
    AppendBytes(out, StoredData(image, compression));
  } else {
    // Each palette entry takes four bytes: i4's 16 entries take 64 bytes, and a format without a
    // palette takes 0.
    const std::size_t palette = std::size_t(info.palette_entries) * 4;
    const std::size_t rows = std::size_t(image.height) * std::size_t(image.stride);
    if (palette) {
      out += "  /* palette: " + std::to_string(info.palette_entries) + " entries, bytes B, G, R, A */\n";
      AppendBytes(out, data.first(palette));
    }
    out += "  /* " + std::to_string(image.height) + " rows of " + std::to_string(image.stride) + " bytes */\n";
    AppendBytes(out, data.subspan(palette, rows));
    if (image.format == ColorFormat::rgb565a8) {
      // The alpha plane has one byte per pixel against the colour plane's two, so its rows are
      // stride / 2 bytes: a stride of 20 gives rows of 10.
      out += "  /* alpha: " + std::to_string(image.height) + " rows of " + std::to_string(image.stride / 2) +
             " bytes */\n";
      AppendBytes(out, data.subspan(palette + rows));
    }
  }
  out += "};\n\n";
  out += "const lv_image_dsc_t " + std::string(name) + " = {\n";
  out += "  .header.magic = LV_IMAGE_HEADER_MAGIC,\n";
  out += "  .header.cf = " + std::string(info.lvgl_name) + ",\n";
  out += std::string("  .header.flags = ") + (compression == Compression::none ? "0" : "LV_IMAGE_FLAGS_COMPRESSED") + ",\n";
  out += "  .header.w = " + std::to_string(image.width) + ",\n";
  out += "  .header.h = " + std::to_string(image.height) + ",\n";
  out += "  .header.stride = " + std::to_string(image.stride) + ",\n";
  // sizeof lets the compiler count the array, compressed header included, so the size matches
  // whatever bytes were written.
  out += "  .data_size = sizeof(" + std::string(name) + "_map),\n";
  out += "  .data = " + std::string(name) + "_map,\n";
  out += "};\n";
}

void Lvgl8Source(const Image& image, std::string_view name, TextOut& out) {
  const std::string attribute = "LV_ATTRIBUTE_IMG_" + Upper(name);
  const std::string cf = Lvgl8FormatName(image.format);
  const bool true_colour = image.format == ColorFormat::rgb565 || image.format == ColorFormat::rgb565a8;
  out += "/* " + std::string(name) + ": " + Size(image) + " pixels, an LVGL 8 image in " + cf +
                    (true_colour ? " (RGB565, LV_COLOR_DEPTH 16)" : "") + ".\n * Draw it with LV_IMG_DECLARE(" +
                    std::string(name) + "); and lv_img_set_src(img, &" + std::string(name) + ");\n */\n\n";
  out += kIncludeLvgl;
  out += AttributeMacros(attribute);
  if (true_colour) {
    // Stops the build unless LV_COLOR_DEPTH is 16, since the array holds RGB565 words.
    out += "#if LV_COLOR_DEPTH != 16\n#error \"" + std::string(name) +
           " holds RGB565 colours: it needs LV_COLOR_DEPTH 16\"\n#endif\n\n";
  }
  out += ArrayStart(attribute, name);
  const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
  // Indexed and a8 data is written as the Image holds it, so its size is the whole vector, palette
  // included.
  std::size_t data_size = image.data.size();
  if (true_colour) {
    // Each pixel's word, low byte first, or high byte first where LV_COLOR_16_SWAP
    // swaps them; LV_IMG_CF_TRUE_COLOR_ALPHA follows each word with its alpha. The
    // bytes are put in order a line's worth at a time, never the picture's.
    const bool alpha = image.format == ColorFormat::rgb565a8;
    const std::size_t per_pixel = alpha ? 3 : 2;
    // For a 10 x 4 rgb565a8 picture, 40 pixels of 3 bytes give 120, the bytes that one compiled
    // branch holds.
    data_size = pixels * per_pixel;
    // Two passes write the whole array twice, first low byte first and then high byte first. The
    // preprocessor keeps only the branch that LV_COLOR_16_SWAP picks.
    for (int swap = 0; swap < 2; ++swap) {
      out += swap ? "#else\n  /* RGB565 words, high byte first */\n"
                  : "#if LV_COLOR_16_SWAP == 0\n  /* RGB565 words, low byte first */\n";
      std::vector<std::uint8_t> data;
      for (std::size_t i = 0; i < pixels; ++i) {
        // The Image's words are little-endian, so byte 2i is the low byte; this reads the rows as
        // pixels packed with no gap between them.
        const std::uint8_t low = image.data[2 * i], high = image.data[2 * i + 1];
        data.push_back(swap ? high : low);
        data.push_back(swap ? low : high);
        // The alpha plane starts after all the pixels' words: with 100 pixels, pixel 5's alpha is
        // byte 205.
        if (alpha) data.push_back(image.data[2 * pixels + i]);
        // Whole lines only, so that the lines break where one array of all would.
        if (data.size() == kBytesPerLine * per_pixel * 64 || i + 1 == pixels) {
          AppendBytes(out, data);
          data.clear();
        }
      }
    }
    out += "#endif\n";
  } else {
    const std::size_t palette = std::size_t(InfoOf(image.format).palette_entries) * 4;
    if (palette) {
      out += "  /* palette: " + std::to_string(palette / 4) + " entries, bytes B, G, R, A */\n";
      AppendBytes(out, std::span(image.data).first(palette));
    }
    out += "  /* " + std::to_string(image.height) + " rows of " + std::to_string(image.stride) + " bytes */\n";
    AppendBytes(out, std::span(image.data).subspan(palette));
  }
  out += "};\n\n";
  out += "const lv_img_dsc_t " + std::string(name) + " = {\n";
  out += "  .header.cf = " + cf + ",\n";
  out += "  .header.always_zero = 0,\n";
  out += "  .header.reserved = 0,\n";
  out += "  .header.w = " + std::to_string(image.width) + ",\n";
  out += "  .header.h = " + std::to_string(image.height) + ",\n";
  out += "  .data_size = " + std::to_string(data_size) + ",\n";
  out += "  .data = " + std::string(name) + "_map,\n";
  out += "};\n";
}

}  // namespace

std::string Lvgl8Refusal(ColorFormat format, Compression compression) {
  // The format is checked first, so a missing format is reported even when compression is also
  // set; an empty return means both are accepted.
  if (Lvgl8FormatName(format).empty()) {
    return std::string("LVGL 8 has no colour format ") + InfoOf(format).name +
           "; it has rgb565, rgb565a8, a8, i1, i2, i4 and i8";
  }
  if (compression != Compression::none) return "LVGL 8 images are not compressed; compression is for LVGL 9";
  return "";
}

void WriteCSource(const Image& image, Compression compression, std::string_view name, LvglVersion version,
                  TextOut& out) {
  if (version == LvglVersion::v9) return Lvgl9Source(image, compression, name, out);
  if (const std::string refusal = Lvgl8Refusal(image.format, compression); !refusal.empty()) throw LvglError(refusal);
  // This is checked after the refusal, so a wrong format is reported before a wrong size; 2048 x
  // 10 is refused and 2047 x 2047 passes.
  if (image.width > kMaxSideLvgl8 || image.height > kMaxSideLvgl8) {
    throw LvglError("a picture of " + Size(image) + " pixels is larger than LVGL 8's images hold (2047 x 2047)");
  }
  Lvgl8Source(image, name, out);
}

std::string CSource(const Image& image, Compression compression, std::string_view name, LvglVersion version) {
  return TextOf([&](TextOut& out) { WriteCSource(image, compression, name, version, out); });
}

bool IsCSourceFirstLine(std::string_view line) {
  // One trailing \r is dropped, so a file saved with CRLF line ends still matches.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.starts_with("/* ") && (line.find(" pixels, an LVGL 9 image in LV_COLOR_FORMAT_") != std::string_view::npos ||
                                     line.find(" pixels, an LVGL 8 image in LV_IMG_CF_") != std::string_view::npos);
}

}  // namespace kelvane::lvgl
