#include "picture_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bmp_file_handle.h"
#include "errors.h"

namespace kelvane {

std::vector<std::uint8_t> ReadPictureBytes(const std::string& name) {
  BmpFileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(name);
  std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw StreamReadError();
    if (n == 0) break;  // the file shrank since fstat
    done += std::size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace kelvane
