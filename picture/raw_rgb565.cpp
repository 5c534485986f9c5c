/*
 * Writes and reads raw files of RGB565 words. The writer copies the picture's words in fixed
 * chunks, swaps each chunk's bytes when the file's order differs from the CPU's, and writes the
 * chunks through ByteOutputFile before finishing it. Reading goes through RawRgb565Rows. Its
 * constructor opens the file and checks its type, the width, and the height that the file's size
 * gives, all before any pixel memory is reserved. Read then fills whole rows and puts them in the
 * CPU's order, and ReadRawRgb565 reads every row with a single call.
 */
#include "raw_rgb565.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>

#include "byte_output_file.h"
#include "file_descriptor.h"
#include "memory_budget.h"
#include "picture_file_error.h"
#include "rgb565_rows.h"

namespace kelvane {

namespace {

constexpr auto kRead = PictureFileError::Action::Read;

// Words are converted in pieces of this many on their way out, so that the writer
// holds no second copy of a large picture.
constexpr std::size_t kChunkWords = 32 * 1024;

// True when a file in order holds its words as this CPU does.
bool NativeOrder(ByteOrder order) {
  // Both sides test for little-endian. A Big file on a little-endian CPU gives false, so its words
  // are swapped.
  return (order == ByteOrder::Little) == (std::endian::native == std::endian::little);
}

}  // namespace

void WriteRawRgb565(const Rgb565Picture& picture, const std::string& path, ByteOrder order) {
  if (!HoldsItsSize(picture)) throw SizeMismatch(path, picture.width, picture.height, picture.words.size());
  ByteOutputFile file(path);
  // The chunk is on the stack: 32768 words, 64 KiB.
  std::array<std::uint16_t, kChunkWords> chunk;
  const std::span<const std::uint16_t> words = picture.words;
  for (std::size_t at = 0; at < words.size(); at += chunk.size()) {
    const std::size_t n = std::min(chunk.size(), words.size() - at);
    std::copy_n(words.begin() + std::ptrdiff_t(at), n, chunk.begin());
    // In the last chunk only the first n words are new, so only those n are swapped and written.
    if (!NativeOrder(order)) SwapWordBytes(std::span(chunk).first(n));
    file.Write(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), 2 * n));
  }
  file.Finish();
}

RawRgb565Rows::RawRgb565Rows(const std::string& path, int width, ByteOrder order, PartRow part_row)
    : path_(path), order_(order), width_(width) {
  // No waiting on open: a FIFO without a writer would otherwise hold the reader.
  input_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!input_.ok()) throw SystemFailure(kRead, path, errno);
  struct stat st {};
  if (::fstat(input_.fd(), &st) != 0) throw SystemFailure(kRead, path, errno);
  if (S_ISDIR(st.st_mode)) throw PictureFileError(kRead, path, "it is a folder");
  if (!S_ISREG(st.st_mode)) throw PictureFileError(kRead, path, "it is not a regular file");
  // The width is checked only after the file's type has passed.
  if (width < 1 || width > kMaxPictureSide) {
    throw PictureFileError(kRead, path,
                           "a row of " + std::to_string(width) + " pixels is outside 1 to " +
                               std::to_string(kMaxPictureSide));
  }

  const std::int64_t size = st.st_size;
  const std::int64_t row_bytes = 2 * std::int64_t(width);
  // With LeftOut only an odd byte count fails. Trailing whole words that make up less than a row
  // are dropped by the division below.
  if (part_row == PartRow::LeftOut && size % 2 != 0) {
    throw PictureFileError(kRead, path,
                           "its " + std::to_string(size) + " bytes are not a whole number of 2-byte words");
  }
  // With width 100, a row is 200 bytes. A 1000-byte file gives height 5. A 1050-byte file fails
  // here, but with LeftOut it gives height 5 and its last 50 bytes are never read.
  if (part_row == PartRow::Refused && size % row_bytes != 0) {
    throw PictureFileError(kRead, path,
                           "its " + std::to_string(size) + " bytes are not a whole number of rows of " +
                               std::to_string(width) + " pixels (" + std::to_string(row_bytes) + " bytes each)");
  }
  const std::int64_t height = size / row_bytes;
  if (height > kMaxPictureSide) {
    throw PictureFileError(kRead, path,
                           "rows of " + std::to_string(width) + " pixels make it " + std::to_string(height) +
                               " rows high, more than " + std::to_string(kMaxPictureSide));
  }
  // Both factors are at most kMaxPictureSide here, so the 64-bit product cannot overflow.
  if (height * width > kMaxPicturePixels) {
    throw PictureFileError(kRead, path,
                           "rows of " + std::to_string(width) + " pixels make it " + std::to_string(width) + " x " +
                               std::to_string(height) + ", more than " + std::to_string(kMaxPicturePixels) + " pixels");
  }
  height_ = int(height);
}

void RawRgb565Rows::Read(std::span<std::uint16_t> words) {
  // The words' storage is filled byte for byte, so the number of rows read follows from
  // words.size().
  const std::span bytes(reinterpret_cast<std::uint8_t*>(words.data()), words.size_bytes());
  const Transfer read = ReadAll(input_.fd(), bytes);
  if (read.error != 0) throw SystemFailure(kRead, path_, read.error);
  // The size was checked at opening, so a short read means the file shrank in between.
  if (read.bytes != bytes.size()) throw PictureFileError(kRead, path_, "it became shorter while it was read");
  if (!NativeOrder(order_)) SwapWordBytes(words);
}

Rgb565Picture ReadRawRgb565(const std::string& path, int width, ByteOrder order, PartRow part_row) {
  RawRgb565Rows rows(path, width, order, part_row);
  Rgb565Picture picture;
  picture.width = rows.width();
  picture.height = rows.height();
  // Reserved against the memory budget before the vector takes any memory.
  ReserveMemory(std::uint64_t(picture.height) * std::uint64_t(picture.width) * sizeof(std::uint16_t));
  picture.words.resize(std::size_t(picture.height) * std::size_t(picture.width));
  // A single Read covers every row of the file.
  rows.Read(picture.words);
  return picture;
}

}  // namespace kelvane
