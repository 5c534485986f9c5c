#include "convert_file.h"

#include <algorithm>

#include "bmp_file.h"
#include "whole_file.h"

namespace kelvane {

void RefuseEmpty(const Job& job, int width, int height) {
  if (width == 0 || height == 0) ThrowCannotWrite(job.target, "the picture has no pixels");
}

std::string AniCropWarning(int width, int height) {
  if (width <= kBmpKeptSize && height <= kBmpKeptSize) return "";
  return "warning: an ANI file holds at most 255 x 255 pixels; only the top-left " +
         std::to_string(std::min(width, kBmpKeptSize)) + " x " + std::to_string(std::min(height, kBmpKeptSize)) +
         " of its " + std::to_string(width) + " x " + std::to_string(height) + " are kept";
}

}  // namespace kelvane
