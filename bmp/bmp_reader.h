#pragma once
// Reading a BMP file by name, a chunk at a time, into a sink of rows.

#include <string>

#include "bmp_pixels.h"

namespace kelvane {

// Reads the BMP file named name into sink as DecodeBmp does. The file is opened without
// waiting for anything, and only a regular file is read: a FIFO, socket, device or folder
// fails to open. Throws FileOpenError, StreamReadError, InvalidGraphic or OutOfResources.
bool ReadBmpFile(const std::string& name, BmpRowSink& sink);

}  // namespace kelvane
