#include "jpeg_reader.h"

// libjpeg's headers need size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "file_descriptor.h"
#include "picture_bytes.h"
#include "picture_format_error.h"
#include "picture_rows.h"
#include "rgb565_rows.h"

namespace kelvane {

namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture:
// thousands of tiny ones would keep the decoder busy for minutes. Real files have 10 or
// fewer (cjpeg -progressive and jpegtran -progressive write 10 in colour and 6 in grey,
// as libjpeg's simple progression does for every program built on it), and cjpeg's and
// jpegtran's hand-written scan scripts hold at most 100 scans. More than 100 is no
// picture any of these tools writes. At 100 the decoder does about 3.5 times the work of
// a usual 10-scan file of the same size, at 500 about 16 times
// (bench/formats/jpeg_scans.sh). djpeg's -maxscans guards the same way.
constexpr int kMaxScans = 100;
// The decoder's own memory beyond the output rows: a progressive picture keeps all its
// coefficients (2 bytes a sample, three samples a pixel at most) plus a little.
constexpr long kBaseMemory = 16L << 20;
constexpr long kMemoryPerPixel = 8;
// Rows asked of the library at a time: it makes two or more at once from subsampled
// colour, and hands them over with fewer calls and copies.
constexpr int kBatchRows = 16;

// The decoder's error handler ends a failing call by a jump back into DecodeRows, with
// the library's message; it never ends the process. Warnings that mean lost data
// (a file cut short, corrupt data) are failures too: libjpeg would otherwise fill the
// rest with grey and go on.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailWithMessage(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, failure->message);
  std::longjmp(failure->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  // Level -1 is a warning about the data; extraneous bytes before a marker lose
  // nothing and are common in cameras' files, so they alone pass.
  if (level < 0 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA) FailWithMessage(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d progressive scans", kMaxScans);
    std::longjmp(failure->jump, 1);
  }
}

// What DecodeRows needs and gives. It lives in the caller's frame, so the jump back
// from the library skips no C++ object's destructor.
struct JpegJob {
  std::span<const std::uint8_t> bytes;
  jpeg_source_mgr* source = nullptr;  // instead of bytes: a source of the library's kind
  PictureRows* rows = nullptr;  // made once the size is known and checked
  RowSink* sink = nullptr;      // instead of rows: given the part it wants, row by row
  Wanted wanted = {};
  std::vector<TColor>* colors = nullptr;  // a row for the sink
  std::vector<std::uint8_t>* scanline = nullptr;  // kBatchRows rows of samples
  // Instead of colours, the sink takes RGB565 words (it keeps no more of the colours),
  // packed from blue, green and red samples: a row of them.
  std::vector<std::uint16_t>* words = nullptr;
  char message[JMSG_LENGTH_MAX] = {};
  int width = 0;   // of the picture
  int height = 0;
  int shrink = 1;  // the picture is decoded shrunk by this (1, 2, 4 or 8) ...
  int out_width = 0;  // ... to this size
  int out_height = 0;
};

enum class Stage { kHeader, kPixels, kDone, kFailed };

// Runs the library in two stages. Between the jump target and the library's calls
// this function holds only plain C data; every C++ object it touches is the job's.
// Anything that can throw (allocation) is caught inside and turned into a failure.
Stage DecodeRows(JpegJob& job, Stage stage, jpeg_decompress_struct& cinfo, JpegFailure& failure) {
  if (setjmp(failure.jump)) {
    std::memcpy(job.message, failure.message, sizeof job.message);
    return Stage::kFailed;
  }
  if (stage == Stage::kHeader) {
    if (job.source != nullptr) {
      cinfo.src = job.source;
    } else {
      jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    }
    jpeg_read_header(&cinfo, TRUE);
    job.width = int(cinfo.image_width);
    job.height = int(cinfo.image_height);
    return Stage::kPixels;
  }
  // Grey, YCbCr and RGB files all give RGB; CMYK fails with the library's message. For
  // words the same levels come in the order blue, green, red, which BgrToWords packs.
  // (The library's own RGB565 output gives the same words, but through plain C code,
  // where its conversion to three samples runs in SIMD instructions.)
  cinfo.out_color_space = job.words != nullptr ? JCS_EXT_BGR : JCS_RGB;
  cinfo.mem->max_memory_to_use = kBaseMemory + kMemoryPerPixel * long(job.width) * long(job.height);
  // Shrunk by the scaled inverse transform, which takes fewer of each block's
  // coefficients (only the DC term at 1/8): each output pixel stands for shrink x shrink
  // of the picture's, the last ones for what is left.
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(job.shrink);
  jpeg_start_decompress(&cinfo);
  if (int(cinfo.output_width) != job.out_width || int(cinfo.output_height) != job.out_height) {
    std::snprintf(job.message, sizeof job.message, "decoded at %u x %u pixels instead of %d x %d",
                  cinfo.output_width, cinfo.output_height, job.out_width, job.out_height);
    return Stage::kFailed;
  }
  const std::size_t width = std::size_t(job.out_width);
  JSAMPROW lines[kBatchRows];
  for (int i = 0; i < kBatchRows; ++i) lines[i] = job.scanline->data() + std::size_t(i) * width * 3;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int top = int(cinfo.output_scanline);
    const int count = int(jpeg_read_scanlines(&cinfo, lines, kBatchRows));
    for (int i = 0; i < count; ++i) {
      const int y = top + i;
      if (job.sink != nullptr) {
        // The sink's failures (a full disk) pass through: the library is not running here.
        if (y >= job.wanted.height) continue;
        const std::size_t wanted = std::size_t(job.wanted.width);
        if (job.words != nullptr) {
          const std::span<std::uint16_t> words = std::span(*job.words).first(wanted);
          BgrToWords(std::span<const std::uint8_t>(lines[i], wanted * 3), words);
          job.sink->Take(y, Row(std::span<const std::uint16_t>(words)));
          continue;
        }
        const std::uint8_t* c = lines[i];
        TColor* row = job.colors->data();
        for (std::size_t x = 0; x < wanted; ++x, c += 3) row[x] = RGB(c[0], c[1], c[2]);
        job.sink->Take(y, Row(std::span<const TColor>(*job.colors).first(wanted)));
        continue;
      }
      TColor* row = nullptr;
      try {
        row = job.rows->Row(y);
      } catch (const std::bad_alloc&) {
        std::snprintf(job.message, sizeof job.message, "out of memory");
        return Stage::kFailed;
      }
      const std::uint8_t* c = lines[i];
      for (std::size_t x = 0; x < width; ++x, c += 3) row[x] = RGB(c[0], c[1], c[2]);
    }
  }
  jpeg_finish_decompress(&cinfo);
  return Stage::kDone;
}

class JpegDecompressor {
 public:
  JpegDecompressor() {
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = FailWithMessage;
    failure.manager.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;
  }
  ~JpegDecompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  // Creating can fail (no memory) through the error handler too.
  bool Create(char* message) {
    if (setjmp(failure.jump)) {
      std::memcpy(message, failure.message, JMSG_LENGTH_MAX);
      return false;
    }
    jpeg_create_decompress(&cinfo);
    created = true;
    cinfo.progress = &progress;
    return true;
  }

  jpeg_decompress_struct cinfo{};
  JpegFailure failure{};
  jpeg_progress_mgr progress{};
  bool created = false;
};

}  // namespace

FullPicture DecodeJpeg(std::span<const std::uint8_t> bytes, const std::string& name, TColor background) {
  static_cast<void>(background);  // JPEG has no alpha
  if (bytes.empty()) throw PictureFormatError::NotValid(name, "JPEG", "the file is empty");
  JpegJob job{bytes};
  auto fail = [&] { return PictureFormatError::NotValid(name, "JPEG", job.message); };
  JpegDecompressor decompressor;
  if (!decompressor.Create(job.message)) throw fail();
  if (DecodeRows(job, Stage::kHeader, decompressor.cinfo, decompressor.failure) == Stage::kFailed) throw fail();
  CheckPictureSize(name, "JPEG", job.width, job.height);
  // Every 8 x 8 block of the picture costs at least one bit of coded data (its DC
  // difference, even in a progressive file's first scan). A file shorter than that
  // cannot hold its picture; it is refused before a progressive decoder takes memory
  // for all of the picture's coefficients.
  const std::int64_t blocks = (std::int64_t(job.width) + 7) / 8 * ((std::int64_t(job.height) + 7) / 8);
  if (std::int64_t(bytes.size()) * 8 < blocks) {
    throw PictureFormatError::NotValid(name, "JPEG", "too short for a picture of " + std::to_string(job.width) +
                                                       " x " + std::to_string(job.height) + " pixels");
  }
  job.out_width = job.width;
  job.out_height = job.height;
  std::vector<std::uint8_t> scanline(std::size_t(job.width) * 3 * kBatchRows);
  // The check above bounds the picture by the file's size: all of it may be taken.
  PictureRows rows(job.width, job.height, RGB(0, 0, 0), std::int64_t(job.width) * job.height);
  job.rows = &rows;
  job.scanline = &scanline;
  if (DecodeRows(job, Stage::kPixels, decompressor.cinfo, decompressor.failure) == Stage::kFailed) throw fail();
  return rows.Finish();
}

FullPicture ReadJpeg(const std::string& name, TColor background) {
  const std::vector<std::uint8_t> bytes = ReadPictureBytes(name);
  return DecodeJpeg(bytes, name, background);
}

namespace {

// The library's source of a file's bytes, read a piece at a time from its descriptor.
struct JpegFileSource {
  jpeg_source_mgr manager{};
  int fd = -1;
  bool failed = false;  // the system failed to read the file
  JOCTET buffer[64 * 1024];  // left as it comes: only what a read fills is read
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegFileSource*>(cinfo->src);
  const Transfer read = ReadAll(source->fd, std::span(source->buffer));
  if (read.error != 0) {
    source->failed = true;
    ERREXIT(cinfo, JERR_FILE_READ);
  }
  if (read.bytes == 0) {
    // As the library's own sources do: warn (which fails here), then end the data.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    source->manager.next_input_byte = kEnd;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = read.bytes;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  while (count > 0 && std::size_t(count) > source->bytes_in_buffer) {
    count -= long(source->bytes_in_buffer);
    source->bytes_in_buffer = 0;
    FillInput(cinfo);
  }
  if (count > 0) {
    source->next_input_byte += count;
    source->bytes_in_buffer -= std::size_t(count);
  }
}

class JpegFileRows : public RowReader {
 public:
  explicit JpegFileRows(const std::string& name) : name_(name), source_(std::make_unique_for_overwrite<JpegFileSource>()) {}

  Wanted Open(RowSink& sink) override {
    file_.Reset(::open(name_.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!file_.ok() || ::fstat(file_.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name_);
    if (st.st_size == 0) throw PictureFormatError::NotValid(name_, "JPEG", "the file is empty");
    source_->fd = file_.fd();
    source_->manager.init_source = InitSource;
    source_->manager.fill_input_buffer = FillInput;
    source_->manager.skip_input_data = SkipInput;
    source_->manager.resync_to_restart = jpeg_resync_to_restart;
    source_->manager.term_source = TermSource;
    job_.source = &source_->manager;
    if (!decompressor_.Create(job_.message)) Fail();
    if (DecodeRows(job_, Stage::kHeader, decompressor_.cinfo, decompressor_.failure) == Stage::kFailed) Fail();
    CheckPictureSize(name_, "JPEG", job_.width, job_.height);
    // As DecodeJpeg refuses a file too short for its picture.
    const std::int64_t blocks = (std::int64_t(job_.width) + 7) / 8 * ((std::int64_t(job_.height) + 7) / 8);
    if (std::int64_t(st.st_size) * 8 < blocks) {
      throw PictureFormatError::NotValid(name_, "JPEG", "too short for a picture of " + std::to_string(job_.width) +
                                                          " x " + std::to_string(job_.height) + " pixels");
    }
    // A sink that resizes the picture may take it shrunk, which cuts the decoder's work
    // to a quarter, a sixteenth or a sixty-fourth of the transform and colour conversion.
    const int shrink = sink.ShrinkFactor(job_.width, job_.height);
    job_.shrink = shrink == 2 || shrink == 4 || shrink == 8 ? shrink : 1;
    job_.out_width = (job_.width + job_.shrink - 1) / job_.shrink;
    job_.out_height = (job_.height + job_.shrink - 1) / job_.shrink;
    job_.wanted = sink.Start(job_.out_width, job_.out_height);
    return job_.wanted;
  }

  void Give(RowSink& sink) override {
    job_.sink = &sink;
    scanline_.resize(std::size_t(job_.out_width) * 3 * kBatchRows);
    job_.scanline = &scanline_;
    if (job_.wanted.words_enough) {
      words_.resize(std::size_t(job_.wanted.width));
      job_.words = &words_;
    } else {
      colors_.resize(std::size_t(job_.wanted.width));
      job_.colors = &colors_;
    }
    if (DecodeRows(job_, Stage::kPixels, decompressor_.cinfo, decompressor_.failure) == Stage::kFailed) Fail();
  }

 private:
  [[noreturn]] void Fail() {
    if (source_->failed) throw StreamReadError();
    throw PictureFormatError::NotValid(name_, "JPEG", job_.message);
  }

  std::string name_;
  FileDescriptor file_;
  std::unique_ptr<JpegFileSource> source_;
  JpegDecompressor decompressor_;
  JpegJob job_;
  std::vector<std::uint8_t> scanline_;
  std::vector<TColor> colors_;
  std::vector<std::uint16_t> words_;
};

}  // namespace

std::unique_ptr<RowReader> JpegRows(const std::string& name) { return std::make_unique<JpegFileRows>(name); }

}  // namespace kelvane
