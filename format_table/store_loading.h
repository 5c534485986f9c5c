#pragma once
// Which files the window loads into the picture store, by their extensions: ANI and BMP
// files, the pictures people have (PNG, JPEG, GIF, WebP), LVGL binary images, and raw
// files after asking how their bytes are laid out.

#include <string>
#include <string_view>

#include "picture_formats.h"

namespace kelvane {

// A picture's size in pixels.
struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The format whose files the window loads by the extension of path, in any letter case
// (".ani", ".bmp", ".png", ".jpg", ".jpeg", ".gif", ".webp", ".bin"), or nullptr.
const FileFormat* StoreLoadableFormatOfName(std::string_view path);

// The masks of the formats the window loads that a file's first bytes show: every one
// but ANI, LVGL images and raw files ("*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp").
std::string MarkedPicturesMask();

// True for the formats read through their full-size readers (PNG, JPEG, GIF, WebP, LVGL
// binary images), false for ANI and BMP, which the store's own routines read, and for
// the formats that need the user's settings.
bool LoadedAtFullSize(const FileFormat& format);

// True when the window loads path, by its extension in any letter case, only once the
// user has said what the file holds (".raw": the width and the colour format), as the
// converter reads it only with --width and --color-format.
bool LoadedAfterAsking(std::string_view path);

// The format whose reader reads a raw file laid out as settings say (width, colour
// format, byte order, mono's layout and invert), or nullptr when no reader takes that
// colour format.
const FileFormat* RawFileReader(const FormatSettings& settings);

}  // namespace kelvane
