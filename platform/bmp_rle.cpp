#include "bmp_rle.h"

#include <cstdint>

#include "bmp_byte_reader.h"
#include "errors.h"

namespace kelvane {

namespace {

// What a two-byte code of run-length data stands for. A non-zero first byte is a run of
// one value; a zero first byte is an escape named by the second byte.
enum class RleCode { kRun, kEndOfLine, kEndOfBitmap, kDelta, kAbsolute };

RleCode Classify(std::uint8_t count, std::uint8_t second) {
  if (count != 0) return RleCode::kRun;
  switch (second) {
    case 0: return RleCode::kEndOfLine;
    case 1: return RleCode::kEndOfBitmap;
    case 2: return RleCode::kDelta;
    default: return RleCode::kAbsolute;
  }
}

// The position of the next pixel, counted as the file counts it: row 0 is the bottom
// row. Moves may take it anywhere; only writing needs it inside the picture. The sums
// cannot overflow 64 bits, as each move costs the file at least two bytes.
class RleCursor {
 public:
  RleCursor(const BmpHeader& h, std::span<TColor> pixels) : h_(h), pixels_(pixels) {}

  // Writes count pixels from the cursor to the right, the i-th with colour index index_of(i).
  template <class IndexOf>
  void Put(std::int64_t count, IndexOf index_of) {
    if (count == 0) return;
    if (y_ >= h_.height || x_ + count > h_.width) throw InvalidGraphic();
    TColor* out = pixels_.data() + (h_.height - 1 - y_) * h_.width + x_;
    for (std::int64_t i = 0; i < count; ++i) out[i] = h_.palette[index_of(i)];
    x_ += count;
  }
  void NextLine() {
    x_ = 0;
    ++y_;
  }
  void Move(std::uint8_t right, std::uint8_t up) {
    x_ += right;
    y_ += up;
  }

 private:
  const BmpHeader& h_;
  std::span<TColor> pixels_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
};

}  // namespace

void DecodeBmpRle(const BmpHeader& h, std::span<TColor> pixels) {
  const bool four_bit = h.compression == BmpCompression::kRle4;
  RleCursor cursor(h, pixels);
  BmpByteReader data(h.pixel_data);
  while (data.Has(2)) {
    const std::uint8_t first = data.U8();
    const std::uint8_t second = data.U8();
    switch (Classify(first, second)) {
      case RleCode::kRun:
        // In the 4-bit form the pixels take the byte's high and low halves in turn.
        cursor.Put(first, [&](std::int64_t i) {
          return four_bit ? (i % 2 == 0 ? second >> 4 : second & 0x0F) : second;
        });
        break;
      case RleCode::kEndOfLine: cursor.NextLine(); break;
      case RleCode::kEndOfBitmap: return;
      case RleCode::kDelta: {
        if (!data.Has(2)) return;
        const std::uint8_t right = data.U8();
        const std::uint8_t up = data.U8();
        cursor.Move(right, up);
        break;
      }
      case RleCode::kAbsolute: {
        // second pixels stored one index each (4 bits or 8), padded to a 16-bit boundary.
        const std::int64_t bytes = four_bit ? (second + 1) / 2 : second;
        const auto stored = data.TakeAtMost(std::uint64_t(bytes + bytes % 2));
        const std::int64_t present = four_bit ? std::int64_t(stored.size()) * 2 : std::int64_t(stored.size());
        cursor.Put(present < second ? present : second, [&](std::int64_t i) {
          return four_bit ? (i % 2 == 0 ? stored[std::size_t(i / 2)] >> 4 : stored[std::size_t(i / 2)] & 0x0F)
                          : stored[std::size_t(i)];
        });
        if (present < second) return;
        break;
      }
    }
  }
}

}  // namespace kelvane
