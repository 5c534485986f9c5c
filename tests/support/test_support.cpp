/*
 * Implements the helpers declared in test_support.h: byte-vector file I/O, a self-removing
 * temporary folder, and builders for raw, ANI, TIFF and Exif-JPEG inputs. InChild is the core: it
 * forks, the child writes the text step returns into a pipe and exits 0, and the parent reads to
 * end of file before waiting. A child that dies or exits nonzero therefore comes back as a
 * "crashed" text. AsNobody wraps InChild. LimitAddressSpace changes the calling process, so it
 * belongs inside such a step.
 */
#include "test_support.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvane::test {

TempDir::TempDir() {
  std::string pattern = "/tmp/kelvane-test-XXXXXX";
  // mkdtemp replaces the six X's in place, hence the mutable string; the chmod below opens the
  // folder to the nobody child of AsNobody.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ::chmod(pattern.c_str(), 0755);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a removal failure from throwing out of a destructor.
  std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // In blocks: a byte at a time through stream iterators takes seconds per megabyte in
  // the sanitized debug build, where tests read back whole batches of outputs.
  constexpr std::size_t kBlock = 1 << 16;
  Bytes bytes;
  // Each pass grows the buffer by a block, reads into it, then shrinks to what arrived; a short
  // read sets eof and failbit and ends the loop. A 70000-byte file takes two passes: 65536, then
  // 4464 bytes.
  for (std::size_t size = 0; in; size = bytes.size()) {
    bytes.resize(size + kBlock);
    in.read(reinterpret_cast<char*>(bytes.data() + size), std::streamsize(kBlock));
    bytes.resize(size + std::size_t(in.gcount()));
  }
  // Only bad() marks an error here, since reaching end of file also sets failbit.
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat, so a dangling symlink or a socket from BindSocket still counts as present.
  return ::lstat(path.c_str(), &st) == 0;
}

bool LimitAddressSpace(std::uint64_t extra) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  // The first field of statm is the program's size in pages. If it cannot be read, pages stays 0
  // and the limit is just extra.
  const rlim_t limit = rlim_t(pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + extra);
  const rlimit as{limit, limit};
  return ::setrlimit(RLIMIT_AS, &as) == 0;
}

std::string InChild(const std::function<std::string()>& step) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    try {
      result = step();
    } catch (const std::exception& e) {
      result = std::string("crashed: ") + e.what();
    }
    // _exit skips the atexit handlers and stdio buffers inherited from the parent test process.
    const ssize_t ignored = ::write(fds[1], result.data(), result.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "crashed: child failed: " + out;
  return out;
}

std::string AsNobody(const std::function<std::string()>& step) {
  return InChild([&]() -> std::string {
    // Groups go first while still privileged; after setresuid the process can no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0) {
      return "crashed: cannot become nobody";
    }
    return step();
  });
}

std::string MessageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string RunCompiler(const std::string& command, const std::string& log) {
  // Any nonzero wait status, including a shell that failed to start, counts as failure.
  const int status = std::system((command + " >" + log + " 2>&1").c_str());
  if (status == 0) return "";
  const Bytes text = FileExists(log) ? ReadBytes(log) : Bytes{};
  return command + "\n" + std::string(text.begin(), text.end());
}

Bytes Raw(const std::vector<std::uint16_t>& words, bool big) {
  Bytes b;
  b.reserve(words.size() * 2);
  for (const std::uint16_t w : words) {
    // 0x1234 gives bytes 12 34 when big, 34 12 otherwise.
    b.push_back(std::uint8_t(big ? w >> 8 : w));
    b.push_back(std::uint8_t(big ? w : w >> 8));
  }
  return b;
}

Bytes Ani(const std::vector<std::uint16_t>& words) { return Raw(words, false); }

std::vector<std::uint16_t> SteppedWords(std::size_t count) {
  std::vector<std::uint16_t> words;
  words.reserve(count);
  // The cast wraps: i = 300 gives 75307, stored as 9771.
  for (std::size_t i = 0; i < count; ++i) words.push_back(std::uint16_t(i * 251 + 7));
  return words;
}

int BindSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte must stay free for the terminating zero the zeroed address supplies.
  if (path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

Bytes OrientationTiff(int value) {
  // The entry is tag 0x0112, type 3 (SHORT), count 1, with the value stored in place; only its low
  // byte is kept.
  return {'I', 'I', 42, 0, 8, 0, 0, 0,  // byte order, 42, the directory at 8
          1, 0,                          // one entry
          0x12, 0x01, 3, 0, 1, 0, 0, 0, std::uint8_t(value), 0, 0, 0,
          0, 0, 0, 0};  // no next directory
}

Bytes JpegWithExif(const Bytes& jpeg, const Bytes& tiff) {
  // Two length bytes plus the six of "Exif\0\0" plus the TIFF: a 26-byte OrientationTiff gives 34.
  const std::size_t length = tiff.size() + 8;  // the segment's, its length field included
  const std::uint8_t head[] = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
  Bytes out;
  out.reserve(jpeg.size() + sizeof head + tiff.size());
  // at() throws for a jpeg shorter than two bytes.
  out.push_back(jpeg.at(0));  // the start of image
  out.push_back(jpeg.at(1));
  for (const std::uint8_t b : head) out.push_back(b);
  for (const std::uint8_t b : tiff) out.push_back(b);
  for (std::size_t i = 2; i < jpeg.size(); ++i) out.push_back(jpeg[i]);
  return out;
}

}  // namespace kelvane::test
