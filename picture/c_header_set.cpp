/*
 * Builds a C header holding several pictures as strings that the caller writes in order:
 * CHeaderSetOpening, then for each picture CArrayOpening, its rows and CArrayClosing, then
 * CHeaderSetClosing. The opening and the closing must be given the same CHeaderSetTable. The
 * opening includes <stddef.h> only when bytes is set, and the closing declares a size_t member
 * only in that case. The table the closing writes names each picture's size macros and array,
 * which CArrayOpening defines. With the table's flags set, it also names NAME_BYTES, NAME_palette
 * and NAME_COLORS, so these must be defined earlier in the header for it to compile.
 */
#include "c_header_set.h"

namespace kelvane {

std::vector<std::string> CHeaderSetNames(const std::string& name) {
  // For name "icons" this gives icons_H, icons_image, icons_images and icons_COUNT, the
  // identifiers that the opening and closing write.
  return {name + "_H", name + "_image", name + "_images", name + "_COUNT"};
}

std::string CHeaderSetOpening(const std::string& name, std::size_t count, std::string_view pixels,
                              std::string_view explanation, const CHeaderSetTable& table) {
  return "/* " + name + ": " + std::to_string(count) + " pictures, " + std::string(pixels) + "\n" +
         std::string(explanation) + " * " + name + "_images lists them in the order they were given.\n"
         " */\n"
         "#ifndef " + name + "_H\n#define " + name + "_H\n\n" + (table.bytes ? "#include <stddef.h>\n" : "") +
         "#include <stdint.h>\n\n";
}

std::string CHeaderSetWordOrder(ByteOrder order) {
  // Only Big gets the swapped-bytes text; Little gets the low-byte-first text.
  return order == ByteOrder::Big
             ? " * Each word's bytes are swapped: on a little-endian processor the arrays' memory\n"
               " * holds the words high byte first, as many display controllers take them.\n"
             : " * On a little-endian processor the arrays' memory holds the words low byte first.\n";
}

std::string CArrayOpening(const std::string& name, int width, int height, std::string_view element,
                          const std::string& attribute) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  // For name "a", 16 x 8, "uint16_t" and an empty attribute, this gives "#define a_WIDTH 16",
  // "#define a_HEIGHT 8" and "static const uint16_t a[a_HEIGHT * a_WIDTH] = {". The array's length
  // is written through the macros, so it always agrees with them.
  return "/* " + name + ": " + w + " x " + h + " pixels */\n" +
         "#define " + name + "_WIDTH " + w + "\n#define " + name + "_HEIGHT " + h + "\n\n" +
         "static const " + std::string(element) + " " + (attribute.empty() ? "" : attribute + " ") + name + "[" +
         name + "_HEIGHT * " + name + "_WIDTH] = {\n";
}

// Closes the initialiser and leaves a blank line before the next piece.
std::string CArrayClosing() { return "};\n\n"; }

std::string CHeaderSetClosing(const std::string& name, const std::vector<CHeaderSetEntry>& entries,
                              const CHeaderSetTable& table) {
  // A named struct rather than an anonymous one, so that C++ gives it the same name for
  // linkage as C. The sides fit 16 bits: no picture is wider or higher than 32768.
  std::string text = "typedef struct " + name + "_image {\n"
                     "  const char *name;\n"
                     "  uint16_t width;\n"
                     "  uint16_t height;\n"
                     "  const " + std::string(table.element) + " *data;\n" +
                     (table.bytes ? "  size_t bytes;\n" : "") +
                     (table.palette ? "  const uint8_t *palette;\n  uint16_t colors;\n" : "") +
                     "} " + name + "_image;\n\n"
                     "#define " + name + "_COUNT " + std::to_string(entries.size()) + "\n\n"
                     "static const " + name + "_image " + name + "_images[" + name + "_COUNT] = {\n";
  // Each initialiser follows the struct's member order: name, width, height, array, then
  // NAME_BYTES and the palette pair only when the table holds them. The last entry gets no
  // trailing comma.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& n = entries[i].name;
    text += "  {\"" + n + "\", " + n + "_WIDTH, " + n + "_HEIGHT, " + n + (table.bytes ? ", " + n + "_BYTES" : "") +
            (table.palette ? ", " + n + "_palette, " + n + "_COLORS" : "") + "}" +
            (i + 1 < entries.size() ? ",\n" : "\n");
  }
  // Closes the table and the include guard that CHeaderSetOpening opened.
  return text + "};\n\n#endif /* " + name + "_H */\n";
}

}  // namespace kelvane
