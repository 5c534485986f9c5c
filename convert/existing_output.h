#pragma once
// Which existing files an output may replace without --force: its own earlier outputs,
// so that a build step can run again, and files that hold nothing of value to anyone,
// but not a picture or a header that someone made.

#include <string>

namespace kelvane {

// What the file at path is, in words, when an output must not replace it without
// --force: "a BMP picture", "a PNG picture that Kelvane did not write", "a header that
// Kelvane did not write", "a file Kelvane cannot read". "" when it may be replaced:
// a file that no reader recognises by its first bytes (an ANI or raw file), a PNG file
// with Kelvane's "Software" mark, a ".h" file (any case) that is empty or whose first
// line is the one Kelvane writes, a ".c" file that is empty or begins as Kelvane's LVGL
// images do; and with lvgl_bin (the output is an LVGL binary image) a ".bin" file only
// when it is empty or begins with an LVGL image's header. Other outputs replace a ".bin"
// file as they replace any file of no format (a raw file Kelvane wrote carries no mark).
std::string KeptFileKind(const std::string& path, bool lvgl_bin = false);

}  // namespace kelvane
