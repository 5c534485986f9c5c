#include "webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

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

// Decodes bytes and hands made the decoded RGBA samples, width * height * 4 bytes, once
// the whole file has decoded.
template <class Made>
auto DecodeWebpSamples(std::span<const std::uint8_t> bytes, const std::string& name, Made made) {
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
  return made(decoded, width, height);
}

}  // namespace

FullPicture DecodeWebp(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  return DecodeWebpSamples(bytes, name, [background](const std::uint8_t* decoded, int width, int height) {
    const std::size_t size = std::size_t(width) * std::size_t(height);
    FullPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t* c = decoded + 4 * i;
      picture.pixels.push_back(Composite(c[0], c[1], c[2], c[3], background));
    }
    return picture;
  });
}

RgbaPicture DecodeWebpRgba(std::span<const std::uint8_t> bytes, const std::string& name) {
  return DecodeWebpSamples(bytes, name, [](const std::uint8_t* decoded, int width, int height) {
    const std::size_t size = std::size_t(width) * std::size_t(height);
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size);
    std::memcpy(picture.pixels.data(), decoded, size * sizeof(Rgba8));
    return picture;
  });
}

FullPicture ReadWebp(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeWebp(bytes, name, background);
}

RgbaPicture ReadWebpRgba(const std::string& name) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeWebpRgba(bytes, name);
}

}  // namespace kelvane
