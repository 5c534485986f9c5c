// What the file browser and the converter's folder arguments read: mask matching, the
// order of names, the one folder listing and the table of mounted volumes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "directory_scan.h"
#include "test_support.h"

namespace kelvane {

// Entries as a failed comparison prints them.
void PrintTo(const FolderEntry& entry, std::ostream* os) {
  static const char* const kKinds[] = {"File", "Folder", "Special", "Unresolved"};
  *os << "{" << entry.name << ", " << kKinds[int(entry.kind)] << "}";
}

bool operator==(const FolderEntry& a, const FolderEntry& b) { return a.name == b.name && a.kind == b.kind; }

namespace {

using test::AsNobody;
using test::TempDir;
using test::WriteBytes;

struct MaskCase {
  std::string what;
  std::string name;
  std::string mask;
  bool matches;
};

TEST(DirectoryScanTest, Masks) {
  const MaskCase cases[] = {
      {"plain", "a.bmp", "*.bmp", true},
      {"letters in any case", "PIC.BmP", "*.bmp", true},
      {"other extension", "a.ani", "*.bmp", false},
      {"longer extension", "a.bmpx", "*.bmp", false},
      {"last dot counts", "a.bmp.ani", "*.bmp", false},
      {"*.* takes a name without a dot", "readme", "*.*", true},
      {"*.* takes a dot at the end", "dot.", "*.*", true},
      {"second pattern", "x.ani", "*.bmp;*.ani", true},
      {"empty patterns are skipped", "x.ani", ";;*.ani;", true},
      {"? is one byte", "a1.bmp", "a?.bmp", true},
      {"? is not zero bytes", "a.bmp", "a?.bmp", false},
      {"brackets are plain", "[a].bmp", "[a].bmp", true},
      {"bytes beyond ASCII", "\xff\xfe.BMP", "*.bmp", true},
      {"backtracking stars", "aXbXc.bmp", "a*b*c.bmp", true},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.what;
}

TEST(DirectoryScanTest, NamesSortIgnoringCaseThenByBytes) {
  // Given in byte order, which differs from the lists' order at every step.
  std::vector<std::string> names = {"B.bmp", "_x.bmp", "a.bmp", "b.bmp", "\xe9.bmp"};
  SortNames(names);
  // "_" (0x5F) comes before every letter once letters are folded to lower case; of two
  // names equal but for case, upper case comes first; bytes beyond ASCII come last.
  EXPECT_EQ(names, (std::vector<std::string>{"_x.bmp", "a.bmp", "B.bmp", "b.bmp", "\xe9.bmp"}));
  // The other way round: a sort that kept names equal but for case in their given
  // order would leave these as they are.
  std::vector<std::string> lower_first = {"b.bmp", "B.bmp"};
  SortNames(lower_first);
  EXPECT_EQ(lower_first, (std::vector<std::string>{"B.bmp", "b.bmp"}));
}

// A folder made in an order that is neither the lists' order nor the byte order, so that
// the order a listing gives is its own and not the file system's.
class FolderListingTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"d.BMP", "b.bmp", ".x.bmp", "C.bmp", "e.ani", "A.bmp"}) WriteBytes(dir_ / name, {});
    std::filesystem::create_directory(dir_ / "f.bmp");
    std::filesystem::create_directory(dir_ / ".hidden");
    std::filesystem::create_symlink("missing.bmp", dir_ / "g.bmp");  // dangling
    std::filesystem::create_symlink("h.bmp", dir_ / "h.bmp");        // a loop
    ASSERT_EQ(::mkfifo((dir_ / "i.bmp").c_str(), 0644), 0);
    std::filesystem::create_symlink("b.bmp", dir_ / "j.bmp");
  }

  TempDir dir_;
};

TEST_F(FolderListingTest, EveryVisibleNameWithItsKindInListOrder) {
  std::error_code ec;
  EXPECT_EQ(ListFolder(dir_.path(), "*.bmp", ec), (std::vector<FolderEntry>{{"A.bmp", EntryKind::File},
                                                                           {"b.bmp", EntryKind::File},
                                                                           {"C.bmp", EntryKind::File},
                                                                           {"d.BMP", EntryKind::File},
                                                                           {"f.bmp", EntryKind::Folder},
                                                                           {"g.bmp", EntryKind::Unresolved},
                                                                           {"h.bmp", EntryKind::Unresolved},
                                                                           {"i.bmp", EntryKind::Special},
                                                                           {"j.bmp", EntryKind::File}}));
  EXPECT_FALSE(ec);
}

TEST_F(FolderListingTest, FilesAndSubdirectoriesAreTheListingsOfTheirKind) {
  EXPECT_EQ(ListFiles(dir_.path(), "*.bmp"), (std::vector<std::string>{"A.bmp", "b.bmp", "C.bmp", "d.BMP", "j.bmp"}));
  EXPECT_EQ(ListFiles(dir_.path(), "*.*"),
            (std::vector<std::string>{"A.bmp", "b.bmp", "C.bmp", "d.BMP", "e.ani", "j.bmp"}));
  EXPECT_EQ(ListSubdirectories(dir_.path()), std::vector<std::string>{"f.bmp"});
}

TEST(FolderListing, AFolderThatCannotBeReadSaysWhy) {
  TempDir dir;
  WriteBytes(dir / "file", {});
  const struct {
    std::string path;
    int error;
  } cases[] = {{dir / "missing", ENOENT}, {dir / "file", ENOTDIR}};
  for (const auto& c : cases) {
    std::error_code ec;
    EXPECT_TRUE(ListFolder(c.path, "*.*", ec).empty()) << c.path;
    EXPECT_EQ(ec, std::error_code(c.error, std::system_category())) << c.path;
    EXPECT_TRUE(ListFiles(c.path, "*.*").empty()) << c.path;
  }
}

TEST(FolderListing, ALinkThroughAFolderThatMayNotBeSearchedIsUnresolved) {
  TempDir dir;
  std::filesystem::create_directory(dir / "locked");
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
  WriteBytes(dir / "locked/p.bmp", {});
  std::filesystem::create_symlink("locked/p.bmp", dir / "q.bmp");
  const std::string listed = AsNobody([&dir] {
    std::error_code ec;
    const std::vector<FolderEntry> entries = ListFolder(dir.path(), "*.bmp", ec);
    if (ec) return ec.message();
    if (entries.size() != 1) return std::to_string(entries.size()) + " entries";
    return entries[0].name + (entries[0].kind == EntryKind::Unresolved ? " unresolved" : " resolved");
  });
  EXPECT_EQ(listed, "q.bmp unresolved");
}

TEST(DirectoryScanTest, MountTable) {
  const std::string table =
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"  // a space in the mount point
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"  // mounted twice: listed once
      "tmpfs /tmp tmpfs rw 0 0\n"
      "broken line\n";
  EXPECT_EQ(ParseMounts(table), (std::vector<std::string>{"/", "/home", "/media/usb stick", "/tmp"}));
}

TEST(DirectoryScanTest, VolumeOfADirectory) {
  const std::vector<std::string> volumes = {"/", "/home", "/media/usb"};
  EXPECT_EQ(VolumeOf("/home/anna/pictures", volumes), "/home");
  EXPECT_EQ(VolumeOf("/home", volumes), "/home");
  EXPECT_EQ(VolumeOf("/homework", volumes), "/");
  EXPECT_EQ(VolumeOf("/media/usb/x", volumes), "/media/usb");
}

}  // namespace
}  // namespace kelvane
