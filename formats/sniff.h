#pragma once
// Recognising a picture file's format from its first bytes, whatever its name says.
// Each test needs at most kSniffBytes bytes and is false for fewer than it needs.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

constexpr std::size_t kSniffBytes = 12;

bool SniffBmp(std::span<const std::uint8_t> head);   // "BM"
bool SniffPng(std::span<const std::uint8_t> head);   // 89 "PNG" 0D 0A 1A 0A
bool SniffJpeg(std::span<const std::uint8_t> head);  // FF D8 FF (start of image, then a marker)
bool SniffGif(std::span<const std::uint8_t> head);   // "GIF87a" or "GIF89a"
bool SniffWebp(std::span<const std::uint8_t> head);  // "RIFF", 4 bytes of size, "WEBP"

enum class PictureFormat { kUnknown, kBmp, kPng, kJpeg, kGif, kWebp };

// The first format whose test holds, else kUnknown.
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> head);

}  // namespace kelvane
