#pragma once
// The arrays of the C files this program writes (C headers of the panel colour formats
// and of RGB565 words, LVGL's C sources) read back into the bytes they put in memory:
// for a look at what such a file holds. Only what those writers write is taken.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane::panel {

// The most arrays a file of ours holds (an indexed format's palette and its indices).
inline constexpr std::size_t kMaxCArrays = 2;

// An array's bytes as a little-endian processor holds them in memory: each uint16_t
// element low byte first, each uint8_t element as it is.
struct CArrayBytes {
  int element_bytes = 1;
  std::vector<std::uint8_t> bytes;
};

// The arrays of text in their order. An array starts on a line that ends in "] = {" and
// declares uint8_t or uint16_t elements; its lines hold hexadecimal numbers ("0x1F" or
// "0x1F00") separated by commas, or a comment of a line ("/* palette ... */"); it ends
// on a line "};". In an "#if" ... "#else" ... "#endif" inside an array (LVGL 8's two
// byte orders) the first branch is taken. Throws lvgl::LvglError naming the line for
// anything else: a number too large for its element, text of any other kind inside an
// array, an array that does not end, more than kMaxCArrays arrays, or none. The bytes
// taken are never more than the text's length.
std::vector<CArrayBytes> ReadCArrays(std::string_view text);

}  // namespace kelvane::panel
