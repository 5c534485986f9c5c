#pragma once
// Converting one file between the two formats through the picture store, as the batch
// commands do: one reader and one writer per direction.

#include <string>
#include <string_view>

#include "picture_formats.h"

namespace kelvane {

enum class Direction { BmpToAni, AniToBmp };

// The formats a direction reads and writes: BMP and ANI, or ANI and BMP.
const FileFormat& SourceFormat(Direction direction);
const FileFormat& TargetFormat(Direction direction);

// ".ani" or ".bmp": the extension of the files a direction writes.
std::string_view TargetExtension(Direction direction);

// The output name of a source name: its extension replaced by the target's.
std::string OutputName(std::string_view source, Direction direction);

// True when writing target would write over source: the same name (a ".bmp" file
// converted to BMP beside itself, say), or the same file reached by another name (a
// link, another spelling of its folder).
bool WritesOverSource(const std::string& source, const std::string& target);

// The direction's one reader (LoadBMP or LoadANI) and one writer (SaveANI or SaveBMP).
// LoadSource returns true when the source's picture data ended early (see LoadBMP).
bool LoadSource(const std::string& source, Direction direction);
void SaveTarget(const std::string& target, Direction direction);

// Loads source with the direction's reader into the picture store and writes the store
// to target with its writer. Throws the reader's or the writer's failure.
void ConvertFile(const std::string& source, const std::string& target, Direction direction);

}  // namespace kelvane
