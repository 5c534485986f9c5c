#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "errors.h"
#include "test_support.h"
#include "word_file.h"

namespace kelvane {
namespace {

using test::Bytes;
using test::MessageOf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(WordFileTest, ReadsLittleEndianWordsUntilTheEndByBytePosition) {
  TempDir dir;
  const std::string name = dir / "w.ani";
  WriteBytes(name, {0x34, 0x12, 0xFF, 0x00, 0x7A});
  WordFile f(name);
  f.Reset();
  ASSERT_FALSE(f.Eof());
  EXPECT_EQ(f.Read(), 0x1234);
  EXPECT_EQ(f.Read(), 0x00FF);
  EXPECT_FALSE(f.Eof()) << "one byte is left";
  try {
    f.Read();
    FAIL();
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 100);
  }
  EXPECT_TRUE(f.Eof());
  f.Close();
}

TEST(WordFileTest, WritesAcrossBufferBoundariesAndTruncates) {
  TempDir dir;
  const std::string name = dir / "w.ani";
  WriteBytes(name, Bytes(300000, 0xEE));
  constexpr std::size_t kWords = 100001;  // more than one buffer, odd count
  {
    WordFile f(name);
    f.Rewrite();
    for (std::size_t i = 0; i < kWords; ++i) f.Write(std::uint16_t(i));
    f.Close();
  }
  const Bytes bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), kWords * 2);
  WordFile f(name);
  f.Reset();
  for (std::size_t i = 0; i < kWords; ++i) ASSERT_EQ(f.Read(), std::uint16_t(i)) << i;
  EXPECT_TRUE(f.Eof());
}

TEST(WordFileTest, FullDiskIsCode101) {
  WordFile f("/dev/full");
  f.Rewrite();
  f.Write(1);
  try {
    f.Close();
    FAIL() << "the flush must fail";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 101);
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

TEST(WordFileTest, FileKeepsTheWordsWrittenBeforeAWriteFailure) {
  TempDir dir;
  const std::string name = dir / "limited.ani";
  // A file size limit of 1,000 bytes makes the disk "full" after 500 words.
  const std::string outcome = test::InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return MessageOf([&] {
      WordFile f(name);
      f.Rewrite();
      for (int i = 0; i < 600; ++i) f.Write(std::uint16_t(i));
      f.Close();
    });
  });
  EXPECT_EQ(outcome, "Disk full");
  const Bytes bytes = ReadBytes(name);
  ASSERT_EQ(bytes.size(), 1000u);
  EXPECT_EQ(bytes[998], 499 & 0xFF);
}

TEST(WordFileTest, OpenErrorsMapToTheRunTimeCodes) {
  TempDir dir;
  WriteBytes(dir / "a.ani", {});
#ifndef __SANITIZE_ADDRESS__
  // Too many open files: no descriptor is left for the open. Runs in the plain build
  // only, as the sanitizers' own checks need free descriptors.
  const std::string too_many = test::InChild([&] {
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    return MessageOf([&] { WordFile(dir / "a.ani").Reset(); });
  });
  EXPECT_EQ(too_many, "Too many open files");
#endif
  // Any other system error keeps its number.
  EXPECT_EQ(MessageOf([&] { WordFile(dir / std::string(300, 'n')).Rewrite(); }), "I/O error 36");
  // Operations on a file that is not open.
  EXPECT_EQ(MessageOf([&] { WordFile(dir / "a.ani").Read(); }), "I/O error 103");
}

}  // namespace
}  // namespace kelvane
