#pragma once
// The writers at the end of a conversion's rows: each takes rows and writes its format's
// bytes into an output file, as they come where the format allows.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "file_descriptor.h"
#include "rgb565_picture.h"
#include "rows.h"

namespace kelvane {

// The file a writer writes into: already made, empty, and replaced or removed whole by
// its owner. Every failure throws the owner's error, which names the output and the
// cause; short_write is the cause of a write that puts no byte without saying why.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes bytes after those written so far.
  virtual void Append(std::span<const std::uint8_t> bytes, const std::string& short_write) = 0;
  // Writes bytes at offset, leaving the end of what was written alone.
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, const std::string& short_write) = 0;
  // Has save, a writer of a whole file by name, write it.
  virtual void Save(const std::function<void(const std::string&)>& save) = 0;
};

// The memory a worker converts its files in, kept from one file to the next so that a
// run of small files takes it once. Each buffer is sized for the largest file so far and
// only written, never cleared; Trim lets go of what a picture far beyond the usual took.
struct RowBuffers {
  std::vector<TColor> colors;        // a held picture's colour values
  std::vector<std::uint8_t> rows;    // which of its rows the reader reached
  std::vector<std::uint16_t> words;  // a held picture's words, or rows read from a file
  std::vector<std::uint8_t> bytes;   // the output before it is written
  // The source being converted, already open, while its reader runs: a reader of the file
  // of that name reads it through this descriptor instead of opening the name again.
  const OpenFile* source = nullptr;

  void Trim();
};

// A sink that writes what it takes into an output file, attached before the first row.
class RowWriter : public RowSink {
 public:
  void Attach(OutputFile& out) { out_ = &out; }

 protected:
  OutputFile* out_ = nullptr;
};

// RGB565 words, rows from the top, each word in order's byte order: ANI files (little
// endian) and raw RGB565 files. A write that puts nothing is a full disk.
std::unique_ptr<RowWriter> WordsWriter(ByteOrder order, RowBuffers& buffers);

// An uncompressed 24-bit BMP file as the bitmap's writer writes it (SaveBMP): the
// headers, then the rows from the bottom up, each at its place in the file as it comes.
// A write that puts nothing fails with "Stream write error".
std::unique_ptr<RowWriter> BmpWriter(RowBuffers& buffers);

// What a writer that holds the picture takes from the job's memory budget for a picture
// of width x height, before it holds any (see ReservePicture): all it holds at its peak.
using PeakBytes = std::function<std::uint64_t(int width, int height)>;

// Formats written whole by a writer of their own (PNG, C headers): the rows are held,
// as colour values or as words, and save writes them at the end.
std::unique_ptr<RowWriter> HeldPictureWriter(std::function<void(const FullPicture&, const std::string&)> save,
                                             PeakBytes peak);
std::unique_ptr<RowWriter> HeldWordsWriter(std::function<void(const Rgb565Picture&, const std::string&)> save,
                                           PeakBytes peak);

}  // namespace kelvane
