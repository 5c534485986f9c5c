#pragma once
// Converting one job by the formats of the run: which format its source is read as,
// through one pipeline of rows from its reader to its writer.

#include <functional>
#include <string>

#include "convert_file.h"
#include "jobs.h"
#include "options.h"
#include "whole_file.h"

namespace kelvane {

// The format a source is read as: the one --from names; else the one its first bytes
// show ("BM" is BMP, PNG, JPEG, GIF, WebP); else ANI when its name ends in ".ani" in any
// letter case. --to bmp reads a BMP named ".ani" as ANI too, as the window's batch
// button does. A file that cannot be looked into goes to the reader that --to ani and
// --to bmp always used (BMP, ANI), and to the ANI reader for the other targets, to say
// why. Throws Error "not a picture Kelvane reads (...)" for any other file.
const FileFormat& SourceFormatOf(const Conversion& conversion, const std::string& source);
// The same for a source already open, told from its first bytes read through it.
const FileFormat& SourceFormatOf(const Conversion& conversion, const OpenFile& source);

// The files a folder argument converts, as a mask for the folder listing: those of the
// format --from names, or of the one format --to ani and --to bmp read, or of every
// format recognised without --from.
std::string FolderMask(const Conversion& conversion);

// Throws Error "File not found" when source does not exist (or is a dangling link).
void CheckSourceExists(const std::string& source);

// Reads job's source and writes its target whole or not at all; a missing source fails
// with "File not found". The source is opened once: its format, its identity for the
// rules of the output (IsOwnOutput: an output that is the source is skipped, with
// Converted::skipped) and, for the formats read here, its rows come through that one
// descriptor. The output is looked up once, for those rules and the writer. One route
// for every pair of formats: the source's reader gives rows, top row first, to the
// stages the formats and settings ask for (the camera's orientation and the geometry
// options, alpha over the background, the corner an ANI file keeps, dither or
// truncation to RGB565 words for the formats of words), and the target's writer writes
// them into the output as they come.
// Between the window's formats (BMP, ANI) the picture goes as the window's batch takes it
// through the picture store: read as its load puts it there (a BMP's top-left 255 x 255,
// stored colours kept whatever their alpha; an ANI file's first 256 rows) and written as
// its save writes it; with --dither, its words are dithered. A picture without pixels is
// not written (RefuseEmpty). Throws the reader's failure, or Error "cannot write TARGET:
// CAUSE".
Converted ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer);

// The same route into written, a writer of job's target format or one that takes the
// same rows: the source is opened and its picture refused when empty, then output is
// called with the target's look-up and the step that gives the rows to written in the
// file output hands it.
Converted ConvertRows(const Job& job, ConvertBuffers& buffers, RowWriter& written,
                      const std::function<void(const OutputLookup&, const std::function<void(OutputFile&)>&)>& output);

}  // namespace kelvane
