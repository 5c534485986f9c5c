#include "png_reader.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "errors.h"
#include "file_descriptor.h"
#include "memory_budget.h"
#include "picture_bytes.h"
#include "picture_format_error.h"
#include "picture_rows.h"
#include "png_chunk_order.h"
#include "png_whole_stream.h"

namespace kelvane {

namespace {

// Where each of the seven Adam7 passes puts its pixels along a row.
constexpr int kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

// Deflate expands its data at most 1032 times, and every row of the picture's data is
// its filter byte and its pixels' bytes. A pass of an interlaced picture reaches rows
// up to 8 times as far down with rows up to 8 times as short.
std::int64_t PixelsHeld(const spng_ihdr& ihdr, std::size_t file_bytes) {
  static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const std::int64_t row_bytes = 1 + (std::int64_t(ihdr.width) * kChannels[ihdr.color_type % 7] * ihdr.bit_depth + 7) / 8;
  const std::int64_t rows = (1032 * std::int64_t(file_bytes) / row_bytes + 1) * (ihdr.interlace_method ? 64 : 1);
  return std::min<std::int64_t>(rows, ihdr.height) * ihdr.width;
}

class SpngContext {
 public:
  SpngContext() : ctx_(spng_ctx_new(0)) {
    if (ctx_ == nullptr) throw std::bad_alloc();
  }
  ~SpngContext() { spng_ctx_free(ctx_); }
  SpngContext(const SpngContext&) = delete;
  SpngContext& operator=(const SpngContext&) = delete;
  spng_ctx* get() const { return ctx_; }

 private:
  spng_ctx* ctx_;
};

// The fast way (png_whole_stream.h) for a picture whose inflated rows it may hold.
bool WholeStreamFits(const spng_ihdr& ihdr, PngDecoding decoding) {
  return decoding == PngDecoding::Fastest && PngInflatedBytes(ihdr) <= kPngWholeStreamBytes;
}

}  // namespace

FullPicture DecodePng(std::span<const std::uint8_t> bytes, const std::string& name, TColor background,
                      PngDecoding decoding) {
  auto fail = [&](int error) { return PictureFormatError::NotValid(name, "PNG", spng_strerror(error)); };
  if (bytes.empty()) throw PictureFormatError::NotValid(name, "PNG", "the file is empty");
  // A copy only for a file with an empty eXIf chunk, which libspng must not see.
  std::vector<std::uint8_t> renamed;
  if (PngEmptyExif::In(bytes)) {
    ReserveMemory(bytes.size());
    renamed.assign(bytes.begin(), bytes.end());
    PngEmptyExif::Rename(renamed);
    bytes = renamed;
  }
  SpngContext png;
  spng_ctx* ctx = png.get();
  spng_set_chunk_limits(ctx, kPngMaxChunkBytes, kPngMaxChunkCache);
  // A damaged checksum fails the file, in ancillary chunks too: the library would drop
  // such a chunk and go on, and a damaged tRNS or gAMA changes the picture.
  if (int e = spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR)) throw fail(e);
  if (int e = spng_set_png_buffer(ctx, bytes.data(), bytes.size())) throw fail(e);

  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx, &ihdr)) throw fail(e);
  CheckPictureSize(name, "PNG", ihdr.width, ihdr.height);
  const int width = int(ihdr.width);
  const int height = int(ihdr.height);

  if (WholeStreamFits(ihdr, decoding)) {
    PngWholeStream whole;
    if (whole.Decode(bytes, ihdr)) {
      PictureRows rows(width, height, background, std::int64_t(width) * height);
      std::vector<Rgba8> row(std::size_t{ihdr.width});
      for (int y = 0; y < height; ++y) {
        if (whole.opaque()) {
          whole.Colors(y, width, rows.Row(y));
          continue;
        }
        whole.Row(y, width, row.data());
        TColor* out = rows.Row(y);
        for (int x = 0; x < width; ++x) out[x] = Composite(row[x].r, row[x].g, row[x].b, row[x].a, background);
      }
      return rows.Finish();
    }
  }

  // Every colour type is widened to RGBA by the library: grey and palette entries to
  // red = green = blue, 1, 2 and 4-bit levels scaled to 0-255 (x 255, x 85, x 17), tRNS
  // applied as alpha. 16-bit files stay 16-bit so that they are rounded, not cut.
  const bool wide = ihdr.bit_depth == 16;
  const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
  if (int e = spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) throw fail(e);

  const std::size_t channel_bytes = wide ? 2 : 1;
  std::vector<std::uint8_t> scanline(std::size_t(width) * 4 * channel_bytes);
  PictureRows rows(width, height, background, PixelsHeld(ihdr, bytes.size()));
  for (;;) {
    spng_row_info info{};
    // The last rows may belong to passes that are empty in a small interlaced picture.
    if (int e = spng_get_row_info(ctx, &info)) {
      if (e == SPNG_EOI) break;
      throw fail(e);
    }
    const int status = spng_decode_row(ctx, scanline.data(), scanline.size());
    if (status != 0 && status != SPNG_EOI) throw fail(status);
    // An interlaced pass fills only its own columns of the row.
    const int first = ihdr.interlace_method ? kPassFirstColumn[info.pass] : 0;
    const int step = ihdr.interlace_method ? kPassColumnStep[info.pass] : 1;
    TColor* row = rows.Row(int(info.row_num));
    if (wide) {
      for (int x = first; x < width; x += step) {
        std::uint16_t c[4];
        std::memcpy(c, scanline.data() + std::size_t(x) * 8, 8);
        row[x] = Composite(Narrow16(c[0]), Narrow16(c[1]), Narrow16(c[2]), Narrow16(c[3]), background);
      }
    } else {
      for (int x = first; x < width; x += step) {
        const std::uint8_t* c = scanline.data() + std::size_t(x) * 4;
        row[x] = Composite(c[0], c[1], c[2], c[3], background);
      }
    }
    if (status == SPNG_EOI) break;
  }
  // The chunks after the picture, up to IEND: a file cut short there fails too.
  if (int e = spng_decode_chunks(ctx)) throw fail(e);
  PngChunkOrder order;
  order.Take(bytes);
  if (order.fault() != nullptr) throw PictureFormatError::NotValid(name, "PNG", order.fault());
  return rows.Finish();
}

FullPicture ReadPng(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodePng(bytes, name, background);
}

namespace {

// The file's bytes as the decoder asks for them, read a piece at a time.
class PngFileStream {
 public:
  explicit PngFileStream(int fd) : fd_(fd), buffer_(64 * 1024) {}

  static int Read(spng_ctx*, void* user, void* dst, std::size_t length) {
    return static_cast<PngFileStream*>(user)->Read(static_cast<std::uint8_t*>(dst), length);
  }
  // The system's failure to read, once one has ended the decoding.
  bool failed() const { return failed_; }
  // The chunks of the bytes the decoder has had.
  const PngChunkOrder& order() const { return order_; }

  // The file's first size bytes into bytes, those that the decoder has had already
  // among them, leaving the file position where the decoder's next read starts. False
  // when the file cannot be read that far: the decoder then meets that as it reads on.
  bool ReadWhole(std::size_t size, std::vector<std::uint8_t>& bytes) {
    if (fills_ != 1 || end_ > size) return false;
    bytes.resize(size);
    std::memcpy(bytes.data(), buffer_.data(), end_);
    const Transfer read = ReadAllAt(fd_, std::span(bytes).subspan(end_), end_);
    return read.error == 0 && read.bytes == size - end_;
  }

 private:
  int Read(std::uint8_t* dst, std::size_t length) {
    while (length > 0) {
      if (at_ == end_) {
        // The bytes held back from the last read go first.
        std::memmove(buffer_.data(), buffer_.data() + end_, held_);
        const Transfer read = ReadAll(fd_, std::span(buffer_).subspan(held_));
        if (read.error != 0) {
          failed_ = true;
          return SPNG_IO_ERROR;
        }
        if (read.bytes == 0 && held_ == 0) return SPNG_IO_EOF;
        ++fills_;
        base_ += end_;
        const std::size_t size = held_ + read.bytes;
        exif_.Rename(std::span(buffer_).first(size), base_);
        // A chunk's first bytes at the end wait for the rest, so that the decoder never
        // has a chunk's header before it could be renamed; at the file's end they go.
        const std::uint64_t next = exif_.next();
        held_ = read.bytes > 0 && next < base_ + size ? std::size_t(base_ + size - next) : 0;
        at_ = 0;
        end_ = size - held_;
      }
      const std::size_t n = std::min(length, end_ - at_);
      std::memcpy(dst, buffer_.data() + at_, n);
      order_.Take({dst, n});
      at_ += n;
      dst += n;
      length -= n;
    }
    return 0;
  }

  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  int fills_ = 0;  // of buffer_, each from where the last ended
  std::uint64_t base_ = 0;  // the file's byte at buffer_[0]
  std::size_t held_ = 0;    // bytes from end_ on, held back for the next read
  bool failed_ = false;
  PngChunkOrder order_;
  PngEmptyExif exif_;
};

class PngFileRows : public RowReader {
 public:
  PngFileRows(const std::string& name, PngDecoding decoding) : name_(name), decoding_(decoding) {}

  Wanted Open(RowSink& sink) override {
    file_.Reset(::open(name_.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!file_.ok() || ::fstat(file_.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name_);
    if (st.st_size == 0) throw PictureFormatError::NotValid(name_, "PNG", "the file is empty");
    file_bytes_ = std::size_t(st.st_size);
    stream_.emplace(file_.fd());
    spng_ctx* ctx = png_.get();
    spng_set_chunk_limits(ctx, kPngMaxChunkBytes, kPngMaxChunkCache);
    // A damaged checksum fails the file, in ancillary chunks too (see DecodePng).
    Check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR));
    Check(spng_set_png_stream(ctx, PngFileStream::Read, &*stream_));
    Check(spng_get_ihdr(ctx, &ihdr_));
    CheckPictureSize(name_, "PNG", ihdr_.width, ihdr_.height);
    wanted_ = sink.Start(int(ihdr_.width), int(ihdr_.height));
    return wanted_;
  }

  bool GivesAlpha() const override { return true; }

  void Give(RowSink& sink) override {
    if (WholeStreamFits(ihdr_, decoding_) && file_bytes_ <= kPngWholeStreamBytes && GiveWhole(sink)) return;
    spng_ctx* ctx = png_.get();
    // Every colour type widened to RGBA, 16-bit files kept 16-bit (see DecodePng).
    const bool wide = ihdr_.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    Check(spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    const int width = int(ihdr_.width);
    const std::size_t channel_bytes = wide ? 2 : 1;
    std::vector<std::uint8_t> scanline(std::size_t(width) * 4 * channel_bytes);
    std::vector<Rgba8> row(std::size_t{ihdr_.width});
    const bool interlaced = ihdr_.interlace_method != 0;
    // An interlaced picture's part wanted, grown as its rows are reached; rows never
    // reached stay transparent.
    std::vector<Rgba8> held;
    const std::size_t kept_width = std::size_t(wanted_.width);
    if (interlaced) held.reserve(std::size_t(std::clamp<std::int64_t>(PixelsHeld(ihdr_, file_bytes_), 0, std::int64_t(kept_width) * wanted_.height)));
    for (;;) {
      spng_row_info info{};
      if (int e = spng_get_row_info(ctx, &info)) {
        if (e == SPNG_EOI) break;
        Check(e);
      }
      const int status = spng_decode_row(ctx, scanline.data(), scanline.size());
      if (status != 0 && status != SPNG_EOI) Check(status);
      const int y = int(info.row_num);
      if (y < wanted_.height) {
        const int first = interlaced ? kPassFirstColumn[info.pass] : 0;
        const int step = interlaced ? kPassColumnStep[info.pass] : 1;
        Rgba8* out = row.data();
        if (interlaced) {
          const std::size_t needed = (std::size_t(y) + 1) * kept_width;
          if (held.size() < needed) held.resize(needed, Rgba8{0, 0, 0, 0});
          out = held.data() + std::size_t(y) * kept_width;
        }
        if (wide) {
          for (int x = first; x < wanted_.width; x += step) {
            std::uint16_t c[4];
            std::memcpy(c, scanline.data() + std::size_t(x) * 8, 8);
            out[x] = {Narrow16(c[0]), Narrow16(c[1]), Narrow16(c[2]), Narrow16(c[3])};
          }
        } else if (!interlaced) {
          std::memcpy(out, scanline.data(), kept_width * 4);
        } else {
          for (int x = first; x < wanted_.width; x += step) std::memcpy(&out[x], scanline.data() + std::size_t(x) * 4, 4);
        }
        if (!interlaced) sink.Take(y, Row(std::span<const Rgba8>(row).first(kept_width)));
      }
      if (status == SPNG_EOI) break;
    }
    // The chunks after the picture, up to IEND: a file cut short there fails too.
    Check(spng_decode_chunks(ctx));
    if (stream_->order().fault() != nullptr) throw PictureFormatError::NotValid(name_, "PNG", stream_->order().fault());
    if (interlaced) {
      held.resize(kept_width * std::size_t(wanted_.height), Rgba8{0, 0, 0, 0});
      for (int y = 0; y < wanted_.height; ++y) {
        sink.Take(y, Row(std::span<const Rgba8>(held).subspan(std::size_t(y) * kept_width, kept_width)));
      }
    }
  }

 private:
  // The rows by the fast way, all of the picture decoded before the first is given;
  // false, having given none, when the file is left to the library.
  bool GiveWhole(RowSink& sink) {
    ReserveMemory(file_bytes_);
    std::vector<std::uint8_t> bytes;
    if (!stream_->ReadWhole(file_bytes_, bytes)) return false;
    PngEmptyExif::Rename(bytes);
    PngWholeStream whole;
    if (!whole.Decode(std::span<std::uint8_t>(bytes), ihdr_)) return false;
    bytes = {};
    // An opaque picture's rows go without their alpha, as words where words are enough:
    // the stage that lays alpha over the background passes them by.
    const std::size_t width = std::size_t(wanted_.width);
    if (whole.opaque() && wanted_.words_enough) {
      std::vector<std::uint16_t> words(width);
      for (int y = 0; y < wanted_.height; ++y) {
        whole.Words(y, wanted_.width, words.data());
        sink.Take(y, Row(std::span<const std::uint16_t>(words)));
      }
    } else if (whole.opaque()) {
      std::vector<TColor> colors(width);
      for (int y = 0; y < wanted_.height; ++y) {
        whole.Colors(y, wanted_.width, colors.data());
        sink.Take(y, Row(std::span<const TColor>(colors)));
      }
    } else {
      std::vector<Rgba8> row(width);
      for (int y = 0; y < wanted_.height; ++y) {
        whole.Row(y, wanted_.width, row.data());
        sink.Take(y, Row(std::span<const Rgba8>(row)));
      }
    }
    return true;
  }

  void Check(int error) const {
    if (error == 0) return;
    if (stream_ && stream_->failed()) throw StreamReadError();
    throw PictureFormatError::NotValid(name_, "PNG", spng_strerror(error));
  }

  std::string name_;
  PngDecoding decoding_;
  FileDescriptor file_;
  std::size_t file_bytes_ = 0;
  std::optional<PngFileStream> stream_;
  SpngContext png_;
  spng_ihdr ihdr_{};
  Wanted wanted_;
};

}  // namespace

std::unique_ptr<RowReader> PngRows(const std::string& name, PngDecoding decoding) {
  return std::make_unique<PngFileRows>(name, decoding);
}

}  // namespace kelvane
