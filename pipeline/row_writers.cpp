/*
 * Writers at the end of a conversion's rows. Two stream their output: RGB565 word files and 24-bit
 * BMP files, gathered in the worker's shared byte buffer and written in pieces, the BMP's placed
 * by offset because its rows run bottom up. Two hold the whole picture, as colour values or as
 * words, and pass it to a save function under the output's path at Finish. Start sizes the buffers
 * before any row, and Attach must come before the first write.
 */
#include "row_writers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bmp_writer.h"
#include "errors.h"
#include "memory_budget.h"
#include "rgb565_rows.h"
#include "stages.h"

namespace kelvane {

namespace {

// Output is gathered into pieces of this many bytes: a small file takes one write, a
// large one holds no more than this.
constexpr std::size_t kPieceBytes = 256 * 1024;

// What a picture of the usual sizes leaves in a worker's buffers.
constexpr std::size_t kUsualPixels = 256 * 256;

// Only grows the buffer, never shrinks it, and gives its first size elements; these still hold
// whatever an earlier file left, so callers write every element they use.
template <class T>
std::span<T> Sized(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
  return std::span<T>(buffer).first(size);
}

class WordsFileWriter : public RowWriter {
 public:
  WordsFileWriter(ByteOrder order, RowBuffers& buffers) : order_(order), buffers_(buffers) {}

  Wanted Start(int width, int height) override {
    // The piece holds at least one row of words at 2 bytes each, so a row always fits once the
    // piece is emptied: width 200000 gives a 400000-byte piece.
    piece_ = Sized(buffers_.bytes, std::max<std::size_t>(kPieceBytes, 2 * std::size_t(width)));
    return {width, height, true};
  }

  void Take(int, const Row& row) override {
    const std::span<const std::uint16_t> words = WordsOfRow(row, words_);
    const std::size_t bytes = words.size_bytes();
    const bool native = (order_ == ByteOrder::Little) == (std::endian::native == std::endian::little);
    // Held rows that follow each other in memory are written from where they are.
    if (native && row.held() && used_ == 0) {
      // A row that begins where the run ends joins it, so contiguous held rows go out in a single
      // Append.
      if (!run_.empty() && run_.data() + run_.size() == words.data()) {
        run_ = std::span(run_.data(), run_.size() + words.size());
      } else {
        FlushRun();
        run_ = words;
      }
      return;
    }
    // Bytes wait in the run or in the piece, never both: a run starts only with an empty piece,
    // and a row copied into the piece flushes the run first, so file order holds.
    FlushRun();
    // After Flush the piece is empty and, being at least a row wide, takes this row.
    if (used_ + bytes > piece_.size()) Flush();
    if ((order_ == ByteOrder::Little) == (std::endian::native == std::endian::little)) {
      std::memcpy(piece_.data() + used_, words.data(), bytes);
    } else {
      // The row's words are const, so a copy is swapped instead.
      swapped_.assign(words.begin(), words.end());
      SwapWordBytes(swapped_);
      std::memcpy(piece_.data() + used_, swapped_.data(), bytes);
    }
    used_ += bytes;
  }

  void Finish() override {
    FlushRun();
    Flush();
  }

 private:
  void FlushRun() {
    if (!run_.empty()) {
      out_->Append(std::span(reinterpret_cast<const std::uint8_t*>(run_.data()), run_.size_bytes()), kDiskFullText);
    }
    run_ = {};
  }
  void Flush() {
    if (used_ != 0) out_->Append(piece_.first(used_), kDiskFullText);
    used_ = 0;
  }

  ByteOrder order_;
  RowBuffers& buffers_;
  std::span<std::uint8_t> piece_;
  std::size_t used_ = 0;
  std::vector<std::uint16_t> words_;
  std::vector<std::uint16_t> swapped_;
  std::span<const std::uint16_t> run_;  // held rows not yet written
};

// Three bytes per colour in blue, green, red order, as BMP holds them; bgr needs room for 3 ×
// colors.size() bytes.
void ColorsToBgr(std::span<const TColor> colors, std::uint8_t* bgr) {
  for (const TColor c : colors) {
    *bgr++ = BlueOf(c);
    *bgr++ = GreenOf(c);
    *bgr++ = RedOf(c);
  }
}

// Rows come from the top and the file holds them from the bottom: a piece of the file
// holds a run of rows, the first row taken at its end; each piece is written at its
// place once full. A file that fits in one piece is written with its headers in one
// write.
class BmpFileWriter : public RowWriter {
 public:
  explicit BmpFileWriter(RowBuffers& buffers) : buffers_(buffers) {}

  Wanted Start(int width, int height) override {
    width_ = width;
    height_ = height;
    stride_ = Bmp24Stride(width);
    const std::uint64_t size = Bmp24FileSize(width, height);
    // When the whole file with its headers fits a piece, the buffer is the file itself and the
    // headers are put in front now.
    whole_ = size <= kPieceBytes;
    // Otherwise a piece holds as many whole rows as fit, at least one: stride 3000 gives 87 rows
    // in 262144 bytes.
    piece_rows_ = whole_ ? height : int(std::max<std::uint64_t>(1, kPieceBytes / stride_));
    piece_ = Sized(buffers_.bytes, whole_ ? std::size_t(size) : std::size_t(piece_rows_ * stride_));
    if (whole_) PutBmp24Headers(width, height, piece_.data());
    return {width, height, false};
  }

  void Take(int y, const Row& row) override {
    // Held words are converted at the end, from the bottom row up, in the order of the
    // file's bytes.
    if (whole_ && row.held()) {
      // Only the span is kept, so the held words must stay in place until Finish.
      held_.resize(std::size_t(height_));
      held_[std::size_t(y)] = row.words();
      return;
    }
    const int in_piece = y - first_;
    // Rows fill the piece from its end backwards, as the file holds them bottom up: with 3 rows of
    // stride 16, the piece's rows 0, 1, 2 land at bytes 32, 16, 0. In a whole file the piece
    // starts with the headers, and row height − 1 lands right after them.
    std::uint8_t* out = piece_.data() + piece_.size() - std::size_t(in_piece + 1) * stride_;
    if (row.form() == Row::Form::Words) {
      WordsToBgr(row.words(), std::span(out, 3 * std::size_t(width_)));
    } else {
      ColorsToBgr(ColorsOfRow(row, colors_), out);
    }
    // A row of a multiple of 4 pixels needs no padding.
    if (stride_ != 3 * std::size_t(width_)) std::fill(out + 3 * std::size_t(width_), out + stride_, std::uint8_t{0});
    // A piece goes out once full or at the last row, and y is its lowest row: with height 10 and
    // 3-row pieces, row 2 goes 7 strides past the headers and row 0 goes 9 strides past them.
    if (!whole_ && (in_piece + 1 == piece_rows_ || y + 1 == height_)) {
      const std::size_t rows = std::size_t(in_piece + 1);
      const std::span<const std::uint8_t> bytes = piece_.last(rows * stride_);
      out_->WriteAt(kBmpHeadersSize + std::uint64_t(height_ - 1 - y) * stride_, bytes, kShortWrite());
      // The next piece starts below this one, so rows must come in order from the top.
      first_ = y + 1;
    }
  }

  void Finish() override {
    if (whole_) {
      std::uint8_t* out = piece_.data() + kBmpHeadersSize;
      // Walks the rows bottom up, moving out a stride per row even past rows that were not held,
      // since Take already converted those into their place.
      for (std::size_t y = held_.size(); y-- > 0; out += stride_) {
        if (held_[y].empty()) continue;
        WordsToBgr(held_[y], std::span(out, 3 * std::size_t(width_)));
        if (stride_ != 3 * std::size_t(width_)) std::fill(out + 3 * std::size_t(width_), out + stride_, std::uint8_t{0});
      }
      out_->Append(piece_, kShortWrite());
      return;
    }
    // The headers go last, at offset 0, after every piece has been placed.
    std::uint8_t headers[kBmpHeadersSize];
    PutBmp24Headers(width_, height_, headers);
    out_->WriteAt(0, headers, kShortWrite());
  }

 private:
  static const std::string& kShortWrite() {
    // The cause is built once from StreamWriteError's text and shared by every write.
    static const std::string text = StreamWriteError().what();
    return text;
  }

  RowBuffers& buffers_;
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  bool whole_ = false;
  int piece_rows_ = 0;
  int first_ = 0;  // the top row of the piece being filled
  std::span<std::uint8_t> piece_;
  std::vector<TColor> colors_;
  std::vector<std::span<const std::uint16_t>> held_;  // by row; empty where not held
};

class HeldColors : public RowWriter {
 public:
  HeldColors(std::function<void(const FullPicture&, const std::string&)> save, PeakBytes peak)
      : save_(std::move(save)), peak_(std::move(peak)) {}
  Wanted Start(int width, int height) override {
    // The budget is taken before the picture is allocated, and the whole picture is sized at once;
    // Take copies each row to offset y × width.
    ReservePicture(peak_(width, height), width, height);
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.resize(std::size_t(width) * std::size_t(height));
    return {width, height, false};
  }
  void Take(int y, const Row& row) override {
    const std::span<const TColor> colors = ColorsOfRow(row, colors_);
    std::copy(colors.begin(), colors.end(), picture_.pixels.begin() + std::ptrdiff_t(y) * picture_.width);
  }
  void Finish() override {
    // The output hands save a path, and save writes the whole file under it.
    out_->Save([&](const std::string& path) { save_(picture_, path); });
  }

 private:
  std::function<void(const FullPicture&, const std::string&)> save_;
  PeakBytes peak_;
  FullPicture picture_;
  std::vector<TColor> colors_;
};

class HeldWords : public RowWriter {
 public:
  HeldWords(std::function<void(const Rgb565Picture&, const std::string&)> save, PeakBytes peak)
      : save_(std::move(save)), peak_(std::move(peak)) {}
  Wanted Start(int width, int height) override {
    ReservePicture(peak_(width, height), width, height);
    picture_.width = width;
    picture_.height = height;
    picture_.words.resize(std::size_t(width) * std::size_t(height));
    // Asks for words; WordsOfRow converts rows given in other forms.
    return {width, height, true};
  }
  void Take(int y, const Row& row) override {
    const std::span<const std::uint16_t> words = WordsOfRow(row, words_);
    std::copy(words.begin(), words.end(), picture_.words.begin() + std::ptrdiff_t(y) * picture_.width);
  }
  void Finish() override {
    out_->Save([&](const std::string& path) { save_(picture_, path); });
  }

 private:
  std::function<void(const Rgb565Picture&, const std::string&)> save_;
  PeakBytes peak_;
  Rgb565Picture picture_;
  std::vector<std::uint16_t> words_;
};

}  // namespace

void RowBuffers::Trim() {
  // A buffer larger than a 256 × 256 picture, or bytes larger than two pieces, frees all four at
  // once: after a 1000 × 1000 picture, colors holds 1,000,000 values and everything is released.
  // source is carried over unchanged.
  if (colors.size() > kUsualPixels || words.size() > kUsualPixels || rows.size() > kUsualPixels ||
      bytes.size() > 2 * kPieceBytes) {
    const OpenFile* open = source;
    *this = RowBuffers();
    source = open;
  }
}

std::unique_ptr<RowWriter> WordsWriter(ByteOrder order, RowBuffers& buffers) {
  return std::make_unique<WordsFileWriter>(order, buffers);
}

std::unique_ptr<RowWriter> BmpWriter(RowBuffers& buffers) { return std::make_unique<BmpFileWriter>(buffers); }

std::unique_ptr<RowWriter> HeldPictureWriter(std::function<void(const FullPicture&, const std::string&)> save,
                                             PeakBytes peak) {
  return std::make_unique<HeldColors>(std::move(save), std::move(peak));
}

std::unique_ptr<RowWriter> HeldWordsWriter(std::function<void(const Rgb565Picture&, const std::string&)> save,
                                           PeakBytes peak) {
  return std::make_unique<HeldWords>(std::move(save), std::move(peak));
}

}  // namespace kelvane
