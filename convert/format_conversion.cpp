#include "format_conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "bmp_file.h"
#include "errors.h"
#include "geometry_chain.h"
#include "lvgl_error.h"
#include "stages.h"

namespace kelvane {

namespace {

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

namespace {

// What RecogniseSource tells of the file at path, from the source already open.
SourceRecognition RecogniseOpen(const OpenFile& source) {
  SourceRecognition recognition;
  recognition.looked_into = source.regular();
  if (recognition.looked_into) {
    std::array<std::uint8_t, kRecogniseBytes> head{};
    // A failed read ends the head where it failed.
    const std::size_t got = source.ReadStart(head).bytes;
    recognition.empty = got == 0;
    recognition.format = FormatOfHead(std::span(head).first(got));
  }
  if (recognition.format == nullptr && StoreFormatOfName(source.name()) == &FormatOf(FormatId::Ani)) {
    recognition.format = &FormatOf(FormatId::Ani);
  }
  return recognition;
}

// The format of source, as RecogniseSource found it.
const FileFormat& FormatRecognised(const Conversion& conversion, const std::string& source,
                                   const SourceRecognition& recognition) {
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

}  // namespace

const FileFormat& SourceFormatOf(const Conversion& conversion, const std::string& source) {
  if (conversion.from != nullptr) return *conversion.from;
  return FormatRecognised(conversion, source, RecogniseSource(source));
}

const FileFormat& SourceFormatOf(const Conversion& conversion, const OpenFile& source) {
  if (conversion.from != nullptr) return *conversion.from;
  return FormatRecognised(conversion, source.name(), RecogniseOpen(source));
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
  const std::unique_ptr<RowWriter> written = job.conversion.to->row_writer(job.conversion.settings, buffers);
  return ConvertRows(job, buffers, *written,
                     [&](const OutputLookup& found, const std::function<void(OutputFile&)>& give) {
                       writer.Stream(job.target, found, give);
                     });
}

Converted ConvertRows(const Job& job, ConvertBuffers& buffers, RowWriter& written,
                      const std::function<void(const OutputLookup&, const std::function<void(OutputFile&)>&)>& output) {
  const OpenFile opened(job.source);
  // Every reader would say it in its own words; a missing file reads the same for all.
  if (opened.error() == ENOENT) throw Error("File not found");
  const bool to_stdout = job.target == kStandardOutput;
  // An output into memory replaces nothing: no file there is looked at.
  const OutputLookup found = to_stdout || job.in_memory ? OutputLookup() : LookUpOutput(job.target);
  if (IsOwnOutput(job, found, opened.id())) {
    Converted skipped;
    skipped.skipped = kOwnOutputWarning;
    return skipped;
  }
  if (job.keep_existing && found.exists) {
    Converted skipped;
    skipped.skipped = ExistingOutputKept(job.target);
    return skipped;
  }
  const Conversion& conversion = job.conversion;
  const FileFormat& target = *conversion.to;
  const FileFormat& source = SourceFormatOf(conversion, opened);
  // An ANI file is read by its name, as the window's LoadANI reads it, whose refusal of a
  // FIFO or a device would say only "File access denied".
  if (source.id == FormatId::Ani && opened.error() == 0 && !opened.regular()) throw Error("it is not a regular file");
  const FormatSettings& settings = conversion.settings;
  // Between the window's formats a picture goes as the window's batch takes it: read as
  // its load puts it into the store, and written from what the store keeps. An ANI
  // source of a width the user gives is read at its full size, as raw words are.
  const bool as_window = source.through_store && target.through_store && settings.width == 0;
  // A picture far beyond the usual size is not held on to for the files after it,
  // whether it was written or not.
  // The readers of the formats read here read the source through the open descriptor.
  struct TrimAfter {
    ConvertBuffers& buffers;
    ~TrimAfter() {
      buffers.source = nullptr;
      buffers.Trim();
    }
  } trim{buffers};
  if (opened.regular()) buffers.source = &opened;
  // An LVGL image's writer, or a panel format's, takes the pixels with their alpha, so a
  // reader that lays alpha over the background itself keeps it for that writer instead.
  const bool packs_pixels = PacksPixels(target, settings);
  FormatSettings read_settings = settings;
  read_settings.keep_alpha = packs_pixels;
  const std::unique_ptr<RowReader> reader =
      as_window ? source.store_rows(job.source, buffers) : source.rows(job.source, read_settings, buffers);

  // The stages, from the writer back to the reader.
  RowSink* chain = &written;
  std::optional<Rgb565Packing> packing;
  std::optional<DitherStage> dither;
  if (target.rgb565 && !packs_pixels) chain = settings.dither ? static_cast<RowSink*>(&dither.emplace(*chain)) : &packing.emplace(*chain);
  // The corner the target keeps; between the window's formats the one the store keeps,
  // and with --dither both, as the store's picture is then written as the target's
  // writer writes a picture.
  int side = as_window ? source.store_side : target.kept_side;
  if (as_window && settings.dither && target.kept_side != 0) {
    side = side == 0 ? target.kept_side : std::min(side, target.kept_side);
  }
  if (conversion.store_corner && !as_window) side = side == 0 ? kBmpKeptSize : std::min(side, kBmpKeptSize);
  std::optional<CornerStage> corner;
  if (side != 0) chain = &corner.emplace(*chain, side);
  // The camera's orientation and the geometry options, in front of the rest. Their
  // stages give rows with alpha; without them the reader gives its rows to the stages
  // as before. An LVGL image's writer takes the pixels with their opacity: its formats
  // with alpha keep it, and it lays the others over the background itself.
  const GeometrySettings& geometry = conversion.geometry;
  const CameraOrientation orientation =
      geometry.auto_orient ? SourceOrientation(source, opened) : CameraOrientation::Normal;
  const bool shaped = orientation != CameraOrientation::Normal || geometry.AnyStep();
  std::optional<AlphaStage> alpha;
  if ((reader->GivesAlpha() || shaped) && !packs_pixels) chain = &alpha.emplace(*chain, settings.background);
  GeometryChain turned(orientation, geometry, settings.background, *chain);
  RowSink& first = turned.First();

  const Wanted wanted = reader->Open(first);
  RefuseEmpty(job, wanted.width, wanted.height);
  output(found, [&](OutputFile& out) {
    written.Attach(out);
    reader->Give(first);
    try {
      first.Finish();
    } catch (const lvgl::LvglError& e) {
      // A picture that the LVGL image's colour format or version cannot hold.
      ThrowCannotWrite(job.target, e.what());
    }
  });
  Converted converted;
  converted.cut_short = reader->CutShort();
  if (target.id == FormatId::Ani && corner) converted.warning = AniCropWarning(corner->FullWidth(), corner->FullHeight());
  return converted;
}

}  // namespace kelvane
