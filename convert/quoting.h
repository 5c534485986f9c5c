#pragma once
// Names as the converter prints them: a name with a control character in it (a newline,
// say, or a C1 character such as U+009B, which terminals take as the start of a
// command, in UTF-8 or as a lone byte 0x9B) would split its line in two or move the
// terminal's cursor, so it is printed in the shell's $'...' quoting, as coreutils
// prints such names, each byte of a control character as an escape; every other name
// is printed as it is.

#include <string>
#include <string_view>

namespace kelvane {

// name unchanged, or $'...' with the control characters, backslashes and quotes escaped.
std::string QuoteName(std::string_view name);

// name as one word that a POSIX shell reads back to the same bytes: unchanged when it is
// made of letters, digits and "_-./,:=+@%" only; else in single quotes, or in $'...' (as
// QuoteName) when it holds a control character.
std::string ShellWord(std::string_view name);

// text with each control character written as an escape (\n, \t, \033, ...), for
// messages that may hold a name the converter did not quote itself.
std::string EscapeControls(std::string_view text);

}  // namespace kelvane
