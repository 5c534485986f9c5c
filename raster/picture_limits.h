#pragma once
// The largest picture that any reader takes: a width or height, and a number of
// pixels. A file that claims more is refused before any pixel memory is taken.

#include <cstdint>

namespace kelvane {

constexpr std::int64_t kMaxPictureSide = 32768;
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

}  // namespace kelvane
