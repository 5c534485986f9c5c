/*
 * Converts one file through the picture store: the target's fallback format loads the source into
 * the store, then the target's writer saves the store.
 */
#include "conversion.h"

#include <sys/stat.h>

#include "file_names.h"

namespace kelvane {

const FileFormat& BatchSourceFormat(const FileFormat& target) { return FormatOf(target.fallback); }

std::string OutputName(std::string_view source, const FileFormat& target) {
  return ChangeFileExt(source, target.extension);
}

bool WritesOverSource(const std::string& source, const std::string& target) {
  if (source == target) return true;
  struct stat s {};
  struct stat t {};
  // When either path cannot be stat'ed (say the target does not exist yet), the two names count as
  // different files.
  return ::stat(source.c_str(), &s) == 0 && ::stat(target.c_str(), &t) == 0 && s.st_dev == t.st_dev &&
         s.st_ino == t.st_ino;
}

void ConvertFile(const std::string& source, const std::string& target, const FileFormat& format) {
  // The load must come first, because save writes whatever the store holds.
  BatchSourceFormat(format).load(source);
  format.save(target);
}

}  // namespace kelvane
