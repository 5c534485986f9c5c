#pragma once
// The bytes of a BMP file as the reader takes them: from memory, or from an open file a
// chunk at a time, so that reading a picture costs no more memory than one chunk (or one
// stored row, when that is longer) whatever the file's size. Every read of the file goes
// through here; a short read is either given back short (At, TakeAtMost) or throws
// BmpByteReader::Exhausted (Take, Skip), never filled with zeros.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bmp_byte_reader.h"

namespace kelvane {

class BmpInput {
 public:
  // Bytes read from a file at a time.
  static constexpr std::size_t kChunkBytes = std::size_t(64) << 10;

  // The whole file, already in memory.
  explicit BmpInput(std::span<const std::uint8_t> bytes) : memory_(bytes), end_(bytes.size()) {}
  // An open regular file of size bytes, read through buffer (which the caller may keep
  // between files).
  BmpInput(int fd, std::uint64_t size, std::vector<std::uint8_t>& buffer)
      : fd_(fd), buffer_(&buffer), end_(size) {}
  BmpInput(const BmpInput&) = delete;
  BmpInput& operator=(const BmpInput&) = delete;

  // Where the readable bytes end: the file's size, or less once Limit was called.
  std::uint64_t End() const { return end_; }
  // Nothing at or beyond end is read.
  void Limit(std::uint64_t end) {
    if (end < end_) end_ = end;
  }

  // Up to count bytes from pos, fewer only where the readable bytes end (or the file
  // shrank since it was opened). Valid until the next read. Throws StreamReadError when
  // the system fails to read.
  std::span<const std::uint8_t> At(std::uint64_t pos, std::size_t count);

  // Reading in order from the current position.
  std::uint64_t Position() const { return pos_; }
  void Seek(std::uint64_t pos) { pos_ = pos; }
  std::uint64_t Remaining() const { return pos_ < end_ ? end_ - pos_ : 0; }
  // The next count bytes, which must all be there.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const auto part = TakeAtMost(count);
    if (part.size() != count) throw BmpByteReader::Exhausted{};
    return part;
  }
  // The next count bytes, or as many as there are.
  std::span<const std::uint8_t> TakeAtMost(std::size_t count) {
    const auto part = At(pos_, count);
    pos_ += part.size();
    return part;
  }
  // Passes over count bytes, which must all be there; they are not read.
  void Skip(std::uint64_t count) {
    if (count > Remaining()) throw BmpByteReader::Exhausted{};
    pos_ += count;
  }

 private:
  // Reads the bytes around [pos, pos + count) into the buffer.
  void Fill(std::uint64_t pos, std::size_t count);

  std::span<const std::uint8_t> memory_;
  int fd_ = -1;
  std::vector<std::uint8_t>* buffer_ = nullptr;
  std::uint64_t buffer_pos_ = 0;  // the file offset of the buffer's first byte
  std::size_t buffered_ = 0;      // bytes of the buffer that hold the file
  std::uint64_t end_ = 0;
  std::uint64_t pos_ = 0;
};

}  // namespace kelvane
