#include "format_conversion.h"

#include <mutex>

#include "bmp_file.h"
#include "picture_store.h"

namespace kelvane {

namespace {

Direction DirectionTo(const FileFormat& target) {
  return target.id == FormatId::Bmp ? Direction::AniToBmp : Direction::BmpToAni;
}

}  // namespace

const FileFormat& SourceFormatOf(const Conversion& conversion, const std::string& source) {
  if (conversion.from != nullptr) return *conversion.from;
  if (conversion.to->through_store) {
    // The pictures of other programs are known by their first bytes; any other file is
    // read as --to ani and --to bmp always read it, whatever it holds.
    const FileFormat* recognised = RecogniseFile(source);
    if (recognised != nullptr && !recognised->through_store) return *recognised;
    return SourceFormat(DirectionTo(*conversion.to));
  }
  return FormatOfContent(source);
}

std::string FolderMask(const Conversion& conversion) {
  if (conversion.from != nullptr) return std::string(conversion.from->mask);
  if (conversion.to->through_store) return std::string(SourceFormat(DirectionTo(*conversion.to)).mask);
  std::string mask;
  for (const FileFormat& format : FileFormats()) {
    if (format.read == nullptr || format.named_only) continue;
    if (!mask.empty()) mask += ";";
    mask += format.mask;
  }
  return mask;
}

Converted ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer) {
  const Conversion& conversion = job.conversion;
  const FileFormat& target = *conversion.to;
  const FileFormat& source = SourceFormatOf(conversion, job.source);
  const FormatSettings& settings = conversion.settings;
  if (source.through_store && target.through_store) {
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
    return BmpToRaw(job, settings.order, buffers, writer);
  }
  const SourcePicture read = source.read(job.source, settings);
  RefuseEmpty(job, read.picture.width, read.picture.height);
  writer.Write(job.target, [&](const std::string& path) { target.write(read.picture, path, settings); });
  return {read.cut_short, target.id == FormatId::Ani ? AniCropWarning(read.picture.width, read.picture.height) : ""};
}

}  // namespace kelvane
