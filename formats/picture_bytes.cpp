#include "picture_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"
#include "file_descriptor.h"
#include "memory_budget.h"

namespace kelvane {

std::vector<std::uint8_t> ReadPictureBytes(const std::string& name) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  ReserveMemory(std::uint64_t(st.st_size));
  std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
  const Transfer read = ReadAll(file.fd(), bytes);
  if (read.error != 0) throw StreamReadError();
  bytes.resize(read.bytes);  // the file may have shrunk since fstat
  return bytes;
}

}  // namespace kelvane
