/*
 * Recognises a picture file's format by matching its first bytes against fixed magic bytes; a head
 * too short for a mark never matches.
 */
#include "sniff.h"

#include <algorithm>
#include <string_view>

namespace kelvane {

namespace {

// Chars are compared as unsigned bytes, so marks like 0x89 or 0xFF match whatever char's
// signedness; the size test runs first, so std::equal stays inside head.
bool StartsWith(std::span<const std::uint8_t> head, std::size_t at, std::string_view magic) {
  return head.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), head.begin() + std::ptrdiff_t(at),
                    [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

}  // namespace

bool SniffBmp(std::span<const std::uint8_t> head) { return StartsWith(head, 0, "BM"); }
bool SniffPng(std::span<const std::uint8_t> head) { return StartsWith(head, 0, "\x89PNG\r\n\x1a\n"); }
bool SniffJpeg(std::span<const std::uint8_t> head) { return StartsWith(head, 0, "\xff\xd8\xff"); }
bool SniffGif(std::span<const std::uint8_t> head) {
  return StartsWith(head, 0, "GIF87a") || StartsWith(head, 0, "GIF89a");
}
// Bytes 4 to 7, the RIFF size, are not checked.
bool SniffWebp(std::span<const std::uint8_t> head) { return StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "WEBP"); }

}  // namespace kelvane
