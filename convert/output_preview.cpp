#include "output_preview.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "c_array_reader.h"
#include "c_header.h"
#include "errors.h"
#include "file_descriptor.h"
#include "format_conversion.h"
#include "lvgl_error.h"
#include "panel_c_array.h"
#include "panel_unpacking.h"
#include "picture_file_error.h"
#include "picture_format_error.h"
#include "png_reader.h"
#include "png_writer.h"
#include "rgb565.h"

namespace kelvane {

namespace {

// A file that lives in memory only (memfd), for the writers and readers that take a
// file by name: its name under /proc opens it again, and it goes with its descriptor.
class MemoryFile {
 public:
  MemoryFile() : file_(::memfd_create("kelvane-output", MFD_CLOEXEC)) {
    if (!file_.ok()) throw Error(std::string("cannot make a file in memory: ") + std::strerror(errno), errno);
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(file_.fd()); }
  void Write(std::span<const std::uint8_t> bytes) const {
    const Transfer written = WriteAllAt(file_.fd(), bytes, 0);
    if (written.error != 0 || written.bytes != bytes.size()) {
      throw Error(std::string("cannot write a file in memory: ") + std::strerror(written.error != 0 ? written.error : ENOSPC));
    }
  }
  // What the file holds now, read whole.
  std::vector<std::uint8_t> Bytes() const {
    struct stat st {};
    if (::fstat(file_.fd(), &st) != 0) throw Error(std::string("cannot read a file in memory: ") + std::strerror(errno));
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    const Transfer read = ReadAllAt(file_.fd(), bytes, 0);
    if (read.error != 0) throw Error(std::string("cannot read a file in memory: ") + std::strerror(read.error));
    bytes.resize(read.bytes);
    return bytes;
  }

 private:
  FileDescriptor file_;
};

// The output of a conversion held in memory. A writer of a whole file by name writes a
// file in memory, which is then read back.
class MemoryOutput : public OutputFile {
 public:
  explicit MemoryOutput(const std::string& target) : target_(target) {}

  void Append(std::span<const std::uint8_t> bytes, const std::string&) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, const std::string&) override {
    const std::size_t at = std::size_t(offset);
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(at));
  }
  void Save(const std::function<void(const std::string&)>& save) override {
    const MemoryFile file;
    SaveInto(file.path(), target_, save);
    bytes_ = file.Bytes();
  }

  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  const std::string& target_;
  std::vector<std::uint8_t> bytes_;
};

// In front of the target's writer: notes the size of the picture it is given, and stops
// the conversion between rows once it is told to.
class WatchedWriter : public RowWriter {
 public:
  WatchedWriter(RowWriter& written, const std::atomic<bool>* cancelled) : written_(written), cancelled_(cancelled) {}

  int ShrinkFactor(int width, int height) override { return written_.ShrinkFactor(width, height); }
  Wanted Start(int width, int height) override {
    CheckCancelled();
    width_ = width;
    height_ = height;
    return written_.Start(width, height);
  }
  void Take(int y, const Row& row) override {
    CheckCancelled();
    AttachOnce();
    written_.Take(y, row);
  }
  void Finish() override {
    CheckCancelled();
    AttachOnce();
    written_.Finish();
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void CheckCancelled() const {
    if (cancelled_ != nullptr && cancelled_->load(std::memory_order_relaxed)) throw ConversionCancelled();
  }
  // The output is attached to this writer once the rows are about to come.
  void AttachOnce() {
    if (!attached_ && out_ != nullptr) written_.Attach(*out_);
    attached_ = true;
  }

  RowWriter& written_;
  const std::atomic<bool>* cancelled_;
  bool attached_ = false;
  int width_ = 0;
  int height_ = 0;
};

OutputInMemory ConvertJobToMemory(Job job, const std::atomic<bool>* cancelled) {
  job.in_memory = true;
  job.keep_existing = false;
  job.own_output = false;
  FormatSettings& settings = job.conversion.settings;
  const FormatId to = job.conversion.to->id;
  if ((to == FormatId::CHeader || to == FormatId::Lvgl) && settings.c_name.empty()) {
    settings.c_name = CArrayName(job.target == kStandardOutput ? job.source : job.target,
                                 to == FormatId::Lvgl ? CNameUse::lvgl : CNameUse::header);
  }
  ConvertBuffers buffers;
  const std::unique_ptr<RowWriter> written = job.conversion.to->row_writer(settings, buffers);
  WatchedWriter watched(*written, cancelled);
  MemoryOutput memory(job.target);
  OutputInMemory out;
  out.converted = ConvertRows(job, buffers, watched,
                              [&](const OutputLookup&, const std::function<void(OutputFile&)>& give) { give(memory); });
  out.bytes = std::move(memory.bytes());
  out.width = watched.width();
  out.height = watched.height();
  return out;
}

// The one job of options' first input.
Job FirstJob(const Options& options) {
  Options one = options;
  one.inputs.resize(std::min<std::size_t>(one.inputs.size(), 1));
  one.preview.clear();
  if (one.one_header) {
    one.one_header = false;
    one.output.clear();
  }
  if (one.inputs.empty()) throw Error("no file to convert");
  std::vector<Job> jobs;
  try {
    jobs = CollectJobs(one);
  } catch (const UsageError& e) {
    throw Error(e.what());
  }
  if (jobs.empty()) throw Error("no file to convert");
  Job& job = jobs.front();
  if (!job.failure.empty()) throw Error(job.failure);
  if (!job.notice.empty()) throw Error(job.notice);
  return std::move(job);
}

[[noreturn]] void NotReadBack(const std::string& why) { throw Error("the output cannot be read back: " + why); }

void CheckSize(const RgbaPicture& picture, int width, int height) {
  if (picture.width != width || picture.height != height) {
    NotReadBack("it holds " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                " pixels, not " + std::to_string(width) + " x " + std::to_string(height));
  }
}

RgbaPicture Opaque(const FullPicture& picture) {
  RgbaPicture rgba;
  rgba.width = picture.width;
  rgba.height = picture.height;
  rgba.pixels.reserve(picture.pixels.size());
  for (const TColor c : picture.pixels) rgba.pixels.push_back({RedOf(c), GreenOf(c), BlueOf(c), 255});
  return rgba;
}

// ANI files and raw RGB565 words as the window reads them: little-endian words, widened
// as every RGB565 word of the program is.
RgbaPicture AniPicture(std::span<const std::uint8_t> bytes, int width, int height) {
  panel::PanelSettings words;
  words.format = panel::PanelFormat::rgb565;
  return panel::UnpackRaw(bytes, words, false, width, height);
}

// A C header's arrays as the raw file of the same picture: the palette, then the pixels.
std::vector<std::uint8_t> CHeaderBytes(std::span<const std::uint8_t> bytes, const panel::PanelSettings& panel) {
  const std::vector<panel::CArrayBytes> arrays =
      panel::ReadCArrays(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::size_t wanted = panel::HasPalette(panel.format) ? 2 : 1;
  if (arrays.size() != wanted) {
    throw lvgl::LvglError("it holds " + std::to_string(arrays.size()) + " arrays, not the " + std::to_string(wanted) +
                          " of a header in " + panel::InfoOf(panel.format).name);
  }
  std::vector<std::uint8_t> raw;
  for (const panel::CArrayBytes& array : arrays) raw.insert(raw.end(), array.bytes.begin(), array.bytes.end());
  return raw;
}

// An LVGL C source's map array as the binary image of the same picture: LVGL 9's array is
// the data after the binary image's header; LVGL 8's true colour arrays (the first of
// their two byte orders: low byte first) hold each pixel's word then its alpha, which
// LVGL 9 keeps in a plane after the words.
RgbaPicture LvglSourcePicture(std::span<const std::uint8_t> bytes, const FormatSettings& settings, int width,
                              int height) {
  const std::vector<panel::CArrayBytes> arrays =
      panel::ReadCArrays(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (arrays.size() != 1) throw lvgl::LvglError("it holds " + std::to_string(arrays.size()) + " arrays, not the one map");
  std::vector<std::uint8_t> data = arrays.front().bytes;
  const lvgl::ColorFormat format = settings.color_format;
  const std::int64_t stride = lvgl::RowBytes(format, width);
  lvgl::Compression compression = settings.compression;
  if (settings.lvgl_version == lvgl::LvglVersion::v8) {
    compression = lvgl::Compression::none;
    if (format == lvgl::ColorFormat::rgb565a8) {
      const std::size_t pixels = std::size_t(width) * std::size_t(height);
      if (data.size() != 3 * pixels) {
        throw lvgl::LvglError("its map holds " + std::to_string(data.size()) + " bytes, not " +
                              std::to_string(3 * pixels));
      }
      std::vector<std::uint8_t> planes(3 * pixels);
      for (std::size_t i = 0; i < pixels; ++i) {
        planes[2 * i] = data[3 * i];
        planes[2 * i + 1] = data[3 * i + 1];
        planes[2 * pixels + i] = data[3 * i + 2];
      }
      data = std::move(planes);
    }
  }
  const std::uint16_t flags = compression == lvgl::Compression::none ? 0 : lvgl::kFlagCompressed;
  std::vector<std::uint8_t> file = {lvgl::kHeaderMagic,       std::uint8_t(format),      std::uint8_t(flags),
                                    std::uint8_t(flags >> 8), std::uint8_t(width),       std::uint8_t(width >> 8),
                                    std::uint8_t(height),     std::uint8_t(height >> 8), std::uint8_t(stride),
                                    std::uint8_t(stride >> 8), 0,                        0};
  file.insert(file.end(), data.begin(), data.end());
  return lvgl::DecodeBinFile(file);
}

RgbaPicture DecodeChecked(std::span<const std::uint8_t> bytes, const Conversion& conversion, int width, int height) {
  const FormatSettings& settings = conversion.settings;
  const bool big = settings.order == ByteOrder::Big;
  switch (conversion.to->id) {
    case FormatId::Ani:
      return AniPicture(bytes, width, height);
    case FormatId::Rgb565: {
      panel::PanelSettings words = settings.panel;
      words.format = panel::PanelFormat::rgb565;
      return panel::UnpackRaw(bytes, words, big, width, height);
    }
    case FormatId::Raw:
      return panel::UnpackRaw(bytes, settings.panel, big, width, height);
    case FormatId::CHeader:
      return panel::UnpackRaw(CHeaderBytes(bytes, settings.panel), settings.panel, big, width, height);
    case FormatId::Lvgl:
      return LvglSourcePicture(bytes, settings, width, height);
    case FormatId::LvglBin:
      return lvgl::DecodeBinFile(bytes);
    case FormatId::Png:
      return Opaque(DecodePng(bytes, "the PNG output", settings.background));
    case FormatId::Bmp: {
      // The BMP reader reads a file by its name.
      const MemoryFile file;
      file.Write(bytes);
      return Opaque(conversion.to->read(file.path(), settings).picture);
    }
    default:
      NotReadBack(std::string("Kelvane does not read ") + std::string(conversion.to->name) + " files");
  }
}

}  // namespace

OutputInMemory ConvertToMemory(const Options& options, const std::atomic<bool>* cancelled) {
  return ConvertJobToMemory(FirstJob(options), cancelled);
}

RgbaPicture DecodeOutput(std::span<const std::uint8_t> bytes, const Conversion& conversion, int width, int height) {
  RgbaPicture picture;
  try {
    picture = DecodeChecked(bytes, conversion, width, height);
  } catch (const lvgl::LvglError& e) {
    NotReadBack(e.what());
  } catch (const FileError& e) {
    // The reader names the file in memory; the cause alone is told.
    NotReadBack(e.reason());
  }
  CheckSize(picture, width, height);
  return picture;
}

Converted ConvertJobWithPreview(const Job& job, WholeFileWriter& writer) {
  // The rules of the output that need the files, as a conversion into the file applies them.
  if (job.target != kStandardOutput) {
    CheckSourceExists(job.source);
    const OpenFile opened(job.source);
    if (IsOwnOutput(job, LookUpOutput(job.target), opened.id())) {
      Converted skipped;
      skipped.skipped = kOwnOutputWarning;
      return skipped;
    }
  }
  const OutputInMemory out = ConvertJobToMemory(job, nullptr);
  RgbaPicture shown;
  try {
    shown = DecodeOutput(out.bytes, job.conversion, out.width, out.height);
  } catch (const Error& e) {
    ThrowCannotWrite(job.preview, e.what());
  }
  writer.Write(job.target, out.bytes, kDiskFullText);
  writer.Write(job.preview, [&](const std::string& path) { WritePng(shown, path); });
  return out.converted;
}

}  // namespace kelvane
