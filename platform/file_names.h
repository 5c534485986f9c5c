#pragma once
// File-name rules. Names are byte strings; "/" is the only separator on this platform,
// so "\" and ":" are ordinary characters in a name.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The text from the last "." to the end, dot included, when that dot comes after the
// last "/"; otherwise the empty text.
std::string ExtractFileExt(std::string_view path);

// The text after the last "/", or the whole path when it has none.
std::string ExtractFileName(std::string_view path);

// The directory part of a path, without the trailing "/" (but "/" itself for the root).
// "." for a bare name.
std::string ExtractFileDir(std::string_view path);

// The name without its extension, followed by ext, character for character.
std::string ChangeFileExt(std::string_view name, std::string_view ext);

// "a" to "z" become "A" to "Z"; every other byte stays as it is.
std::string UpperCase(std::string_view text);

// The entries of a filter list "Caption|mask|Caption|mask", in order.
struct FilterEntry {
  std::string caption;
  std::string mask;  // patterns separated by ";"
};
std::vector<FilterEntry> SplitFilter(std::string_view filter);

// True when path names a folder (links followed).
bool IsDirectory(const std::string& path);

// dir and name joined with exactly one "/" between them, also when dir is "/".
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace kelvane
