#pragma once
// The rules on PLTE's place that libspng does not keep: it takes a PLTE chunk after the
// image data, or a second one, and its palette then depends on when the rows are
// decoded. The bytes a decoder reads are watched as they pass, chunk header by chunk
// header, and the file is refused once the decoder has read it through.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

class PngChunkOrder {
 public:
  // The file's next bytes, from its signature on; those after IEND are not looked at.
  void Take(std::span<const std::uint8_t> bytes);
  // What is wrong with the chunks taken so far ("a PLTE chunk after the image data",
  // "more than one PLTE chunk"), or nullptr.
  const char* fault() const { return fault_; }

 private:
  std::uint64_t skip_ = 8;  // the signature, then each chunk's data and checksum
  std::uint8_t header_[8] = {};
  std::size_t header_bytes_ = 0;
  bool palette_ = false;
  bool data_ = false;
  bool ended_ = false;
  const char* fault_ = nullptr;
};

}  // namespace kelvane
