#pragma once
// Chunks that libspng reads otherwise than the PNG standard says, found by their headers
// in the bytes on their way to it.
//
// It takes a PLTE chunk after the image data, or a second one, and its palette then
// depends on when the rows are decoded: the bytes a decoder reads are watched as they
// pass, and the file is refused once the decoder has read it through.
//
// It fails a file with an empty eXIf chunk, which holds no EXIF data, as "reached
// chunk/cache limits": such a chunk is renamed before it gets there, to eXIF, an
// ancillary chunk that it passes over, its checksum changed so that it stays right or
// wrong as it was. The file then reads as one without it.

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

class PngEmptyExif {
 public:
  // True when some chunk of the file, whole in memory, is an empty eXIf chunk.
  static bool In(std::span<const std::uint8_t> file);
  // Renames the empty eXIf chunks of the file, whole in memory.
  static void Rename(std::span<std::uint8_t> file);

  // The same for the file's bytes a piece at a time, each piece following the last:
  // renames those whose 12 bytes lie whole in this piece, which starts at the file's
  // byte base, from the chunk at next() on. next() is then the first chunk not whole in
  // it; a piece that ends inside a chunk's first 12 bytes should be followed by one
  // that starts with that chunk.
  void Rename(std::span<std::uint8_t> piece, std::uint64_t base);
  std::uint64_t next() const { return next_; }

 private:
  std::uint64_t next_ = 8;  // after the signature
};

}  // namespace kelvane
