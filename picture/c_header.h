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

// The array's name for the header written at path: its base name (no folder, no
// extension) made a C identifier. Characters other than letters, digits and "_" become
// "_"; a leading digit gets a "_" before it; an empty name is "picture". A name that
// C, C++ or <stdint.h> already use ("int", "class", "uint8_t", "SIZE", whose SIZE_WIDTH
// is a macro of <stdint.h>), one reserved to the compiler ("__FILE__", "_Bool") and
// the "linux" and "unix" that GCC predefines get a "_" after them.
std::string CArrayName(std::string_view path);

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
