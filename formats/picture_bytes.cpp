/*
 * Opens a picture file, refusing anything that is not a regular file, and keeps the size it had
 * then. Read fills a vector from an offset and trims it to the bytes actually got.
 * ReadPictureBytes charges the memory budget for the whole size before reading everything in one
 * call.
 */
#include "picture_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"
#include "memory_budget.h"

namespace kelvane {

PictureFile::PictureFile(const std::string& name) : file_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
  struct stat st {};
  // A folder can be opened read-only, so it is refused by its mode here, with the same
  // FileOpenError.
  if (!file_.ok() || ::fstat(file_.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  size_ = std::uint64_t(st.st_size);
}

std::vector<std::uint8_t> PictureFile::Read(std::uint64_t at, std::size_t count) const {
  std::vector<std::uint8_t> bytes(count);
  const Transfer read = ReadAllAt(file_.fd(), bytes, at);
  if (read.error != 0) throw StreamReadError();
  bytes.resize(read.bytes);  // the file may have shrunk since it was opened
  return bytes;
}

std::vector<std::uint8_t> ReadPictureBytes(const std::string& name) {
  const PictureFile file(name);
  // Charged before the vector of that size is made.
  ReserveMemory(file.size());
  return file.Read(0, std::size_t(file.size()));
}

}  // namespace kelvane
