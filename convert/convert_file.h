#pragma once
// What one job's conversion tells besides its output, and the rules every conversion's
// output follows whatever its formats.

#include <string>

#include "jobs.h"
#include "row_writers.h"

namespace kelvane {

// The memory one worker converts its files in, kept from one file to the next.
using ConvertBuffers = RowBuffers;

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

}  // namespace kelvane
