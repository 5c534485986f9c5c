#include "webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <vector>

#include "picture_bytes.h"
#include "picture_file_error.h"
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
  WebPAnimDecoder* get() const { return decoder_; }

 private:
  WebPAnimDecoder* decoder_;
};

// The pixels hold RGBA bytes in place; each becomes its colour over the background.
void CompositeInPlace(FullPicture& picture, TColor background) {
  for (TColor& p : picture.pixels) {
    std::uint8_t c[4];
    std::memcpy(c, &p, 4);
    p = Composite(c[0], c[1], c[2], c[3], background);
  }
}

}  // namespace

FullPicture DecodeWebp(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  auto fail = [&](const char* what) { return PictureFileError::NotValid(name, "WebP", what); };
  if (bytes.empty()) throw fail("the file is empty");
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw fail("library version mismatch");
  const VP8StatusCode header = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
  if (header != VP8_STATUS_OK) throw fail(StatusText(header));
  CheckPictureSize(name, "WebP", config.input.width, config.input.height);

  FullPicture picture;
  picture.width = config.input.width;
  picture.height = config.input.height;
  const std::size_t size = std::size_t(picture.width) * std::size_t(picture.height);

  if (config.input.has_animation) {
    // The first frame as shown on the animation's canvas (the demuxer's own
    // composition of its offset and blending; the canvas starts transparent).
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw fail("library version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    AnimationDecoder decoder(WebPAnimDecoderNew(&data, &options));
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (decoder.get() == nullptr || !WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) {
      throw fail("corrupt animation");
    }
    picture.pixels.resize(size);
    std::memcpy(picture.pixels.data(), frame, size * 4);
  } else {
    // The library writes RGBA straight into the picture's memory, four bytes a pixel
    // like the colour values that replace them.
    picture.pixels.resize(size);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
    config.output.u.RGBA.stride = picture.width * 4;
    config.output.u.RGBA.size = size * 4;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) throw fail(StatusText(status));
  }
  CompositeInPlace(picture, background);
  return picture;
}

FullPicture ReadWebp(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeWebp(bytes, name, background);
}

}  // namespace kelvane
