#pragma once
// Converting one job's file straight from source rows to target rows, without the
// picture store: what it writes is what the window's batch writes through the store,
// byte for byte, and it fails with the same messages.

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_pixels.h"

#include "color.h"
#include "jobs.h"
#include "conversion.h"
#include "rgb565_picture.h"
#include "whole_file.h"

namespace kelvane {

// The memory one worker converts its files in, kept from one file to the next. Each
// buffer is sized once for the largest picture and then only written, never cleared.
struct ConvertBuffers {
  std::vector<TColor> colors;         // a BMP's kept corner, row after row
  std::vector<std::uint8_t> rows;     // which of its rows the reader reached
  std::vector<std::uint16_t> words;   // an ANI file's words
  std::vector<std::uint8_t> bytes;    // the output file
};

// What a converted job tells besides its output.
struct Converted {
  bool cut_short = false;  // the source's picture data ended early
  std::string warning;     // a part of the picture that the target leaves out, in words
};

// Throws Error "cannot write TARGET: the picture has no pixels" when width or height is
// 0: no target gets an empty file.
void RefuseEmpty(const Job& job, int width, int height);

// The warning for an ANI target of a picture of width x height: "" when the file holds
// it whole, else which top-left part of it is kept.
std::string AniCropWarning(int width, int height);

// The width and height a BMP file's headers give, without reading its pixels. Throws
// what the BMP reader throws.
BmpRowSink::Window BmpSizeOf(const std::string& name);

// Reads job.source with the direction's reader, as LoadBMP or LoadANI would, and writes
// job.target whole or not at all, as SaveANI or SaveBMP would write the store, unless the
// picture is empty (RefuseEmpty). Throws the reader's failure or the writer's "cannot
// write TARGET: CAUSE". Safe to call from several workers at once.
Converted ConvertStreamed(const Job& job, Direction direction, ConvertBuffers& buffers, WholeFileWriter& writer);

// Reads job.source as a BMP picture at its full size, pixels with alpha laid over
// background, and writes its RGB565 words whole or not at all in the byte order given,
// as the raw RGB565 writer writes them by truncation, unless the picture is empty
// (RefuseEmpty).
Converted BmpToRaw(const Job& job, ByteOrder order, TColor background, ConvertBuffers& buffers, WholeFileWriter& writer);

}  // namespace kelvane
