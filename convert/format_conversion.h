#pragma once
// Converting one job by the formats of the run: which format its source is read as,
// and whether it goes through the picture store or at the picture's full size.

#include <string>

#include "convert_file.h"
#include "jobs.h"
#include "options.h"
#include "whole_file.h"

namespace kelvane {

// The format a source is read as: the one --from names; else the one its first bytes
// show ("BM" is BMP, PNG, JPEG, GIF, WebP), and a file of none of these ANI. For --to ani
// and --to bmp only the formats beside the window's two are recognised: any other file
// is read as the other of the two, whatever it holds, as the window's batch buttons
// read it.
const FileFormat& SourceFormatOf(const Conversion& conversion, const std::string& source);

// The files a folder argument converts, as a mask for the folder listing: those of the
// format --from names, or of the one format --to ani and --to bmp read, or of every
// format recognised without --from.
std::string FolderMask(const Conversion& conversion);

// Reads job's source and writes its target whole or not at all. BMP to ANI and ANI to
// BMP go straight from source rows to target rows, writing what the window's batch
// writes through the picture store; other pairs of the window's formats go through the
// store itself (with --dither, the store's picture is dithered), one worker at a time;
// every other pair at the picture's full size. A picture without pixels is not written
// (RefuseEmpty). Throws the reader's failure, or Error "cannot write TARGET: CAUSE".
Converted ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer);

}  // namespace kelvane
