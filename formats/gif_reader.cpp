#include "gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// No colour value: see DecodeGifRgba.
constexpr TColor kTransparentMark = 0xFF000000;

}  // namespace

FullPicture DecodeGif(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  if (bytes.empty()) throw PictureFormatError::NotValid(name, "GIF", "the file is empty");
  MemoryInput input{bytes};
  int error = 0;
  GifDecoder decoder(DGifOpen(&input, ReadFromMemory, &error));
  GifFileType* gif = decoder.get();
  auto fail = [&](int code) {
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
  TColor colours[256] = {};
  for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
    const GifColorType& c = map->Colors[i];
    colours[i] = RGB(c.Red, c.Green, c.Blue);
  }
  if (transparent >= 0) colours[transparent] = background;

  // Each LZW code (3 bits at the least) gives at most 4096 pixels, and the screen
  // above the frame costs no data; an interlaced frame's first pass reaches 8 times as
  // far down.
  const std::int64_t frame_rows =
      (std::int64_t(bytes.size()) * 8 / 3 * 4096 / std::max(frame.Width, 1) + 1) * (frame.Interlace ? 8 : 1);
  PictureRows rows(int(width), int(height), background, std::min(frame.Top + frame_rows, height) * width);
  std::vector<GifPixelType> line(std::size_t(std::max(frame.Width, 1)));
  auto read_row = [&](int y) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) throw fail(gif->Error);
    TColor* row = rows.Row(frame.Top + y) + frame.Left;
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

RgbaPicture DecodeGifRgba(std::span<const std::uint8_t> bytes, const std::string& name) {
  // A colour value leaves its top byte 0: decoded over one with it set, the pixels of
  // the transparent index and the screen outside the frame are told apart.
  const FullPicture marked = DecodeGif(bytes, name, kTransparentMark);
  RgbaPicture picture;
  picture.width = marked.width;
  picture.height = marked.height;
  picture.pixels.reserve(marked.pixels.size());
  for (const TColor c : marked.pixels) {
    picture.pixels.push_back(c == kTransparentMark ? Rgba8{0, 0, 0, 0} : Rgba8{RedOf(c), GreenOf(c), BlueOf(c), 255});
  }
  return picture;
}

RgbaPicture ReadGifRgba(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeGifRgba(bytes, name);
}

FullPicture ReadGif(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeGif(bytes, name, background);
}

}  // namespace kelvane
