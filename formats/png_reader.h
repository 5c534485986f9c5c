#pragma once
// Reading PNG files into a full-size picture. Every colour type and depth (1 to 16 bits),
// interlaced or not; transparency from an alpha channel or tRNS. Gamma, colour profiles and sBIT
// are ignored, as Pillow ignores them. Alpha is composited over background (see Over in
// picture_rows.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "rows.h"

namespace kelvane {

// Reads the PNG file name. Throws FileOpenError or StreamReadError when the file cannot
// be read, PictureFormatError (naming the file) when it is no valid PNG file or its
// picture is larger than the bitmap's limits; the latter is known from the header,
// before any pixel memory is taken.
FullPicture ReadPng(const std::string& name, TColor background);

// Decodes a whole PNG file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodePng(std::span<const std::uint8_t> bytes, const std::string& name, TColor background);

// The PNG file name as rows of pixels with their alpha, not laid over anything. The file
// is read as it is decoded: a non-interlaced picture is never held, an interlaced one
// is, as its passes fill every row again. Rows below the part wanted are decoded too, so
// that a damaged file fails whatever part is kept. Fails as ReadPng does.
std::unique_ptr<RowReader> PngRows(const std::string& name);

}  // namespace kelvane
