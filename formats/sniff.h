#pragma once
// The marks by which a picture file's first bytes show its format, whatever its name
// says: the recognisers of the format table's rows. Each test needs at most 12 bytes and
// is false for fewer than it needs.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

bool SniffBmp(std::span<const std::uint8_t> head);   // "BM"
bool SniffPng(std::span<const std::uint8_t> head);   // 89 "PNG" 0D 0A 1A 0A
bool SniffJpeg(std::span<const std::uint8_t> head);  // FF D8 FF (start of image, then a marker)
bool SniffGif(std::span<const std::uint8_t> head);   // "GIF87a" or "GIF89a"
bool SniffWebp(std::span<const std::uint8_t> head);  // "RIFF", 4 bytes of size, "WEBP"

}  // namespace kelvane
