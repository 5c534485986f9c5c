#pragma once
// The orientation a camera records in a picture's EXIF data (TIFF tag 0x0112), read from
// the picture file's own bytes: a JPEG file's APP1 "Exif" segment, a PNG file's eXIf
// chunk or a WebP file's EXIF chunk. Only that one tag is read, with a bounded reader:
// segment and chunk headers are skipped by their lengths, and no more than
// kMaxCameraOrientationBytesRead bytes of the file are read or held, whatever the file
// claims.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvane {

// How the stored rows are turned to show the picture as the camera saw it, by the tag's
// values 1 to 8. "Rotate90" turns the stored picture a quarter turn clockwise.
enum class CameraOrientation : std::uint8_t {
  Normal = 1,
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,   // mirrored along the top-left to bottom-right diagonal
  Rotate90 = 6,
  Transverse = 7,  // mirrored along the top-right to bottom-left diagonal
  Rotate270 = 8,
};

// The most bytes of a file that finding the tag reads, in all: the few bytes of each
// segment or chunk header on the way, and one EXIF block (a JPEG segment holds at most
// 65533 bytes; a larger PNG or WebP chunk is not read). A file whose headers use up
// the budget before the EXIF block reads as without the tag.
inline constexpr std::size_t kMaxExifBlockBytes = 65533;
inline constexpr std::size_t kMaxCameraOrientationBytesRead = 256 * 1024;

// The orientation recorded in a JPEG, PNG or WebP file, given its bytes (all of them, or
// its beginning). Normal for any other file, for a file without the tag, and for EXIF
// data that is cut short, points outside itself, holds the tag as anything but one SHORT
// or holds a value other than 1 to 8:
// a viewer shows such a picture as it is stored.
CameraOrientation ReadCameraOrientation(std::span<const std::uint8_t> file_bytes);

// The same, read from an open file from its first byte with positioned reads (the
// descriptor's position is left alone). A read that fails counts as the file's end:
// the picture's reader, not this one, reports a file it cannot read.
CameraOrientation ReadCameraOrientation(int fd);

}  // namespace kelvane
