#pragma once
// Readers of rows for the formats whose files this program reads itself (BMP, ANI, raw
// RGB565), and for pictures that a reader gives whole.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "color.h"
#include "full_picture.h"
#include "raw_rgb565.h"
#include "rgba.h"
#include "rgb565_picture.h"
#include "row_writers.h"
#include "rows.h"

namespace kelvane {

// A BMP file, decoded only as far as the part the sink wants and held in buffers, as a
// BMP's rows are stored from the bottom up. 24-bit rows go straight to words when words
// are enough. With a background, pixels with alpha are laid over it by the decoder (as
// it does for a JPEG or PNG picture inside); without one they keep their stored colours,
// as the window shows them. keep_alpha: pixels with alpha come instead as rows with their
// stored colours and alpha, for a writer that takes them. Fails as ReadBmpFile does.
std::unique_ptr<RowReader> BmpRows(const std::string& name, std::optional<TColor> background, bool keep_alpha,
                                   RowBuffers& buffers);

// An ANI file as the window loads it (LoadANI): rows of 128 words, at most 256 of them,
// an incomplete last row left out. Fails as LoadANI does, on the same calls. A source
// that buffers.source holds open, a regular file, is read through it in one read
// instead, failing as LoadANI's reads do.
std::unique_ptr<RowReader> AniWindowRows(const std::string& name, RowBuffers& buffers);

// A raw RGB565 file (or an ANI file, with ByteOrder::Little and PartRow::LeftOut) of
// rows of width words, read a run of rows at a time. Fails as ReadRawRgb565 does.
std::unique_ptr<RowReader> RawRows(const std::string& name, int width, ByteOrder order, PartRow part_row,
                                   RowBuffers& buffers);

// The picture that read gives, whole, as rows of pixels with their alpha: for formats
// whose pictures are held whole anyway.
std::unique_ptr<RowReader> WholeRgbaPictureRows(std::function<RgbaPicture()> read);

}  // namespace kelvane
