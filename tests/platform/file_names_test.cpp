/*
 * Checks the path helpers against expected strings. The extension comes from the last dot of the
 * last path part only, folders and joins use "/", and upper-casing changes ASCII letters only.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_names.h"

namespace kelvane {
namespace {

struct NameCase {
  std::string path;
  std::string ext;
  std::string name;
  std::string as_ani;  // ChangeFileExt(path, ".ani")
};

TEST(FileNamesTest, ExtensionNameAndReplacement) {
  // A name that starts with a dot is all extension, so ".hidden" becomes ".ani". An empty path
  // gets the new extension alone.
  const NameCase cases[] = {
      {"pic.bmp", ".bmp", "pic.bmp", "pic.ani"},
      {"PIC.BMP", ".BMP", "PIC.BMP", "PIC.ani"},
      {"photo.final.bmp", ".bmp", "photo.final.bmp", "photo.final.ani"},
      {"scan", "", "scan", "scan.ani"},
      {"x.", ".", "x.", "x.ani"},
      {"/home/u/pics.d/readme", "", "readme", "/home/u/pics.d/readme.ani"},  // a dot in a folder is no extension
      {"/home/u/a.bmp", ".bmp", "a.bmp", "/home/u/a.ani"},
      {"c:\\pic.bmp", ".bmp", "c:\\pic.bmp", "c:\\pic.ani"},  // "\" and ":" are ordinary characters
      {".hidden", ".hidden", ".hidden", ".ani"},
      {"", "", "", ".ani"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".ani"), c.as_ani) << c.path;
  }
}

TEST(FileNamesTest, DirectoryAndJoin) {
  EXPECT_EQ(ExtractFileDir("/home/u/a.bmp"), "/home/u");
  EXPECT_EQ(ExtractFileDir("/a.bmp"), "/");
  // A bare name has "." as its folder, while a file in the root keeps "/".
  EXPECT_EQ(ExtractFileDir("a.bmp"), ".");
  EXPECT_EQ(JoinPath("/", "a.bmp"), "/a.bmp");
  EXPECT_EQ(JoinPath("/home/u", "a.bmp"), "/home/u/a.bmp");
  // No second slash is added when the folder already ends in one.
  EXPECT_EQ(JoinPath("/home/u/", "a.bmp"), "/home/u/a.bmp");
}

TEST(FileNamesTest, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("Sprite.Ani"), "SPRITE.ANI");
  // The byte 0xE9 and the UTF-8 pair 0xC3 0xA9 stay as they are, while t, b, m and p become upper
  // case.
  EXPECT_EQ(UpperCase("\xE9t\xC3\xA9.bmp"), "\xE9T\xC3\xA9.BMP");
}

}  // namespace
}  // namespace kelvane
