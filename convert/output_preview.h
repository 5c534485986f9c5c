#pragma once
// A conversion's output held in memory instead of written, and the picture a display
// shows from an output's bytes: for a look at what an export writes before it is
// written, and for kelvane-convert's --preview.

#include <atomic>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "convert_file.h"
#include "jobs.h"
#include "options.h"
#include "rgba.h"
#include "whole_file.h"

namespace kelvane {

// The bytes that converting the one input of options (options.inputs[0]) writes, as
// kelvane-convert with these options would write them into its output file, with the
// picture's size as written.
struct OutputInMemory {
  std::vector<std::uint8_t> bytes;
  int width = 0;  // of the picture the output holds
  int height = 0;
  Converted converted;  // warnings, cut_short
};

// Thrown by a conversion into memory that was told to stop.
class ConversionCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the conversion was cancelled"; }
};

// Converts through the same route as the files (ConvertRows), with the output going into
// memory instead of a file; the output's name (for the C names) is the one CollectJobs
// gives the job, and no rule of existing outputs applies, as nothing is written.
// cancelled, when given, is polled between rows; a conversion that sees it true throws
// ConversionCancelled. Throws Error as the job fails in kelvane-convert, in its words
// (the cause, with the output named where kelvane-convert names it).
OutputInMemory ConvertToMemory(const Options& options, const std::atomic<bool>* cancelled = nullptr);

// The picture a display shows from an output's bytes: the bytes decoded back by the
// readers of the target format (conversion.to) with the conversion's settings (colour
// format, byte order, layout, invert, LVGL version...), at width x height as written.
// For a C header or an LVGL C source, the numbers of its arrays are read back into bytes
// first. Pixels with alpha keep it (a8 as black of its opacity, argb8888, rgb565a8);
// the formats without alpha come opaque. Throws Error when the bytes are not such an
// output of that size.
RgbaPicture DecodeOutput(std::span<const std::uint8_t> bytes, const Conversion& conversion, int width, int height);

// kelvane-convert's job with --preview: its output converted into memory once, then
// written whole from those bytes (the bytes a conversion into the file writes) and the
// picture DecodeOutput shows from them written as the PNG file job.preview, through
// writer with the rules of every output. The output's rules that need the files apply as
// for ConvertJob (its own source under another name is skipped). Throws as ConvertJob
// does; a preview that cannot be made fails with "cannot write PREVIEW: CAUSE".
Converted ConvertJobWithPreview(const Job& job, WholeFileWriter& writer);

}  // namespace kelvane
