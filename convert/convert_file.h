#pragma once
// Converting one job's file straight from source rows to target rows, without the
// picture store: what it writes is what the window's batch writes through the store,
// byte for byte, and it fails with the same messages.

#include <cstdint>
#include <vector>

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

// Reads job.source with the direction's reader, as LoadBMP or LoadANI would, and writes
// job.target whole or not at all, as SaveANI or SaveBMP would write the store. Returns
// true when the source's picture data ended early. Throws the reader's failure or the
// writer's "cannot write TARGET: CAUSE". Safe to call from several workers at once.
bool ConvertStreamed(const Job& job, Direction direction, ConvertBuffers& buffers, WholeFileWriter& writer);

// Reads job.source as a BMP picture at its full size, pixels with alpha laid over
// background, and writes its RGB565 words whole or not at all in the byte order given,
// as the raw RGB565 writer writes them by truncation. Returns true when the source's
// picture data ended early.
bool BmpToRaw(const Job& job, ByteOrder order, TColor background, ConvertBuffers& buffers, WholeFileWriter& writer);

}  // namespace kelvane
