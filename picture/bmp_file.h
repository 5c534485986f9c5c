#pragma once
// BMP files through the bitmap class: at most the top-left 255 x 255 pixels enter the
// picture store; the store is written as an uncompressed 24-bit BMP.

#include <string>

#include "color.h"
#include "full_picture.h"

namespace kelvane {

// Largest width and height taken into the store from a BMP picture.
constexpr int kBmpKeptSize = 255;

// Throws what the bitmap's reader throws; the store is unchanged then. Returns true when
// the file ended before its pixel data did: the pixels it holds were loaded, the rest
// are black.
bool LoadBMP(const std::string& name);
// Throws what the bitmap's writer throws; the store is never changed.
void SaveBMP(const std::string& name);

// The converter's forms, without the store: the whole picture, up to the bitmap
// reader's limits. ReadBmpPicture lays pixels with alpha over background (LoadBMP keeps
// their stored colours), throws what the reader throws and sets cut_short as LoadBMP
// returns it; WriteBmpPicture writes a 24-bit BMP file as SaveBMP does (an empty
// picture leaves a file of 0 bytes) and throws what the bitmap's writer throws.
FullPicture ReadBmpPicture(const std::string& name, bool& cut_short, TColor background);
void WriteBmpPicture(const FullPicture& picture, const std::string& name);

}  // namespace kelvane
