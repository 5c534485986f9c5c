// The EXIF orientation reader over JPEG, PNG and WebP files built byte by byte: both TIFF
// byte orders, every value, and files that are cut short, point outside themselves or
// claim absurd sizes, all of which read as Normal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camera_orientation.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::Bytes;

void Put16(Bytes& b, std::uint32_t v, bool little) {
  if (little) {
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  } else {
    b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  }
}
void Put32(Bytes& b, std::uint32_t v, bool little) {
  if (little) {
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  } else {
    b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
  }
}
void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::char_traits<char>::length(text)); }

// One directory entry: tag, TIFF type (3 = SHORT, 4 = LONG), count, and a SHORT value
// in the first two bytes of the 4-byte value field.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint16_t value;
};

constexpr std::uint16_t kOrientation = 0x0112;

// A TIFF structure: byte order mark, 42, the first directory's offset (8, right after
// the header, unless given), then the directory: the entry count (entries.size() unless
// given), the entries, and a zero next-directory offset.
Bytes Tiff(bool little, const std::vector<Entry>& entries, std::uint32_t directory = 8, int entry_count = -1) {
  Bytes b;
  PutText(b, little ? "II" : "MM");
  Put16(b, 42, little);
  Put32(b, directory, little);
  Put16(b, entry_count < 0 ? std::uint32_t(entries.size()) : std::uint32_t(entry_count), little);
  for (const Entry& e : entries) {
    Put16(b, e.tag, little);
    Put16(b, e.type, little);
    Put32(b, e.count, little);
    Put16(b, e.value, little);
    Put16(b, 0, little);
  }
  Put32(b, 0, little);
  return b;
}

Bytes OrientationTiff(bool little, std::uint16_t value) {
  // Image width and height come first, as cameras write them; tags go in ascending order.
  return Tiff(little, {{0x0100, 3, 1, 640}, {0x0101, 3, 1, 480}, {kOrientation, 3, 1, value}, {0x011A, 5, 1, 0}});
}

// A JPEG file: SOI, a JFIF APP0, the given segments, then a start of scan and EOI.
Bytes JpegWithSegments(const std::vector<Bytes>& segments) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  PutText(b, "JFIF");
  b.insert(b.end(), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  for (const Bytes& s : segments) b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
  return b;
}

// A segment: 0xFF, code, big-endian length counting itself, payload.
Bytes Segment(std::uint8_t code, const Bytes& payload) {
  Bytes b = {0xFF, code};
  Put16(b, std::uint32_t(payload.size() + 2), false);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes ExifPayload(const Bytes& tiff) {
  Bytes b;
  b.insert(b.end(), {'E', 'x', 'i', 'f', 0, 0});
  b.insert(b.end(), tiff.begin(), tiff.end());
  return b;
}

Bytes Jpeg(const Bytes& tiff) { return JpegWithSegments({Segment(0xE1, ExifPayload(tiff))}); }

// A PNG chunk: big-endian length, type, data, and a CRC the reader does not check.
Bytes Chunk(const char* type, const Bytes& data, std::uint32_t length) {
  Bytes b;
  Put32(b, length, false);
  PutText(b, type);
  b.insert(b.end(), data.begin(), data.end());
  Put32(b, 0xDEADBEEF, false);
  return b;
}
Bytes Chunk(const char* type, const Bytes& data) { return Chunk(type, data, std::uint32_t(data.size())); }

Bytes PngWithChunks(const std::vector<Bytes>& chunks) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const Bytes ihdr = Chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  b.insert(b.end(), ihdr.begin(), ihdr.end());
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  const Bytes end = Chunk("IEND", {});
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

Bytes Png(const Bytes& tiff) { return PngWithChunks({Chunk("eXIf", tiff), Chunk("IDAT", {1, 2, 3})}); }

// A WebP chunk: fourcc, little-endian size, data, a pad byte when the size is odd.
Bytes RiffChunk(const char* fourcc, const Bytes& data) {
  Bytes b;
  PutText(b, fourcc);
  Put32(b, std::uint32_t(data.size()), true);
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) b.push_back(0);
  return b;
}

Bytes WebpWithChunks(const std::vector<Bytes>& chunks) {
  Bytes body;
  PutText(body, "WEBP");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutText(b, "RIFF");
  Put32(b, std::uint32_t(body.size()), true);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Webp(const Bytes& exif) {
  // VP8X with the EXIF flag; an odd-sized ICCP chunk before EXIF tests the padding.
  return WebpWithChunks({RiffChunk("VP8X", {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0}), RiffChunk("ICCP", {1, 2, 3}),
                         RiffChunk("EXIF", exif), RiffChunk("VP8L", {0x2F, 0, 0, 0, 0})});
}

CameraOrientation Read(const Bytes& file) { return ReadCameraOrientation(std::span<const std::uint8_t>(file)); }

TEST(CameraOrientation, EveryValueInEveryFormatAndByteOrder) {
  for (std::uint16_t value = 1; value <= 8; ++value) {
    for (bool little : {true, false}) {
      SCOPED_TRACE("value " + std::to_string(value) + (little ? " II" : " MM"));
      const Bytes tiff = OrientationTiff(little, value);
      EXPECT_EQ(Read(Jpeg(tiff)), CameraOrientation(value));
      EXPECT_EQ(Read(Png(tiff)), CameraOrientation(value));
      EXPECT_EQ(Read(Webp(tiff)), CameraOrientation(value));
    }
  }
}

struct Case {
  const char* what;
  Bytes file;
  CameraOrientation expected;
};

TEST(CameraOrientation, Table) {
  const Bytes good = OrientationTiff(true, 6);
  const Bytes xmp = Segment(0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0});
  Bytes far_directory = good;  // the directory's offset moved past the block's end
  far_directory[4] = std::uint8_t(good.size() - 1);
  const std::vector<Case> cases = {
      {"XMP APP1 before the EXIF one", JpegWithSegments({xmp, Segment(0xE1, ExifPayload(good))}),
       CameraOrientation::Rotate90},
      {"fill bytes and a restart marker before the segment",
       JpegWithSegments({Bytes{0xFF, 0xFF, 0xFF, 0xD0}, Segment(0xE1, ExifPayload(good))}), CameraOrientation::Rotate90},
      {"EXIF after the start of scan is not read", [&] {
         Bytes f = JpegWithSegments({});
         const Bytes s = Segment(0xE1, ExifPayload(good));
         f.insert(f.end() - 2, s.begin(), s.end());
         return f;
       }(), CameraOrientation::Normal},
      {"APP1 without the Exif prefix", JpegWithSegments({Segment(0xE1, good)}), CameraOrientation::Normal},
      {"segment length 1", JpegWithSegments({Bytes{0xFF, 0xE1, 0x00, 0x01}}), CameraOrientation::Normal},
      {"segment longer than the file", [&] {
         Bytes f = Jpeg(good);
         f[20 + 2] = 0xFF, f[20 + 3] = 0xFF;  // APP1 starts after SOI (2) and APP0 (18)
         return f;
       }(), CameraOrientation::Normal},
      {"PNG eXIf with the JPEG prefix", Png(ExifPayload(good)), CameraOrientation::Rotate90},
      {"WebP EXIF with the JPEG prefix", Webp(ExifPayload(good)), CameraOrientation::Rotate90},
      {"WebP EXIF of odd size", Webp([&] {
         Bytes t = good;
         t.push_back(0);
         return t;
       }()), CameraOrientation::Rotate90},
      {"no orientation tag", Jpeg(Tiff(true, {{0x0100, 3, 1, 640}, {0x0101, 3, 1, 480}})), CameraOrientation::Normal},
      {"no EXIF at all", JpegWithSegments({}), CameraOrientation::Normal},
      {"value 0", Jpeg(OrientationTiff(true, 0)), CameraOrientation::Normal},
      {"value 9", Png(OrientationTiff(false, 9)), CameraOrientation::Normal},
      {"value stored as LONG", Jpeg(Tiff(true, {{kOrientation, 4, 1, 6}})), CameraOrientation::Normal},
      {"count 0", Jpeg(Tiff(true, {{kOrientation, 3, 0, 6}})), CameraOrientation::Normal},
      {"byte order mark unknown", [&] {
         Bytes t = good;
         t[0] = t[1] = 'X';
         return Jpeg(t);
       }(), CameraOrientation::Normal},
      {"42 missing", [&] {
         Bytes t = good;
         t[2] = 43;
         return Png(t);
       }(), CameraOrientation::Normal},
      {"directory past the block", Jpeg(far_directory), CameraOrientation::Normal},
      {"directory offset 0xFFFFFFFF", Jpeg(Tiff(false, {{kOrientation, 3, 1, 6}}, 0xFFFFFFFF)),
       CameraOrientation::Normal},
      {"65535 entries claimed, the tag among those present", Jpeg(Tiff(true, {{kOrientation, 3, 1, 8}}, 8, 65535)),
       CameraOrientation::Rotate270},
      {"65535 entries claimed, the tag not among those present",
       Webp(Tiff(true, {{0x0100, 3, 1, 8}}, 8, 65535)), CameraOrientation::Normal},
      {"empty eXIf chunk", PngWithChunks({Chunk("eXIf", {})}), CameraOrientation::Normal},
      {"TIFF of 7 bytes", Png(Bytes{'I', 'I', 42, 0, 8, 0, 0}), CameraOrientation::Normal},
      {"PNG chunk claiming 4 GiB before eXIf",
       PngWithChunks({Chunk("zTXt", {1}, 0xFFFFFFFF), Chunk("eXIf", good)}), CameraOrientation::Normal},
      {"PNG eXIf larger than an EXIF block", PngWithChunks({Chunk("eXIf", Bytes(70000, 0))}),
       CameraOrientation::Normal},
      {"PNG eXIf after 1 MiB of IDAT is found: chunks are skipped, not read",
       PngWithChunks({Chunk("IDAT", Bytes(1 << 20, 7)), Chunk("eXIf", good)}), CameraOrientation::Rotate90},
      {"WebP chunk claiming 4 GiB", WebpWithChunks({[] {
         Bytes c;
         PutText(c, "VP8X");
         Put32(c, 0xFFFFFFFF, true);
         return c;
       }()}), CameraOrientation::Normal},
      {"empty file", Bytes{}, CameraOrientation::Normal},
      {"BMP file", Bytes{'B', 'M', 0, 0, 0, 0}, CameraOrientation::Normal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.file), c.expected) << c.what;
  }
}

// A value is in the entry itself when its count of its type's bytes fits in 4, else the
// entry holds its offset; the orientation counts only as one SHORT. The entries' first
// two value bytes hold 6 here, which a reader that ignores the count would take.
TEST(CameraOrientation, ValuesByTheirTypeAndCount) {
  struct Tagged {
    const char* what;
    Entry entry;
    CameraOrientation expected;
  };
  const std::vector<Tagged> cases = {
      {"one SHORT", {kOrientation, 3, 1, 6}, CameraOrientation::Rotate90},
      {"two SHORTs, in the entry", {kOrientation, 3, 2, 6}, CameraOrientation::Normal},
      {"three SHORTs, the entry an offset", {kOrientation, 3, 3, 6}, CameraOrientation::Normal},
      {"sixty-four SHORTs", {kOrientation, 3, 64, 6}, CameraOrientation::Normal},
      {"one BYTE", {kOrientation, 1, 1, 6}, CameraOrientation::Normal},
      {"one SSHORT", {kOrientation, 8, 1, 6}, CameraOrientation::Normal},
      {"one LONG", {kOrientation, 4, 1, 6}, CameraOrientation::Normal},
      {"an unknown type", {kOrientation, 13, 1, 6}, CameraOrientation::Normal},
  };
  for (const Tagged& c : cases) {
    for (const bool little : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (little ? ", II" : ", MM"));
      // SHORTs after the directory, where an offset of 6 would lead in either order.
      Bytes tiff = Tiff(little, {{0x0100, 3, 1, 640}, c.entry});
      for (int i = 0; i < 64; ++i) Put16(tiff, 6, little);
      EXPECT_EQ(Read(Png(tiff)), c.expected);
      EXPECT_EQ(Read(Webp(tiff)), c.expected);
      EXPECT_EQ(Read(Jpeg(tiff)), c.expected);
    }
  }
}

// Each prefix of a file reads as Normal until the whole EXIF block is there.
TEST(CameraOrientation, CutShortAnywhere) {
  const Bytes tiff = OrientationTiff(false, 3);
  const Bytes jpeg = Jpeg(tiff);
  const std::size_t jpeg_block_end = 2 + 18 + 4 + 6 + tiff.size();
  const Bytes png = Png(tiff);
  const std::size_t png_block_end = 8 + 25 + 8 + tiff.size();
  const Bytes webp = Webp(tiff);
  const std::size_t webp_block_end = 12 + 18 + 12 + 8 + tiff.size();
  for (auto [file, end] : {std::pair{&jpeg, jpeg_block_end}, {&png, png_block_end}, {&webp, webp_block_end}}) {
    for (std::size_t n = 0; n <= file->size(); ++n) {
      const auto got = ReadCameraOrientation(std::span<const std::uint8_t>(file->data(), n));
      ASSERT_EQ(got, n >= end ? CameraOrientation::Rotate180 : CameraOrientation::Normal) << "bytes " << n;
    }
  }
}

// The reader stops after kMaxCameraOrientationBytesRead bytes of headers: 8 bytes a PNG
// chunk, so 40,000 empty chunks before eXIf hide it, and 1,000 do not.
TEST(CameraOrientation, ReadsNoMoreThanItsLimit) {
  auto with_empty_chunks = [](int count) {
    Bytes chunks;
    const Bytes empty = Chunk("tEXt", {});
    for (int i = 0; i < count; ++i) chunks.insert(chunks.end(), empty.begin(), empty.end());
    return PngWithChunks({chunks, Chunk("eXIf", OrientationTiff(true, 5))});
  };
  EXPECT_EQ(Read(with_empty_chunks(1000)), CameraOrientation::Transpose);
  EXPECT_EQ(Read(with_empty_chunks(40000)), CameraOrientation::Normal);
}

TEST(CameraOrientation, FromAnOpenFileLeavingItsPositionAlone) {
  test::TempDir dir;
  test::WriteBytes(dir / "photo.jpg", Jpeg(OrientationTiff(true, 7)));
  test::WriteBytes(dir / "plain.png", PngWithChunks({}));
  const int fd = ::open((dir / "photo.jpg").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  EXPECT_EQ(ReadCameraOrientation(fd), CameraOrientation::Transverse);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5);
  ::close(fd);
  const int plain = ::open((dir / "plain.png").c_str(), O_RDONLY);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(ReadCameraOrientation(plain), CameraOrientation::Normal);
  ::close(plain);
  // A descriptor that cannot be read (a folder) reads as a file without the tag.
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  EXPECT_EQ(ReadCameraOrientation(folder), CameraOrientation::Normal);
  ::close(folder);
}

}  // namespace
}  // namespace kelvane
