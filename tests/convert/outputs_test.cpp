// What kelvane-convert may write over and where: existing pictures and headers are kept
// unless --force, its own earlier outputs are replaced, links are written through,
// standard output gets the output whole or nothing, no output is empty, C headers never
// clash, and the user is told what was left out. Files are compared by checksum before
// and after each run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "color.h"
#include "errors.h"
#include "full_picture.h"
#include "picture_files.h"
#include "png_builder.h"
#include "png_writer.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Picture kPicture = Gradient(5, 3);
const Bytes kBmp = Bmp24(kPicture);
const Bytes kBmpAsAni = Ani(WordsOf(kPicture));
const Bytes kRaw = Raw(WordsOf(kPicture), false);
// Two rows of 128 words, and the BMP the ANI file converts to.
const Bytes kAni = Ani(SteppedWords(256));
const Bytes kAniAsBmp = Bmp24(PictureOfWords(SteppedWords(256)));
const Bytes kOld = Text("old content");

// A PNG file another program wrote (no "Software" chunk): 130 x 9 pixels, whose ANI
// file has 9 whole rows of 128 words and so converts back to a picture.
const Picture kPhoto = Gradient(130, 9);
const Bytes kForeignPng = [] {
  PngBuilder png;
  png.width = kPhoto.width;
  png.height = kPhoto.height;
  for (const Rgb& c : kPhoto.pixels) png.samples.insert(png.samples.end(), {c.r, c.g, c.b});
  return png.Build();
}();
const Bytes kPhotoBmp = Bmp24(kPhoto);
// The first bytes of the pictures of other programs that the readers recognise.
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
const Bytes kWebp = {'R', 'I', 'F', 'F', 0x1A, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0x0D, 0, 0, 0, '/', 0, 0, 0};
const Bytes kHandHeader = Text("#ifndef LOGO_H\n#define LOGO_H\n/* my own table */\n#endif\n");
// Another program's file named ".bin": a firmware image.
const Bytes kFirmware = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// LVGL 9 image headers of 2 x 1 RGB565 pixels (stride 4), each followed by fewer bytes
// than it declares: plain (4 bytes of data), and compressed with RLE (24 + 9 bytes).
const Bytes kCutLvglImage = {0x19, 0x12, 0, 0, 2, 0, 1, 0, 4, 0, 0, 0, 0xAA, 0xBB};
const Bytes kCutCompressedLvglImage = {0x19, 0x12, 8, 0, 2, 0, 1, 0, 4, 0, 0, 0,
                                       1, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 0x82, 0xAA};

// A checksum of a file's bytes (FNV-1a), to compare files before and after a run.
std::uint64_t Checksum(const Bytes& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Every regular file under dir, not following links, by its name there.
std::map<std::string, std::uint64_t> Checksums(const TempDir& dir) {
  std::map<std::string, std::uint64_t> sums;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    sums[fs::relative(entry.path(), dir.path()).string()] = Checksum(ReadBytes(entry.path().string()));
  }
  return sums;
}

// The names under dir of files and folders that begin with ".kelvane-convert-".
std::vector<std::string> StagingLeftIn(const std::string& dir) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".kelvane-convert-") && name != ".kelvane-convert-notes") left.push_back(entry.path().string());
  }
  return left;
}

// Text matches expected exactly, or starts with it when expected ends with "*".
bool Matches(const std::string& text, const std::string& expected) {
  if (expected.ends_with("*")) return text.starts_with(expected.substr(0, expected.size() - 1));
  return text == expected;
}

void ExpectLines(const std::string& text, const std::vector<std::string>& expected) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(Matches(lines[i], expected[i])) << lines[i];
}

void MakeFiles(const TempDir& dir, const std::vector<std::pair<std::string, Bytes>>& files) {
  for (const auto& [name, bytes] : files) {
    if (name.ends_with("/")) {
      fs::create_directories(dir / name);
    } else {
      WriteBytes(dir / name, bytes);
    }
  }
}

// What a file is after a run.
struct Is {
  enum class Kind { Same, Missing, Bytes, Replaced, Link } kind = Kind::Same;
  Bytes bytes = {};       // Kind::Bytes
  std::string link = {};  // Kind::Link: what the link still points to
};
const Is kSame{};
const Is kMissing{Is::Kind::Missing};
const Is kReplaced{Is::Kind::Replaced};  // by another, non-empty content
Is Holding(Bytes bytes) { return {Is::Kind::Bytes, std::move(bytes)}; }
Is LinkTo(std::string to) { return {Is::Kind::Link, {}, std::move(to)}; }

struct OutputRow {
  std::string what;
  std::vector<std::pair<std::string, Bytes>> files = {};  // a name ending in "/" is a folder
  std::vector<std::pair<std::string, std::string>> links = {};  // link name, what it points to
  std::vector<std::string> before = {};  // a run made first, as a build step made the file
  std::vector<std::string> args = {};
  int status = 0;
  std::string out = {};  // matched as by Matches
  std::vector<std::string> err = {};
  // Files the row checks; every other file is checked to be as it was.
  std::vector<std::pair<std::string, Is>> after = {};
};

void PrintTo(const OutputRow& row, std::ostream* os) { *os << row.what; }

const std::string kForce = "(--force replaces it)";

std::vector<OutputRow> OutputRows() {
  return {
      // The README's two examples in a row: the second must not replace the photo.
      {.what = "existing_png_kept",
       .files = {{"photo.png", kForeignPng}},
       .before = {"--to", "ani", "photo.png"},
       .args = {"--to", "png", "photo.ani"},
       .status = 1,
       .err = {"kelvane-convert: photo.ani: its output photo.png is a PNG picture that Kelvane did not write; not replaced " + kForce},
       .after = {{"photo.ani", Holding(Ani(WordsOf(kPhoto)))}}},
      {.what = "existing_png_forced",
       .files = {{"photo.png", kForeignPng}},
       .before = {"--to", "ani", "photo.png"},
       .args = {"--to", "png", "--force", "photo.ani"},
       .out = "photo.ani -> photo.png\n",
       .after = {{"photo.png", kReplaced}, {"photo.ani", Holding(Ani(WordsOf(kPhoto)))}}},
      {.what = "existing_bmp_kept",  // the BMP an ANI file was made from
       .files = {{"pic.bmp", kPhotoBmp}},
       .before = {"--to", "ani", "pic.bmp"},
       .args = {"--to", "bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: its output pic.bmp is a BMP picture; not replaced " + kForce}},
      {.what = "existing_bmp_forced",
       .files = {{"pic.bmp", kPhotoBmp}},
       .before = {"--to", "ani", "pic.bmp"},
       .args = {"--to", "bmp", "-f", "pic.ani"},
       .out = "pic.ani -> pic.bmp\n",
       .after = {{"pic.bmp", kReplaced}}},
      // Known by content, whatever the name.
      {.what = "gif_named_ani_kept",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kGif}},
       .args = {"--to", "ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output pic.ani is a GIF picture; not replaced " + kForce}},
      {.what = "gif_named_ani_forced",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kGif}},
       .args = {"--to", "ani", "--force", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{"pic.ani", Holding(kBmpAsAni)}}},
      {.what = "jpeg_and_webp_kept_batch_goes_on",
       .files = {{"a.bmp", kBmp}, {"a.raw", kJpeg}, {"b.bmp", kBmp}, {"b.raw", kWebp}, {"c.bmp", kBmp}, {"c.raw", kOld}},
       .args = {"--to", "rgb565", "a.bmp", "b.bmp", "c.bmp"},
       .status = 1,
       .out = "c.bmp -> c.raw\n",
       .err = {"kelvane-convert: a.bmp: its output a.raw is a JPEG picture; not replaced " + kForce,
               "kelvane-convert: b.bmp: its output b.raw is a WebP picture; not replaced " + kForce},
       .after = {{"c.raw", Holding(kRaw)}}},

      // Kelvane's own outputs are replaced, so that a build step can run again.
      {.what = "own_ani_replaced",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kOld}},
       .args = {"--to", "ani", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{"pic.ani", Holding(kBmpAsAni)}}},
      {.what = "own_raw_replaced",
       .files = {{"pic.bmp", kBmp}, {"pic.raw", kOld}},
       .args = {"--to", "rgb565", "pic.bmp"},
       .out = "pic.bmp -> pic.raw\n",
       .after = {{"pic.raw", Holding(kRaw)}}},
      {.what = "own_header_replaced",  // written little-endian first, then big-endian over it
       .files = {{"pic.bmp", kBmp}},
       .before = {"--to", "c", "pic.bmp"},
       .args = {"--to", "c", "--byte-order", "big", "pic.bmp"},
       .out = "pic.bmp -> pic.h\n",
       .after = {{"pic.h", kReplaced}}},
      {.what = "own_png_replaced",
       .files = {{"pic.bmp", kBmp}},
       .before = {"--to", "png", "pic.bmp"},
       .args = {"--to", "png", "pic.bmp"},
       .out = "pic.bmp -> pic.png\n"},
      {.what = "own_png_replaced_forced",
       .files = {{"pic.bmp", kBmp}, {"other.ani", kAni}},
       .before = {"--to", "png", "pic.bmp"},
       .args = {"--to", "png", "--force", "-o", "pic.png", "other.ani"},
       .out = "other.ani -> pic.png\n",
       .after = {{"pic.png", kReplaced}}},
      {.what = "own_png_replaced_by_another_picture",  // -o names it for a second source
       .files = {{"pic.bmp", kBmp}, {"other.ani", kAni}},
       .before = {"--to", "png", "pic.bmp"},
       .args = {"--to", "png", "-o", "pic.png", "other.ani"},
       .out = "other.ani -> pic.png\n",
       .after = {{"pic.png", kReplaced}}},
      {.what = "empty_header_replaced",  // holds nothing to lose
       .files = {{"pic.bmp", kBmp}, {"pic.h", {}}},
       .args = {"--to", "c", "-q", "pic.bmp"},
       .after = {{"pic.h", kReplaced}}},

      // A header someone wrote.
      {.what = "hand_written_header_kept",
       .files = {{"logo.bmp", kBmp}, {"logo.h", kHandHeader}},
       .args = {"--to", "c", "logo.bmp"},
       .status = 1,
       .err = {"kelvane-convert: logo.bmp: its output logo.h is a header that Kelvane did not write; not replaced " + kForce}},
      {.what = "hand_written_header_upper_case_kept",
       .files = {{"logo.bmp", kBmp}, {"LOGO.H", kHandHeader}},
       .args = {"--to", "c", "-o", "LOGO.H", "logo.bmp"},
       .status = 1,
       .err = {"kelvane-convert: logo.bmp: its output LOGO.H is a header that Kelvane did not write; not replaced " + kForce}},
      {.what = "hand_written_header_forced",
       .files = {{"logo.bmp", kBmp}, {"logo.h", kHandHeader}},
       .args = {"--to", "c", "--force", "-q", "logo.bmp"},
       .after = {{"logo.h", kReplaced}}},
      {.what = "folder_of_c_keeps_hand_written_header",
       .files = {{"logo.bmp", kBmp}, {"logo.h", kHandHeader}, {"icon.bmp", kBmp}},
       .args = {"--to", "c", "."},
       .status = 1,
       .out = "./icon.bmp -> ./icon.h\n",
       .err = {"kelvane-convert: ./logo.bmp: its output ./logo.h is a header that Kelvane did not write; not replaced " + kForce},
       .after = {{"icon.h", kReplaced}}},

      // Kelvane's header under a C source's name is its own output too.
      {.what = "own_header_named_as_c_source_replaced",
       .files = {{"pic.bmp", kBmp}},
       .before = {"--to", "c", "-o", "pic.c", "pic.bmp"},
       .args = {"--to", "c", "--byte-order", "big", "-o", "pic.c", "pic.bmp"},
       .out = "pic.bmp -> pic.c\n",
       .after = {{"pic.c", kReplaced}}},
      // A link's own name and the name it leads to both count.
      {.what = "link_named_as_header_to_a_text_kept",
       .files = {{"pic.bmp", kBmp}, {"notes.txt", kHandHeader}},
       .links = {{"a.h", "notes.txt"}},
       .args = {"--to", "c", "-o", "a.h", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output a.h, a link to notes.txt, is a header that Kelvane did not write; "
               "not replaced " + kForce},
       .after = {{"a.h", LinkTo("notes.txt")}}},
      {.what = "link_named_as_header_to_a_cpp_header_kept",
       .files = {{"pic.bmp", kBmp}, {"real.hpp", kHandHeader}},
       .links = {{"a.h", "real.hpp"}},
       .args = {"--to", "c", "-o", "a.h", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output a.h, a link to real.hpp, is a header that Kelvane did not write; "
               "not replaced " + kForce},
       .after = {{"a.h", LinkTo("real.hpp")}}},
      {.what = "link_to_a_cpp_source_kept",
       .files = {{"pic.bmp", kBmp}, {"main.cc", kHandHeader}},
       .links = {{"out.raw", "main.cc"}},
       .args = {"--to", "rgb565", "-o", "out.raw", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output out.raw, a link to main.cc, is a C++ source that Kelvane did not "
               "write; not replaced " + kForce},
       .after = {{"out.raw", LinkTo("main.cc")}}},

      // A ".bin" file is another program's unless it is an LVGL image whole, whatever
      // the output.
      {.what = "firmware_bin_kept_for_raw",
       .files = {{"pic.bmp", kBmp}, {"fw.bin", kFirmware}},
       .args = {"--to", "rgb565", "-o", "fw.bin", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output fw.bin is a .bin file that is no LVGL image; not replaced " + kForce}},
      {.what = "firmware_bin_kept_for_ani",
       .files = {{"pic.bmp", kBmp}, {"FW.BIN", kFirmware}},
       .args = {"--to", "ani", "-o", "FW.BIN", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output FW.BIN is a .bin file that is no LVGL image; not replaced " + kForce}},
      {.what = "lvgl_header_of_another_size_kept",
       .files = {{"pic.bmp", kBmp}, {"icon.bin", kCutLvglImage}},
       .args = {"--to", "lvgl-bin", "-o", "icon.bin", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output icon.bin is a .bin file that is no LVGL image; not replaced " + kForce}},
      {.what = "compressed_lvgl_header_of_another_size_kept",
       .files = {{"pic.bmp", kBmp}, {"icon.bin", kCutCompressedLvglImage}},
       .args = {"--to", "lvgl-bin", "-o", "icon.bin", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output icon.bin is a .bin file that is no LVGL image; not replaced " + kForce}},

      // A link is written through to the file it leads to; the link stays.
      {.what = "link_written_through",
       .files = {{"real/", {}}, {"real/pic.ani", kOld}, {"pic.bmp", kBmp}},
       .links = {{"out.ani", "real/pic.ani"}},
       .args = {"--to", "ani", "-o", "out.ani", "pic.bmp"},
       .out = "pic.bmp -> out.ani\n",
       .after = {{"out.ani", LinkTo("real/pic.ani")}, {"real/pic.ani", Holding(kBmpAsAni)}}},
      {.what = "link_written_through_forced",
       .files = {{"real/", {}}, {"real/pic.ani", kOld}, {"pic.bmp", kBmp}},
       .links = {{"out.ani", "real/pic.ani"}},
       .args = {"--to", "ani", "-f", "-o", "out.ani", "pic.bmp"},
       .out = "pic.bmp -> out.ani\n",
       .after = {{"out.ani", LinkTo("real/pic.ani")}, {"real/pic.ani", Holding(kBmpAsAni)}}},
      {.what = "link_beside_its_source_written_through",  // the bytes writer's route, and a link in a folder
       .files = {{"real/", {}}, {"real/x.bmp", kOld}, {"pics/", {}}, {"pics/p.ani", kAni}},
       .links = {{"pics/p.bmp", "../real/x.bmp"}},
       .args = {"--to", "bmp", "-q", "pics"},
       .after = {{"pics/p.bmp", LinkTo("../real/x.bmp")}, {"real/x.bmp", kReplaced}}},
      {.what = "link_to_a_picture_kept",
       .files = {{"photo.png", kForeignPng}, {"pic.ani", kAni}},
       .links = {{"view.png", "photo.png"}},
       .args = {"--to", "png", "-o", "view.png", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: its output view.png, a link to photo.png, is a PNG picture that Kelvane did "
               "not write; not replaced " + kForce},
       .after = {{"view.png", LinkTo("photo.png")}}},
      {.what = "link_to_a_picture_forced",
       .files = {{"photo.png", kForeignPng}, {"pic.ani", kAni}},
       .links = {{"view.png", "photo.png"}},
       .args = {"--to", "png", "--force", "-o", "view.png", "pic.ani"},
       .out = "pic.ani -> view.png\n",
       .after = {{"view.png", LinkTo("photo.png")}, {"photo.png", kReplaced}}},
      {.what = "dangling_link",
       .files = {{"pic.bmp", kBmp}},
       .links = {{"out.ani", "gone/pic.ani"}},
       .args = {"--to", "ani", "-o", "out.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write out.ani: it is a link to gone/pic.ani, which does not exist"},
       .after = {{"out.ani", LinkTo("gone/pic.ani")}, {"gone/pic.ani", kMissing}}},
      {.what = "dangling_link_forced",
       .files = {{"pic.bmp", kBmp}},
       .links = {{"out.ani", "missing.ani"}},
       .args = {"--to", "ani", "--force", "-o", "out.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write out.ani: it is a link to missing.ani, which does not exist"},
       .after = {{"out.ani", LinkTo("missing.ani")}, {"missing.ani", kMissing}}},
      {.what = "link_to_a_folder",
       .files = {{"pic.bmp", kBmp}, {"dir/", {}}},
       .links = {{"out.ani", "dir"}},
       .args = {"--to", "ani", "-f", "-o", "out.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write out.ani: it is a link to dir, which is a folder"},
       .after = {{"out.ani", LinkTo("dir")}}},
      {.what = "link_to_a_device",  // as root, -o /dev/stdout once replaced the system's link
       .files = {{"pic.bmp", kBmp}},
       .links = {{"out.ani", "/dev/null"}},
       .args = {"--to", "ani", "-f", "-o", "out.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write out.ani: it is a link to /dev/null, which is not a regular file"},
       .after = {{"out.ani", LinkTo("/dev/null")}}},
      // An output that is its source under another name is skipped: written through, the
      // link would replace the source. The file compared is the one read, also where the
      // source's name leads to it only once the run has begun (s.ani and s.bmp lead to
      // a.bmp, which the first job makes).
      {.what = "link_to_its_own_source_skipped",
       .files = {{"pic.ani", kAni}},
       .links = {{"pic.bmp", "pic.ani"}},
       .args = {"--to", "bmp", "-f", "pic.ani"},
       .err = {"kelvane-convert: pic.ani: warning: the output would be the input itself; skipped"},
       .after = {{"pic.bmp", LinkTo("pic.ani")}, {"pic.ani", Holding(kAni)}}},
      {.what = "source_found_by_a_link_only_once_read",
       .files = {{"a.ani", kAni}},
       .links = {{"s.ani", "a.bmp"}, {"s.bmp", "a.bmp"}},
       .args = {"-j", "1", "-f", "--to", "bmp", "a.ani", "s.ani"},
       .out = "a.ani -> a.bmp\n",
       .err = {"kelvane-convert: s.ani: warning: the output would be the input itself; skipped"},
       .after = {{"a.bmp", Holding(kAniAsBmp)}, {"s.bmp", LinkTo("a.bmp")}, {"s.ani", LinkTo("a.bmp")}}},

      // -o - writes to standard output alone; no file is made, none is replaced.
      {.what = "stdout",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kGif}},
       .args = {"--to", "ani", "-o", "-", "pic.bmp"},
       .out = std::string(kBmpAsAni.begin(), kBmpAsAni.end())},
      {.what = "stdout_forced",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-f", "-o", "-", "pic.bmp"},
       .out = std::string(kBmpAsAni.begin(), kBmpAsAni.end()),
       .after = {{"pic.ani", kMissing}, {"-", kMissing}}},
      {.what = "stdout_nothing_when_it_fails",
       .files = {{"bad.ani", Text("12345")}},
       .args = {"--to", "png", "-o", "-", "bad.ani"},
       .status = 1,
       .err = {"kelvane-convert: bad.ani: *"},
       .after = {{"bad.png", kMissing}, {"-", kMissing}}},
      {.what = "stdout_of_two_sources",
       .files = {{"a.bmp", kBmp}, {"b.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "-", "a.bmp", "b.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -o names the output of one input FILE",
               "Try 'kelvane-convert --help' for more information."},
       .after = {{"a.ani", kMissing}, {"-", kMissing}}},
  };
}

// 300 x 20 and 20 x 300: an ANI file keeps the top-left 255 columns or rows.
const Bytes kWide = Bmp24(Gradient(300, 20));
const Bytes kTall = Bmp24(Gradient(20, 300));
const Bytes kFull = Bmp24(Gradient(255, 255));
const Bytes kWidePng = [] {
  const Picture p = Gradient(300, 20);
  PngBuilder png;
  png.width = p.width;
  png.height = p.height;
  for (const Rgb& c : p.pixels) png.samples.insert(png.samples.end(), {c.r, c.g, c.b});
  return png.Build();
}();

std::vector<OutputRow> OtherRows() {
  const std::string crop = "warning: an ANI file holds at most 255 x 255 pixels; only the top-left ";
  return {
      // C names that cannot clash.
      {.what = "c_names_equal",  // both name their array a_b
       .files = {{"a.b.bmp", kBmp}, {"a-b.bmp", kBmp}, {"c.bmp", kBmp}},
       .args = {"--to", "c", "a.b.bmp", "a-b.bmp", "c.bmp"},
       .status = 1,
       .out = "c.bmp -> c.h\n",
       .err = {"kelvane-convert: a.b.bmp: its output a.b.h and the output of a-b.bmp would both define a_b; not written",
               "kelvane-convert: a-b.bmp: its output a-b.h and the output of a.b.bmp would both define a_b; not written"},
       .after = {{"a.b.h", kMissing}, {"a-b.h", kMissing}}},
      // Nothing is left of either name but "_", which goes: both are "picture".
      {.what = "c_names_equal_after_escaping",
       .files = {{"__.bmp", kBmp}, {"\xcf\x80.bmp", kBmp}},
       .args = {"--to", "c", "__.bmp", "\xcf\x80.bmp"},
       .status = 1,
       .err = {"kelvane-convert: __.bmp: its output __.h and the output of \xcf\x80.bmp would both define picture; not written",
               "kelvane-convert: \xcf\x80.bmp: its output \xcf\x80.h and the output of __.bmp would both define picture; not written"},
       .after = {{"__.h", kMissing}, {"\xcf\x80.h", kMissing}}},
      {.what = "c_names_equal_after_img",  // a digit first gets img_ before it
       .files = {{"1.bmp", kBmp}, {"img_1.bmp", kBmp}, {"a__b.bmp", kBmp}},
       .args = {"--to", "c", "1.bmp", "img_1.bmp", "a__b.bmp"},
       .status = 1,
       .out = "a__b.bmp -> a__b.h\n",
       .err = {"kelvane-convert: 1.bmp: its output 1.h and the output of img_1.bmp would both define img_1; not written",
               "kelvane-convert: img_1.bmp: its output img_1.h and the output of 1.bmp would both define img_1; not written"},
       .after = {{"1.h", kMissing}, {"img_1.h", kMissing}, {"a__b.h", kReplaced}}},
      {.what = "c_name_is_anothers_guard",  // a_H is a.h's include guard
       .files = {{"a.bmp", kBmp}, {"a_H.bmp", kBmp}},
       .args = {"--to", "c", "a.bmp", "a_H.bmp"},
       .status = 1,
       .err = {"kelvane-convert: a.bmp: its output a.h and the output of a_H.bmp would both define a_H; not written",
               "kelvane-convert: a_H.bmp: its output a_H.h and the output of a.bmp would both define a_H; not written"},
       .after = {{"a.h", kMissing}, {"a_H.h", kMissing}}},
      {.what = "c_names_in_two_folders",
       .files = {{"x/", {}}, {"y/", {}}, {"x/logo.bmp", kBmp}, {"y/logo.bmp", kBmp}},
       .args = {"--to", "c", "x", "y"},
       .status = 1,
       .err = {"kelvane-convert: x/logo.bmp: its output x/logo.h and the output of y/logo.bmp would both define logo; not written",
               "kelvane-convert: y/logo.bmp: its output y/logo.h and the output of x/logo.bmp would both define logo; not written"},
       .after = {{"x/logo.h", kMissing}, {"y/logo.h", kMissing}}},
      {.what = "standard_header_name",
       .files = {{"stdint.bmp", kBmp}, {"String.bmp", kBmp}, {"pic.bmp", kBmp}},
       .args = {"--to", "c", "stdint.bmp", "String.bmp", "pic.bmp"},
       .status = 1,
       .out = "pic.bmp -> pic.h\n",
       .err = {"kelvane-convert: stdint.bmp: its output stdint.h would hide the standard header <stdint.h>; -o names it otherwise",
               "kelvane-convert: String.bmp: its output String.h would hide the standard header <String.h>; -o names it otherwise"},
       .after = {{"stdint.h", kMissing}, {"String.h", kMissing}}},
      {.what = "standard_header_name_given_with_o",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "c", "-o", "inc/unistd.h", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: its output inc/unistd.h would hide the standard header <unistd.h>; *"}},
      {.what = "standard_header_name_avoided_with_o",
       .files = {{"string.bmp", kBmp}},
       .args = {"--to", "c", "-o", "strings_picture.h", "string.bmp"},
       .out = "string.bmp -> strings_picture.h\n",
       .after = {{"strings_picture.h", kReplaced}}},
      {.what = "name_sets_the_array",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "c", "--name", "splash_image", "-o", "-", "pic.bmp"},
       .out = "/* splash_image: 5 x 3 pixels*"},
      {.what = "name_not_an_identifier",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "c", "--name", "int", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --name takes a C identifier that C, C++ and their standard headers leave free, not 'int': "
               "int is a keyword of C or C++",
               "Try 'kelvane-convert --help' for more information."},
       .after = {{"pic.h", kMissing}}},
      {.what = "name_of_two_sources",
       .files = {{"a.bmp", kBmp}, {"b.bmp", kBmp}},
       .args = {"--to", "c", "--name", "img", "a.bmp", "b.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --name names the array of one input FILE", "Try *"},
       .after = {{"a.h", kMissing}}},
      {.what = "name_for_another_target",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "ani", "--name", "img", "a.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --name is only for --to c and --to lvgl", "Try *"},
       .after = {{"a.ani", kMissing}}},

      // No empty outputs; an old file of that name stays.
      {.what = "empty_bmp_to_ani",  // no "BM" at all: no picture, and the old output stays
       .files = {{"empty.bmp", {}}, {"empty.ani", kOld}},
       .args = {"--to", "ani", "empty.bmp"},
       .status = 1,
       .err = {"kelvane-convert: empty.bmp: the file is empty: not a picture Kelvane reads *"}},
      {.what = "empty_ani_to_bmp",
       .files = {{"empty.ani", {}}},
       .args = {"--to", "bmp", "empty.ani"},
       .status = 1,
       .err = {"kelvane-convert: empty.ani: cannot write empty.bmp: the picture has no pixels"},
       .after = {{"empty.bmp", kMissing}}},
      {.what = "short_ani_to_every_target",  // 100 words: not one row of 128
       .files = {{"s.ani", Bytes(200, 0x11)}},
       .args = {"--to", "rgb565", "s.ani"},
       .status = 1,
       .err = {"kelvane-convert: s.ani: cannot write s.raw: the picture has no pixels"},
       .after = {{"s.raw", kMissing}}},
      {.what = "empty_to_png",
       .files = {{"e.ani", {}}},
       .args = {"--to", "png", "e.ani"},
       .status = 1,
       .err = {"kelvane-convert: e.ani: cannot write e.png: the picture has no pixels"},
       .after = {{"e.png", kMissing}}},
      {.what = "empty_to_c",
       .files = {{"e.ani", {}}, {"e.h", kOld}},
       .args = {"--to", "c", "e.ani"},
       .status = 1,
       .err = {"kelvane-convert: e.ani: cannot write e.h: the picture has no pixels"}},
      {.what = "empty_dithered_through_the_store",
       .files = {{"e.ani", {}}},
       .args = {"--to", "ani", "--dither", "-o", "f.ani", "e.ani"},
       .status = 1,
       .err = {"kelvane-convert: e.ani: cannot write f.ani: the picture has no pixels"},
       .after = {{"f.ani", kMissing}}},
      {.what = "empty_ani_to_ani_through_the_store",
       .files = {{"e.ani", {}}},
       .args = {"--to", "ani", "--from", "ani", "-o", "f.ani", "e.ani"},
       .status = 1,
       .err = {"kelvane-convert: e.ani: cannot write f.ani: the picture has no pixels"},
       .after = {{"f.ani", kMissing}}},

      // What the ANI file leaves out is said; the exit status stays 0.
      {.what = "ani_crop_wide",
       .files = {{"w.bmp", kWide}},
       .args = {"--to", "ani", "w.bmp"},
       .out = "w.bmp -> w.ani\n",
       .err = {"kelvane-convert: w.bmp: " + crop + "255 x 20 of its 300 x 20 are kept"}},
      {.what = "ani_crop_tall_dithered",  // through the picture store
       .files = {{"t.bmp", kTall}},
       .args = {"--to", "ani", "--dither", "t.bmp"},
       .out = "t.bmp -> t.ani\n",
       .err = {"kelvane-convert: t.bmp: " + crop + "20 x 255 of its 20 x 300 are kept"}},
      {.what = "ani_crop_png",
       .files = {{"w.png", kWidePng}},
       .args = {"--to", "ani", "-q", "w.png"},
       .err = {"kelvane-convert: w.png: " + crop + "255 x 20 of its 300 x 20 are kept"}},
      {.what = "ani_whole_255",
       .files = {{"f.bmp", kFull}},
       .args = {"--to", "ani", "--dither", "f.bmp"},
       .out = "f.bmp -> f.ani\n"},
      {.what = "no_crop_for_rgb565",
       .files = {{"w.bmp", kWide}},
       .args = {"--to", "rgb565", "-q", "w.bmp"}},

      // A folder that gives no source says so, and names the --from that would take its files.
      {.what = "folder_of_other_formats",
       .files = {{"pics/", {}}, {"pics/a.png", kForeignPng}, {"pics/b.JPG", kJpeg}, {"pics/notes.txt", kOld}},
       .args = {"--to", "ani", "pics"},
       .err = {"kelvane-convert: pics: warning: no file in it to convert (*.bmp); it holds files for --from png "
               "(*.png), --from jpeg (*.jpg;*.jpeg)"}},
      {.what = "folder_of_raw_files",
       .files = {{"pics/", {}}, {"pics/a.raw", kRaw}},
       .args = {"--to", "png", "pics", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pics: warning: no file in it to convert (*.ani;*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp); "
               "it holds files for --from rgb565 --width W or --from raw --cf CF --width W (*.raw)",
               "kelvane-convert: pic.bmp: *"}},
      {.what = "empty_folder",
       .files = {{"pics/", {}}, {"pics/sub/", {}}, {"pics/sub/a.bmp", kBmp}},
       .args = {"--to", "ani", "pics"},
       .err = {"kelvane-convert: pics: warning: no file in it to convert (*.bmp)"},
       .after = {{"pics/sub/a.ani", kMissing}}},

      // --output-dir is made with its parents, or fails once before any file.
      {.what = "output_dir_made",
       .files = {{"a.bmp", kBmp}, {"b.bmp", kBmp}},
       .args = {"--to", "ani", "--output-dir", "out/lcd/small/", "a.bmp", "b.bmp"},
       .out = "a.bmp -> out/lcd/small/a.ani\nb.bmp -> out/lcd/small/b.ani\n",
       .after = {{"out/lcd/small/a.ani", Holding(kBmpAsAni)}, {"out/lcd/small/b.ani", Holding(kBmpAsAni)}}},
      {.what = "output_dir_under_a_file",
       .files = {{"a.bmp", kBmp}, {"b.bmp", kBmp}, {"out", kOld}},
       .args = {"--to", "ani", "--output-dir", "out/lcd", "a.bmp", "b.bmp"},
       .status = 1,
       .err = {"kelvane-convert: cannot make the output folder out/lcd: out is a file"},
       .after = {{"a.ani", kMissing}}},
      {.what = "output_dir_name_with_control_characters",
       .files = {{"a.bmp", kBmp}, {"out", kOld}},
       .args = {"--to", "ani", "--output-dir", "out/no\x1b[2Jwhere", "a.bmp"},
       .status = 1,
       .err = {"kelvane-convert: cannot make the output folder $'out/no\\033[2Jwhere': out is a file"}},

      // A user's own folder whose name begins as the private folders' do is no dead run's.
      {.what = "users_notes_folder_survives",
       .files = {{"pic.bmp", kBmp}, {".kelvane-convert-notes/", {}}, {".kelvane-convert-notes/todo.txt", kOld}},
       .args = {"--to", "ani", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{".kelvane-convert-notes/todo.txt", Holding(kOld)}}},
  };
}

// A hand-written header or C or C++ source under each name that says so, in any case.
std::vector<OutputRow> HandWrittenSourceRows() {
  struct Name {
    std::string what;
    std::string file;
    std::string kind;
  };
  const std::vector<Name> names = {
      {"hpp", "logo.hpp", "a header"},        {"hh", "logo.hh", "a header"},
      {"hxx", "logo.Hxx", "a header"},        {"cc", "logo.cc", "a C++ source"},
      {"cpp", "logo.CPP", "a C++ source"},    {"cxx", "logo.cxx", "a C++ source"},
  };
  std::vector<OutputRow> rows;
  for (const Name& name : names) {
    rows.push_back({.what = "hand_written_" + name.what + "_kept",
                    .files = {{"logo.bmp", kBmp}, {name.file, kHandHeader}},
                    .args = {"--to", "c", "-o", name.file, "logo.bmp"},
                    .status = 1,
                    .err = {"kelvane-convert: logo.bmp: its output " + name.file + " is " + name.kind +
                            " that Kelvane did not write; not replaced " + kForce}});
  }
  return rows;
}

class OutputSituation : public testing::TestWithParam<OutputRow> {};

TEST_P(OutputSituation, KeepsOrReplaces) {
  const OutputRow& row = GetParam();
  TempDir dir;
  MakeFiles(dir, row.files);
  for (const auto& [link, to] : row.links) fs::create_symlink(to, dir / link);
  if (!row.before.empty()) {
    const RunResult made = RunConvert(dir.path(), row.before);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  const std::map<std::string, std::uint64_t> sums = Checksums(dir);

  const RunResult result = RunConvert(dir.path(), row.args, {.timeout_seconds = 20});

  EXPECT_EQ(result.status, row.status) << result.err;
  EXPECT_TRUE(Matches(result.out, row.out)) << result.out;
  ExpectLines(result.err, row.err);
  for (const auto& [name, is] : row.after) {
    const std::string path = dir / name;
    switch (is.kind) {
      case Is::Kind::Missing:
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << name;
        break;
      case Is::Kind::Bytes:
        ASSERT_TRUE(FileExists(path)) << name;
        EXPECT_EQ(ReadBytes(path), is.bytes) << name;
        break;
      case Is::Kind::Replaced:
        ASSERT_TRUE(FileExists(path)) << name;
        EXPECT_FALSE(ReadBytes(path).empty()) << name;
        if (sums.count(name) != 0) {
          EXPECT_NE(Checksum(ReadBytes(path)), sums.at(name)) << name;
        }
        break;
      case Is::Kind::Link:
        ASSERT_TRUE(fs::is_symlink(path)) << name;
        EXPECT_EQ(fs::read_symlink(path).string(), is.link) << name;
        break;
      case Is::Kind::Same:
        break;
    }
  }
  // Every file the row does not name is as it was: sources, kept pictures and headers.
  for (const auto& [name, sum] : sums) {
    const bool named = std::any_of(row.after.begin(), row.after.end(), [&](const auto& a) { return a.first == name; });
    if (named && row.after.end() != std::find_if(row.after.begin(), row.after.end(), [&](const auto& a) {
          return a.first == name && a.second.kind != Is::Kind::Same;
        })) {
      continue;
    }
    if (row.status == 0 && row.out.find(" -> " + name + "\n") != std::string::npos) continue;
    ASSERT_TRUE(FileExists(dir / name)) << name;
    EXPECT_EQ(Checksum(ReadBytes(dir / name)), sum) << name << " changed";
  }
  EXPECT_EQ(StagingLeftIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, OutputSituation, testing::ValuesIn(OutputRows()),
                         [](const testing::TestParamInfo<OutputRow>& info) { return info.param.what; });
INSTANTIATE_TEST_SUITE_P(Other, OutputSituation, testing::ValuesIn(OtherRows()),
                         [](const testing::TestParamInfo<OutputRow>& info) { return info.param.what; });
INSTANTIATE_TEST_SUITE_P(HandWritten, OutputSituation, testing::ValuesIn(HandWrittenSourceRows()),
                         [](const testing::TestParamInfo<OutputRow>& info) { return info.param.what; });


// -o - gives, for every target, the bytes the file would hold; the C header's array is
// named after the source.
TEST(ConvertStandardOutput, EveryTargetGivesTheFilesBytes) {
  for (const std::string to : {"ani", "bmp", "rgb565", "c", "png"}) {
    SCOPED_TRACE(to);
    TempDir dir;
    const std::string source = to == "bmp" ? "pic.ani" : "pic.bmp";
    WriteBytes(dir / source, to == "bmp" ? kAni : kBmp);
    // The output is staged in the folder of temporary files, here one of the test's own.
    fs::create_directory(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    const RunResult piped = RunConvert(dir.path(), {"--to", to, "-o", "-", source});
    ::unsetenv("TMPDIR");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    // Written as a file of the name the array is named after.
    const std::string file = to == "c" ? "pic.h" : "out.file";
    const RunResult written = RunConvert(dir.path(), {"--to", to, "-o", file, source});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), ReadBytes(dir / file));
  }
}

// Every PNG file written carries the "Software" mark by which a later run knows it; a
// PNG file of another program does not have it.
TEST(ConvertPngMark, WrittenFilesAreKnownAsKelvanes) {
  FullPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels.assign(6, RGB(10, 200, 30));
  const Bytes png = EncodePng(picture);
  EXPECT_TRUE(IsKelvanePng(png));
  EXPECT_FALSE(IsKelvanePng(kForeignPng));
  // Cut anywhere inside the mark's chunk, the file is no longer known as one.
  for (std::size_t size = 0; size < 33 + 12 + 16; ++size) {
    EXPECT_FALSE(IsKelvanePng(std::span(png).first(size))) << size;
  }
  // Another program's text in the same chunk.
  Bytes other = png;
  const auto at = std::search(other.begin(), other.end(), kPngSoftware.begin(), kPngSoftware.end());
  ASSERT_NE(at, other.end());
  *at = 'k';
  EXPECT_FALSE(IsKelvanePng(other));
}

// 255 x 255 pixels that no compression makes much smaller than 190 KB.
Picture Noise() {
  Picture p = Gradient(255, 255);
  std::uint32_t x = 12345;
  for (Rgb& c : p.pixels) {
    x = x * 1103515245 + 12345;
    c = {std::uint8_t(x >> 24), std::uint8_t(x >> 16), std::uint8_t(x >> 8)};
  }
  return p;
}

// The PNG writer tells a full disk and a file-size limit as the other writers do.
TEST(ConvertPngMark, WriteFailuresCarryTheirCause) {
  FullPicture picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels.assign(4, 0);
  try {
    WritePng(picture, "/dev/full");
    ADD_FAILURE() << "no failure";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Stream write error");
    EXPECT_EQ(e.system_error(), ENOSPC);
  }
}

TEST(ConvertPngMark, FileSizeLimitIsFileTooLarge) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Noise()));
  WriteBytes(dir / "pic.png", kOld);
  const RunResult result = RunConvert(dir.path(), {"--to", "png", "pic.bmp"}, {.max_file_bytes = 1000});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  ExpectLines(result.err, {"kelvane-convert: pic.bmp: cannot write pic.png: File too large"});
  EXPECT_EQ(ReadBytes(dir / "pic.png"), kOld);
  EXPECT_EQ(StagingLeftIn(dir.path()), std::vector<std::string>{});
}

TEST(ConvertPngMark, FullFileSystemIsDiskFull) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Noise()));
  fs::create_directory(dir / "small");
  if (::mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunResult result = RunConvert(dir.path(), {"--to", "png", "--output-dir", "small", "pic.bmp"});
  EXPECT_EQ(result.status, 1);
  ExpectLines(result.err, {"kelvane-convert: pic.bmp: cannot write small/pic.png: Disk full"});
  EXPECT_EQ(StagingLeftIn(dir.path()), std::vector<std::string>{});
  ::umount((dir / "small").c_str());
}

// A run ended by a signal while it writes PNG files leaves no private folder behind,
// whichever worker the signal lands on and whatever it was doing.
TEST(ConvertSignals, NoPrivateFolderLeftWritingPng) {
  TempDir dir;
  fs::create_directory(dir / "pics");
  const Bytes source = Bmp24(Gradient(200, 150));
  for (int i = 0; i < 12; ++i) WriteBytes(dir / ("pics/p" + std::to_string(10 + i) + ".bmp"), source);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal this process ignores (nohup) stays ignored in the runs it starts.
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    int ended = 0;
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE(std::string(strsignal(sig)) + ", round " + std::to_string(round));
      const RunResult run = RunConvert(dir.path(), {"--to", "png", "-j", round % 2 == 0 ? "2" : "3", "--output-dir", "out", "pics"},
                                       {.kill_signal = sig, .kill_after_lines = 1, .kill_delay_us = 150 * (round % 7)});
      if (run.signal == sig) ++ended;
      ASSERT_EQ(StagingLeftIn(dir.path()), std::vector<std::string>{});
    }
    EXPECT_GT(ended, 5) << strsignal(sig);  // most runs were ended while they worked
  }
}

}  // namespace
}  // namespace kelvane::test
