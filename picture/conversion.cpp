#include "conversion.h"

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

bool IsOwnOutput(std::string_view source, Direction direction) {
  return OutputName(source, direction) == source;
}

void ConvertFile(const std::string& source, const std::string& target, Direction direction) {
  if (direction == Direction::BmpToAni) {
    LoadBMP(source);
    SaveANI(target);
  } else {
    LoadANI(source);
    SaveBMP(target);
  }
}

}  // namespace kelvane
