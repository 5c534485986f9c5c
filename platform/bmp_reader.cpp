#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The file header, whose first two bytes say whether the file is a BMP at all.
constexpr std::size_t kFileHeaderBytes = 14;
// The most of a file that a picture within the limits can use: room for the headers,
// masks and colour table, and at most four bytes for each pixel, stored or run-length
// coded. A longer file is read only that far, so a huge file costs no more memory than
// the largest picture would.
constexpr std::uint64_t kMaxUsefulBytes =
    (std::uint64_t(1) << 20) + 4 * std::uint64_t(Bitmap::kMaxPixels) + 2 * std::uint64_t(Bitmap::kMaxDimension);

// Reads up to count bytes into into; returns how many there were.
std::size_t ReadUpTo(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, into + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw StreamReadError();
    if (n == 0) break;  // the file shrank since fstat
    done += std::size_t(n);
  }
  return done;
}

// Reads the part of a regular file that a picture can use into bytes. A folder or other
// non-file cannot be opened as a picture, although Linux lets open() succeed on some of
// them. A file that does not begin with "BM" is refused after its first 14 bytes.
void ReadPictureFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
  BmpFileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  const auto size = std::size_t(std::min<std::uint64_t>(std::uint64_t(st.st_size), kMaxUsefulBytes));
  bytes.resize(std::min(size, kFileHeaderBytes));
  std::size_t done = ReadUpTo(file.fd(), bytes.data(), bytes.size());
  if (done == kFileHeaderBytes && (bytes[0] != 'B' || bytes[1] != 'M')) throw InvalidGraphic();
  bytes.resize(size);
  done += ReadUpTo(file.fd(), bytes.data() + done, bytes.size() - done);
  bytes.resize(done);
}

}  // namespace

void Bitmap::LoadFromFile(const std::string& name) {
  try {
    BmpScratch file = BmpScratch::Take<ReaderScratch>();
    ReadPictureFile(name, file.bytes());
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
