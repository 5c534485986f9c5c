#pragma once
// A byte buffer that the BMP reader or writer keeps between calls on one thread.
//
// Why: the reader's chunk of the file and the writer's file take tens to hundreds of
// kilobytes. When they are freed after every file, the C library gives the top of its
// heap back to the system and the next file faults the pages in afresh, which costs ten
// times the decoding itself in a batch of small files. Keeping the buffers avoids that. Buffers above kKeptBytes are
// released after use, so one huge file does not pin its memory.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvane {

class BmpScratch {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t(1) << 20;

  // Each tag (reader, writer) has its own buffer per thread.
  template <class Tag>
  static BmpScratch Take() {
    thread_local std::vector<std::uint8_t> buffer;
    return BmpScratch(buffer);
  }
  ~BmpScratch() {
    bytes_.clear();
    if (bytes_.capacity() > kKeptBytes) std::vector<std::uint8_t>().swap(bytes_);
  }
  BmpScratch(const BmpScratch&) = delete;
  BmpScratch& operator=(const BmpScratch&) = delete;

  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  explicit BmpScratch(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace kelvane
