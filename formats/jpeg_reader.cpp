#include "jpeg_reader.h"

// libjpeg's headers need size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "picture_bytes.h"
#include "picture_format_error.h"
#include "picture_rows.h"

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
  PictureRows* rows = nullptr;  // made once the size is known and checked
  std::vector<std::uint8_t>* scanline = nullptr;
  char message[JMSG_LENGTH_MAX] = {};
  int width = 0;
  int height = 0;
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
    jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    job.width = int(cinfo.image_width);
    job.height = int(cinfo.image_height);
    return Stage::kPixels;
  }
  // Grey, YCbCr and RGB files all give RGB; CMYK fails with the library's message.
  cinfo.out_color_space = JCS_RGB;
  cinfo.mem->max_memory_to_use = kBaseMemory + kMemoryPerPixel * long(job.width) * long(job.height);
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    JSAMPROW line = job.scanline->data();
    jpeg_read_scanlines(&cinfo, &line, 1);
    TColor* row = nullptr;
    try {
      row = job.rows->Row(y);
    } catch (const std::bad_alloc&) {
      std::snprintf(job.message, sizeof job.message, "out of memory");
      return Stage::kFailed;
    }
    const std::uint8_t* c = job.scanline->data();
    for (int x = 0; x < job.width; ++x, c += 3) row[x] = RGB(c[0], c[1], c[2]);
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
  std::vector<std::uint8_t> scanline(std::size_t(job.width) * 3);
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

}  // namespace kelvane
