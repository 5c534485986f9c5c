#include "conversion.h"

#include <sys/stat.h>

#include "ani_file.h"
#include "bmp_file.h"
#include "file_names.h"

namespace kelvane {

std::string_view TargetExtension(Direction direction) {
  return direction == Direction::BmpToAni ? ".ani" : ".bmp";
}

std::string OutputName(std::string_view source, Direction direction) {
  return ChangeFileExt(source, TargetExtension(direction));
}

bool WritesOverSource(const std::string& source, const std::string& target) {
  if (source == target) return true;
  struct stat s {};
  struct stat t {};
  return ::stat(source.c_str(), &s) == 0 && ::stat(target.c_str(), &t) == 0 && s.st_dev == t.st_dev &&
         s.st_ino == t.st_ino;
}

bool LoadSource(const std::string& source, Direction direction) {
  if (direction == Direction::BmpToAni) return LoadBMP(source);
  LoadANI(source);
  return false;
}

void SaveTarget(const std::string& target, Direction direction) {
  if (direction == Direction::BmpToAni) {
    SaveANI(target);
  } else {
    SaveBMP(target);
  }
}

void ConvertFile(const std::string& source, const std::string& target, Direction direction) {
  LoadSource(source, direction);
  SaveTarget(target, direction);
}

}  // namespace kelvane
