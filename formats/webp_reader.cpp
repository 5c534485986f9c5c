#include "webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "memory_budget.h"
#include "picture_bytes.h"
#include "picture_format_error.h"
#include "picture_rows.h"

namespace kelvane {

namespace {

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "corrupt data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends early";
    default: return "unknown error";
  }
}

class AnimationDecoder {
 public:
  explicit AnimationDecoder(WebPAnimDecoder* decoder) : decoder_(decoder) {}
  ~AnimationDecoder() {
    if (decoder_ != nullptr) WebPAnimDecoderDelete(decoder_);
  }
  AnimationDecoder(const AnimationDecoder&) = delete;
  AnimationDecoder& operator=(const AnimationDecoder&) = delete;
  AnimationDecoder& operator=(AnimationDecoder&& other) noexcept {
    std::swap(decoder_, other.decoder_);
    return *this;
  }
  WebPAnimDecoder* get() const { return decoder_; }

 private:
  WebPAnimDecoder* decoder_;
};

// Memory for the library's RGBA output, taken with malloc and never filled by us.
class RgbaBuffer {
 public:
  explicit RgbaBuffer(std::size_t pixels) : bytes_(static_cast<std::uint8_t*>(std::malloc(pixels * 4))) {}
  ~RgbaBuffer() { std::free(bytes_); }
  RgbaBuffer(const RgbaBuffer&) = delete;
  RgbaBuffer& operator=(const RgbaBuffer&) = delete;
  std::uint8_t* get() const { return bytes_; }

 private:
  std::uint8_t* bytes_;
};

// The file's RIFF data: "RIFF", its size in 32 bits little-endian, then that many bytes;
// the whole file when it does not start so, which the decoder then refuses.
std::vector<std::uint8_t> ReadRiffData(const std::string& name) {
  const PictureFile file(name);
  const std::vector<std::uint8_t> head = file.Read(0, 12);
  std::uint64_t needed = file.size();
  if (head.size() == 12 && std::memcmp(head.data(), "RIFF", 4) == 0) {
    const std::uint32_t declared =
        std::uint32_t(head[4]) | std::uint32_t(head[5]) << 8 | std::uint32_t(head[6]) << 16 | std::uint32_t(head[7]) << 24;
    needed = std::min(needed, 8 + std::uint64_t(declared));
  }
  if (needed > kMaxWebpFileBytes) {
    throw PictureFormatError(name, "its WebP data of " + std::to_string(needed) + " bytes is more than the " +
                                       std::to_string(kMaxWebpFileBytes) + " bytes read of a WebP file");
  }
  ReserveMemory(needed);
  return file.Read(0, std::size_t(needed));
}

}  // namespace

RgbaPicture DecodeWebpRgba(std::span<const std::uint8_t> bytes, const std::string& name) {
  auto fail = [&](const char* what) { return PictureFormatError::NotValid(name, "WebP", what); };
  if (bytes.empty()) throw fail("the file is empty");
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw fail("library version mismatch");
  const VP8StatusCode header = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
  if (header != VP8_STATUS_OK) throw fail(StatusText(header));
  CheckPictureSize(name, "WebP", config.input.width, config.input.height);

  const int width = config.input.width;
  const int height = config.input.height;
  const std::size_t size = std::size_t(width) * std::size_t(height);
  ReserveMemory(size * (4 + sizeof(TColor)));
  // The library writes RGBA into memory taken, not filled: the system gives it pages
  // only as rows are written, so a few bytes that claim a large picture and fail early
  // cost little. The picture is made from it once the whole file has decoded.
  RgbaBuffer rgba(config.input.has_animation ? 0 : size);
  const std::uint8_t* decoded = nullptr;
  AnimationDecoder animation(nullptr);
  if (config.input.has_animation) {
    // The first frame as shown on the animation's canvas (the demuxer's own
    // composition of its offset and blending; the canvas starts transparent).
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw fail("library version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    animation = AnimationDecoder(WebPAnimDecoderNew(&data, &options));
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (animation.get() == nullptr || !WebPAnimDecoderGetNext(animation.get(), &frame, &timestamp)) {
      throw fail("corrupt animation");
    }
    decoded = frame;
  } else {
    if (rgba.get() == nullptr) throw std::bad_alloc();
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.get();
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = size * 4;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) throw fail(StatusText(status));
    decoded = rgba.get();
  }
  RgbaPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size);
  std::memcpy(picture.pixels.data(), decoded, 4 * size);
  return picture;
}

FullPicture DecodeWebp(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  const RgbaPicture rgba = DecodeWebpRgba(bytes, name);
  FullPicture picture;
  picture.width = rgba.width;
  picture.height = rgba.height;
  picture.pixels.reserve(rgba.pixels.size());
  for (const Rgba8& p : rgba.pixels) picture.pixels.push_back(Composite(p.r, p.g, p.b, p.a, background));
  return picture;
}

RgbaPicture ReadWebpRgba(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadRiffData(name);
  return DecodeWebpRgba(bytes, name);
}

FullPicture ReadWebp(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadRiffData(name);
  return DecodeWebp(bytes, name, background);
}

}  // namespace kelvane
