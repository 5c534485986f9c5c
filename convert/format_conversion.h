#pragma once
// Converting one job by the formats of the run: which format its source is read as,
// and whether it goes through the picture store or at the picture's full size.

#include <exception>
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

// The files a folder argument converts, as a mask for the folder listing: those of the
// format --from names, or of the one format --to ani and --to bmp read, or of every
// format recognised without --from.
std::string FolderMask(const Conversion& conversion);

// Throws Error "File not found" when source does not exist (or is a dangling link).
void CheckSourceExists(const std::string& source);

// What a job's failure says after the source's name: its text, or, when the failure
// names the source itself ("Cannot read NAME: ", "Cannot open file NAME"), the reason
// that follows the name.
std::string FailureText(const std::exception& failure, const std::string& source);

// Reads job's source and writes its target whole or not at all; a missing source fails
// with "File not found". BMP to ANI and ANI to BMP go straight from source rows to
// target rows, writing what the window's batch writes through the picture store; other
// pairs of the window's formats go through the store itself (with --dither, the store's
// picture is dithered), one worker at a time; every other pair, and an ANI source of
// the width --width gives, at the picture's full size. A picture without pixels is not
// written (RefuseEmpty). Throws the reader's failure, or Error "cannot write TARGET:
// CAUSE".
Converted ConvertJob(const Job& job, ConvertBuffers& buffers, WholeFileWriter& writer);

}  // namespace kelvane
