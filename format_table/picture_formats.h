#pragma once
// The picture formats of this program, in one table. Each row says what the format is
// called, which file names are its own, how a file of it is recognised from its first
// bytes, how it is read and written, which of the converter's options apply to it, what
// reads a source that cannot be looked into, and whether it goes through the picture
// store as the window's formats do. The window's file selection, filters and commands,
// and the converter's arguments, help, folder listings and writers, look a format up
// here; none of them decides by itself what a file is. Adding a format is a reader, a
// writer and a row.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bin_file.h"
#include "c_source.h"
#include "color.h"
#include "full_picture.h"
#include "panel_c_array.h"
#include "panel_formats.h"
#include "panel_packing.h"
#include "rgb565_picture.h"
#include "row_writers.h"
#include "rows.h"

namespace kelvane {

enum class FormatId { Ani, Bmp, Rgb565, CHeader, Png, Jpeg, Gif, Webp, Lvgl, LvglBin, Raw };

// What the converter's options say about reading and writing the formats without a
// size or a byte order of their own.
struct FormatSettings {
  int width = 0;                        // the row length of a raw RGB565 source
  ByteOrder order = ByteOrder::Little;  // of raw RGB565 files and C headers
  bool dither = false;                  // Floyd-Steinberg instead of truncation to RGB565
  TColor background = 0;                // what alpha is composited over (PNG, GIF, WebP)
  std::string c_name = {};              // a C header's identifier; empty: from the file's name
  std::string c_attribute = {};         // before a C header's array name; empty: none
  // LVGL images: the colour format (--color-format), compression (--compress) and,
  // for C sources, the LVGL version (--lvgl-version).
  lvgl::ColorFormat color_format = lvgl::ColorFormat::rgb565;
  lvgl::Compression compression = lvgl::Compression::none;
  lvgl::LvglVersion lvgl_version = lvgl::LvglVersion::v9;
  // Raw files and C headers: the colour format (--color-format) and, for mono, the
  // layout (--layout) and --invert. rgb565 is what --to rgb565 writes.
  panel::PanelSettings panel = {};
  // The rows keep the source's alpha for a writer that takes it (LVGL images) where a
  // reader would otherwise lay it over the background itself (BMP).
  bool keep_alpha = false;
};

// A picture read at its full size. cut_short: the file ended before its pixel data did;
// the pixels it holds were read, the rest are black.
struct SourcePicture {
  FullPicture picture;
  bool cut_short = false;
};

struct FileFormat {
  FormatId id;
  std::string_view name;       // as the converter's --to and --from name it
  std::string_view extension;  // of the files written, with its dot, in lower case
  std::string_view mask;       // the files of this format in a folder listing
  // True when a file's first bytes (as many as kRecogniseBytes, fewer for a short file)
  // are this format's. nullptr: never recognised by content.
  bool (*recognise)(std::span<const std::uint8_t> head);
  // Read only when the converter's --from names it: the file holds no size, so the
  // reader needs settings the user gives (takes_width), or no mark that tells it apart
  // from other files of its extension well enough (an LVGL binary image).
  bool named_only;
  // Which of the converter's settings apply: takes_width, the row length of its files
  // (--width with --from; named_only formats need it); byte_order, its files have none of
  // their own (--byte-order); rgb565, it holds RGB565 words (--dither).
  bool takes_width;
  bool byte_order;
  bool rgb565;
  // The reader of a source that cannot be looked into, when this format is the target
  // and the source's format is not named: it says why the file cannot be read. For the
  // window's formats it is the format their batch converts from.
  FormatId fallback;
  // The window's formats: read into and written from the picture store, as the
  // window's load, save and batch commands do.
  bool through_store;
  bool (*load)(const std::string& path);  // into the store; true when the data ended early. nullptr: none
  void (*save)(const std::string& path);  // the store's extent. nullptr: none
  // At the picture's full size. nullptr: the format is not read, or not written.
  SourcePicture (*read)(const std::string& path, const FormatSettings& settings);
  void (*write)(const FullPicture& picture, const std::string& path, const FormatSettings& settings);
  // The converter's rows. rows reads a file as --from and the settings say (nullptr: not
  // read); store_rows reads one of the window's formats as its load puts it into the
  // store, of which the store keeps the top-left corner of side store_side (0: all that
  // the reader gives); row_writer writes a file. kept_side: the most pixels wide and high
  // a file of the format holds, the top-left corner of a larger picture (0: no limit).
  std::unique_ptr<RowReader> (*rows)(const std::string& path, const FormatSettings& settings, RowBuffers& buffers);
  std::unique_ptr<RowReader> (*store_rows)(const std::string& path, RowBuffers& buffers);
  int store_side;
  std::unique_ptr<RowWriter> (*row_writer)(const FormatSettings& settings, RowBuffers& buffers);
  int kept_side;
  // An LVGL image: takes --color-format and --compress, and its writer takes the rows
  // with their opacity and packs them itself (alpha over the background, dither).
  bool lvgl;
};

// How many of a file's first bytes the recognisers look at.
constexpr std::size_t kRecogniseBytes = 16;

// Every format, the window's two first.
std::span<const FileFormat> FileFormats();

const FileFormat& FormatOf(FormatId id);

// The format the converter calls name ("ani", "bmp", "rgb565", "c"), or nullptr.
const FileFormat* FormatNamed(std::string_view name);

// True for the formats written in any of the panel colour formats (--color-format):
// raw files and C headers.
bool TakesPanelFormat(const FileFormat& format);

// True when the target's writer takes the rows with their opacity and packs the picture
// itself, alpha over the background included: LVGL images, and raw files and C headers
// in a colour format other than RGB565 (whose words stream through the stages).
bool PacksPixels(const FileFormat& target, const FormatSettings& settings);

// What the writer of target holds at its peak for a picture of width x height in the
// settings' colour format: the picture it holds, the packing's working memory, the
// packed image, its compressed copy and the copy a raw file is written from. Writers
// that write as the rows come (BMP, ANI, raw RGB565) hold a piece of the file, none of
// the picture: 0. C text is written in pieces as it is made and takes none. The job
// reserves it before the writer holds any (ReservePicture).
std::uint64_t WriterPeakBytes(const FileFormat& target, const FormatSettings& settings, int width, int height);

// A picture with its opacity packed into the settings' panel colour format, as raw files
// and C headers of that format hold it (background, dither, mono's layout and invert).
// Throws lvgl::LvglError for a picture without pixels.
panel::PanelImage PanelImageOf(const RgbaPicture& picture, const FormatSettings& settings);

// What a C header of a panel colour format is written with from the settings: the
// array's name, attribute, byte order, and mono's layout and invert.
panel::CArrayTarget CArrayTargetOf(const FormatSettings& settings);

// The window's format whose extension path has, in any letter case, or nullptr: the
// window loads a file by its extension alone.
const FileFormat* StoreFormatOfName(std::string_view path);

// The format whose recogniser takes head, or nullptr.
const FileFormat* FormatOfHead(std::span<const std::uint8_t> head);

// What a source file is taken for by the converter, from its first bytes and its name.
struct SourceRecognition {
  // The format whose recogniser takes the first bytes; else ANI, whose files have no
  // mark of their own, when the name ends in ".ani" in any letter case; else nullptr:
  // no picture this program reads.
  const FileFormat* format = nullptr;
  bool looked_into = false;  // false: missing, not to be opened, or no regular file
  bool empty = false;        // looked into and found to hold no byte
};
SourceRecognition RecogniseSource(const std::string& path);

// The picture store's extent as a full picture.
FullPicture StorePicture();

}  // namespace kelvane
