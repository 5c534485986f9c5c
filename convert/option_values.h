#pragma once
// What the command line's options are and which values they take, asked of the
// converter itself so that the shell's completion and the messages stay in step with the
// format table and the help: the hidden option --list-values, and the nearest known
// option to an unknown one.

#include <string>
#include <string_view>
#include <vector>

#include "picture_formats.h"

namespace kelvane {

// Every option the help names, in the help's order: "--to", "--from", ..., "-o", "--output".
std::vector<std::string> KnownOptions();

// The known option that arg (an unknown option, with or without "=VALUE") was most
// likely meant to be: the one a letter or two away from it, or the one option it
// begins; "" when none is that close or two are as close.
std::string NearestOption(std::string_view arg);

// The values option takes, one a string: the names of the targets for "--to", of the
// sources for "--from", of the colour formats that target takes for "--cf" (all of
// them when target is nullptr, none for a target that takes no --cf), and so on;
// "options" gives KnownOptions(). Throws UsageError for an option without a list.
std::vector<std::string> OptionValues(std::string_view option, const FileFormat* target);

}  // namespace kelvane
