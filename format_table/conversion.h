#pragma once
// Converting one file between the window's two formats through the picture store, as the
// batch commands do: into ANI from BMP, into BMP from ANI, each with its format's one
// reader and one writer.

#include <string>
#include <string_view>

#include "picture_formats.h"

namespace kelvane {

// The format a batch into target (ANI or BMP) reads its files as: the other one, the
// target's fallback (BMP for ANI, ANI for BMP).
const FileFormat& BatchSourceFormat(const FileFormat& target);

// The output name of a source name: its extension replaced by target's.
std::string OutputName(std::string_view source, const FileFormat& target);

// True when writing target would write over source: the same name (a ".bmp" file
// converted to BMP beside itself, say), or the same file reached by another name (a
// link, another spelling of its folder).
bool WritesOverSource(const std::string& source, const std::string& target);

// Loads source with the batch's reader (LoadBMP or LoadANI) into the picture store and
// writes the store to target with format's writer (SaveANI or SaveBMP). Throws the
// reader's or the writer's failure.
void ConvertFile(const std::string& source, const std::string& target, const FileFormat& format);

}  // namespace kelvane
