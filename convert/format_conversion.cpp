#include "format_conversion.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "bmp_file.h"
#include "errors.h"
#include "picture_store.h"

namespace kelvane {

namespace {

Direction DirectionTo(const FileFormat& target) {
  return target.id == FormatId::Bmp ? Direction::AniToBmp : Direction::BmpToAni;
}

// Why a source is no picture: what is read by content, and how an ANI file, which has no
// mark of its own, is read instead.
std::string NotAPicture(bool empty) {
  std::string known;
  for (const FileFormat& format : FileFormats()) {
    if (format.recognise == nullptr || format.read == nullptr) continue;
    if (!known.empty()) known += ", ";
    known += format.name;
  }
  return std::string(empty ? "the file is empty: " : "") + "not a picture Kelvane reads (" + known +
         " by their first bytes; ani by a name ending in .ani, or with --from ani)";
}

}  // namespace

const FileFormat& SourceFormatOf(const Conversion& conversion, const std::string& source) {
  if (conversion.from != nullptr) return *conversion.from;
  const SourceRecognition recognition = RecogniseSource(source);
  const FileFormat* format = recognition.format;
  // The window's ANI-to-BMP batch loads every file named ".ani" as ANI; --to bmp reads
  // a BMP so named the same way.
  if (format != nullptr && format->id == FormatId::Bmp && conversion.to->id == FormatId::Bmp &&
      StoreFormatOfName(source) == &FormatOf(FormatId::Ani)) {
    return FormatOf(FormatId::Ani);
  }
  if (format != nullptr) return *format;
  // A file that cannot be looked into is left to the reader it always had, which says
  // why it cannot be read.
  if (!recognition.looked_into) return FormatOf(conversion.to->fallback);
  throw Error(NotAPicture(recognition.empty));
}

std::string FolderMask(const Conversion& conversion) {
  if (conversion.from != nullptr) return std::string(conversion.from->mask);
  if (conversion.to->through_store) return std::string(FormatOf(conversion.to->fallback).mask);
  std::string mask;
  for (const FileFormat& format : FileFormats()) {
    if (format.read == nullptr || format.named_only) continue;
    if (!mask.empty()) mask += ";";
    mask += format.mask;
  }
  return mask;
}

void CheckSourceExists(const std::string& source) {
  // Every reader would say it in its own words; a missing file reads the same for all.
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 && errno == ENOENT) throw Error("File not found");
}

Converted ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer) {
  CheckSourceExists(job.source);
  const Conversion& conversion = job.conversion;
  const FileFormat& target = *conversion.to;
  const FileFormat& source = SourceFormatOf(conversion, job.source);
  const FormatSettings& settings = conversion.settings;
  // An ANI source of a width the user gives is read at its full size, as raw words are.
  if (source.through_store && target.through_store && settings.width == 0) {
    if (!settings.dither && source.id != target.id) return ConvertStreamed(job, DirectionTo(target), buffers, writer);
    // The picture store is the process's one picture: workers take it in turn.
    static std::mutex store;
    const std::lock_guard lock(store);
    Converted converted;
    converted.cut_short = source.load(job.source);
    RefuseEmpty(job, ImageWidth, ImageHeight);
    // The store holds at most 255 x 255 pixels of a BMP picture; its headers tell
    // whether it had more.
    if (source.id == FormatId::Bmp && target.id == FormatId::Ani &&
        (ImageWidth == kBmpKeptSize || ImageHeight == kBmpKeptSize)) {
      const BmpRowSink::Window size = BmpSizeOf(job.source);
      converted.warning = AniCropWarning(size.width, size.height);
    }
    if (settings.dither) {
      const FullPicture picture = StorePicture();
      writer.Write(job.target, [&](const std::string& path) { target.write(picture, path, settings); });
    } else {
      writer.Write(job.target, target.save);
    }
    return converted;
  }
  if (source.id == FormatId::Bmp && target.id == FormatId::Rgb565 && !settings.dither) {
    return BmpToRaw(job, settings.order, settings.background, buffers, writer);
  }
  const SourcePicture read = source.read(job.source, settings);
  RefuseEmpty(job, read.picture.width, read.picture.height);
  writer.Write(job.target, [&](const std::string& path) { target.write(read.picture, path, settings); });
  return {read.cut_short, target.id == FormatId::Ani ? AniCropWarning(read.picture.width, read.picture.height) : ""};
}

std::string FailureText(const std::exception& failure, const std::string& source) {
  // A write's failure names its target, never the source: an output that would be its
  // own input is not written.
  if (const auto* e = dynamic_cast<const FileError*>(&failure); e != nullptr && e->file() == source) {
    return e->reason();
  }
  return failure.what();
}

}  // namespace kelvane
