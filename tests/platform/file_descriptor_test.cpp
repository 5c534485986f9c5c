/*
 * Tests FileDescriptor ownership and the ReadAll, ReadAllAt and WriteAll loops, which report a
 * Transfer of bytes moved and a system error number. Pipes, a temporary file, /dev/full and the
 * root folder supply end of file, short reads, a full device and a directory. A repeating timer
 * signal interrupts a large pipe transfer to check that both loops resume where they stopped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_descriptor.h"
#include "test_support.h"

namespace kelvane {
namespace {

using test::TempDir;
using test::WriteBytes;

// F_GETFD only reads the descriptor flags, and it fails on a number that is not open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptorTest, ClosesOnceWhenItEndsOrIsMovedFrom) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    FileDescriptor reading(pipe_fds[0]);
    FileDescriptor writing(pipe_fds[1]);
    FileDescriptor moved(std::move(writing));
    EXPECT_FALSE(writing.ok());
    EXPECT_EQ(moved.fd(), pipe_fds[1]);
    EXPECT_TRUE(moved.Close());
    EXPECT_FALSE(IsOpen(pipe_fds[1]));
    errno = 0;
    // errno is cleared first, so the EBADF checked next can only come from this second Close.
    EXPECT_FALSE(moved.Close()) << "a second close is the system's failure, not a close of a reused number";
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(IsOpen(pipe_fds[0]));
  }
  // The reading end is closed by its owner's destructor at the end of the block.
  EXPECT_FALSE(IsOpen(pipe_fds[0]));
}

TEST(FileDescriptorTest, ReadAllStopsAtTheEndAfterShortReads) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  FileDescriptor reading(pipe_fds[0]);
  {
    // Two writes into a pipe: its reader may get them in two pieces.
    FileDescriptor writing(pipe_fds[1]);
    const std::array<std::uint8_t, 3> first{1, 2, 3};
    const std::array<std::uint8_t, 2> second{4, 5};
    ASSERT_EQ(WriteAll(writing.fd(), first).bytes, 3u);
    ASSERT_EQ(WriteAll(writing.fd(), second).bytes, 2u);
  }
  // The writing end closed at the end of its block. ReadAll therefore sees end of file after five
  // bytes and returns them with error 0, short of the ten-byte buffer, instead of blocking.
  std::array<std::uint8_t, 10> bytes{};
  const Transfer read = ReadAll(reading.fd(), bytes);
  EXPECT_EQ(read.bytes, 5u);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5)), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

TEST(FileDescriptorTest, ReadAllAtLeavesThePositionAlone) {
  TempDir dir;
  const std::string name = dir / "bytes";
  WriteBytes(name, {10, 11, 12, 13, 14});
  const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.ok());
  std::array<std::uint8_t, 4> bytes{};
  // Reading at offset 3 of a five-byte file yields only two bytes. The ReadAll that follows then
  // starts at byte 0, which shows the file position was not moved.
  const Transfer tail = ReadAllAt(file.fd(), bytes, 3);
  EXPECT_EQ(tail.bytes, 2u);
  EXPECT_EQ(tail.error, 0);
  EXPECT_EQ(bytes[0], 13);
  EXPECT_EQ(bytes[1], 14);
  const Transfer head = ReadAll(file.fd(), bytes);
  EXPECT_EQ(head.bytes, 4u);
  EXPECT_EQ(bytes[0], 10);
}

TEST(FileDescriptorTest, FailuresCarryTheSystemsErrorAndWhatWasMovedBefore) {
  // Every write to /dev/full fails with ENOSPC, so no bytes are counted.
  const FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.ok());
  const std::vector<std::uint8_t> bytes(100, 7);
  const Transfer written = WriteAll(full.fd(), bytes);
  EXPECT_EQ(written.bytes, 0u);
  EXPECT_EQ(written.error, ENOSPC);

  std::array<std::uint8_t, 4> buffer{};
  const Transfer read = ReadAll(-1, buffer);
  EXPECT_EQ(read.bytes, 0u);
  EXPECT_EQ(read.error, EBADF);
  EXPECT_EQ(ReadAllAt(-1, buffer, 0).error, EBADF);

  // Opening the root folder read-only succeeds, but reading from it fails with EISDIR.
  const FileDescriptor folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(ReadAll(folder.fd(), buffer).error, EISDIR);
}

// A signal handled without SA_RESTART makes a blocked read or write fail with EINTR,
// or return short: both loops go on where they were, and every byte arrives once.
TEST(FileDescriptorTest, InterruptedCallsGoOnWhereTheyWere) {
  struct sigaction action {};
  // The handler does nothing. With sa_flags zeroed, SA_RESTART is absent, so interrupted calls
  // fail with EINTR or return short.
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old), 0);
  // Fires after 200 microseconds and then every 200 microseconds.
  const itimerval every{{0, 200}, {0, 200}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  FileDescriptor reading(pipe_fds[0]);
  FileDescriptor writing(pipe_fds[1]);
  std::vector<std::uint8_t> sent(4 << 20);  // many times what a pipe holds
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = std::uint8_t(i * 7 + i / 251);
  // The extra byte lets a count above sent.size() show up, so ReadAll can only stop at end of
  // file.
  std::vector<std::uint8_t> received(sent.size() + 1);
  Transfer read;
  std::thread reader([&] { read = ReadAll(reading.fd(), received); });
  const Transfer written = WriteAll(writing.fd(), sent);
  // Closing the writing end gives the reader its end of file. Without this, the join would wait
  // for ever.
  writing.Reset();
  reader.join();

  const itimerval stop{};
  ::setitimer(ITIMER_REAL, &stop, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.bytes, sent.size());
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.bytes, sent.size());
  received.resize(read.bytes);
  EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace kelvane
