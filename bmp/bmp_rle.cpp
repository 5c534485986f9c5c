#include "bmp_rle.h"

#include <algorithm>
#include <cstdint>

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
  RleCursor(const BmpHeader& h, BmpRowSink& sink, BmpRowSink::Window window)
      : h_(h), sink_(sink), window_(window) {}

  // Writes count pixels from the cursor to the right, the i-th with colour index
  // index_of(i). Some writers (ImageMagick 6 at odd widths) code a row's padding as
  // pixels, so a run may go past the end of its row: that part is dropped, and does not
  // wrap onto the next row. Only the kept window is written.
  template <class IndexOf>
  void Put(std::int64_t count, IndexOf index_of) {
    if (count == 0) return;
    if (y_ >= h_.height) throw InvalidGraphic("the run-length data goes past the top of the picture");
    const std::int64_t top_row = h_.height - 1 - y_;
    const std::int64_t end = std::min<std::int64_t>(x_ + count, window_.width);
    if (top_row < window_.height && x_ < end) {
      TColor* out = sink_.Row(int(top_row));
      for (std::int64_t x = x_; x < end; ++x) out[x] = h_.palette[index_of(x - x_)];
    }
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
  // Whether every row has been passed.
  bool Done() const { return y_ >= h_.height; }

 private:
  const BmpHeader& h_;
  BmpRowSink& sink_;
  BmpRowSink::Window window_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
};

}  // namespace

bool DecodeBmpRle(const BmpHeader& h, BmpInput& data, BmpRowSink& sink, BmpRowSink::Window window) {
  const bool four_bit = h.compression == BmpCompression::kRle4;
  RleCursor cursor(h, sink, window);
  for (;;) {
    const auto code = data.TakeAtMost(2);
    if (code.size() < 2) return !cursor.Done();
    const std::uint8_t first = code[0];
    const std::uint8_t second = code[1];
    switch (Classify(first, second)) {
      case RleCode::kRun:
        // In the 4-bit form the pixels take the byte's high and low halves in turn.
        cursor.Put(first, [&](std::int64_t i) {
          return four_bit ? (i % 2 == 0 ? second >> 4 : second & 0x0F) : second;
        });
        break;
      case RleCode::kEndOfLine: cursor.NextLine(); break;
      case RleCode::kEndOfBitmap: return false;
      case RleCode::kDelta: {
        const auto move = data.TakeAtMost(2);
        if (move.size() < 2) return !cursor.Done();
        cursor.Move(move[0], move[1]);
        break;
      }
      case RleCode::kAbsolute: {
        // second pixels stored one index each (4 bits or 8), padded to a 16-bit boundary.
        const std::int64_t bytes = four_bit ? (second + 1) / 2 : second;
        const auto stored = data.TakeAtMost(std::size_t(bytes + bytes % 2));
        const std::int64_t present = four_bit ? std::int64_t(stored.size()) * 2 : std::int64_t(stored.size());
        cursor.Put(present < second ? present : second, [&](std::int64_t i) {
          return four_bit ? (i % 2 == 0 ? stored[std::size_t(i / 2)] >> 4 : stored[std::size_t(i / 2)] & 0x0F)
                          : stored[std::size_t(i)];
        });
        if (present < second) return !cursor.Done();
        break;
      }
    }
  }
}

}  // namespace kelvane
