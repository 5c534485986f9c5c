// Recognising a file's format from its first bytes, and the colour rules the readers
// share.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "picture_formats.h"
#include "picture_rows.h"

namespace kelvane {
namespace {

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string S(const char (&s)[N]) {
  return std::string(s, N - 1);
}

TEST(Sniff, FirstBytesDecide) {
  struct Row {
    std::string head;
    std::optional<FormatId> format;  // nullopt: no format's
  };
  const std::vector<Row> rows = {
      {S("BM\x36\x00\x00\x00"), FormatId::Bmp},
      {S("BM"), FormatId::Bmp},
      {S("\x89PNG\r\n\x1a\n\0\0\0\x0d"), FormatId::Png},
      {S("\x89PNG\r\n\x1a"), std::nullopt},  // one byte short
      {S("\x89PNG\n\r\x1a\n"), std::nullopt},  // line ends swapped in transfer
      {S("\xff\xd8\xff\xe0"), FormatId::Jpeg},
      {S("\xff\xd8\xff"), FormatId::Jpeg},
      {S("\xff\xd8\x00"), std::nullopt},
      {S("GIF87a"), FormatId::Gif},
      {S("GIF89a\x01"), FormatId::Gif},
      {S("GIF88a"), std::nullopt},
      {S("RIFF\x10\x00\x00\x00WEBPVP8L"), FormatId::Webp},
      {S("RIFF\x10\x00\x00\x00WAVEfmt "), std::nullopt},  // a sound
      {S("RIFF\x10\x00\x00\x00WEB"), std::nullopt},
      {S(""), std::nullopt},
      {S("B"), std::nullopt},
      {S("\x00\xf8\x1f\x00"), std::nullopt},  // ANI words
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.head);
    const std::vector<std::uint8_t> head(r.head.begin(), r.head.end());
    const FileFormat* format = FormatOfHead(head);
    EXPECT_EQ(format != nullptr ? std::optional(format->id) : std::nullopt, r.format);
  }
}

// out = (c * a + b * (255 - a) + 127) / 255, per channel.
TEST(Composite, ExactWords) {
  struct Row {
    std::uint8_t r, g, b, a;
    TColor background, expected;
  };
  const std::vector<Row> rows = {
      {10, 20, 30, 255, 0xFFFFFF, 0x1E140A},  // opaque keeps its colour
      {10, 20, 30, 0, 0x123456, 0x123456},    // transparent takes the background
      {255, 255, 255, 128, 0x000000, 0x808080},  // 32640 + 127 over 255 = 128.5: 128
      {0, 0, 0, 128, 0xFFFFFF, 0x7F7F7F},    // 32385 + 127 over 255 = 127.5: 127
      {255, 0, 0, 1, 0x000000, 0x000001},    // 255 + 127 over 255: 1
      {0, 255, 0, 254, 0xFF00FF, 0x01FE01},  // red 255 * 1 + 127 = 382: 1; green 64770 + 127: 254
      {200, 200, 200, 128, 0xFF8000, 0xE3A464},
  };
  for (const Row& r : rows) EXPECT_EQ(Composite(r.r, r.g, r.b, r.a, r.background), r.expected);
}

TEST(Narrow16, RoundsToTheNearestLevel) {
  // (v * 255 + 32767) / 65535
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> rows = {
      {0x0000, 0}, {0x0080, 0}, {0x0081, 1}, {0x00FF, 1}, {0x01FF, 2}, {0x7F7F, 127},
      {0x807F, 128}, {0x8080, 128}, {0xFE80, 254}, {0xFF7F, 255}, {0xFFFF, 255},
  };
  for (auto [v, expected] : rows) EXPECT_EQ(Narrow16(v), expected) << v;
}

}  // namespace
}  // namespace kelvane
