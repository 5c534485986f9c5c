#pragma once
// Which existing files an output may replace without --force: its own earlier outputs,
// so that a build step can run again, and files that hold nothing of value to anyone,
// but not a picture or a header that someone made.

#include <string>

namespace kelvane {

// What the file at path is, in words, when an output must not replace it without
// --force: "a BMP picture", "a PNG picture that Kelvane did not write", "a header that
// Kelvane did not write", "a file Kelvane cannot read". "" when it may be replaced: an
// empty file, a file that no reader recognises by its first bytes (an ANI or raw file),
// a PNG file with Kelvane's "Software" mark. A header or a C or C++ source (".h", ".hpp",
// ".hh", ".hxx", ".c", ".cc", ".cpp", ".cxx", any case) may be replaced only when its
// first line is one that Kelvane writes, a ".bin" file only when it is an LVGL binary
// image whose size is what its header declares; path is the name the output was given,
// and a link there is judged by its own name and by that of the file it leads to.
std::string KeptFileKind(const std::string& path);

}  // namespace kelvane
