#pragma once
// Reading PNG files into a full-size picture. Every colour type and depth (1 to 16 bits),
// interlaced or not; transparency from an alpha channel or tRNS. Gamma, colour profiles and sBIT
// are ignored, as Pillow ignores them. Alpha is composited over background (see Over in
// picture_rows.h). A PLTE chunk after the image data, or a second one, fails the file;
// an empty eXIf chunk is passed over as if it were not there (png_chunk_order.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "rows.h"

namespace kelvane {

// How the pixel data is decoded: the fastest way for the picture's size (its data
// inflated whole when that is small enough to hold), or always a row at a time as it is
// read, which gives the same pixels and messages.
enum class PngDecoding { Fastest, RowByRow };

// Reads the PNG file name. Throws FileOpenError or StreamReadError when the file cannot
// be read, PictureFormatError (naming the file) when it is no valid PNG file or its
// picture is larger than the bitmap's limits; the latter is known from the header,
// before any pixel memory is taken.
FullPicture ReadPng(const std::string& name, TColor background);

// Decodes a whole PNG file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodePng(std::span<const std::uint8_t> bytes, const std::string& name, TColor background,
                      PngDecoding decoding = PngDecoding::Fastest);

// The PNG file name as rows of pixels with their alpha, not laid over anything. A small
// picture's file and inflated data are held whole; a larger one (more than 64 MiB of
// inflated rows) is read as it is decoded: held not at all when not interlaced, and as
// 4 bytes a pixel of the part wanted when interlaced, as its passes fill every row
// again. Rows below the part wanted are decoded too, so that a damaged file fails
// whatever part is kept. Fails as ReadPng does.
std::unique_ptr<RowReader> PngRows(const std::string& name, PngDecoding decoding = PngDecoding::Fastest);

}  // namespace kelvane
