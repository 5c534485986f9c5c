#pragma once
// Reading WebP files into a full-size picture. Lossy and lossless, with or without alpha; of an
// animation its first frame. Alpha is composited over background (see Over in picture_rows.h).

#include <cstdint>
#include <span>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "rgba.h"

namespace kelvane {

// The most bytes of a WebP file that are read: its RIFF header's size, which bytes after
// it do not count in. A lossless picture at the bitmap's limit of 67108864 pixels takes
// about 4 bytes a pixel, 256 MiB; as much again is left for its metadata and an
// animation's later frames.
inline constexpr std::uint64_t kMaxWebpFileBytes = std::uint64_t(512) << 20;

// Reads the WebP file name: its RIFF data, not what follows it. Throws FileOpenError or
// StreamReadError when the file cannot be read, PictureFormatError (naming the file)
// when it is no valid WebP file, its RIFF data is larger than kMaxWebpFileBytes (known
// from its first 12 bytes) or its picture is larger than the bitmap's limits; the
// latter is known from the header, before any pixel memory is taken.
FullPicture ReadWebp(const std::string& name, TColor background);

// Decodes a whole WebP file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodeWebp(std::span<const std::uint8_t> bytes, const std::string& name, TColor background);

// The same pictures with their alpha, not laid over anything.
RgbaPicture ReadWebpRgba(const std::string& name);
RgbaPicture DecodeWebpRgba(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace kelvane
