#pragma once
// Loading a file into the picture store as the window does, by the file's extension:
// ANI and BMP files with their own readers, and the pictures people have (PNG, JPEG,
// GIF, WebP) through their rows of the format table, read at their full size, of which
// the store keeps the top-left 255 x 255 pixels, as LoadBMP keeps them, with
// transparent pixels laid over black.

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
// (".ani", ".bmp", ".png", ".jpg", ".jpeg", ".gif", ".webp"), or nullptr.
const FileFormat* StoreLoadableFormatOfName(std::string_view path);

// The masks of the formats the window loads that a file's first bytes show: every one
// but ANI ("*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp").
std::string MarkedPicturesMask();

// True for the formats read through their full-size readers (PNG, JPEG, GIF, WebP),
// false for ANI and BMP, which the store's own routines read.
bool LoadedAtFullSize(const FileFormat& format);

// Loads path into the picture store with format's reader and returns the picture's full
// size, of which the store's extent is the part kept. Throws the reader's failure; the
// store is then as it was, extent and cells (also when an ANI file fails partway).
PictureSize LoadIntoStore(const FileFormat& format, const std::string& path);

}  // namespace kelvane
