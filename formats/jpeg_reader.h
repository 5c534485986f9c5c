#pragma once
// Reading JPEG files into a full-size picture. Baseline and progressive, colour (YCbCr, RGB) and
// greyscale, decoded as libjpeg-turbo's djpeg decodes them (accurate integer DCT, smooth
// upsampling). CMYK is refused. JPEG has no alpha: background is taken for the same
// signature as the other readers and not used.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "rows.h"

namespace kelvane {

// Reads the JPEG file name. Throws FileOpenError or StreamReadError when the file cannot
// be read, PictureFormatError (naming the file) when it is no valid JPEG file or its
// picture is larger than the bitmap's limits; the latter is known from the header,
// before any pixel memory is taken.
FullPicture ReadJpeg(const std::string& name, TColor background);

// Decodes a whole JPEG file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const std::string& name, TColor background);

// The JPEG file name as rows of colour values, read from the file as they are decoded:
// the decoder holds a few rows of a baseline picture, and the coefficients of a
// progressive one. Rows below the part wanted are decoded too, so that a damaged file
// fails whatever part is kept. A sink that resizes the picture may take it shrunk by 2,
// 4 or 8 (RowSink::ShrinkFactor), which the decoder's scaled transform gives for a
// fraction of the work. Fails as ReadJpeg does.
std::unique_ptr<RowReader> JpegRows(const std::string& name);

}  // namespace kelvane
