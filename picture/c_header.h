#pragma once
// A picture as a C header, for firmware sources: an include guard, NAME_WIDTH and
// NAME_HEIGHT, and static const uint16_t NAME[NAME_HEIGHT * NAME_WIDTH] with a row
// per line. The words are those a raw RGB565 file of the same byte order holds: with
// ByteOrder::Big each word's two bytes are swapped, so that the array's memory on a
// little-endian processor is the big-endian stream. The header compiles warning-free
// as C99 and as C++.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rgb565_picture.h"

namespace kelvane {

// What a C name is for: the array of a C header (which also defines NAME_H, NAME_WIDTH,
// NAME_HEIGHT and, by colour format and in a header of several pictures, NAME_BYTES,
// NAME_COLORS, NAME_palette, NAME_image, NAME_images and NAME_COUNT), or the image of an
// LVGL C source (which also defines NAME_map, and includes lvgl.h).
enum class CNameUse { header, lvgl };

// The array's name for the header written at path (or the image's, for use lvgl): its
// base name (no folder, no extension) made a C identifier. Characters other than letters,
// digits and "_" become "_", runs of "_" become one, and a "_" at either end goes; an
// empty name is "picture". A name that starts with a digit, or that defines a name that C,
// C++, <stdint.h>, <stddef.h>, <inttypes.h>, <limits.h>, <stdio.h>, GCC or (use lvgl)
// LVGL already use ("int", "size_t", "CHAR", whose CHAR_WIDTH is a macro of <limits.h>,
// "lv_logo"), gets "img_" before it. Every name given passes CNameRefusal.
std::string CArrayName(std::string_view path, CNameUse use = CNameUse::header);

// Why name cannot name an array (use header) or an image (use lvgl), as a clause that
// follows "not 'NAME': " ("it starts with a digit", "size_t is a name of <stddef.h>");
// "" when it can. A name refused here is not a C identifier, is reserved to the compiler
// (a leading "_", "__", or a trailing "_", which makes NAME__WIDTH), or defines a name
// that a keyword, a standard header, GCC or LVGL already has.
std::string CNameRefusal(std::string_view name, CNameUse use = CNameUse::header);

// Writes the header to path, creating the file or emptying an existing one; the
// array is named name, a C identifier such as CArrayName gives, and attribute, when
// given, stands between its type and its name ("PROGMEM", "__attribute__((aligned(4)))";
// the caller checks that it holds no ";", brace or line break). Throws PictureFileError
// naming path; a regular file is then removed. A picture without pixels fails before the
// file is opened: C has no empty arrays.
void WriteCHeader(const Rgb565Picture& picture, const std::string& path, ByteOrder order,
                  const std::string& name, const std::string& attribute = "");

// Appends one row of RGB565 words to text as the array's line ("  0x1234, 0x5678,"), the
// words' bytes swapped for ByteOrder::Big; last: the array's last row, without the comma
// after its last word.
void AppendWordsRow(std::span<const std::uint16_t> words, ByteOrder order, bool last, std::string& text);

// True when line, a file's first line without its line end, is the first line of a
// header written here ("/* NAME: W x H pixels, RGB565 ..."): a file that a later run may
// replace.
bool IsCHeaderFirstLine(std::string_view line);

// The same, the array named CArrayName(path).
void WriteCHeader(const Rgb565Picture& picture, const std::string& path, ByteOrder order);

}  // namespace kelvane
