#include "gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "errors.h"
#include "picture_bytes.h"
#include "picture_format_error.h"
#include "picture_rows.h"

namespace kelvane {

namespace {

// The rows of an interlaced picture come in four passes: every eighth row from row 0,
// every eighth from row 4, every fourth from row 2, every second from row 1.
constexpr int kPassFirstRow[4] = {0, 4, 2, 1};
constexpr int kPassRowStep[4] = {8, 8, 4, 2};

struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// giflib's read callback: as many of the wanted bytes as remain. Fewer than wanted is
// how the library learns that the file ends early.
int ReadFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t n = std::min(std::size_t(wanted), input->bytes.size() - input->at);
  std::memcpy(into, input->bytes.data() + input->at, n);
  input->at += n;
  return int(n);
}

// The file read as giflib asks for it, a buffer at a time: the decoder stops after the
// first picture, so that what follows it, however long, is never read.
class FileInput {
 public:
  explicit FileInput(const std::string& name) : file_(name) {}
  std::uint64_t size() const { return file_.size(); }
  // Reading failed: what the decoder then says of the file is not its fault.
  bool failed() const { return failed_; }

  static int Read(GifFileType* gif, GifByteType* into, int wanted) {
    return static_cast<FileInput*>(gif->UserData)->Read(into, std::size_t(std::max(wanted, 0)));
  }

 private:
  int Read(GifByteType* into, std::size_t wanted) {
    std::size_t given = 0;
    while (given < wanted) {
      if (at_ == buffer_.size()) {
        if (failed_) break;
        try {
          buffer_ = file_.Read(offset_, kBufferBytes);
        } catch (const StreamReadError&) {
          failed_ = true;
          buffer_.clear();
        }
        offset_ += buffer_.size();
        at_ = 0;
        if (buffer_.empty()) break;
      }
      const std::size_t n = std::min(wanted - given, buffer_.size() - at_);
      std::memcpy(into + given, buffer_.data() + at_, n);
      at_ += n;
      given += n;
    }
    return int(given);
  }

  static constexpr std::size_t kBufferBytes = 64 * 1024;
  PictureFile file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::uint64_t offset_ = 0;  // the file's byte after the buffer's last
  bool failed_ = false;
};

class GifDecoder {
 public:
  explicit GifDecoder(GifFileType* gif) : gif_(gif) {}
  ~GifDecoder() {
    int ignored = 0;
    if (gif_ != nullptr) DGifCloseFile(gif_, &ignored);
  }
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;
  GifFileType* get() const { return gif_; }

 private:
  GifFileType* gif_;
};

// The transparent colour index a Graphic Control Extension sets, or -1: its first data
// byte holds the flag in bit 0, its fourth the index.
int TransparentIndex(const GifByteType* block, int current) {
  if (block == nullptr || block[0] < 4) return current;
  return (block[1] & 1) ? block[4] : -1;
}

// The first picture of the file on its logical screen, as Picture: the screen outside
// it, and pixels of the transparent index, are clear; a colour of the table is
// opaque(c).
// The file's bytes come from read with input, file_bytes of them; read_failed tells
// when a failure to read them ended the decoding.
template <class Picture, class Opaque, class ReadFailed>
Picture DecodeGifAs(InputFunc read, void* input, std::uint64_t file_bytes, ReadFailed read_failed,
                    const std::string& name, typename BasicPictureRows<Picture>::Pixel clear, Opaque opaque) {
  using Pixel = typename BasicPictureRows<Picture>::Pixel;
  if (file_bytes == 0) throw PictureFormatError::NotValid(name, "GIF", "the file is empty");
  int error = 0;
  GifDecoder decoder(DGifOpen(input, read, &error));
  GifFileType* gif = decoder.get();
  auto fail = [&](int code) {
    if (read_failed()) throw StreamReadError();
    const char* text = GifErrorString(code);
    return PictureFormatError::NotValid(name, "GIF", text != nullptr ? text : "unknown error");
  };
  if (gif == nullptr) throw fail(error);

  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) throw fail(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) throw PictureFormatError::NotValid(name, "GIF", "no picture in the file");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw fail(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(block, transparent);
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw fail(gif->Error);
      }
      continue;
    }
    if (record == IMAGE_DESC_RECORD_TYPE) break;
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) throw fail(gif->Error);

  // The picture is the logical screen, grown (as browsers and Pillow do) when the first
  // frame reaches beyond it; the screen outside the frame shows the background.
  const GifImageDesc& frame = gif->Image;
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height);
  CheckPictureSize(name, "GIF", width, height);
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr) throw PictureFormatError::NotValid(name, "GIF", "no colour table");

  // Indexes beyond the colour table (the file's fault) show black.
  Pixel colours[256];
  std::fill(std::begin(colours), std::end(colours), opaque(GifColorType{0, 0, 0}));
  for (int i = 0; i < std::min(map->ColorCount, 256); ++i) colours[i] = opaque(map->Colors[i]);
  if (transparent >= 0) colours[transparent] = clear;

  // Each LZW code (3 bits at the least) gives at most 4096 pixels, and the screen
  // above the frame costs no data; an interlaced frame's first pass reaches 8 times as
  // far down.
  const std::int64_t data_bytes = std::int64_t(std::min<std::uint64_t>(file_bytes, std::uint64_t(1) << 40));
  const std::int64_t frame_rows =
      (data_bytes * 8 / 3 * 4096 / std::max(frame.Width, 1) + 1) * (frame.Interlace ? 8 : 1);
  BasicPictureRows<Picture> rows(int(width), int(height), clear, std::min(frame.Top + frame_rows, height) * width);
  std::vector<GifPixelType> line(std::size_t(std::max(frame.Width, 1)));
  auto read_row = [&](int y) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) throw fail(gif->Error);
    Pixel* row = rows.Row(frame.Top + y) + frame.Left;
    for (int x = 0; x < frame.Width; ++x) row[x] = colours[line[std::size_t(x)]];
  };
  if (frame.Width > 0) {
    if (frame.Interlace) {
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kPassFirstRow[pass]; y < frame.Height; y += kPassRowStep[pass]) read_row(y);
      }
    } else {
      for (int y = 0; y < frame.Height; ++y) read_row(y);
    }
  }
  return rows.Finish();
}

TColor OpaqueColor(const GifColorType& c) { return RGB(c.Red, c.Green, c.Blue); }
Rgba8 OpaqueRgba(const GifColorType& c) { return Rgba8{c.Red, c.Green, c.Blue, 255}; }

template <class Picture, class Opaque>
Picture DecodeGifBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                       typename BasicPictureRows<Picture>::Pixel clear, Opaque opaque) {
  MemoryInput input{bytes};
  return DecodeGifAs<Picture>(ReadFromMemory, &input, bytes.size(), [] { return false; }, name, clear, opaque);
}

template <class Picture, class Opaque>
Picture ReadGifFile(const std::string& name, typename BasicPictureRows<Picture>::Pixel clear, Opaque opaque) {
  FileInput input(name);
  return DecodeGifAs<Picture>(FileInput::Read, &input, input.size(), [&] { return input.failed(); }, name, clear,
                              opaque);
}

}  // namespace

FullPicture DecodeGif(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  return DecodeGifBytes<FullPicture>(bytes, name, background, OpaqueColor);
}

RgbaPicture DecodeGifRgba(std::span<const std::uint8_t> bytes, const std::string& name) {
  return DecodeGifBytes<RgbaPicture>(bytes, name, Rgba8{0, 0, 0, 0}, OpaqueRgba);
}

RgbaPicture ReadGifRgba(const std::string& name) { return ReadGifFile<RgbaPicture>(name, Rgba8{0, 0, 0, 0}, OpaqueRgba); }

FullPicture ReadGif(const std::string& name, TColor background) {
  return ReadGifFile<FullPicture>(name, background, OpaqueColor);
}

}  // namespace kelvane
