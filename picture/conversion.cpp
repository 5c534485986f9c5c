/*
 * Maps each direction to its reader and writer and runs one conversion through the shared picture
 * store. The reader fills the store and the writer saves from it, so a load must come before its
 * save.
 */
#include "conversion.h"

#include <sys/stat.h>

#include "file_names.h"

namespace kelvane {

const FileFormat& SourceFormat(Direction direction) {
  return FormatOf(direction == Direction::BmpToAni ? FormatId::Bmp : FormatId::Ani);
}

const FileFormat& TargetFormat(Direction direction) {
  return FormatOf(direction == Direction::BmpToAni ? FormatId::Ani : FormatId::Bmp);
}

std::string_view TargetExtension(Direction direction) { return TargetFormat(direction).extension; }

std::string OutputName(std::string_view source, Direction direction) {
  return ChangeFileExt(source, TargetExtension(direction));
}

bool WritesOverSource(const std::string& source, const std::string& target) {
  if (source == target) return true;
  // If either stat fails, for example because the target does not exist yet, the two paths count
  // as different files. Otherwise, equal device and inode numbers mean one file reached by two
  // names.
  struct stat s {};
  struct stat t {};
  return ::stat(source.c_str(), &s) == 0 && ::stat(target.c_str(), &t) == 0 && s.st_dev == t.st_dev &&
         s.st_ino == t.st_ino;
}

bool LoadSource(const std::string& source, Direction direction) { return SourceFormat(direction).load(source); }

void SaveTarget(const std::string& target, Direction direction) { TargetFormat(direction).save(target); }

void ConvertFile(const std::string& source, const std::string& target, Direction direction) {
  // LoadSource's report of data ending early is not looked at here. Whatever the reader left in
  // the store is saved.
  LoadSource(source, direction);
  SaveTarget(target, direction);
}

}  // namespace kelvane
