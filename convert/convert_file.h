#pragma once
// What one job's conversion tells besides its output, and the rules every conversion's
// output follows whatever its formats.

#include <optional>
#include <string>

#include "file_descriptor.h"
#include "jobs.h"
#include "row_writers.h"
#include "whole_file.h"

namespace kelvane {

// The memory one worker converts its files in, kept from one file to the next.
using ConvertBuffers = RowBuffers;

// What a converted job tells besides its output.
struct Converted {
  bool cut_short = false;  // the source's picture data ended early
  std::string warning;     // a part of the picture that the target leaves out, in words
  std::string skipped = {};  // set when nothing was written as the output is the source: the warning
};

// The warning of a job skipped as its output would be its input.
inline constexpr char kOwnOutputWarning[] = "warning: the output would be the input itself; skipped";

// Why a job that keeps an existing output was skipped: "its output TARGET exists; kept".
std::string ExistingOutputKept(const std::string& target);

// The rules of a job's output that need the files themselves, with the output as
// LookUpOutput found it and the source as it was opened (source_id; none when it is not
// there): true when the output is the source under another name (a link, a hard link, a
// folder reached two ways), which is then skipped. Throws Error when it is another
// source of the run: "its output TARGET is the same file as the source SOURCE; not
// written".
bool IsOwnOutput(const Job& job, const OutputLookup& output, std::optional<FileId> source_id);

// Throws Error "cannot write TARGET: the picture has no pixels" when width or height is
// 0: no target gets an empty file.
void RefuseEmpty(const Job& job, int width, int height);

// The warning for an ANI target of a picture of width x height: "" when the file holds
// it whole, else which top-left part of it is kept.
std::string AniCropWarning(int width, int height);

}  // namespace kelvane
