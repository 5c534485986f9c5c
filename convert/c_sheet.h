#pragma once
// Several sources in one C header (--to c -o NAME.h with several FILEs): an array for each
// picture, named from its source's name as a header of one picture would name it, in the
// run's colour format as a header of one picture holds it, and a table of them all, so
// that a sprite or icon set is one include. The pictures are converted one after the
// other; an RGB565 array is written into the header as its rows come, one of another
// colour format once its picture, held alone, is packed;
// the header is put in place whole once every source has converted, and a source that
// fails leaves no header.

#include <string>
#include <string_view>
#include <vector>

#include "jobs.h"
#include "options.h"

namespace kelvane {

struct CSheet {
  std::string target;     // the header, as -o names it
  std::string name;       // its guard and table's stem: --name, else from the header's name
  std::vector<Job> jobs;  // one per source, in the order given; each names its array in c_name
};

// The header that options ask for and its sources. Throws UsageError, before any file is
// touched, for a folder among the inputs, a header that would hide a standard header or
// that is one of its own sources, and two arrays, or an array and the table, that would
// define one name (a.b.png and a-b.png both name an array a_b), naming both.
CSheet CollectCSheet(const Options& options);

// Converts every source into the header and puts it in place. Each source gets its line
// ("a.png -> icons.h") unless options.quiet, and its warnings, once the header is
// written. A failure is reported on standard error under the source that failed, with a
// second line saying that the header is not written; returns false then.
bool RunCSheet(const CSheet& sheet, const Options& options);

// True when line, a file's first line without its line end, is the first line of a
// header of several pictures written here, in any colour format: a file that a later run
// may replace.
bool IsCSheetFirstLine(std::string_view line);

}  // namespace kelvane
