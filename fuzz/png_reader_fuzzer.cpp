// libFuzzer entry point: any bytes given to the PNG reader either decode or fail with one
// of the program's own errors; the library's failures never end the process. Both ways
// of decoding (the data inflated whole, or a row at a time) must give the same pixels or
// the same message, whole and as rows read from a file: a difference ends the run. Each
// input is tried as it is and with its checksums made right (the chunks' CRCs, and the
// Adler-32 of a stream in one IDAT chunk), so that mutations reach past them into the
// header, the filters and the pixels.
#include <libdeflate.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "png_reader.h"
#include "rows.h"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (24 - 8 * i));
}

// The stream's Adler-32 made that of what it inflates to, where it inflates.
void MendAdler(std::uint8_t* stream, std::size_t size) {
  static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  static std::vector<std::uint8_t> out(std::size_t(1) << 20);
  std::size_t used = 0;
  std::size_t made = 0;
  if (size < 6 || libdeflate_deflate_decompress_ex(decompressor, stream + 2, size - 2, out.data(), out.size(), &used,
                                                   &made) != LIBDEFLATE_SUCCESS) {
    return;
  }
  if (used + 6 <= size) PutBigEndian32(stream + 2 + used, libdeflate_adler32(1, out.data(), made));
}

std::vector<std::uint8_t> Mended(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png(data, data + size);
  int idat_chunks = 0;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian32(&png[at]);
    if (length > png.size() - at - 12) break;
    if (BigEndian32(&png[at + 4]) == BigEndian32(reinterpret_cast<const std::uint8_t*>("IDAT")) &&
        ++idat_chunks == 1) {
      MendAdler(&png[at + 8], length);
    }
    PutBigEndian32(&png[at + 8 + length], libdeflate_crc32(0, &png[at + 4], 4 + std::size_t(length)));
    at += 12 + std::size_t(length);
  }
  return png;
}

std::string Decode(const std::vector<std::uint8_t>& png, kelvane::PngDecoding decoding,
                   kelvane::FullPicture& picture) {
  try {
    picture = kelvane::DecodePng(png, "fuzz.png", kelvane::RGB(0x12, 0x34, 0x56), decoding);
  } catch (const kelvane::Error& e) {
    return e.what();
  }
  return {};
}

// Every row given, as pixels with their alpha, opaque ones cut to what RGB565 words keep
// (the sink says words are enough), and what ended the reading.
class KeepingSink : public kelvane::RowSink {
 public:
  kelvane::Wanted Start(int width, int height) override { return {width, height, true}; }
  void Take(int, const kelvane::Row& row) override {
    for (const kelvane::Rgba8& p : row.rgba()) Keep(p.a == 255 ? Cut(p.r, p.g, p.b) : p);
    for (kelvane::TColor c : row.colors()) Keep(Cut(kelvane::RedOf(c), kelvane::GreenOf(c), kelvane::BlueOf(c)));
    for (std::uint16_t w : row.words()) Keep({std::uint8_t(w >> 8 & 0xF8), std::uint8_t(w >> 3 & 0xFC), std::uint8_t(w << 3 & 0xF8), 255});
  }
  std::string kept;

 private:
  static kelvane::Rgba8 Cut(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {std::uint8_t(r & 0xF8), std::uint8_t(g & 0xFC), std::uint8_t(b & 0xF8), 255};
  }
  void Keep(kelvane::Rgba8 p) { kept += {char(p.r), char(p.g), char(p.b), char(p.a)}; }
};

std::string Rows(const std::string& name, kelvane::PngDecoding decoding) {
  KeepingSink sink;
  try {
    const std::unique_ptr<kelvane::RowReader> reader = kelvane::PngRows(name, decoding);
    reader->Open(sink);
    reader->Give(sink);
  } catch (const kelvane::Error& e) {
    sink.kept += e.what();
  }
  return sink.kept;
}

void BothWays(const std::vector<std::uint8_t>& png) {
  // The file the row reader reads, gone when the run ends.
  static const struct TempFile {
    std::string name = "/tmp/kelvane-png-fuzz-" + std::to_string(::getpid()) + ".png";
    ~TempFile() { std::remove(name.c_str()); }
  } file;
  const std::string& name = file.name;
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) == 0 && written &&
        Rows(name, kelvane::PngDecoding::Fastest) != Rows(name, kelvane::PngDecoding::RowByRow)) {
      std::abort();
    }
  }
  kelvane::FullPicture fast;
  kelvane::FullPicture slow;
  const std::string fast_message = Decode(png, kelvane::PngDecoding::Fastest, fast);
  const std::string slow_message = Decode(png, kelvane::PngDecoding::RowByRow, slow);
  if (fast_message != slow_message || fast.width != slow.width || fast.height != slow.height ||
      fast.pixels != slow.pixels) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BothWays(std::vector<std::uint8_t>(data, data + size));
  BothWays(Mended(data, size));
  return 0;
}
