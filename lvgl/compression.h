#pragma once
// LVGL 9's compressed image data: a 12-byte header (the method, the compressed and the
// decompressed size, each 32 bits little-endian) and the compressed bytes, either LVGL's
// RLE or an LZ4 block.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "color_formats.h"

namespace kelvane::lvgl {

// The values are LVGL 9's lv_image_compress_t.
enum class Compression : std::uint8_t { none = 0, rle = 1, lz4 = 2 };

// "none", "rle", "lz4".
std::optional<Compression> CompressionNamed(std::string_view name);
const char* NameOf(Compression compression);

// LVGL's RLE works on blocks of a pixel's bytes: (bits + 7) / 8 of the format.
int RleBlockSize(ColorFormat format);

// LVGL's RLE, as LVGL's converter writes it. A control byte below 0x80 repeats the one
// block after it that many times (runs of 16 to 127 blocks); 0x80 | n is followed by n
// blocks (1 to 127) taken as they are. Data that does not fill its last block is padded
// with zeros, which the decoder drops; that block always ends a literal packet, as LVGL's
// decoder leaves out the last block of a run that reaches past the data.
std::vector<std::uint8_t> CompressRle(std::span<const std::uint8_t> data, int block);

// The size bytes that LVGL's RLE gives back; throws LvglError when the stream ends
// inside a packet, holds more than size bytes (beyond a last block's padding) or fewer.
// Never takes more than size bytes of memory.
std::vector<std::uint8_t> DecompressRle(std::span<const std::uint8_t> data, int block, std::size_t size);

// An LZ4 block, without a frame or a stored size, as LVGL's decoder takes it.
std::vector<std::uint8_t> CompressLz4(std::span<const std::uint8_t> data);
// Throws LvglError unless data is a sound LZ4 block of exactly size bytes.
std::vector<std::uint8_t> DecompressLz4(std::span<const std::uint8_t> data, std::size_t size);

// The most bytes that compressed bytes can give back: a bound from each method's best
// case, checked before any memory is taken for what a header declares.
std::uint64_t MostDecompressedBytes(Compression compression, std::uint64_t compressed, int block);

// The most bytes that either method takes for data of decompressed bytes, with room to
// spare: RLE's literal packets and LZ4's literal runs add less than a 64th.
std::uint64_t MostCompressedBytes(std::uint64_t decompressed);

// An image's data as an image descriptor or a binary image holds it: the data itself
// when compression is none, else the compressed header and the compressed data.
std::vector<std::uint8_t> StoredData(const Image& image, Compression compression);

}  // namespace kelvane::lvgl
