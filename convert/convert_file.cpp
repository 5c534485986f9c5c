#include "convert_file.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

#include "ani_file.h"
#include "bitmap.h"
#include "bmp_file.h"
#include "bmp_reader.h"
#include "bmp_writer.h"
#include "errors.h"
#include "memory_budget.h"
#include "picture_limits.h"
#include "rgb565_rows.h"
#include "word_file.h"

namespace kelvane {

namespace {

constexpr std::size_t kKeptCells = std::size_t(kBmpKeptSize) * kBmpKeptSize;
constexpr std::size_t kAniMaxWords = std::size_t(kAniMaxRows) * kAniRowWords;

// What a failed write that gives no reason says: the words' writer's "Disk full", the
// bitmap writer's "Stream write error".
const std::string kAniShortWrite = kDiskFullText;
const std::string kBmpShortWrite = StreamWriteError().what();

// Sizes a buffer for the largest picture on first use. Its contents are never cleared:
// each file writes what it then reads.
template <class T>
std::span<T> Sized(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
  return std::span<T>(buffer).first(size);
}

// ANI files hold little-endian words.
std::span<const std::uint8_t> LittleEndianBytes(std::span<std::uint16_t> words) {
  if constexpr (std::endian::native == std::endian::big) SwapWordBytes(words);
  return {reinterpret_cast<const std::uint8_t*>(words.data()), words.size_bytes()};
}

// The top-left corner of a BMP picture, at most max_side pixels wide and high (255 as
// LoadBMP keeps it, or the whole picture), one row after the other at the kept width;
// with a background, pixels with alpha are laid over it.
class CornerRows : public BmpRowSink {
 public:
  CornerRows(ConvertBuffers& buffers, int max_side, std::optional<TColor> background = std::nullopt)
      : buffers_(buffers), max_side_(max_side), background_(background) {}

  Window Start(int width, int height) override {
    full_ = {width, height};
    kept_ = {std::min(width, max_side_), std::min(height, max_side_)};
    const std::size_t cells = std::max(kKeptCells, std::size_t(kept_.width) * std::size_t(kept_.height));
    ReserveMemory(cells * (sizeof(TColor) + sizeof(std::uint16_t)));
    colors_ = Sized(buffers_.colors, cells);
    words_ = Sized(buffers_.words, cells);
    reached_ = Sized(buffers_.rows, std::max<std::size_t>(kBmpKeptSize, std::size_t(kept_.height)));
    std::fill_n(reached_.begin(), kept_.height, kNotReached);
    return kept_;
  }

  // A row starts black the first time the reader asks for it: cut-short and run-length
  // data need not reach every pixel of it. Rows it never asks for are black too, and
  // are written as such without being held (see Words).
  TColor* Row(int y) override {
    TColor* row = colors_.data() + std::size_t(y) * std::size_t(kept_.width);
    if (reached_[std::size_t(y)] == kNotReached) {
      reached_[std::size_t(y)] = kColors;
      std::fill_n(row, kept_.width, TColor{0});
    }
    return row;
  }

  // A 24-bit row goes straight to words, without colour values between.
  bool TakeBgrRow(int y, const std::uint8_t* bgr, int count) override {
    const std::span<std::uint16_t> out = words_.subspan(std::size_t(y) * std::size_t(kept_.width), std::size_t(kept_.width));
    BgrToWords(std::span(bgr, 3 * std::size_t(count)), out);
    std::fill(out.begin() + count, out.end(), std::uint16_t{0});
    reached_[std::size_t(y)] = kWords;
    return true;
  }

  std::optional<TColor> Background() const override { return background_; }

  Window Kept() const { return kept_; }
  Window Full() const { return full_; }

  // The kept picture as RGB565 words, row after row, in the buffers' words, each word's
  // low byte first.
  std::span<const std::uint8_t> Words() const {
    const std::size_t width = std::size_t(kept_.width);
    const std::span<std::uint16_t> words = words_.first(width * std::size_t(kept_.height));
    for (std::size_t y = 0; y < std::size_t(kept_.height); ++y) {
      const std::span<std::uint16_t> out = words.subspan(y * width, width);
      if (reached_[y] == kColors) {
        ColorsToWords(colors_.subspan(y * width, width), out);
      } else if (reached_[y] == kNotReached) {
        std::fill(out.begin(), out.end(), std::uint16_t{0});
      }
    }
    return LittleEndianBytes(words);
  }

 private:
  // What a row of the window holds so far.
  static constexpr std::uint8_t kNotReached = 0;
  static constexpr std::uint8_t kColors = 1;  // colour values in colors_
  static constexpr std::uint8_t kWords = 2;   // words in words_

  ConvertBuffers& buffers_;
  int max_side_;
  std::optional<TColor> background_;
  std::span<TColor> colors_;
  std::span<std::uint16_t> words_;
  std::span<std::uint8_t> reached_;
  Window kept_;
  Window full_;
};

Converted BmpToAni(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer) {
  CornerRows corner(buffers, kBmpKeptSize);
  const bool cut_short = ReadBmpFile(job.source, corner);
  RefuseEmpty(job, corner.Kept().width, corner.Kept().height);
  writer.Write(job.target, corner.Words(), kAniShortWrite);
  return {cut_short, AniCropWarning(corner.Full().width, corner.Full().height)};
}

// Learns a BMP picture's size from its headers and stops the reader there.
class SizeOnly : public BmpRowSink {
 public:
  struct Known {};
  Window Start(int width, int height) override {
    size = {width, height};
    throw Known();
  }
  TColor* Row(int) override { return nullptr; }
  Window size;
};

// The words LoadANI takes from an ANI file, in the machine's order: whole rows of 128,
// at most 256 of them. It fails as LoadANI does, on the same calls of the words' file.
std::span<std::uint16_t> ReadAniRows(const std::string& name, ConvertBuffers& buffers) {
  const std::span<std::uint16_t> words = Sized(buffers.words, kAniMaxWords);
  WordFile file(name);
  file.Reset();
  const std::size_t n = file.ReadWords(words);
  // An odd last byte, when the file ends before 256 rows, fails the read of its word.
  if (n < words.size() && !file.Eof()) file.Read();
  file.Close();
  return words.first(n / kAniRowWords * kAniRowWords);
}

// The bytes SaveBMP writes for a picture 128 words wide: the headers, then the rows
// bottom to top, three bytes a pixel. 128 x 3 bytes need no padding.
std::span<const std::uint8_t> BmpOfAniRows(std::span<const std::uint16_t> words, ConvertBuffers& buffers) {
  static_assert(Bmp24Stride(kAniRowWords) == 3 * kAniRowWords);
  const int height = int(words.size() / kAniRowWords);
  // SaveBMP writes an empty picture as a file of 0 bytes.
  if (height == 0) return {};
  const std::span<std::uint8_t> bytes =
      Sized(buffers.bytes, std::size_t(Bmp24FileSize(kAniRowWords, kAniMaxRows))).first(std::size_t(Bmp24FileSize(kAniRowWords, height)));
  PutBmp24Headers(kAniRowWords, height, bytes.data());
  std::uint8_t* out = bytes.data() + kBmpHeadersSize;
  for (int y = height - 1; y >= 0; --y) {
    WordsToBgr(words.subspan(std::size_t(y) * kAniRowWords, kAniRowWords), std::span(out, 3 * kAniRowWords));
    out += 3 * kAniRowWords;
  }
  return bytes;
}

void AniToBmp(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer) {
  const std::span<std::uint16_t> words = ReadAniRows(job.source, buffers);
  RefuseEmpty(job, kAniRowWords, int(words.size() / kAniRowWords));
  writer.Write(job.target, BmpOfAniRows(words, buffers), kBmpShortWrite);
}

}  // namespace

void RefuseEmpty(const Job& job, int width, int height) {
  if (width == 0 || height == 0) ThrowCannotWrite(job.target, "the picture has no pixels");
}

std::string AniCropWarning(int width, int height) {
  if (width <= kBmpKeptSize && height <= kBmpKeptSize) return "";
  return "warning: an ANI file holds at most 255 x 255 pixels; only the top-left " +
         std::to_string(std::min(width, kBmpKeptSize)) + " x " + std::to_string(std::min(height, kBmpKeptSize)) +
         " of its " + std::to_string(width) + " x " + std::to_string(height) + " are kept";
}

BmpRowSink::Window BmpSizeOf(const std::string& name) {
  SizeOnly sink;
  try {
    ReadBmpFile(name, sink);
  } catch (const SizeOnly::Known&) {
  }
  return sink.size;
}

Converted BmpToRaw(const Job& job, ByteOrder order, TColor background, ConvertBuffers& buffers, WholeFileWriter& writer) {
  CornerRows whole(buffers, int(kMaxPictureSide), background);
  const bool cut_short = ReadBmpFile(job.source, whole);
  RefuseEmpty(job, whole.Kept().width, whole.Kept().height);
  std::span<const std::uint8_t> bytes = whole.Words();
  if (order == ByteOrder::Big) {
    const std::span<std::uint16_t> words = buffers.words;
    SwapWordBytes(words.first(bytes.size() / 2));
  }
  writer.Write(job.target, bytes, kAniShortWrite);
  // A picture far beyond the corner's size is not held on to for the files after it.
  if (buffers.colors.size() > kKeptCells) buffers = ConvertBuffers();
  return {cut_short, ""};
}

Converted ConvertStreamed(const Job& job, Direction direction, ConvertBuffers& buffers, WholeFileWriter& writer) {
  if (direction == Direction::BmpToAni) return BmpToAni(job, buffers, writer);
  AniToBmp(job, buffers, writer);
  return {};
}

}  // namespace kelvane
