#include "bmp_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "bitmap.h"
#include "bmp_scratch.h"
#include "errors.h"
#include "file_descriptor.h"

namespace kelvane {

namespace {

struct ReaderScratch {};

// Keeps a whole picture in memory taken with calloc: a large block comes straight from
// the system as zero pages, so the rows that the data never reaches cost nothing.
class CallocPicture : public BmpRowSink {
 public:
  Window Start(int width, int height) override {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (count > 0) {
      pixels_.reset(static_cast<TColor*>(std::calloc(count, sizeof(TColor))));
      if (!pixels_) throw OutOfResources();
    }
    width_ = width;
    height_ = height;
    return {width, height};
  }
  TColor* Row(int y) override { return pixels_.get() + std::size_t(y) * std::size_t(width_); }

  int width_ = 0;
  int height_ = 0;
  Bitmap::Pixels pixels_;
};

}  // namespace

bool ReadBmpFile(const std::string& name, BmpRowSink& sink) {
  try {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
    BmpScratch buffer = BmpScratch::Take<ReaderScratch>();
    BmpInput input(file.fd(), std::uint64_t(st.st_size), buffer.bytes());
    return DecodeBmp(input, sink);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

void Bitmap::LoadFromFile(const std::string& name) {
  CallocPicture picture;
  const bool cut_short = ReadBmpFile(name, picture);
  Take(picture.width_, picture.height_, std::move(picture.pixels_), cut_short);
}

void Bitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  CallocPicture picture;
  BmpInput input(bytes);
  const bool cut_short = DecodeBmp(input, picture);
  Take(picture.width_, picture.height_, std::move(picture.pixels_), cut_short);
}

}  // namespace kelvane
