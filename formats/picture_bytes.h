#pragma once
// A picture file's bytes, read whole before a library decodes them.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// Reads the regular file name whole. Throws FileOpenError when it cannot be opened or is
// no regular file (a folder), StreamReadError when reading fails.
std::vector<std::uint8_t> ReadPictureBytes(const std::string& name);

}  // namespace kelvane
