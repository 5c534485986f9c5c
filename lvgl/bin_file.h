#pragma once
// LVGL 9's binary image files (".bin", for lv_image_set_src(img, "S:NAME.bin")): the
// 12-byte image header, then the image's data, plain or compressed. And the pictures
// they hold, back as pixels with their opacity.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "color_formats.h"
#include "compression.h"
#include "rgba.h"

namespace kelvane::lvgl {

// LVGL 9's lv_image_header_t, little-endian: magic (8 bits), colour format (8), flags
// (16), width, height, stride in bytes (16 each), 16 reserved bits.
inline constexpr std::size_t kHeaderBytes = 12;
inline constexpr std::uint8_t kHeaderMagic = 0x19;
inline constexpr std::uint16_t kFlagPremultiplied = 0x0001;
inline constexpr std::uint16_t kFlagCompressed = 0x0008;

// The reader's limits, checked before memory is taken for what a header declares: the
// pixels of the picture, as the program's other readers take them, and the bytes of an
// image's data, padding of long strides included.
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;
inline constexpr std::int64_t kMaxDataBytes = std::int64_t(1) << 29;

// The image header and, for compressed data, the compressed-data header after it.
inline constexpr std::size_t kHeadersBytes = 24;

// The file's bytes: the header (flags 0, or kFlagCompressed) and StoredData.
std::vector<std::uint8_t> BinFile(const Image& image, Compression compression);
// The header alone, which a writer follows with StoredData (image.data uncompressed).
std::array<std::uint8_t, kHeaderBytes> BinFileHeader(const Image& image, Compression compression);

// The image of a binary image file's bytes, its data decompressed. Throws LvglError, the
// reason alone, when the bytes are no such file: a wrong magic, a colour format it does
// not know, premultiplied colours, no pixels or more than kMaxPixels, a stride shorter
// than a row, data whose size does not match what the header declares, an unknown
// compression, compressed data that does not give exactly the declared size, a file
// that ends early.
Image ReadBinFile(std::span<const std::uint8_t> bytes);

// ReadBinFile's checks of all but the data itself, from a file's first kHeadersBytes
// bytes (all of a shorter file) and its size, so that a file is read only once its
// size is what its headers declare. Throws LvglError as ReadBinFile does; also when
// the compressed data is more than any compression of the declared size takes.
void CheckBinFileHeaders(std::span<const std::uint8_t> head, std::uint64_t file_bytes);

// The image's pixels: RGB565 widened to 8 bits by repeating the top bits, l8 as grey,
// a8 as black of that opacity, formats without alpha opaque (xrgb8888's X byte
// ignored). image is sound (PackImage or ReadBinFile made it).
RgbaPicture UnpackImage(const Image& image);

// True when head, a file's first bytes, begins with a header such as BinFile writes (the
// magic, a colour format read here, no flags but kFlagCompressed, a width and a height)
// and size, the file's size, is what that header and, for compressed data, the
// compressed-data header after it declare.
bool IsBinFile(std::span<const std::uint8_t> head, std::uint64_t size);

// UnpackImage(ReadBinFile(bytes)).
RgbaPicture DecodeBinFile(std::span<const std::uint8_t> bytes);

}  // namespace kelvane::lvgl
