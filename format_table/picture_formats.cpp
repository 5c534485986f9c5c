#include "picture_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "ani_file.h"
#include "bmp_embedded.h"
#include "bmp_file.h"
#include "byte_output_file.h"
#include "c_header.h"
#include "dither.h"
#include "errors.h"
#include "file_descriptor.h"
#include "file_names.h"
#include "gif_reader.h"
#include "jpeg_reader.h"
#include "lvgl_error.h"
#include "lvgl_writer.h"
#include "memory_budget.h"
#include "panel_c_array.h"
#include "panel_packing.h"
#include "panel_unpacking.h"
#include "picture_bytes.h"
#include "picture_file_error.h"
#include "picture_format_error.h"
#include "picture_rows.h"
#include "png_reader.h"
#include "png_writer.h"
#include "sniff.h"
#include "webp_reader.h"
#include "picture_store.h"
#include "raw_rgb565.h"
#include "source_rows.h"

namespace kelvane {

namespace {

// The picture's words as the settings reduce its colours.
Rgb565Picture WordsOf(const FullPicture& picture, const FormatSettings& settings) {
  return settings.dither ? DitherToRgb565(picture) : TruncateToRgb565(picture);
}

// ANI: no mark of its own; known by its name, or read when named with --from. Its rows
// are 128 words unless the settings give a width.
bool LoadAni(const std::string& path) {
  LoadANI(path);
  return false;
}
SourcePicture ReadAni(const std::string& path, const FormatSettings& settings) {
  return {ReadAniPicture(path, settings.width != 0 ? settings.width : kAniRowWords), false};
}
// An ANI file holds what the window keeps of a picture: its top-left 255 x 255 pixels,
// as LoadBMP keeps them, from whatever source.
void WriteAni(const FullPicture& picture, const std::string& path, const FormatSettings& settings) {
  if (picture.width <= kBmpKeptSize && picture.height <= kBmpKeptSize) {
    WriteAniWords(WordsOf(picture, settings), path);
    return;
  }
  FullPicture kept;
  kept.width = std::min(picture.width, kBmpKeptSize);
  kept.height = std::min(picture.height, kBmpKeptSize);
  for (int y = 0; y < kept.height; ++y) {
    for (int x = 0; x < kept.width; ++x) kept.pixels.push_back(picture.At(x, y));
  }
  WriteAniWords(WordsOf(kept, settings), path);
}

// BMP: the file header's "BM".
SourcePicture ReadBmp(const std::string& path, const FormatSettings& settings) {
  SourcePicture source;
  source.picture = ReadBmpPicture(path, source.cut_short, settings.background);
  return source;
}

// A JPEG or PNG file inside a BMP file, through the readers of those formats, wherever
// a BMP file is read (the window, the converter). The readers' messages name the file
// they read; here it is the picture inside, and the BMP reader's message says which.
BmpEmbeddedPicture DecodeBmpEmbedded(BmpCompression compression, std::span<const std::uint8_t> bytes,
                                     TColor background) {
  const bool png = compression == BmpCompression::kPng;
  const std::string name = png ? "the PNG picture inside" : "the JPEG picture inside";
  try {
    FullPicture picture = png ? DecodePng(bytes, name, background) : DecodeJpeg(bytes, name, background);
    return {picture.width, picture.height, std::move(picture.pixels)};
  } catch (const PictureFormatError& e) {
    throw InvalidGraphic(e.file() == name ? name + ": " + e.reason() : e.what());
  }
}
[[maybe_unused]] const bool kBmpEmbeddedLent = (SetBmpEmbeddedDecoder(DecodeBmpEmbedded), true);
void WriteBmp(const FullPicture& picture, const std::string& path, const FormatSettings&) {
  WriteBmpPicture(picture, path);
}

// An output held in memory, for the writers of whole pictures that then write it by name.
struct BytesFile : OutputFile {
  std::vector<std::uint8_t> bytes;
  void Append(std::span<const std::uint8_t> more, const std::string&) override {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  void WriteAt(std::uint64_t, std::span<const std::uint8_t>, const std::string&) override {}
  void Save(const std::function<void(const std::string&)>&) override {}
};

// A raw file or a C header in a panel colour format other than RGB565 (whose words the
// stages make), packed from the picture with its opacity and appended to out; the
// picture is let go of once packed, the C text written as it is made.
void WritePanelBytes(RgbaPicture& picture, const FormatSettings& settings, bool c_header, OutputFile& out) {
  const panel::PanelImage image = PanelImageOf(picture, settings);
  picture = RgbaPicture();
  if (!c_header) {
    out.Append(panel::RawBytes(image, settings.order == ByteOrder::Big), kDiskFullText);
    return;
  }
  TextOut text([&](std::string_view piece) { AppendText(out, piece); });
  panel::WriteCArrayText(image, CArrayTargetOf(settings), text);
  text.Flush();
}
void WritePanelFile(const FullPicture& picture, const std::string& path, FormatSettings settings, bool c_header) {
  if (settings.c_name.empty()) settings.c_name = CArrayName(path);
  RgbaPicture rgba;
  rgba.width = picture.width;
  rgba.height = picture.height;
  for (const TColor c : picture.pixels) rgba.pixels.push_back({RedOf(c), GreenOf(c), BlueOf(c), 255});
  BytesFile file;
  try {
    WritePanelBytes(rgba, settings, c_header, file);
  } catch (const lvgl::LvglError& e) {
    throw PictureFileError(PictureFileError::Action::Write, path, e.what());
  }
  ByteOutputFile out(path);
  out.Write(file.bytes);
  out.Finish();
}

// Raw RGB565: no mark and no size; read only when named, with the width given.
SourcePicture ReadRaw(const std::string& path, const FormatSettings& settings) {
  return {ColorsOf(ReadRawRgb565(path, settings.width, settings.order)), false};
}
void WriteRaw(const FullPicture& picture, const std::string& path, const FormatSettings& settings) {
  if (settings.panel.format != panel::PanelFormat::rgb565) return WritePanelFile(picture, path, settings, false);
  WriteRawRgb565(WordsOf(picture, settings), path, settings.order);
}

// A picture with alpha laid over the background, as the formats without alpha take it.
SourcePicture OverBackground(const RgbaPicture& rgba, TColor background) {
  SourcePicture source;
  source.picture.width = rgba.width;
  source.picture.height = rgba.height;
  source.picture.pixels.reserve(rgba.pixels.size());
  for (const Rgba8& p : rgba.pixels) source.picture.pixels.push_back(Composite(p.r, p.g, p.b, p.a, background));
  return source;
}

// A raw file in any panel colour format, read only when --from names it, with the width
// and the colour format given (--cf, --layout, --invert, --byte-order). Its height is as
// many rows as its size holds after the palette (8 rows a page for mono in pages); a file
// that ends inside a row is refused, as a raw RGB565 file is. The file is read whole once
// its size is checked against the picture limits: it holds no more than the picture.
RgbaPicture ReadRawPanelPicture(const std::string& path, const FormatSettings& settings) {
  const PictureFile file(path);
  const panel::RawLayout layout = panel::RawLayoutOf(settings.panel, settings.width);
  const std::uint64_t size = file.size();
  const std::string format = panel::InfoOf(settings.panel.format).name;
  const std::optional<std::uint64_t> rows = panel::RawHeight(settings.panel, settings.width, size);
  if (!rows) {
    const std::string palette =
        layout.palette_bytes == 0 ? "" : "a palette of " + std::to_string(layout.palette_bytes) + " bytes and ";
    const std::string group = layout.group_rows == 1 ? "rows" : "pages of " + std::to_string(layout.group_rows) + " rows";
    throw PictureFileError(PictureFileError::Action::Read, path,
                           "its " + std::to_string(size) + " bytes are not " + palette + "a whole number of " + group +
                               " of " + std::to_string(settings.width) + " pixels in " + format + " (" +
                               std::to_string(layout.group_bytes) + " bytes each)");
  }
  const std::uint64_t height = *rows;
  RgbaPicture picture;
  picture.width = settings.width;
  if (height == 0) return picture;  // refused as a picture without pixels
  CheckPictureSize(path, "raw " + format, settings.width, std::int64_t(std::min<std::uint64_t>(height, kMaxPictureSide + 1)));
  ReserveMemory(size);
  const std::vector<std::uint8_t> bytes = file.Read(0, std::size_t(size));
  if (bytes.size() != size) {
    throw PictureFileError(PictureFileError::Action::Read, path, "it became shorter while it was read");
  }
  try {
    return panel::UnpackRaw(bytes, settings.panel, settings.order == ByteOrder::Big, settings.width, int(height));
  } catch (const lvgl::LvglError& e) {
    throw PictureFormatError(path, e.what());
  }
}
SourcePicture ReadRawPanel(const std::string& path, const FormatSettings& settings) {
  if (settings.panel.format == panel::PanelFormat::rgb565) return ReadRaw(path, settings);
  return OverBackground(ReadRawPanelPicture(path, settings), settings.background);
}
// RGB565 words stream as --from rgb565 reads them; the other formats are read whole.
std::unique_ptr<RowReader> RawPanelRows(const std::string& path, const FormatSettings& settings, RowBuffers& buffers) {
  if (settings.panel.format == panel::PanelFormat::rgb565) {
    return RawRows(path, settings.width, settings.order, PartRow::Refused, buffers);
  }
  return WholeRgbaPictureRows([path, settings] { return ReadRawPanelPicture(path, settings); });
}

// C header: written only.
void WriteC(const FullPicture& picture, const std::string& path, const FormatSettings& settings) {
  if (settings.panel.format != panel::PanelFormat::rgb565) return WritePanelFile(picture, path, settings, true);
  const std::string name = settings.c_name.empty() ? CArrayName(path) : settings.c_name;
  WriteCHeader(WordsOf(picture, settings), path, settings.order, name, settings.c_attribute);
}

// The pictures people have, through their fields' libraries; alpha over the background.
SourcePicture ReadPngFile(const std::string& path, const FormatSettings& s) { return {ReadPng(path, s.background), false}; }
SourcePicture ReadJpegFile(const std::string& path, const FormatSettings& s) { return {ReadJpeg(path, s.background), false}; }
SourcePicture ReadGifFile(const std::string& path, const FormatSettings& s) { return {ReadGif(path, s.background), false}; }
SourcePicture ReadWebpFile(const std::string& path, const FormatSettings& s) { return {ReadWebp(path, s.background), false}; }
void WritePngFile(const FullPicture& picture, const std::string& path, const FormatSettings&) { WritePng(picture, path); }

// The rows of each format, for the converter.
std::unique_ptr<RowReader> AniRows(const std::string& path, const FormatSettings& settings, RowBuffers& buffers) {
  return RawRows(path, settings.width != 0 ? settings.width : kAniRowWords, ByteOrder::Little, PartRow::LeftOut, buffers);
}
std::unique_ptr<RowWriter> AniWriter(const FormatSettings&, RowBuffers& buffers) {
  return WordsWriter(ByteOrder::Little, buffers);
}
std::unique_ptr<RowReader> BmpFileRows(const std::string& path, const FormatSettings& settings, RowBuffers& buffers) {
  return BmpRows(path, settings.background, settings.keep_alpha, buffers);
}
// The window keeps a BMP picture's stored colours whatever their alpha.
std::unique_ptr<RowReader> BmpStoreRows(const std::string& path, RowBuffers& buffers) {
  return BmpRows(path, std::nullopt, false, buffers);
}
std::unique_ptr<RowWriter> BmpFileWriter(const FormatSettings&, RowBuffers& buffers) { return BmpWriter(buffers); }
std::unique_ptr<RowReader> RawFileRows(const std::string& path, const FormatSettings& settings, RowBuffers& buffers) {
  return RawRows(path, settings.width, settings.order, PartRow::Refused, buffers);
}
// What the writer of target takes from the budget for a picture of width x height.
PeakBytes PeakOf(FormatId target, const FormatSettings& settings) {
  return [target, settings](int width, int height) { return WriterPeakBytes(FormatOf(target), settings, width, height); };
}

// The writers of raw files and C headers in the other panel colour formats.
std::unique_ptr<RowWriter> PanelWriter(const FormatSettings& settings, bool c_header) {
  return HeldRgbaWriter(
      [settings, c_header](RgbaPicture& picture, OutputFile& out) { WritePanelBytes(picture, settings, c_header, out); },
      PeakOf(c_header ? FormatId::CHeader : FormatId::Raw, settings));
}
std::unique_ptr<RowWriter> RawWriter(const FormatSettings& settings, RowBuffers& buffers) {
  if (settings.panel.format != panel::PanelFormat::rgb565) return PanelWriter(settings, false);
  return WordsWriter(settings.order, buffers);
}
std::unique_ptr<RowWriter> CWriter(const FormatSettings& settings, RowBuffers&) {
  if (settings.panel.format != panel::PanelFormat::rgb565) return PanelWriter(settings, true);
  return HeldWordsWriter(
      [settings](const Rgb565Picture& words, const std::string& path) {
        const std::string name = settings.c_name.empty() ? CArrayName(path) : settings.c_name;
        WriteCHeader(words, path, settings.order, name, settings.c_attribute);
      },
      PeakOf(FormatId::CHeader, settings));
}
std::unique_ptr<RowReader> PngFileRows(const std::string& path, const FormatSettings&, RowBuffers&) { return PngRows(path); }
std::unique_ptr<RowWriter> PngWriter(const FormatSettings& settings, RowBuffers&) {
  return HeldPictureWriter([](const FullPicture& picture, const std::string& path) { WritePng(picture, path); },
                           PeakOf(FormatId::Png, settings));
}
std::unique_ptr<RowReader> JpegFileRows(const std::string& path, const FormatSettings&, RowBuffers&) { return JpegRows(path); }
// GIF and WebP pictures are held whole.
std::unique_ptr<RowReader> GifFileRows(const std::string& path, const FormatSettings&, RowBuffers&) {
  return WholeRgbaPictureRows([path] { return ReadGifRgba(path); });
}
std::unique_ptr<RowReader> WebpFileRows(const std::string& path, const FormatSettings&, RowBuffers&) {
  return WholeRgbaPictureRows([path] { return ReadWebpRgba(path); });
}

// LVGL images: a C source (written only) or LVGL 9's binary image, read only when
// --from names it (see ReadLvglBinPicture).
LvglTarget LvglTargetOf(const FormatSettings& settings, bool c_source, const std::string& path) {
  LvglTarget target;
  target.c_source = c_source;
  target.pack.format = settings.color_format;
  const TColor b = settings.background;
  target.pack.background = {RedOf(b), GreenOf(b), BlueOf(b), 255};
  target.pack.dither = settings.dither;
  target.compression = settings.compression;
  target.version = settings.lvgl_version;
  target.name = !settings.c_name.empty() ? settings.c_name : c_source ? CArrayName(path, CNameUse::lvgl) : "";
  return target;
}
std::unique_ptr<RowWriter> LvglCWriter(const FormatSettings& settings, RowBuffers&) {
  return LvglWriter(LvglTargetOf(settings, true, ""), PeakOf(FormatId::Lvgl, settings));
}
std::unique_ptr<RowWriter> LvglBinWriter(const FormatSettings& settings, RowBuffers&) {
  return LvglWriter(LvglTargetOf(settings, false, ""), PeakOf(FormatId::LvglBin, settings));
}
// The whole-picture writers: the rows of the picture, opaque, through the same writer.
void WriteLvglFile(const FullPicture& picture, const std::string& path, const FormatSettings& settings, bool c_source) {
  const std::unique_ptr<RowWriter> writer =
      LvglWriter(LvglTargetOf(settings, c_source, path), PeakOf(c_source ? FormatId::Lvgl : FormatId::LvglBin, settings));
  BytesFile file;
  writer->Attach(file);
  writer->Start(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    writer->Take(y, Row(std::span<const TColor>(picture.pixels).subspan(std::size_t(y) * std::size_t(picture.width),
                                                                           std::size_t(picture.width))));
  }
  try {
    writer->Finish();
  } catch (const lvgl::LvglError& e) {
    throw PictureFileError(PictureFileError::Action::Write, path, e.what());
  }
  ByteOutputFile out(path);
  out.Write(file.bytes);
  out.Finish();
}
void WriteLvgl(const FullPicture& picture, const std::string& path, const FormatSettings& settings) {
  WriteLvglFile(picture, path, settings, true);
}
void WriteLvglBin(const FullPicture& picture, const std::string& path, const FormatSettings& settings) {
  WriteLvglFile(picture, path, settings, false);
}
// A binary image's first byte is 0x19 and its second one of a dozen colour codes: too
// little to tell it from the other files named ".bin" (firmware, data), so it is read
// only when --from names it. Its headers are read first and the file's size checked
// against what they declare; only then is the file read whole.
RgbaPicture ReadLvglBinPicture(const std::string& path) {
  const PictureFile file(path);
  RgbaPicture picture;
  try {
    lvgl::CheckBinFileHeaders(file.Read(0, lvgl::kHeadersBytes), file.size());
    ReserveMemory(file.size());
    picture = lvgl::DecodeBinFile(file.Read(0, std::size_t(file.size())));
  } catch (const lvgl::LvglError& e) {
    throw PictureFormatError(path, e.what());
  }
  CheckPictureSize(path, "LVGL", picture.width, picture.height);
  return picture;
}
std::unique_ptr<RowReader> LvglBinRows(const std::string& path, const FormatSettings&, RowBuffers&) {
  return WholeRgbaPictureRows([path] { return ReadLvglBinPicture(path); });
}
SourcePicture ReadLvglBin(const std::string& path, const FormatSettings& settings) {
  return OverBackground(ReadLvglBinPicture(path), settings.background);
}

// clang-format off
constexpr FormatId kAni = FormatId::Ani;
constexpr int kCorner = kBmpKeptSize;
constexpr std::array kFormats = {
    //         id                 name      ext      mask            recognise  named  width  order  rgb565 fallback       store  load     save     read          write         rows          store_rows    store_side  row_writer     kept_side lvgl
    FileFormat{FormatId::Ani,     "ani",    ".ani",  "*.ani",        nullptr,   false, true,  false, true,  FormatId::Bmp, true,  LoadAni, SaveANI, ReadAni,      WriteAni,     AniRows,      AniWindowRows, 0,         AniWriter,     kCorner, false},
    FileFormat{FormatId::Bmp,     "bmp",    ".bmp",  "*.bmp",        SniffBmp,  false, false, false, false, kAni,          true,  LoadBMP, SaveBMP, ReadBmp,      WriteBmp,     BmpFileRows,  BmpStoreRows, kCorner,    BmpFileWriter, 0, false},
    FileFormat{FormatId::Rgb565,  "rgb565", ".raw",  "*.raw",        nullptr,   true,  true,  true,  true,  kAni,          false, nullptr, nullptr, ReadRaw,      WriteRaw,     RawFileRows,  nullptr,      0,          RawWriter,     0, false},
    FileFormat{FormatId::Raw,     "raw",    ".raw",  "*.raw",        nullptr,   true,  true,  true,  true,  kAni,          false, nullptr, nullptr, ReadRawPanel, WriteRaw,     RawPanelRows, nullptr,      0,          RawWriter,     0, false},
    FileFormat{FormatId::CHeader, "c",      ".h",    "*.h",          nullptr,   false, false, true,  true,  kAni,          false, nullptr, nullptr, nullptr,      WriteC,       nullptr,      nullptr,      0,          CWriter,       0, false},
    FileFormat{FormatId::Png,     "png",    ".png",  "*.png",        SniffPng,  false, false, false, false, kAni,          false, nullptr, nullptr, ReadPngFile,  WritePngFile, PngFileRows,  nullptr,      0,          PngWriter,     0, false},
    FileFormat{FormatId::Jpeg,    "jpeg",   ".jpg",  "*.jpg;*.jpeg", SniffJpeg, false, false, false, false, kAni,          false, nullptr, nullptr, ReadJpegFile, nullptr,      JpegFileRows, nullptr,      0,          nullptr,       0, false},
    FileFormat{FormatId::Gif,     "gif",    ".gif",  "*.gif",        SniffGif,  false, false, false, false, kAni,          false, nullptr, nullptr, ReadGifFile,  nullptr,      GifFileRows,  nullptr,      0,          nullptr,       0, false},
    FileFormat{FormatId::Webp,    "webp",   ".webp", "*.webp",       SniffWebp, false, false, false, false, kAni,          false, nullptr, nullptr, ReadWebpFile, nullptr,      WebpFileRows, nullptr,      0,          nullptr,       0, false},
    FileFormat{FormatId::Lvgl,    "lvgl",   ".c",    "*.c",          nullptr,   false, false, false, false, kAni,          false, nullptr, nullptr, nullptr,      WriteLvgl,    nullptr,      nullptr,      0,          LvglCWriter,   0,        true},
    FileFormat{FormatId::LvglBin, "lvgl-bin", ".bin", "*.bin",       nullptr,   true,  false, false, false, kAni,          false, nullptr, nullptr, ReadLvglBin,  WriteLvglBin, LvglBinRows,  nullptr,      0,          LvglBinWriter, 0,        true},
};
// clang-format on

}  // namespace

std::span<const FileFormat> FileFormats() { return kFormats; }

const FileFormat& FormatOf(FormatId id) {
  return *std::find_if(kFormats.begin(), kFormats.end(), [id](const FileFormat& f) { return f.id == id; });
}

bool TakesPanelFormat(const FileFormat& format) { return format.id == FormatId::Raw || format.id == FormatId::CHeader; }

panel::PanelImage PanelImageOf(const RgbaPicture& picture, const FormatSettings& settings) {
  panel::PanelPackOptions pack;
  pack.panel = settings.panel;
  const TColor b = settings.background;
  pack.background = {RedOf(b), GreenOf(b), BlueOf(b), 255};
  pack.dither = settings.dither;
  return panel::PackPanel(picture, pack);
}

panel::CArrayTarget CArrayTargetOf(const FormatSettings& settings) {
  return {settings.c_name, settings.c_attribute, settings.order == ByteOrder::Big, settings.panel.layout,
          settings.panel.invert};
}

namespace {

// What a map of the distinct colours of a picture takes for each (its node and its
// bucket), and the list of them beside it, as the indexed formats' palettes count them.
constexpr std::uint64_t kBytesPerDistinctColour = 64;

// What PackImage holds besides its picture while it packs pixels of an LVGL format,
// the packed data included.
std::uint64_t LvglPackingBytes(lvgl::ColorFormat format, int width, int height) {
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  const lvgl::ColorFormatInfo& info = lvgl::InfoOf(format);
  std::uint64_t bytes = std::uint64_t(lvgl::DataBytes(format, height, lvgl::RowBytes(format, width)));
  if (!info.keeps_alpha) bytes += pixels * sizeof(Rgba8);  // the pixels over the background
  if (format == lvgl::ColorFormat::rgb565 || format == lvgl::ColorFormat::rgb565a8) bytes += pixels * 2;  // words
  if (info.palette_entries > 0) bytes += pixels * (1 + kBytesPerDistinctColour);  // indices, distinct colours
  return bytes;
}

// The same for PackPanel, which packs the panel formats that LVGL lacks through one of
// LVGL's and a copy of the picture (BGR565 swapped, RGB332 and mono unpacked again).
std::uint64_t PanelPackingBytes(panel::PanelFormat format, int width, int height) {
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  if (const std::optional<lvgl::ColorFormat> lvgl_format = panel::InfoOf(format).lvgl) {
    return LvglPackingBytes(*lvgl_format, width, height);
  }
  switch (format) {
    case panel::PanelFormat::bgr565:
      return pixels * sizeof(Rgba8) + LvglPackingBytes(lvgl::ColorFormat::rgb565, width, height);
    default:  // rgb332 through rgb888, mono through l8: the packed pixels unpacked, then codes or bits
      return LvglPackingBytes(lvgl::ColorFormat::rgb888, width, height) + pixels * (2 * sizeof(Rgba8) + 1);
  }
}

}  // namespace

std::uint64_t WriterPeakBytes(const FileFormat& target, const FormatSettings& settings, int width, int height) {
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  if (target.lvgl) {
    const lvgl::ColorFormat format = settings.color_format;
    const std::uint64_t packed = std::uint64_t(lvgl::DataBytes(format, height, lvgl::RowBytes(format, width)));
    // Packing, with the picture held; then the packed image with its compressed data,
    // made once and copied once behind its header.
    const std::uint64_t packing = pixels * sizeof(Rgba8) + LvglPackingBytes(format, width, height);
    const std::uint64_t compressing =
        settings.compression == lvgl::Compression::none ? 0 : packed + 2 * lvgl::MostCompressedBytes(packed);
    return std::max(packing, compressing);
  }
  if (PacksPixels(target, settings)) {
    // Packing with the picture held; a raw file's bytes are then a copy of the packed
    // image beside it.
    const std::uint64_t packing = pixels * sizeof(Rgba8) + PanelPackingBytes(settings.panel.format, width, height);
    const panel::RawLayout layout = panel::RawLayoutOf(settings.panel, width);
    const std::uint64_t groups = (std::uint64_t(height) + std::uint64_t(layout.group_rows) - 1) / std::uint64_t(layout.group_rows);
    const std::uint64_t raw = std::uint64_t(layout.palette_bytes) + groups * std::uint64_t(layout.group_bytes);
    const std::uint64_t copying = target.id == FormatId::CHeader ? 0 : 2 * raw;
    return std::max(packing, copying);
  }
  switch (target.id) {
    case FormatId::CHeader: return pixels * sizeof(std::uint16_t);  // the words; the text goes a row at a time
    // The colour values, then the encoder's output beside them, at most the pixels' bytes
    // and a little more.
    case FormatId::Png: return pixels * sizeof(TColor) + pixels * 3 + std::uint64_t(height) * 8 + 1024;
    default: return 0;
  }
}

bool PacksPixels(const FileFormat& target, const FormatSettings& settings) {
  return target.lvgl || (TakesPanelFormat(target) && settings.panel.format != panel::PanelFormat::rgb565);
}

const FileFormat* FormatNamed(std::string_view name) {
  for (const FileFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const FileFormat* StoreFormatOfName(std::string_view path) {
  const std::string extension = UpperCase(ExtractFileExt(path));
  for (const FileFormat& format : kFormats) {
    if (format.through_store && extension == UpperCase(format.extension)) return &format;
  }
  return nullptr;
}

const FileFormat* FormatOfHead(std::span<const std::uint8_t> head) {
  for (const FileFormat& format : kFormats) {
    if (format.recognise != nullptr && format.recognise(head)) return &format;
  }
  return nullptr;
}

namespace {

// The first bytes of the regular file at path, as many as head holds; nullopt when it
// cannot be opened or is no regular file. No waiting on open: a FIFO is left to its
// reader, which refuses it.
std::optional<std::size_t> ReadHead(const std::string& path, std::span<std::uint8_t> head) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // A failed read ends the head where it failed.
  return ReadAll(file.fd(), head).bytes;
}

}  // namespace

SourceRecognition RecogniseSource(const std::string& path) {
  std::array<std::uint8_t, kRecogniseBytes> head{};
  const std::optional<std::size_t> got = ReadHead(path, head);
  SourceRecognition recognition;
  recognition.looked_into = got.has_value();
  recognition.empty = got == std::size_t{0};
  if (got) recognition.format = FormatOfHead(std::span(head).first(*got));
  // A file that no recogniser takes is ANI only by its name, as the window loads it:
  // without that name it is text or another program's file, not a garbage picture.
  if (recognition.format == nullptr && StoreFormatOfName(path) == &FormatOf(FormatId::Ani)) {
    recognition.format = &FormatOf(FormatId::Ani);
  }
  return recognition;
}

FullPicture StorePicture() {
  FullPicture picture;
  picture.width = ImageWidth;
  picture.height = ImageHeight;
  picture.pixels.resize(std::size_t(ImageWidth) * std::size_t(ImageHeight));
  for (int y = 0; y < ImageHeight; ++y) {
    for (int x = 0; x < ImageWidth; ++x) picture.pixels[std::size_t(y) * std::size_t(ImageWidth) + std::size_t(x)] = ImageBuf[x][y];
  }
  return picture;
}

}  // namespace kelvane
