#pragma once
// The stages that turn, cut and size a job's picture, in front of the stages its formats
// ask for: the camera's orientation (read from the source file), then --crop, --rotate,
// --flip and --resize, in that order.

#include <memory>
#include <string>
#include <vector>

#include "camera_orientation.h"
#include "color.h"
#include "file_descriptor.h"
#include "options.h"
#include "picture_formats.h"
#include "rows.h"

namespace kelvane {

// The orientation a camera recorded in a JPEG, PNG or WebP source, read from the open
// file's first bytes; Normal for the other formats, whose files carry none, and for a
// file that is no regular file or could not be opened (its reader then says why).
CameraOrientation SourceOrientation(const FileFormat& format, const OpenFile& source);

class GeometryChain {
 public:
  // The stages for orientation and geometry, in front of next; contain's margins are
  // background. Turns and mirrors that follow one another become one; a left-to-right
  // mirror alone goes row by row; none at all when nothing is asked. A resize that
  // only turns and mirrors come before lets a reader shrink the picture while decoding it
  // (RowSink::ShrinkFactor).
  GeometryChain(CameraOrientation orientation, const GeometrySettings& geometry, TColor background, RowSink& next);
  GeometryChain(const GeometryChain&) = delete;
  GeometryChain& operator=(const GeometryChain&) = delete;

  // The sink that the reader gives its rows to: the first stage, or next.
  RowSink& First() { return *first_; }

 private:
  std::vector<std::unique_ptr<RowSink>> stages_;
  RowSink* first_;
};

}  // namespace kelvane
