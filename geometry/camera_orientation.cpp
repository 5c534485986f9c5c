#include "camera_orientation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "file_descriptor.h"

namespace kelvane {

namespace {

// Where the bytes come from: a span in memory or an open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills out from the byte at; fewer bytes at the end of the file, none past it.
  virtual std::size_t ReadAt(std::uint64_t at, std::span<std::uint8_t> out) = 0;
};

class SpanSource : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::uint64_t at, std::span<std::uint8_t> out) override {
    if (at >= bytes_.size() || out.empty()) return 0;
    const std::size_t n = std::min<std::uint64_t>(out.size(), bytes_.size() - at);
    std::memcpy(out.data(), bytes_.data() + at, n);
    return n;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The file's first bytes are read at once, as the markers or chunks before the EXIF
// data usually lie there; reads past them go to the file.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd), head_(kHeadBytes) {
    head_.resize(ReadAllAt(fd_, head_, 0).bytes);
  }
  std::size_t ReadAt(std::uint64_t at, std::span<std::uint8_t> out) override {
    // A head shorter than asked for is the whole file (or all of it that could be read).
    if (at + out.size() <= head_.size() || head_.size() < kHeadBytes) {
      if (at >= head_.size()) return 0;
      const std::size_t n = std::min<std::uint64_t>(out.size(), head_.size() - at);
      std::memcpy(out.data(), head_.data() + at, n);
      return n;
    }
    return ReadAllAt(fd_, out, at).bytes;
  }

 private:
  static constexpr std::size_t kHeadBytes = 4096;
  int fd_;
  std::vector<std::uint8_t> head_;
};

// Every read of the file goes through here: it either fills the buffer whole or fails,
// and it fails once the reads together would pass kMaxCameraOrientationBytesRead.
class BoundedReader {
 public:
  explicit BoundedReader(ByteSource& source) : source_(source) {}

  bool Read(std::uint64_t at, std::span<std::uint8_t> out) { return ReadSome(at, out) == out.size(); }

  // size bytes from at, in block. Memory is taken as the bytes come, a piece at a time,
  // so that a size the file claims but does not hold costs at most one piece.
  bool ReadBlock(std::uint64_t at, std::size_t size, std::vector<std::uint8_t>& block) {
    constexpr std::size_t kPiece = 4096;
    block.clear();
    while (block.size() < size) {
      const std::size_t done = block.size();
      block.resize(done + std::min(kPiece, size - done));
      if (!Read(at + done, std::span(block).subspan(done))) return false;
    }
    return true;
  }

  // As many bytes as there are, up to out's size; none once the budget is spent.
  std::size_t ReadSome(std::uint64_t at, std::span<std::uint8_t> out) {
    if (out.size() > budget_) return 0;
    budget_ -= out.size();
    return source_.ReadAt(at, out);
  }

 private:
  ByteSource& source_;
  std::size_t budget_ = kMaxCameraOrientationBytesRead;
};

std::uint16_t BigEndian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

constexpr std::array<std::uint8_t, 6> kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTiffShort = 3;

// The bytes one value of each TIFF type takes (BYTE, ASCII, SHORT, LONG, RATIONAL,
// SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE); 0 for an unknown type.
std::uint64_t TiffTypeBytes(std::uint16_t type) {
  static constexpr std::uint8_t kBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < 13 ? kBytes[type] : 0;
}

// Where the values of a directory entry lie in a TIFF block of size bytes: in the
// entry's last 4 bytes when count values of type fit there, else at the offset those
// bytes hold (field). 0, which no value can start at, for an unknown type or values
// that reach past the block.
std::uint64_t ValueOffset(std::uint16_t type, std::uint32_t count, std::uint64_t entry, std::uint32_t field,
                          std::uint64_t size) {
  const std::uint64_t bytes = TiffTypeBytes(type) * count;
  if (bytes == 0) return 0;
  const std::uint64_t at = bytes <= 4 ? entry + 8 : field;
  return at + bytes <= size ? at : 0;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The orientation in a TIFF structure: its header ("II" little-endian or "MM"
// big-endian, 42, the first directory's offset) and the first directory, which
// describes the main picture (the second one, a thumbnail's, is not read). Every offset
// is checked against the block's size in 64 bits.
CameraOrientation OrientationInTiff(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return CameraOrientation::Normal;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    little = false;
  } else {
    return CameraOrientation::Normal;
  }
  auto u16 = [&](std::uint64_t at) {
    return little ? std::uint16_t(tiff[at + 1] << 8 | tiff[at]) : BigEndian16(&tiff[at]);
  };
  auto u32 = [&](std::uint64_t at) { return little ? LittleEndian32(&tiff[at]) : BigEndian32(&tiff[at]); };
  if (u16(2) != 42) return CameraOrientation::Normal;

  const std::uint64_t directory = u32(4);
  if (directory + 2 > tiff.size()) return CameraOrientation::Normal;
  const std::uint64_t entries = u16(directory);
  // Each entry: tag, type, count of values, then the values themselves when they fit in
  // 4 bytes, else their offset.
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + 12 * i;
    if (entry + 12 > tiff.size()) break;
    if (u16(entry) != kOrientationTag) continue;
    // One SHORT, as TIFF defines the tag; any other form is a writer's fault and a
    // viewer shows the picture as stored.
    if (u16(entry + 2) != kTiffShort || u32(entry + 4) != 1) break;
    const std::uint64_t at = ValueOffset(u16(entry + 2), u32(entry + 4), entry, u32(entry + 8), tiff.size());
    if (at == 0) break;
    const std::uint16_t value = u16(at);
    if (value >= 1 && value <= 8) return CameraOrientation(value);
    break;
  }
  return CameraOrientation::Normal;
}

// A PNG eXIf or WebP EXIF chunk holds the TIFF structure alone, but some writers put
// the JPEG segment's "Exif\0\0" in front of it as well; viewers take both.
CameraOrientation OrientationInChunk(std::span<const std::uint8_t> chunk) {
  if (StartsWith(chunk, kExifPrefix)) chunk = chunk.subspan(kExifPrefix.size());
  return OrientationInTiff(chunk);
}

// Reads a block of size bytes at the given place, when it is no larger than one EXIF
// block, and finds the orientation in it with find.
template <typename Find>
CameraOrientation OrientationInBlock(BoundedReader& reader, std::uint64_t at, std::uint64_t size, Find find) {
  if (size > kMaxExifBlockBytes) return CameraOrientation::Normal;
  std::vector<std::uint8_t> block;
  if (!reader.ReadBlock(at, std::size_t(size), block)) return CameraOrientation::Normal;
  return find(std::span<const std::uint8_t>(block));
}

// JPEG: segments from the start-of-image marker to the start of the scan, each a marker
// (0xFF, code) and, except for the few standalone markers, a 2-byte big-endian length
// that counts itself. The first APP1 segment that starts with "Exif\0\0" decides;
// other APP1 segments (XMP) are passed over.
CameraOrientation OrientationInJpeg(BoundedReader& reader) {
  std::uint64_t at = 2;
  for (;;) {
    std::array<std::uint8_t, 4> marker;
    if (!reader.Read(at, marker) || marker[0] != 0xFF) return CameraOrientation::Normal;
    const std::uint8_t code = marker[1];
    if (code == 0xFF) {  // a fill byte before the marker
      at += 1;
      continue;
    }
    if (code == 0xDA || code == 0xD9) return CameraOrientation::Normal;  // start of scan, end of image
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {                 // standalone markers
      at += 2;
      continue;
    }
    const std::uint16_t length = BigEndian16(&marker[2]);
    if (length < 2) return CameraOrientation::Normal;
    if (code == 0xE1 && length - 2u >= kExifPrefix.size()) {
      std::array<std::uint8_t, kExifPrefix.size()> prefix;
      if (!reader.Read(at + 4, prefix)) return CameraOrientation::Normal;
      if (std::ranges::equal(prefix, kExifPrefix)) {
        return OrientationInBlock(reader, at + 4 + prefix.size(), length - 2u - prefix.size(), OrientationInTiff);
      }
    }
    at += 2 + std::uint64_t(length);
  }
}

// PNG: after the signature, chunks of a 4-byte big-endian length, a 4-byte type, the
// data and a 4-byte CRC (not checked: a wrong CRC changes no orientation a viewer shows).
CameraOrientation OrientationInPng(BoundedReader& reader) {
  std::uint64_t at = 8;
  for (;;) {
    std::array<std::uint8_t, 8> header;
    if (!reader.Read(at, header)) return CameraOrientation::Normal;
    const std::uint32_t length = BigEndian32(&header[0]);
    if (std::memcmp(&header[4], "eXIf", 4) == 0) return OrientationInBlock(reader, at + 8, length, OrientationInChunk);
    if (std::memcmp(&header[4], "IEND", 4) == 0) return CameraOrientation::Normal;
    at += 12 + std::uint64_t(length);
  }
}

// WebP: "RIFF", size, "WEBP", then chunks of a fourcc, a 4-byte little-endian size and
// the data, padded to an even size.
CameraOrientation OrientationInWebp(BoundedReader& reader) {
  std::uint64_t at = 12;
  for (;;) {
    std::array<std::uint8_t, 8> header;
    if (!reader.Read(at, header)) return CameraOrientation::Normal;
    const std::uint32_t size = LittleEndian32(&header[4]);
    if (std::memcmp(&header[0], "EXIF", 4) == 0) return OrientationInBlock(reader, at + 8, size, OrientationInChunk);
    at += 8 + std::uint64_t(size) + (size & 1);
  }
}

CameraOrientation ReadOrientation(ByteSource& source) {
  BoundedReader reader(source);
  std::array<std::uint8_t, 12> start;
  const std::size_t got = reader.ReadSome(0, start);
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) return OrientationInJpeg(reader);
  if (got >= 8 && std::memcmp(start.data(), kPngSignature, 8) == 0) return OrientationInPng(reader);
  if (got >= 12 && std::memcmp(&start[0], "RIFF", 4) == 0 && std::memcmp(&start[8], "WEBP", 4) == 0) {
    return OrientationInWebp(reader);
  }
  return CameraOrientation::Normal;
}

}  // namespace

CameraOrientation ReadCameraOrientation(std::span<const std::uint8_t> file_bytes) {
  SpanSource source(file_bytes);
  return ReadOrientation(source);
}

CameraOrientation ReadCameraOrientation(int fd) {
  FileSource source(fd);
  return ReadOrientation(source);
}

}  // namespace kelvane
