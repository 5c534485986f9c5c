#pragma once
// Which files the window loads into the picture store, by their extensions: ANI and BMP
// files, and the pictures people have (PNG, JPEG, GIF, WebP).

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

}  // namespace kelvane
