#include "format_conversion.h"

#include <mutex>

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

bool ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer) {
  const Conversion& conversion = job.conversion;
  const FileFormat& target = *conversion.to;
  const FileFormat& source = SourceFormatOf(conversion, job.source);
  const FormatSettings& settings = conversion.settings;
  if (source.through_store && target.through_store) {
    if (!settings.dither && source.id != target.id) return ConvertStreamed(job, DirectionTo(target), buffers, writer);
    // The picture store is the process's one picture: workers take it in turn.
    static std::mutex store;
    const std::lock_guard lock(store);
    const bool cut_short = source.load(job.source);
    if (settings.dither) {
      const FullPicture picture = StorePicture();
      writer.Write(job.target, [&](const std::string& path) { target.write(picture, path, settings); });
    } else {
      writer.Write(job.target, target.save);
    }
    return cut_short;
  }
  if (source.id == FormatId::Bmp && target.id == FormatId::Rgb565 && !settings.dither) {
    return BmpToRaw(job, settings.order, settings.background, buffers, writer);
  }
  const SourcePicture read = source.read(job.source, settings);
  writer.Write(job.target, [&](const std::string& path) { target.write(read.picture, path, settings); });
  return read.cut_short;
}

}  // namespace kelvane
