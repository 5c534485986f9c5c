#pragma once
// Reading GIF files into a full-size picture. The first picture of the file on its logical screen;
// the screen outside it and pixels of the transparent index show the background. Later frames are
// not read. Alpha is composited over background (see Over in picture_rows.h).

#include <cstdint>
#include <span>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "rgba.h"

namespace kelvane {

// Reads the GIF file name, as far as its first picture: what follows is not read. Throws FileOpenError or StreamReadError when the file cannot
// be read, PictureFormatError (naming the file) when it is no valid GIF file or its
// picture is larger than the bitmap's limits; the latter is known from the header,
// before any pixel memory is taken.
FullPicture ReadGif(const std::string& name, TColor background);

// Decodes a whole GIF file already in memory; name is only used in messages. Throws
// PictureFormatError.
FullPicture DecodeGif(std::span<const std::uint8_t> bytes, const std::string& name, TColor background);

// The same pictures with their alpha: the transparent index and the screen outside the
// picture clear, every other pixel opaque.
RgbaPicture ReadGifRgba(const std::string& name);
RgbaPicture DecodeGifRgba(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace kelvane
