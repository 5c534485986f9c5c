#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "bitmap.h"
#include "bmp_file_handle.h"
#include "bmp_header.h"
#include "bmp_pixels.h"
#include "bmp_scratch.h"
#include "errors.h"

namespace kelvane {

namespace {

struct ReaderScratch {};

// Reads the whole content of a regular file into bytes. A folder or other non-file
// cannot be opened as a picture, although Linux lets open() succeed on some of them.
void ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
  BmpFileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  bytes.resize(std::size_t(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw StreamReadError();
    if (n == 0) break;  // the file shrank since fstat
    done += std::size_t(n);
  }
  bytes.resize(done);
}

}  // namespace

void Bitmap::LoadFromFile(const std::string& name) {
  try {
    BmpScratch file = BmpScratch::Take<ReaderScratch>();
    ReadWholeFile(name, file.bytes());
    LoadFromBytes(file.bytes());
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
