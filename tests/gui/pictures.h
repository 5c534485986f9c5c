#pragma once
// Picture files for the window tests, built byte by byte.

#include <cstdint>
#include <vector>

#include "bmp_builder.h"
#include "color.h"
#include "test_support.h"

namespace kelvane::test {

// An ANI picture file of count copies of one RGB565 word.
inline Bytes AniFill(int count, std::uint16_t word) { return Ani(std::vector<std::uint16_t>(std::size_t(count), word)); }

}  // namespace kelvane::test
