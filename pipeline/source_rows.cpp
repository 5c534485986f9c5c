/*
 * Readers at the start of a conversion's rows. Open reads or decodes its source as far as it must,
 * calls the sink's Start with the picture's size, and keeps the window the sink wants. Give then
 * passes that window's rows from the top. A BMP is decoded whole into the worker's shared buffers
 * through the decoder's callbacks, which mark each row as colour values or words. ANI windows are
 * read at once, from the already open source when it is the same file; raw RGB565 files are read
 * in runs, and a whole RGBA picture comes from a read function.
 */
#include "source_rows.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>
#include <vector>

#include "ani_file.h"
#include "bmp_reader.h"
#include "errors.h"
#include "memory_budget.h"
#include "raw_rgb565.h"
#include "rgb565_rows.h"
#include "word_file.h"

namespace kelvane {

namespace {

template <class T>
std::span<T> Sized(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
  return std::span<T>(buffer).first(size);
}

// Rows are read from a file in runs of about this many words.
constexpr std::size_t kRunWords = 64 * 1024;

class BmpFileRows : public RowReader, private BmpRowSink {
 public:
  BmpFileRows(const std::string& name, std::optional<TColor> background, bool keep_alpha, RowBuffers& buffers)
      : name_(name), background_(background), keep_alpha_(keep_alpha), buffers_(buffers) {}

  Wanted Open(RowSink& sink) override {
    sink_ = &sink;
    // Start sets wanted_ when the decoder calls it back; the result says whether the data ended
    // early.
    cut_short_ = ReadBmpFile(name_, *this);
    return wanted_;
  }

  // Rows the data never reached are black.
  void Give(RowSink& sink) override {
    const std::size_t width = std::size_t(wanted_.width);
    for (int y = 0; y < wanted_.height; ++y) {
      const std::size_t at = std::size_t(y) * width;
      // Colour rows go as they are or, once alpha was written, as RGBA built one row at a time in
      // rgba_. Word rows go as held, through the true. A row never reached is zeroed to black
      // words first.
      switch (reached_[std::size_t(y)]) {
        case kColors:
          if (alpha_given_) {
            sink.Take(y, kelvane::Row(RgbaRow(at, width)));
          } else {
            sink.Take(y, kelvane::Row(std::span<const TColor>(colors_.subspan(at, width))));
          }
          break;
        case kWords:
          sink.Take(y, kelvane::Row(std::span<const std::uint16_t>(words_.subspan(at, width)), true));
          break;
        default:
          std::fill_n(words_.begin() + std::ptrdiff_t(at), width, std::uint16_t{0});
          sink.Take(y, kelvane::Row(std::span<const std::uint16_t>(words_.subspan(at, width)), true));
      }
    }
  }

  bool CutShort() const override { return cut_short_; }
  bool GivesAlpha() const override { return keep_alpha_; }

 private:
  Window Start(int width, int height) override {
    wanted_ = sink_->Start(width, height);
    // Colour values and words are both kept for every cell of the window, since any row may end up
    // in either form; the budget is taken for both before either is sized.
    const std::size_t cells = std::size_t(wanted_.width) * std::size_t(wanted_.height);
    ReserveMemory(cells * (sizeof(TColor) + sizeof(std::uint16_t)));
    colors_ = Sized(buffers_.colors, cells);
    words_ = Sized(buffers_.words, cells);
    reached_ = Sized(buffers_.rows, std::size_t(wanted_.height));
    // Sized leaves an earlier file's marks, so every row is reset to not reached.
    std::fill(reached_.begin(), reached_.end(), kNotReached);
    // The decoder is told the window the sink wants, not the file's own size.
    return {wanted_.width, wanted_.height};
  }

  // A row starts black the first time the decoder asks for it: cut-short and run-length
  // data need not reach every pixel of it.
  TColor* Row(int y) override {
    TColor* row = colors_.data() + std::size_t(y) * std::size_t(wanted_.width);
    // Only the first ask zeroes the row; later asks return it as the decoder left it, so a row can
    // be written over several passes.
    if (reached_[std::size_t(y)] != kColors) {
      reached_[std::size_t(y)] = kColors;
      std::fill_n(row, wanted_.width, TColor{0});
    }
    return row;
  }

  // A 24-bit row goes straight to words, without colour values between.
  bool TakeBgrRow(int y, const std::uint8_t* bgr, int count) override {
    // Without words_enough the sink needs more than RGB565 words, so false sends the decoder to
    // Row for colour values.
    if (!wanted_.words_enough) return false;
    const std::span<std::uint16_t> out = words_.subspan(std::size_t(y) * std::size_t(wanted_.width), std::size_t(wanted_.width));
    BgrToWords(std::span(bgr, 3 * std::size_t(count)), out);
    // A short row is black after count pixels: width 100 and count 60 leave words 60 to 99 at 0.
    std::fill(out.begin() + count, out.end(), std::uint16_t{0});
    reached_[std::size_t(y)] = kWords;
    return true;
  }

  std::optional<TColor> Background() const override { return background_; }
  bool KeepsAlpha() const override { return keep_alpha_; }

  // The alpha is held beside the colours only for a picture that has some.
  std::uint8_t* AlphaRow(int y) override {
    const std::size_t width = std::size_t(wanted_.width);
    if (!alpha_given_) {
      const std::size_t cells = width * std::size_t(wanted_.height);
      // The alpha plane and one RGBA row are budgeted and made at the first call only; 255 keeps
      // pixels the decoder never touches opaque.
      ReserveMemory(cells + width * sizeof(Rgba8));
      alpha_.assign(cells, std::uint8_t{255});
      rgba_.resize(width);
      alpha_given_ = true;
    }
    return alpha_.data() + std::size_t(y) * width;
  }

  // Row at..at+width of the colours with their alpha.
  std::span<const Rgba8> RgbaRow(std::size_t at, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x) {
      const TColor color = colors_[at + x];
      // The channels come in the same byte order as the colour value, with this cell's alpha.
      rgba_[x] = {std::uint8_t(color & 0xFF), std::uint8_t(color >> 8 & 0xFF), std::uint8_t(color >> 16 & 0xFF),
                  alpha_[at + x]};
    }
    return rgba_;
  }

  // What a row holds so far.
  static constexpr std::uint8_t kNotReached = 0;
  static constexpr std::uint8_t kColors = 1;  // colour values in colors_
  static constexpr std::uint8_t kWords = 2;   // words in words_

  std::string name_;
  std::optional<TColor> background_;
  bool keep_alpha_;
  RowBuffers& buffers_;
  RowSink* sink_ = nullptr;
  Wanted wanted_;
  std::span<TColor> colors_;
  std::span<std::uint16_t> words_;
  std::span<std::uint8_t> reached_;
  bool cut_short_ = false;
  bool alpha_given_ = false;        // the decoder wrote alpha levels into alpha_
  std::vector<std::uint8_t> alpha_;  // of the whole window, opaque where not written
  std::vector<Rgba8> rgba_;          // the row given with its alpha
};

class AniFileRows : public RowReader {
 public:
  AniFileRows(const std::string& name, RowBuffers& buffers) : name_(name), buffers_(buffers) {}

  Wanted Open(RowSink& sink) override {
    // Sized for the most rows an ANI window holds, whatever the file's size.
    const std::span<std::uint16_t> words = Sized(buffers_.words, std::size_t(kAniMaxRows) * kAniRowWords);
    const OpenFile* open = buffers_.source;
    // The open descriptor is read only when it has this name and is a regular file; otherwise the
    // file is opened by name.
    const std::size_t n = open != nullptr && open->name() == name_ && open->regular() ? ReadOpen(*open, words)
                                                                                       : ReadByName(words);
    // Rounded down to whole rows, so the words of a partial last row are dropped.
    words_ = words.first(n / kAniRowWords * kAniRowWords);
    wanted_ = sink.Start(kAniRowWords, int(words_.size() / kAniRowWords));
    return wanted_;
  }

  void Give(RowSink& sink) override {
    for (int y = 0; y < wanted_.height; ++y) {
      // Rows lie kAniRowWords apart in words_, and only the first wanted-width words of each are
      // given, as held.
      sink.Take(y, kelvane::Row(std::span<const std::uint16_t>(words_.subspan(std::size_t(y) * kAniRowWords, std::size_t(wanted_.width))), true));
    }
  }

 private:
  // As LoadANI reads it, through the file's name; the number of words read.
  std::size_t ReadByName(std::span<std::uint16_t> words) {
    WordFile file(name_);
    file.Reset();
    const std::size_t n = file.ReadWords(words);
    // An odd last byte, when the file ends before 256 rows, fails the read of its word.
    if (n < words.size() && !file.Eof()) file.Read();
    file.Close();
    return n;
  }

  // The same from the source already open, in one read, failing as LoadANI does.
  static std::size_t ReadOpen(const OpenFile& open, std::span<std::uint16_t> words) {
    // The read goes straight into the words' own memory, as bytes.
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(words.data()), words.size_bytes());
    const Transfer read = open.ReadStart(bytes);
    if (read.error != 0) throw InOutError(read.error, read.error);
    const std::size_t n = read.bytes / 2;
    // A short file with an odd byte count fails, as ReadByName's read of the last word does.
    if (n < words.size() && read.bytes % 2 != 0) throw InOutError(kAniReadBeyondEnd);
    if constexpr (std::endian::native != std::endian::little) {
      // The file's words are little endian; on a big-endian machine each word read has its bytes
      // swapped.
      for (std::uint16_t& word : words.first(n)) word = std::uint16_t(word >> 8 | word << 8);
    }
    return n;
  }

  // The run-time's code of a read past the end of a file.
  static constexpr int kAniReadBeyondEnd = 100;

  std::string name_;
  RowBuffers& buffers_;
  std::span<std::uint16_t> words_;
  Wanted wanted_;
};

class RawFileRows : public RowReader {
 public:
  RawFileRows(const std::string& name, int width, ByteOrder order, PartRow part_row, RowBuffers& buffers)
      : file_(name, width, order, part_row), buffers_(buffers) {}

  Wanted Open(RowSink& sink) override {
    wanted_ = sink.Start(file_.width(), file_.height());
    return wanted_;
  }

  void Give(RowSink& sink) override {
    const std::size_t width = std::size_t(file_.width());
    // Rows per run are kRunWords / width, at least one: width 320 gives 204 rows, and width 100000
    // gives 1.
    const int run = int(std::max<std::size_t>(1, kRunWords / width));
    for (int top = 0; top < wanted_.height; top += run) {
      const int rows = std::min(run, wanted_.height - top);
      // Each run reuses the same buffer, so these rows are not given as held: the next run
      // overwrites them.
      const std::span<std::uint16_t> words = Sized(buffers_.words, std::size_t(rows) * width);
      file_.Read(words);
      for (int r = 0; r < rows; ++r) {
        // Each row is read at the file's full width, and only the wanted width is given.
        sink.Take(top + r, kelvane::Row(std::span<const std::uint16_t>(words.subspan(std::size_t(r) * width, std::size_t(wanted_.width)))));
      }
    }
  }

 private:
  RawRgb565Rows file_;
  RowBuffers& buffers_;
  Wanted wanted_;
};

class WholeRgbaPicture : public RowReader {
 public:
  explicit WholeRgbaPicture(std::function<RgbaPicture()> read) : read_(std::move(read)) {}

  Wanted Open(RowSink& sink) override {
    // The whole picture is read here and kept for Give.
    picture_ = read_();
    wanted_ = sink.Start(picture_.width, picture_.height);
    return wanted_;
  }

  void Give(RowSink& sink) override {
    for (int y = 0; y < wanted_.height; ++y) {
      const std::span<const Rgba8> row = std::as_const(picture_).Row(y).first(std::size_t(wanted_.width));
      sink.Take(y, Row(row));
    }
  }

  // Every row is given with its opacity.
  bool GivesAlpha() const override { return true; }

 private:
  std::function<RgbaPicture()> read_;
  RgbaPicture picture_;
  Wanted wanted_;
};

}  // namespace

std::unique_ptr<RowReader> BmpRows(const std::string& name, std::optional<TColor> background, bool keep_alpha,
                                   RowBuffers& buffers) {
  return std::make_unique<BmpFileRows>(name, background, keep_alpha, buffers);
}

std::unique_ptr<RowReader> AniWindowRows(const std::string& name, RowBuffers& buffers) {
  return std::make_unique<AniFileRows>(name, buffers);
}

std::unique_ptr<RowReader> RawRows(const std::string& name, int width, ByteOrder order, PartRow part_row,
                                   RowBuffers& buffers) {
  return std::make_unique<RawFileRows>(name, width, order, part_row, buffers);
}

std::unique_ptr<RowReader> WholeRgbaPictureRows(std::function<RgbaPicture()> read) {
  return std::make_unique<WholeRgbaPicture>(std::move(read));
}

}  // namespace kelvane
