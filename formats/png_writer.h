#pragma once
// Writing a full-size picture as a PNG file: 8-bit RGB, every pixel kept; a picture with
// alpha as 8-bit RGBA, or RGB when every pixel is opaque.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "full_picture.h"
#include "rgba.h"

namespace kelvane {

// The text of the "Software" tEXt chunk that every PNG file written here carries.
constexpr std::string_view kPngSoftware = "Kelvane";

// The bytes of the PNG file of picture, with the "Software" chunk before its pixels.
// Throws Error for an empty picture, which PNG cannot hold.
std::vector<std::uint8_t> EncodePng(const FullPicture& picture);
std::vector<std::uint8_t> EncodePng(const RgbaPicture& picture);

// Writes picture to the file name, created or replaced. Throws what EncodePng throws,
// FileCreateError or StreamWriteError, which carries the system's error number; a file
// that could not be written whole is removed.
void WritePng(const FullPicture& picture, const std::string& name);
void WritePng(const RgbaPicture& picture, const std::string& name);

// True when head, the first bytes of a file, is a PNG file whose "Software" chunk before
// its picture data says kPngSoftware: a file written here. A few hundred bytes suffice.
bool IsKelvanePng(std::span<const std::uint8_t> head);

}  // namespace kelvane
