#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>

#include "bitmap.h"
#include "bmp_scratch.h"
#include "bmp_writer.h"
#include "errors.h"
#include "file_descriptor.h"

namespace kelvane {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
static_assert(kFileHeaderSize + kInfoHeaderSize == kBmpHeadersSize);
constexpr std::uint16_t kBitsPerPixel = 24;

void PutU16(std::uint8_t*& p, std::uint16_t v) {
  *p++ = std::uint8_t(v);
  *p++ = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t*& p, std::uint32_t v) {
  PutU16(p, std::uint16_t(v));
  PutU16(p, std::uint16_t(v >> 16));
}

struct WriterScratch {};

// Puts the file's bytes into bytes: nothing at all for an empty picture.
void EncodeBmp(int width, int height, const TColor* pixels, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (width == 0 || height == 0) return;
  const std::uint64_t stride = Bmp24Stride(width);
  const std::uint64_t file_size = Bmp24FileSize(width, height);
  // A bitmap this large could not have been filled in memory; the check keeps the
  // 32-bit size fields honest all the same.
  if (file_size > std::numeric_limits<std::uint32_t>::max()) throw InvalidGraphic();

  try {
    bytes.resize(std::size_t(file_size));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  std::uint8_t* p = bytes.data();
  PutBmp24Headers(width, height, p);
  p += kBmpHeadersSize;

  // Rows bottom to top, pixels blue, green, red; the padding bytes are already 0.
  for (int y = height - 1; y >= 0; --y) {
    const TColor* row = pixels + std::size_t(y) * std::size_t(width);
    std::uint8_t* out = p;
    for (int x = 0; x < width; ++x) {
      *out++ = BlueOf(row[x]);
      *out++ = GreenOf(row[x]);
      *out++ = RedOf(row[x]);
    }
    p += stride;
  }
}

}  // namespace

void PutBmp24Headers(int width, int height, std::uint8_t* p) {
  const std::uint64_t file_size = Bmp24FileSize(width, height);
  // BITMAPFILEHEADER
  *p++ = 'B';
  *p++ = 'M';
  PutU32(p, std::uint32_t(file_size));
  PutU16(p, 0);  // reserved
  PutU16(p, 0);  // reserved
  PutU32(p, kFileHeaderSize + kInfoHeaderSize);  // offset of the pixel data
  // BITMAPINFOHEADER
  PutU32(p, kInfoHeaderSize);
  PutU32(p, std::uint32_t(width));
  PutU32(p, std::uint32_t(height));  // positive: bottom row first
  PutU16(p, 1);                      // planes
  PutU16(p, kBitsPerPixel);
  PutU32(p, 0);  // compression: none
  PutU32(p, std::uint32_t(file_size - kBmpHeadersSize));  // image size
  PutU32(p, 0);  // horizontal resolution
  PutU32(p, 0);  // vertical resolution
  PutU32(p, 0);  // colours used: no colour table
  PutU32(p, 0);  // colours important
}

std::vector<std::uint8_t> Bitmap::SaveToBytes() const {
  std::vector<std::uint8_t> bytes;
  EncodeBmp(width_, height_, pixels_.get(), bytes);
  return bytes;
}

void Bitmap::SaveToFile(const std::string& name) const {
  // The bytes are made before the file is touched, so a failure here leaves no file.
  BmpScratch scratch = BmpScratch::Take<WriterScratch>();
  std::vector<std::uint8_t>& bytes = scratch.bytes();
  EncodeBmp(width_, height_, pixels_.get(), bytes);
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.ok()) throw FileCreateError(name, errno);
  const Transfer written = WriteAll(file.fd(), bytes);
  if (written.bytes != bytes.size()) throw StreamWriteError(written.error);
  if (!file.Close()) throw StreamWriteError(errno);
}

}  // namespace kelvane
