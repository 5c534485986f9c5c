#pragma once
// Loading a file into the picture store as the window's file list does, by the file's
// extension, through the converter's readers and stages: the picture the window shows is
// the one kelvane-convert reads, turned as its camera's orientation says.

#include <string>

#include "picture_formats.h"
#include "store_loading.h"

namespace kelvane {

// Loads path into the picture store with format's reader and returns the picture's full
// size, of which the store's extent is the part kept: a BMP picture's stored colours
// whatever their alpha and an ANI file's first 256 rows, as their own routines load them;
// the other formats (PNG, JPEG, GIF, WebP) turned upright as their camera's orientation
// says, transparent pixels laid over black, then their top-left 255 x 255 pixels. Throws
// the reader's failure; the store is then as it was, extent and cells.
PictureSize LoadIntoStore(const FileFormat& format, const std::string& path);
// The same with the settings a format without a size or a layout of its own is read
// with (a raw file's width and colour format); the store's own formats take none.
PictureSize LoadIntoStore(const FileFormat& format, const std::string& path, const FormatSettings& settings);

}  // namespace kelvane
