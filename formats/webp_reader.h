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

// Reads the WebP file name. Throws FileOpenError or StreamReadError when the file cannot
// be read, PictureFormatError (naming the file) when it is no valid WebP file or its
// picture is larger than the bitmap's limits; the latter is known from the header,
// before any pixel memory is taken.
FullPicture ReadWebp(const std::string& name, TColor background);

// Decodes a whole WebP file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodeWebp(std::span<const std::uint8_t> bytes, const std::string& name, TColor background);

// The same, the pixels with their opacity, for writers that keep it.
RgbaPicture ReadWebpRgba(const std::string& name);
RgbaPicture DecodeWebpRgba(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace kelvane
