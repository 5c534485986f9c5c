#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "bitmap.h"
#include "bmp_file_handle.h"
#include "bmp_header.h"
#include "bmp_pixels.h"
#include "errors.h"

namespace kelvane {

namespace {

// The whole content of a regular file. A folder or other non-file cannot be opened as
// a picture, although Linux lets open() succeed on some of them.
std::vector<std::uint8_t> ReadWholeFile(const std::string& name) {
  BmpFileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw StreamReadError();
    if (n == 0) break;  // the file shrank since fstat
    done += std::size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

void Bitmap::LoadFromFile(const std::string& name) {
  try {
    LoadFromBytes(ReadWholeFile(name));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

void Bitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  const BmpHeader header = ParseBmpHeader(bytes);
  if (header.empty) {
    width_ = height_ = 0;
    pixels_.clear();
    return;
  }
  // The header's limits keep this at most kMaxPixels colour values.
  std::vector<TColor> pixels;
  try {
    pixels.assign(std::size_t(header.width) * std::size_t(header.height), 0);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  DecodeBmpPixels(header, pixels);
  width_ = header.width;
  height_ = header.height;
  pixels_.swap(pixels);
}

}  // namespace kelvane
