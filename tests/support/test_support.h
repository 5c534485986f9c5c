#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_ASAN 1
#endif
#endif

namespace kelvane::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under /tmp, readable by every user, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

// Runs step in a child process and returns what it returns, or a text starting with
// "crashed" when the child did not finish normally. For steps that change the process
// (limits, user) and must not leak into the other tests.
std::string InChild(const std::function<std::string()>& step);

// Limits the process's address space to what it has mapped now plus extra bytes; for a
// step run InChild. Returns false when the system refuses. AddressSanitizer reserves
// far more address space than such a limit, so tests that use it are skipped there
// (KELVANE_ASAN below).
bool LimitAddressSpace(std::uint64_t extra);

// Runs step in a child process as user and group 65534 (nobody), so that file
// permissions apply even when the tests run as root. Returns what step returns, or a
// text starting with "crashed" when the child did not finish normally.
std::string AsNobody(const std::function<std::string()>& step);

// Words as a raw RGB565 file: each word high byte first when big, else low byte first.
Bytes Raw(const std::vector<std::uint16_t>& words, bool big);

// Words as an ANI picture file: each word little-endian, nothing else.
Bytes Ani(const std::vector<std::uint16_t>& words);

// count words, word i being i * 251 + 7 (mod 65536): neighbours differ in every
// channel, and so do the two bytes of each word.
std::vector<std::uint16_t> SteppedWords(std::size_t count);

// A Unix socket bound at path, so that a file of that name is a socket: its descriptor,
// or -1 when the path is too long for a socket's address or binding fails.
int BindSocket(const std::string& path);

// A little-endian TIFF holding one directory with the EXIF orientation value, as a
// camera writes it into a photo.
Bytes OrientationTiff(int value);

// A JPEG file with an APP1 "Exif" segment holding tiff right after its start.
Bytes JpegWithExif(const Bytes& jpeg, const Bytes& tiff);

// The message of the exception that fn throws, or "" when it throws none.
std::string MessageOf(const std::function<void()>& fn);

// Runs command through the shell with its output and errors in the file log. Returns
// "" when it exits with 0, else the command and what it printed: for the tests that
// build C sources with the system's compilers.
std::string RunCompiler(const std::string& command, const std::string& log);

}  // namespace kelvane::test
