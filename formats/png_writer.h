#pragma once
// Writing a full-size picture as a PNG file: 8-bit RGB, no alpha, every pixel kept.

#include <cstdint>
#include <string>
#include <vector>

#include "full_picture.h"

namespace kelvane {

// The bytes of the PNG file of picture. Throws Error for an empty picture, which PNG
// cannot hold.
std::vector<std::uint8_t> EncodePng(const FullPicture& picture);

// Writes picture to the file name, created or replaced. Throws what EncodePng throws,
// FileCreateError or StreamWriteError; a file that could not be written whole is
// removed.
void WritePng(const std::string& name, const FullPicture& picture);

}  // namespace kelvane
