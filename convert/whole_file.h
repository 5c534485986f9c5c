#pragma once
// Writing an output file whole or not at all. The writer fills a new file with a unique
// name in the target's folder, which then replaces the target in one rename: a failing
// or interrupted run never leaves a cut-short target or damages an existing one.

#include <string>

#include "conversion.h"

namespace kelvane {

// Writes the picture store to target with the direction's writer (SaveANI or SaveBMP).
// Throws what that writer would throw for target: an existing target that may not be
// written, or a folder where no file can be created, fails as the writer fails on it.
void WriteWhole(const std::string& target, Direction direction);

// Removes the temporary file of a write in progress when the process is ended by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE, then ends it by the same signal.
void InstallInterruptCleanup();

}  // namespace kelvane
