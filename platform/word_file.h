#pragma once
// A file of 2-byte records, with the run-time's error codes. Every operation but the
// constructor (which only binds the name) either succeeds or throws InOutError at once.
// Reads and writes are buffered; a failure of a buffered write surfaces at the next
// flush with its code, and the file keeps the words written before it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_descriptor.h"

namespace kelvane {

// The run-time's code for the system's error number of a failed open of name: 2 "File
// not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied", or
// the error number itself.
int OpenErrorCode(int err, const std::string& name, bool creating);

class WordFile {
 public:
  explicit WordFile(std::string name);
  ~WordFile();  // closes the file if it is still open; errors there are not reported
  WordFile(const WordFile&) = delete;
  WordFile& operator=(const WordFile&) = delete;

  // Opens an existing file at its start, for reading only, so that read-only files load.
  void Reset();
  // Creates the file, or truncates an existing one to 0 bytes; opened for reading and writing.
  void Rewrite();
  // True when the byte position is at or past the end of the file.
  bool Eof();
  // Reads the next little-endian word; fewer than 2 bytes left is code 100.
  std::uint16_t Read();
  // Writes one little-endian word; a short write or a full disk is code 101.
  void Write(std::uint16_t word);
  // Reads whole words into words until it is full or the file ends; returns how many it
  // read. An odd byte at the end is left for Eof and Read to see.
  std::size_t ReadWords(std::span<std::uint16_t> words);
  // Writes every word, as Write would one after the other.
  void WriteWords(std::span<const std::uint16_t> words);
  // Flushes and closes. Closing a file that is not open does nothing.
  void Close();

 private:
  void RequireOpen() const;
  void Fill();
  void Flush();

  static constexpr std::size_t kBufferBytes = 64 * 1024;

  std::string name_;
  FileDescriptor fd_;
  bool writing_ = false;
  std::vector<unsigned char> buffer_;
  std::size_t begin_ = 0;  // next unread byte in buffer_ (reading)
  std::size_t end_ = 0;    // bytes held in buffer_ (reading: read so far; writing: pending)
};

}  // namespace kelvane
