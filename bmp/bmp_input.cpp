#include "bmp_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "errors.h"
#include "file_descriptor.h"

namespace kelvane {

std::span<const std::uint8_t> BmpInput::At(std::uint64_t pos, std::size_t count) {
  if (pos >= end_) return {};
  count = std::size_t(std::min<std::uint64_t>(count, end_ - pos));
  if (fd_ < 0) return memory_.subspan(std::size_t(pos), count);
  if (pos < buffer_pos_ || pos + count > buffer_pos_ + buffered_) Fill(pos, count);
  const std::size_t from = std::size_t(pos - buffer_pos_);
  if (from >= buffered_) return {};
  return std::span<const std::uint8_t>(buffer_->data() + from, std::min(count, buffered_ - from));
}

void BmpInput::Fill(std::uint64_t pos, std::size_t count) {
  const std::size_t capacity = std::max(kChunkBytes, count);
  // Stored rows bottom to top are read backwards: the chunk then ends where the wanted
  // bytes end, so that the rows above them come from the same chunk.
  std::uint64_t start = pos;
  if (pos < buffer_pos_ && buffered_ > 0) start = pos + count > capacity ? pos + count - capacity : 0;
  const std::size_t want = std::size_t(std::min<std::uint64_t>(capacity, end_ - start));
  if (buffer_->size() < want) buffer_->resize(want);
  buffer_pos_ = start;
  // Fewer bytes than wanted: the file shrank since it was opened.
  const Transfer read = ReadAllAt(fd_, std::span(*buffer_).first(want), start);
  buffered_ = read.bytes;
  if (read.error != 0) throw StreamReadError();
}

}  // namespace kelvane
