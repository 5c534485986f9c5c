#include "png_writer.h"

#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <cstring>
#include <new>

#include "errors.h"
#include "file_descriptor.h"

namespace kelvane {

namespace {

class SpngEncoder {
 public:
  SpngEncoder() : ctx_(spng_ctx_new(SPNG_CTX_ENCODER)) {
    if (ctx_ == nullptr) throw std::bad_alloc();
  }
  ~SpngEncoder() { spng_ctx_free(ctx_); }
  SpngEncoder(const SpngEncoder&) = delete;
  SpngEncoder& operator=(const SpngEncoder&) = delete;
  spng_ctx* get() const { return ctx_; }

 private:
  spng_ctx* ctx_;
};

// The encoder's output goes straight into the caller's vector.
int AppendBytes(spng_ctx*, void* user, void* data, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    out->insert(out->end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return SPNG_IO_ERROR;
  }
  return 0;
}

[[noreturn]] void EncodeFailed(int error) { throw Error(std::string("PNG encoding failed: ") + spng_strerror(error)); }

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kSoftwareKeyword[] = "Software";

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

namespace {

// The PNG file of a picture of width x height, 8 bits a channel, 3 (RGB) or 4 (RGBA)
// channels, whose row y fill_row puts into its argument.
template <class FillRow>
std::vector<std::uint8_t> EncodeRows(int width, int height, int channels, FillRow fill_row) {
  if (width <= 0 || height <= 0) throw Error("An empty picture cannot be written as PNG");
  std::vector<std::uint8_t> out;
  SpngEncoder png;
  spng_ctx* ctx = png.get();
  if (int e = spng_set_png_stream(ctx, AppendBytes, &out)) EncodeFailed(e);
  spng_ihdr ihdr{};
  ihdr.width = std::uint32_t(width);
  ihdr.height = std::uint32_t(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  if (int e = spng_set_ihdr(ctx, &ihdr)) EncodeFailed(e);
  // The mark by which a later run knows the file for its own output, which it may
  // replace, and not a picture someone made elsewhere.
  spng_text software{};
  std::memcpy(software.keyword, kSoftwareKeyword, sizeof kSoftwareKeyword);
  software.type = SPNG_TEXT;
  std::string text(kPngSoftware);
  software.length = text.size();
  software.text = text.data();
  if (int e = spng_set_text(ctx, &software, 1)) EncodeFailed(e);
  // Rows are given one at a time, so memory holds one row and the file.
  if (int e = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
    EncodeFailed(e);
  }
  std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(channels));
  for (int y = 0; y < height; ++y) {
    fill_row(y, row);
    const int status = spng_encode_row(ctx, row.data(), row.size());
    if (status != 0 && status != SPNG_EOI) EncodeFailed(status);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const FullPicture& picture) {
  return EncodeRows(picture.width, picture.height, 3, [&](int y, std::vector<std::uint8_t>& row) {
    for (int x = 0; x < picture.width; ++x) {
      const TColor c = picture.At(x, y);
      row[std::size_t(x) * 3] = RedOf(c);
      row[std::size_t(x) * 3 + 1] = GreenOf(c);
      row[std::size_t(x) * 3 + 2] = BlueOf(c);
    }
  });
}

std::vector<std::uint8_t> EncodePng(const RgbaPicture& picture) {
  const bool opaque =
      std::all_of(picture.pixels.begin(), picture.pixels.end(), [](const Rgba8& p) { return p.a == 255; });
  const int channels = opaque ? 3 : 4;
  return EncodeRows(picture.width, picture.height, channels, [&](int y, std::vector<std::uint8_t>& row) {
    std::uint8_t* out = row.data();
    for (const Rgba8& p : picture.Row(y)) {
      *out++ = p.r;
      *out++ = p.g;
      *out++ = p.b;
      if (!opaque) *out++ = p.a;
    }
  });
}

namespace {

void WritePngBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.ok()) throw FileCreateError(name);
  // Only a regular file is removed after a failed write: a device such as /dev/full
  // is not ours to remove.
  struct stat st {};
  const bool regular = ::fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode);
  // The cause goes with the failure, so that a full disk or a file-size limit is told as
  // the other writers tell it; a write that puts nothing without a reason is a full disk.
  const Transfer written = WriteAll(file.fd(), bytes);
  const bool whole = written.bytes == bytes.size();
  int err = whole || written.error != 0 ? written.error : ENOSPC;
  if (!file.Close() && err == 0) err = errno;
  if (err != 0 || !whole) {
    if (regular) ::unlink(name.c_str());
    throw StreamWriteError(err);
  }
}

}  // namespace

void WritePng(const FullPicture& picture, const std::string& name) { WritePngBytes(EncodePng(picture), name); }

void WritePng(const RgbaPicture& picture, const std::string& name) { WritePngBytes(EncodePng(picture), name); }

bool IsKelvanePng(std::span<const std::uint8_t> head) {
  if (head.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) {
    return false;
  }
  // Chunks: a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The mark is
  // written before the picture data, so the search ends at the first IDAT.
  std::size_t at = sizeof kSignature;
  while (head.size() - at >= 8) {
    const std::uint32_t length = BigEndian32(&head[at]);
    const std::string_view type(reinterpret_cast<const char*>(&head[at + 4]), 4);
    if (type == "IDAT" || length > head.size() - at - 8 || head.size() - at - 8 - length < 4) return false;
    if (type == "tEXt") {
      const std::string_view data(reinterpret_cast<const char*>(&head[at + 8]), length);
      const std::string_view keyword(kSoftwareKeyword, sizeof kSoftwareKeyword);  // with its NUL
      if (data.starts_with(keyword) && data.substr(keyword.size()) == kPngSoftware) return true;
    }
    at += 8 + std::size_t(length) + 4;
  }
  return false;
}

}  // namespace kelvane
