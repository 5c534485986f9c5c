#pragma once
// LVGL images at the end of a conversion's rows: the picture is held with its opacity,
// then packed into one of LVGL's colour formats and written as a C source or as a binary
// image.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bin_file.h"
#include "c_source.h"
#include "packing.h"
#include "row_writers.h"
#include "rows.h"
#include "text_out.h"

namespace kelvane {

// What an LVGL image is written as. The formats without alpha are laid over
// pack.background by PackImage, the one place that does it for these targets: no stage
// in front of the writer lays alpha over anything.
struct LvglTarget {
  bool c_source = false;  // true: NAME.c for version; false: LVGL 9's binary image
  lvgl::PackOptions pack;
  lvgl::Compression compression = lvgl::Compression::none;
  lvgl::LvglVersion version = lvgl::LvglVersion::v9;
  std::string name;  // the C source's identifier, checked by the caller
};

// Holds the rows as pixels with their opacity (colour values and words opaque), then
// packs the picture and appends the file's bytes to the output at the end: a binary
// image from the packed data itself, a C source in pieces as its text is made. A picture
// that the format or LVGL version cannot hold throws lvgl::LvglError, the reason alone,
// before a byte is written.
std::unique_ptr<RowWriter> LvglWriter(LvglTarget target, PeakBytes peak);

// The same for any format that packs a whole picture itself (raw files and C headers of
// the panel colour formats): holds the rows as pixels with their opacity, then write
// appends the file to the output at the end. write may let go of the picture once it has
// packed it.
std::unique_ptr<RowWriter> HeldRgbaWriter(std::function<void(RgbaPicture&, OutputFile&)> write, PeakBytes peak);

// Appends text to out as the file's bytes.
void AppendText(OutputFile& out, std::string_view text);

}  // namespace kelvane
