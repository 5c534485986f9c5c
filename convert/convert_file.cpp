#include "convert_file.h"

#include <algorithm>

#include "bmp_file.h"
#include "errors.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

void RefuseEmpty(const Job& job, int width, int height) {
  if (width == 0 || height == 0) ThrowCannotWrite(job.target, "the picture has no pixels");
}

std::string ExistingOutputKept(const std::string& target) {
  return "its output " + QuoteName(target) + " exists; kept";
}

bool IsOwnOutput(const Job& job, const OutputLookup& output, std::optional<FileId> source_id) {
  if (!output.id) return false;
  if (source_id == output.id) return true;
  if (job.sources == nullptr) return false;
  const std::string* read = job.sources->At(*output.id);
  if (read == nullptr) return false;
  // The file that the listing found under the source's name, should the name have been
  // given another file since, is still taken for the source.
  if (*read == job.source) return true;
  throw Error("its output " + QuoteName(job.target) + " is the same file as the source " + QuoteName(*read) +
              "; not written");
}

std::string AniCropWarning(int width, int height) {
  if (width <= kBmpKeptSize && height <= kBmpKeptSize) return "";
  return "warning: an ANI file holds at most 255 x 255 pixels; only the top-left " +
         std::to_string(std::min(width, kBmpKeptSize)) + " x " + std::to_string(std::min(height, kBmpKeptSize)) +
         " of its " + std::to_string(width) + " x " + std::to_string(height) + " are kept";
}

}  // namespace kelvane
