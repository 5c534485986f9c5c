// kelvane-convert run as a build script runs it: exit statuses, messages, and the bytes
// of the files it writes or leaves alone.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "picture_files.h"
#include "jpeg_builder.h"
#include "png_builder.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Picture kBmpPicture = Gradient(5, 3);  // odd width: rows padded in the BMP
const Bytes kBmp = Bmp24(kBmpPicture);
const Bytes kBmpAsAni = Ani(WordsOf(kBmpPicture));

const Bytes kAni = Ani(SteppedWords(256));  // two rows of 128
const Bytes kAniAsBmp = Bmp24(PictureOfWords(SteppedWords(256)));

const Bytes kOld = Text("old content");

const Bytes kRaw = Raw(WordsOf(kBmpPicture), false);  // kBmp's words, rows of 5
const Bytes kRed4 = Bmp24(Picture{2, 1, {{4, 0, 0}, {4, 0, 0}}});

// kBmpPicture as an 8-bit RGB PNG.
const Bytes kPng = [] {
  PngBuilder png;
  png.width = kBmpPicture.width;
  png.height = kBmpPicture.height;
  png.colour_type = 2;
  for (const Rgb& c : kBmpPicture.pixels) png.samples.insert(png.samples.end(), {c.r, c.g, c.b});
  return png.Build();
}();

// 2 x 1 RGBA: red, wholly transparent, then blue, wholly opaque.
const Bytes kAlphaPng = [] {
  PngBuilder png;
  png.width = 2;
  png.height = 1;
  png.colour_type = 6;
  png.samples = {255, 0, 0, 0, 0, 0, 255, 255};
  return png.Build();
}();

// kBmp cut short after its bottom row (rows are stored bottom first, 16 bytes each), and
// the ANI file of what it loads as: the two rows above are black.
const Bytes kCutBmp(kBmp.begin(), kBmp.begin() + 54 + 16);
const Bytes kCutBmpAsAni = [] {
  Picture p = kBmpPicture;
  for (std::size_t i = 0; i < std::size_t(2 * p.width); ++i) p.pixels[i] = {};
  return Ani(WordsOf(p));
}();

using Files = std::vector<std::pair<std::string, Bytes>>;        // a name ending in "/" is a folder
using After = std::vector<std::pair<std::string, std::optional<Bytes>>>;  // nullopt: must not exist

void MakeFiles(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (name.ends_with("/")) {
      std::filesystem::create_directories(dir / name);
    } else {
      WriteBytes(dir / name, bytes);
    }
  }
}

// Text matches expected exactly, or starts with it when expected ends with "*".
bool Matches(const std::string& text, const std::string& expected) {
  if (expected.ends_with("*")) return text.starts_with(expected.substr(0, expected.size() - 1));
  return text == expected;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ExpectLines(const std::string& text, const std::vector<std::string>& expected) {
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(Matches(lines[i], expected[i])) << lines[i];
}

void ExpectFiles(const TempDir& dir, const After& after) {
  for (const auto& [name, bytes] : after) {
    if (!bytes) {
      EXPECT_FALSE(FileExists(dir / name)) << name;
    } else {
      ASSERT_TRUE(FileExists(dir / name)) << name;
      EXPECT_EQ(ReadBytes(dir / name), *bytes) << name;
    }
  }
}

// Temporary files are hidden; none may be left behind by a run that ended normally.
// Hidden files that the test made itself (made) are no temporary files.
void ExpectNoHiddenFiles(const TempDir& dir, const Files& made = {}) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    // A dead run's private folder that the row made must still be gone afterwards.
    const auto is_made = [&name](const auto& file) {
      return file.first == name && name.find(".kelvane-convert-") == std::string::npos;
    };
    if (std::any_of(made.begin(), made.end(), is_made)) continue;
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

struct Row {
  std::string what = {};
  Files files = {};
  std::vector<std::pair<std::string, std::string>> links = {};  // link name, what it points to
  std::vector<std::string> fifos = {};
  std::vector<std::string> args = {};
  int status = 0;
  std::string out = {};               // matched as by Matches
  std::vector<std::string> err = {};  // one entry per line, matched as by Matches
  After after = {};
};

// Test names, not bytes, in the runner's listing.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

const std::string kTryHelp = "Try 'kelvane-convert --help' for more information.";
// What a source that no reader recognises, and whose name does not say ANI, fails with.
const std::string kNotAPicture =
    "not a picture Kelvane reads (bmp, png, jpeg, gif, webp by their first bytes; ani by a name ending in .ani, or "
    "with --from ani)";

std::vector<Row> Rows() {
  return {
      // Usage errors: nothing is read or written.
      {.what = "no_arguments", .args = {}, .status = 2, .err = {"kelvane-convert: *", kTryHelp}},
      {.what = "unknown_format",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "gif", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.ani", std::nullopt}, {"pic.gif", std::nullopt}}},
      {.what = "no_direction",
       .files = {{"pic.bmp", kBmp}},
       .args = {"pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "to_without_value", .args = {"--to"}, .status = 2, .err = {"kelvane-convert: *", kTryHelp}},
      {.what = "unknown_option",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--fast", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "no_input", .args = {"--to", "ani"}, .status = 2, .err = {"kelvane-convert: *", kTryHelp}},
      {.what = "output_with_two_inputs",
       .files = {{"pic.bmp", kBmp}, {"b.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "out.ani", "pic.bmp", "b.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"out.ani", std::nullopt}, {"pic.ani", std::nullopt}}},
      {.what = "output_with_output_dir",
       .files = {{"pic.bmp", kBmp}, {"out/", {}}},
       .args = {"--to", "ani", "-o", "x.ani", "--output-dir", "out", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"x.ani", std::nullopt}, {"out/pic.ani", std::nullopt}}},
      {.what = "empty_output_name",  // not taken as "no -o", which would write pic.ani
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "output_for_a_folder",
       .files = {{"pics/", {}}, {"pics/a.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "out.ani", "pics"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"out.ani", std::nullopt}, {"pics/a.ani", std::nullopt}}},
      {.what = "jobs_zero",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "0", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not '0'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_negative",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "-2", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not '-2'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_not_a_number",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "two", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not 'two'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_with_trailing_text",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "4x", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not '4x'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_too_many",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "257", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not '257'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_overflowing",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "99999999999", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not '99999999999'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_empty",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: -j takes a number of files to convert at once from 1 to 256, not ''", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "jobs_without_value", .args = {"--to", "ani", "--jobs"}, .status = 2, .err = {"kelvane-convert: *", kTryHelp}},
      // Every spelling of the option.
      {.what = "jobs_spellings",
       .files = {{"a.bmp", kBmp}, {"b.bmp", kBmp}, {"c.bmp", kBmp}, {"d.bmp", kBmp}},
       .args = {"--to", "ani", "-j", "2", "-j3", "--jobs", "1", "--jobs=256", "a.bmp", "b.bmp", "c.bmp", "d.bmp"},
       .out = "a.bmp -> a.ani\nb.bmp -> b.ani\nc.bmp -> c.ani\nd.bmp -> d.ani\n",
       .after = {{"a.ani", kBmpAsAni}, {"b.ani", kBmpAsAni}, {"c.ani", kBmpAsAni}, {"d.ani", kBmpAsAni}}},
      // --memory: the megabytes that the pictures of the files converted at once may take.
      {.what = "memory_zero",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--memory", "0", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --memory takes a number of megabytes from 1 to 1048576, not '0'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "memory_not_whole",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--memory=1.5", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --memory takes a number of megabytes from 1 to 1048576, not '1.5'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "memory_with_unit",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--memory", "512M", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --memory takes a number of megabytes from 1 to 1048576, not '512M'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "memory_too_much",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--memory", "1048577", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --memory takes a number of megabytes from 1 to 1048576, not '1048577'", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "memory_without_value", .args = {"--to", "ani", "--memory"}, .status = 2, .err = {"kelvane-convert: *", kTryHelp}},
      // Each picture needs more than the budget (600 x 600 pixels at full size): each runs
      // alone, one after the other, and both are converted.
      {.what = "memory_pictures_over_the_budget",
       .files = {{"a.bmp", Bmp24(Gradient(600, 600))}, {"b.bmp", Bmp24(Gradient(600, 600))}},
       .args = {"--to", "rgb565", "-j", "2", "--memory", "1", "a.bmp", "b.bmp"},
       .out = "a.bmp -> a.raw\nb.bmp -> b.raw\n",
       .after = {{"a.raw", Raw(WordsOf(Gradient(600, 600)), false)}, {"b.raw", Raw(WordsOf(Gradient(600, 600)), false)}}},
      {.what = "help", .args = {"--help"}, .out = "Usage: kelvane-convert --to ani|bmp *"},
      {.what = "version", .args = {"--version"}, .out = "kelvane-convert (Kelvane) 1.1\n"},

      // Conversions.
      {.what = "bmp_to_ani",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{"pic.ani", kBmpAsAni}, {"pic.bmp", kBmp}}},
      {.what = "ani_to_bmp",
       .files = {{"pic.ani", kAni}},
       .args = {"--to", "bmp", "pic.ani"},
       .out = "pic.ani -> pic.bmp\n",
       .after = {{"pic.bmp", kAniAsBmp}}},
      {.what = "replaces_existing_output",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kOld}},
       .args = {"--to", "ani", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{"pic.ani", kBmpAsAni}}},
      {.what = "extension_rule",  // the new extension in lower case, the rest kept
       .files = {{"PIC.BMP", kBmp}, {"scan", kBmp}, {"a.b.bmp", kBmp}},
       .args = {"--to", "ani", "-q", "PIC.BMP", "scan", "a.b.bmp"},
       .after = {{"PIC.ani", kBmpAsAni}, {"scan.ani", kBmpAsAni}, {"a.b.ani", kBmpAsAni}}},
      // The window's 0-byte round trip is not the converter's: no output is empty.
      {.what = "empty_ani_to_empty_bmp",
       .files = {{"empty.ani", {}}},
       .args = {"--to", "bmp", "-q", "empty.ani"},
       .status = 1,
       .err = {"kelvane-convert: empty.ani: cannot write empty.bmp: the picture has no pixels"},
       .after = {{"empty.bmp", std::nullopt}}},
      {.what = "empty_bmp_is_no_picture",  // no "BM": not read as a BMP of no pixels
       .files = {{"empty.bmp", {}}},
       .args = {"--to", "ani", "-q", "empty.bmp"},
       .status = 1,
       .err = {"kelvane-convert: empty.bmp: the file is empty: " + kNotAPicture},
       .after = {{"empty.ani", std::nullopt}}},
      {.what = "bmp_failures_do_not_stop_the_batch",
       .files = {{"notbmp.bmp", Text("this is no bitmap file")},
                 {"short.bmp", Text("BM12345678")},  // ends inside the file header
                 {"good.bmp", kBmp}},
       .args = {"--to", "ani", "notbmp.bmp", "short.bmp", "missing.bmp", "good.bmp"},
       .status = 1,
       .out = "good.bmp -> good.ani\n",
       .err = {"kelvane-convert: notbmp.bmp: " + kNotAPicture,
               "kelvane-convert: short.bmp: Stream read error",
               "kelvane-convert: missing.bmp: File not found"},
       .after = {{"notbmp.ani", std::nullopt},
                 {"short.ani", std::nullopt},
                 {"missing.ani", std::nullopt},
                 {"good.ani", kBmpAsAni}}},
      {.what = "bmp_cut_short_converts_with_a_warning",
       .files = {{"cut.bmp", kCutBmp}, {"good.bmp", kBmp}},
       .args = {"--to", "ani", "cut.bmp", "good.bmp"},
       .out = "cut.bmp -> cut.ani\ngood.bmp -> good.ani\n",
       .err = {"kelvane-convert: cut.bmp: warning: the picture's data ends early; the rest is black"},
       .after = {{"cut.ani", kCutBmpAsAni}, {"good.ani", kBmpAsAni}, {"cut.bmp", kCutBmp}, {"good.bmp", kBmp}}},
      {.what = "ani_failures_do_not_stop_the_batch",
       .files = {{"odd.ani", Text("12345")}, {"good.ani", kAni}},
       .args = {"--to", "bmp", "odd.ani", "missing.ani", "good.ani"},
       .status = 1,
       .out = "good.ani -> good.bmp\n",
       .err = {"kelvane-convert: odd.ani: Read beyond end of file", "kelvane-convert: missing.ani: File not found"},
       .after = {{"odd.bmp", std::nullopt}, {"missing.bmp", std::nullopt}, {"good.bmp", kAniAsBmp}}},
      {.what = "failed_read_keeps_existing_output",
       .files = {{"odd.ani", Text("12345")}, {"odd.bmp", kOld}},
       .args = {"--to", "bmp", "odd.ani"},
       .status = 1,
       .err = {"kelvane-convert: odd.ani: Read beyond end of file"},
       .after = {{"odd.bmp", kOld}}},
      // A failing output is named with what went wrong, under its source's name.
      {.what = "missing_output_folder_ani",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "nowhere/pic.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write nowhere/pic.ani: No such folder"}},
      {.what = "missing_output_folder_bmp",
       .files = {{"pic.ani", kAni}},
       .args = {"--to", "bmp", "-o", "nowhere/pic.bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: cannot write nowhere/pic.bmp: No such folder"}},
      {.what = "output_folder_is_a_file",
       .files = {{"pic.bmp", kBmp}, {"out", kOld}},
       .args = {"--to", "ani", "--output-dir", "out", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: cannot make the output folder out: out is a file"},
       .after = {{"out", kOld}}},
      {.what = "output_name_too_long_ani",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-o", std::string(300, 'n') + ".ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write " + std::string(300, 'n') + ".ani: File name too long"}},
      {.what = "output_name_too_long_bmp",
       .files = {{"pic.ani", kAni}},
       .args = {"--to", "bmp", "-o", std::string(300, 'n') + ".bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: cannot write " + std::string(300, 'n') + ".bmp: File name too long"}},
      {.what = "two_sources_with_one_output",
       .files = {{"a/", {}}, {"b/", {}}, {"out/", {}}, {"a/p.bmp", kBmp}, {"b/p.bmp", Text("no bitmap at all")}},
       .args = {"--to", "ani", "--output-dir", "out", "a/p.bmp", "b/p.bmp"},
       .status = 1,
       .out = "a/p.bmp -> out/p.ani\n",
       .err = {"kelvane-convert: b/p.bmp: its output out/p.ani is the output of a/p.bmp too"},
       .after = {{"out/p.ani", kBmpAsAni}}},
      // One output under two spellings is one file: the second source fails, and the
      // first's output stays (kRed4 would give other bytes).
      {.what = "one_output_spelt_with_dot",
       .files = {{"x.png", kPng}, {"x.bmp", kRed4}},
       .args = {"-j", "1", "--to", "rgb565", "x.png", "./x.bmp"},
       .status = 1,
       .out = "x.png -> x.raw\n",
       .err = {"kelvane-convert: ./x.bmp: its output ./x.raw is the output of x.png too"},
       .after = {{"x.raw", kRaw}}},
      {.what = "one_output_spelt_with_dot_dot",
       .files = {{"a/", {}}, {"a/x.png", kPng}, {"a/x.bmp", kRed4}},
       .args = {"-j", "1", "--to", "rgb565", "a/x.png", "a/../a/x.bmp"},
       .status = 1,
       .out = "a/x.png -> a/x.raw\n",
       .err = {"kelvane-convert: a/../a/x.bmp: its output a/../a/x.raw is the output of a/x.png too"},
       .after = {{"a/x.raw", kRaw}}},
      {.what = "one_output_through_a_linked_folder",
       .files = {{"pics/", {}}, {"pics/x.png", kPng}, {"pics/x.bmp", kRed4}},
       .links = {{"alias", "pics"}},
       .args = {"-j", "1", "--to", "rgb565", "pics/x.png", "alias/x.bmp"},
       .status = 1,
       .out = "pics/x.png -> pics/x.raw\n",
       .err = {"kelvane-convert: alias/x.bmp: its output alias/x.raw is the output of pics/x.png too"},
       .after = {{"pics/x.raw", kRaw}}},
      {.what = "output_is_a_folder",  // as the writers refuse a folder
       .files = {{"pic.bmp", kBmp}, {"out/", {}}},
       .args = {"--to", "ani", "-o", "out", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write out: Is a folder"}},
      {.what = "output_is_a_folder_bmp",
       .files = {{"pic.ani", kAni}, {"out/", {}}, {"out/keep", kOld}},
       .args = {"--to", "bmp", "-o", "out", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: cannot write out: Is a folder"}},
      {.what = "output_names_the_file",
       .files = {{"pic.ani", kAni}, {"out/", {}}},
       .args = {"--to", "bmp", "-o", "out/x.bmp", "pic.ani"},
       .out = "pic.ani -> out/x.bmp\n",
       .after = {{"out/x.bmp", kAniAsBmp}, {"pic.bmp", std::nullopt}}},
      {.what = "folder_takes_source_extension_in_name_order",
       .files = {{"pics/", {}},
                 {"pics/a.bmp", kBmp},
                 {"pics/B.BMP", kBmp},
                 {"pics/c.ani", kAni},
                 {"pics/notes.txt", kBmp},
                 {"pics/sub/", {}},
                 {"pics/sub/d.bmp", kBmp},
                 {"pics/e.bmp/", {}}},
       .args = {"--to", "ani", "pics/"},
       .out = "pics/a.bmp -> pics/a.ani\npics/B.BMP -> pics/B.ani\n",
       .after = {{"pics/a.ani", kBmpAsAni},
                 {"pics/B.ani", kBmpAsAni},
                 {"pics/c.ani", kAni},
                 {"pics/notes.ani", std::nullopt},
                 {"pics/sub/d.ani", std::nullopt},
                 {"pics/e.ani", std::nullopt}}},
      // Listed as the window lists them: made out of name order, so that the order
      // checked is the listing's own; the hidden file is left out as the window hides it.
      {.what = "folder_lists_as_the_window_does",
       .files = {{"pics/", {}},
                 {"pics/d.BMP", kBmp},
                 {"pics/b.bmp", kBmp},
                 {"pics/.x.bmp", kBmp},
                 {"pics/_e.bmp", kBmp},
                 {"pics/C.bmp", kBmp},
                 {"pics/A.bmp", kBmp}},
       .args = {"--to", "ani", "pics"},
       .out = "pics/_e.bmp -> pics/_e.ani\n"
              "pics/A.bmp -> pics/A.ani\n"
              "pics/b.bmp -> pics/b.ani\n"
              "pics/C.bmp -> pics/C.ani\n"
              "pics/d.BMP -> pics/d.ani\n",
       .after = {{"pics/.x.bmp", kBmp}, {"pics/.x.ani", std::nullopt}, {"pics/d.ani", kBmpAsAni}}},
      {.what = "folder_of_ani_lists_as_the_window_does",
       .files = {{"pics/", {}}, {"pics/b.ani", kAni}, {"pics/.h.ani", kAni}, {"pics/A.ANI", kAni}},
       .args = {"--to", "bmp", "pics"},
       .out = "pics/A.ANI -> pics/A.bmp\npics/b.ani -> pics/b.bmp\n",
       .after = {{"pics/.h.ani", kAni}, {"pics/.h.bmp", std::nullopt}, {"pics/A.bmp", kAniAsBmp}}},
      {.what = "folder_of_ani_files",
       .files = {{"pics/", {}}, {"pics/x.ani", kAni}, {"pics/Y.Ani", kAni}, {"pics/z.bmp", kOld}},
       .args = {"--to", "bmp", "-q", "pics"},
       .after = {{"pics/x.bmp", kAniAsBmp}, {"pics/Y.bmp", kAniAsBmp}, {"pics/z.bmp", kOld}}},
      {.what = "output_dir_takes_every_output",
       .files = {{"pics/", {}}, {"pics/a.bmp", kBmp}, {"pic.bmp", kBmp}, {"out/", {}}},
       .args = {"--to", "ani", "--output-dir", "out", "pics", "pic.bmp"},
       .out = "pics/a.bmp -> out/a.ani\npic.bmp -> out/pic.ani\n",
       .after = {{"out/a.ani", kBmpAsAni}, {"out/pic.ani", kBmpAsAni}, {"pics/a.ani", std::nullopt}}},
      {.what = "quiet_still_reports_failures",
       .files = {{"pic.bmp", kBmp}, {"notbmp.bmp", Text("this is no bitmap file")}},
       .args = {"-q", "--to", "ani", "pic.bmp", "notbmp.bmp"},
       .status = 1,
       .err = {"kelvane-convert: notbmp.bmp: " + kNotAPicture},
       .after = {{"pic.ani", kBmpAsAni}}},

      // An output that would be its own input is never written.
      {.what = "skip_own_name",  // and pic.ani's output would be pic.bmp, a source: not written
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kAni}},
       .args = {"--to", "bmp", "pic.bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: warning: the output would be the input itself; skipped",
               "kelvane-convert: pic.ani: its output pic.bmp is a source of this run too; not written"},
       .after = {{"pic.bmp", kBmp}, {"pic.ani", kAni}}},
      {.what = "skip_output_spelt_otherwise",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "./pic.bmp", "pic.bmp"},
       .err = {"kelvane-convert: pic.bmp: warning: *"},
       .after = {{"pic.bmp", kBmp}}},
      {.what = "skip_output_dir_linked_to_source_folder",
       .files = {{"pics/", {}}, {"pics/x.bmp", kBmp}},
       .links = {{"alias", "pics"}},
       .args = {"--to", "bmp", "--output-dir", "alias", "pics/x.bmp"},
       .err = {"kelvane-convert: pics/x.bmp: warning: *"},
       .after = {{"pics/x.bmp", kBmp}}},

      // No output replaces a file that the run reads, whichever of the two comes first.
      {.what = "output_is_a_later_source_bmp",
       .files = {{"photo.bmp", kBmp}, {"photo.ani", kAni}},
       .args = {"--to", "bmp", "photo.ani", "photo.bmp"},
       .status = 1,
       .err = {"kelvane-convert: photo.ani: its output photo.bmp is a source of this run too; not written",
               "kelvane-convert: photo.bmp: warning: *"},
       .after = {{"photo.bmp", kBmp}, {"photo.ani", kAni}}},
      {.what = "output_is_a_later_source_ani",
       .files = {{"photo.bmp", kBmp}, {"photo.ani", kBmp}},
       .args = {"--to", "ani", "photo.bmp", "photo.ani"},
       .status = 1,
       .err = {"kelvane-convert: photo.bmp: its output photo.ani is a source of this run too; not written",
               "kelvane-convert: photo.ani: warning: *"},
       .after = {{"photo.ani", kBmp}}},
      {.what = "output_is_another_source_by_link",  // pic.ani is other.bmp under another name
       .files = {{"pic.bmp", kBmp}, {"other.bmp", kBmp}},
       .links = {{"pic.ani", "other.bmp"}},
       .args = {"--to", "ani", "pic.bmp", "other.bmp"},
       .status = 1,
       .out = "other.bmp -> other.ani\n",
       .err = {"kelvane-convert: pic.bmp: its output pic.ani is the same file as the source other.bmp; not written"},
       .after = {{"other.bmp", kBmp}, {"other.ani", kBmpAsAni}}},
      {.what = "output_dir_holds_a_source",
       .files = {{"a/", {}}, {"b/", {}}, {"a/p.bmp", kBmp}, {"b/p.ani", kBmp}},
       .args = {"--to", "ani", "--output-dir", "b", "a/p.bmp", "b/p.ani"},
       .status = 1,
       .err = {"kelvane-convert: a/p.bmp: its output b/p.ani is a source of this run too; not written",
               "kelvane-convert: b/p.ani: warning: *"},
       .after = {{"b/p.ani", kBmp}}},

      // Only regular files are read, and none of them blocks the run.
      {.what = "fifo_source_ani",  // would wait for a writer forever
       .fifos = {"p.ani"},
       .args = {"--to", "bmp", "p.ani"},
       .status = 1,
       .err = {"kelvane-convert: p.ani: it is not a regular file"},
       .after = {{"p.bmp", std::nullopt}}},
      {.what = "fifo_output",  // not replaced by a file, and not waited for
       .files = {{"pic.ani", kAni}},
       .fifos = {"out.bmp"},
       .args = {"--to", "bmp", "-o", "out.bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: cannot write out.bmp: Not a regular file"}},
      {.what = "device_source_ani",  // read as an ANI file, as --to bmp reads what is not a BMP
       .args = {"--to", "bmp", "-o", "x.bmp", "/dev/urandom"},
       .status = 1,
       .err = {"kelvane-convert: /dev/urandom: it is not a regular file"},
       .after = {{"x.bmp", std::nullopt}}},

      // A run ended by SIGKILL leaves its private folder, with what it was writing; the
      // next run into that folder removes it (the test checks no hidden file is left).
      {.what = "dead_runs_folder_removed",
       .files = {{".kelvane-convert-Ab12Cd/", {}}, {".kelvane-convert-Ab12Cd/pic.ani", Text("cut sh")}, {"pic.bmp", kBmp}},
       .args = {"--to", "ani", "pic.bmp"},
       .out = "pic.bmp -> pic.ani\n",
       .after = {{"pic.ani", kBmpAsAni}}},
      {.what = "dead_runs_folder_removed_in_output_dir",
       .files = {{"out/", {}}, {"out/.kelvane-convert-xyzXYZ/", {}}, {"out/.kelvane-convert-xyzXYZ/p.bmp", kOld}, {"p.ani", kAni}},
       .args = {"--to", "bmp", "-q", "--output-dir", "out", "p.ani"},
       .after = {{"out/p.bmp", kAniAsBmp}}},

      // Control characters in names are escaped, so that each message is one line.
      {.what = "control_characters_in_names",
       .files = {{"a\nb.bmp", kBmp}, {"bad\n.bmp", Text("no bitmap at all")}},
       .args = {"--to", "ani", "a\nb.bmp", "bad\n.bmp", "gone\t.bmp"},
       .status = 1,
       .out = "$'a\\nb.bmp' -> $'a\\nb.ani'\n",
       .err = {"kelvane-convert: $'bad\\n.bmp': " + kNotAPicture,
               "kelvane-convert: $'gone\\t.bmp': File not found"},
       .after = {{"a\nb.ani", kBmpAsAni}, {"bad\n.ani", std::nullopt}}},
      // The firmware formats. A raw RGB565 source needs its width; the options that
      // only some formats take are usage errors elsewhere.
      {.what = "from_rgb565_without_width",
       .files = {{"pic.raw", kRaw}},
       .args = {"--to", "bmp", "--from", "rgb565", "pic.raw"},
       .status = 2,
       .err = {"kelvane-convert: --from rgb565 needs --width: its files hold no size", kTryHelp},
       .after = {{"pic.bmp", std::nullopt}}},
      {.what = "width_without_from_rgb565",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "rgb565", "--width", "5", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.raw", std::nullopt}}},
      {.what = "width_not_a_number",
       .files = {{"pic.raw", kRaw}},
       .args = {"--to", "bmp", "--from", "rgb565", "--width", "5x", "pic.raw"},
       .status = 2,
       .err = {"kelvane-convert: --width takes a number of pixels from 1 to 32768, not '5x'", kTryHelp}},
      {.what = "width_zero", .args = {"--to", "bmp", "--from", "rgb565", "--width=0", "p.raw"}, .status = 2,
       .err = {"kelvane-convert: --width takes *", kTryHelp}},
      {.what = "width_too_large", .args = {"--to", "bmp", "--from", "rgb565", "--width", "32769", "p.raw"},
       .status = 2, .err = {"kelvane-convert: --width takes *", kTryHelp}},
      {.what = "unknown_byte_order",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "rgb565", "--byte-order", "middle", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --byte-order takes little or big, not 'middle'", kTryHelp},
       .after = {{"pic.raw", std::nullopt}}},
      {.what = "byte_order_for_ani",  // ANI files are little-endian, always
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--byte-order", "big", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.ani", std::nullopt}}},
      {.what = "dither_for_bmp",  // nothing is reduced to RGB565 there
       .files = {{"pic.ani", kAni}},
       .args = {"--to", "bmp", "--dither", "pic.ani"},
       .status = 2,
       .err = {"kelvane-convert: *", kTryHelp},
       .after = {{"pic.bmp", std::nullopt}}},
      {.what = "from_a_format_without_reader",
       .files = {{"pic.h", kBmp}},
       .args = {"--to", "bmp", "--from", "c", "pic.h"},
       .status = 2,
       .err = {"kelvane-convert: --from takes ani, bmp, rgb565, raw, png, jpeg, gif, webp, lvgl-bin, not 'c'", kTryHelp}},
      {.what = "to_lists_every_writer",
       .args = {"--to", "gif", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --to takes ani, bmp, rgb565, raw, c, png, lvgl, lvgl-bin, not 'gif'", kTryHelp}},

      // A source for the firmware formats is what its first bytes say, whatever its name;
      // for --to ani and --to bmp it stays what it always was.
      {.what = "bmp_named_ani_to_rgb565",
       .files = {{"pic.ani", kBmp}},
       .args = {"--to", "rgb565", "pic.ani"},
       .out = "pic.ani -> pic.raw\n",
       .after = {{"pic.raw", kBmpAsAni}}},
      {.what = "ani_named_bmp_to_rgb565",  // its words are no mark of a picture
       .files = {{"pic.bmp", kAni}},
       .args = {"--to", "rgb565", "-q", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: " + kNotAPicture},
       .after = {{"pic.raw", std::nullopt}}},
      {.what = "from_ani_reads_a_bmp_as_words",  // 51 words: not one whole row
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "rgb565", "--from", "ani", "-q", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write pic.raw: the picture has no pixels"},
       .after = {{"pic.raw", std::nullopt}}},
      {.what = "to_bmp_reads_a_bmp_named_ani_as_words",  // as it always has: 51 words, no whole row
       .files = {{"pic.ani", kBmp}},
       .args = {"--to", "bmp", "-q", "-o", "out.bmp", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: cannot write out.bmp: the picture has no pixels"},
       .after = {{"out.bmp", std::nullopt}}},
      {.what = "ani_past_256_rows_at_full_size",
       .files = {{"tall.ani", Ani(SteppedWords(128 * 300 + 7))}},
       .args = {"--to", "rgb565", "--byte-order", "big", "-q", "tall.ani"},
       .after = {{"tall.raw", Raw(SteppedWords(128 * 300), true)}}},
      {.what = "ani_odd_length_fails",
       .files = {{"odd.ani", Text("12345")}},
       .args = {"--to", "rgb565", "odd.ani"},
       .status = 1,
       .err = {"kelvane-convert: odd.ani: its 5 bytes are not a whole number of 2-byte words"},
       .after = {{"odd.raw", std::nullopt}}},
      {.what = "raw_to_ani_and_byte_orders",  // big in, little out: the ANI file's order
       .files = {{"pic.raw", Raw(WordsOf(kBmpPicture), true)}},
       .args = {"--to", "ani", "--from", "rgb565", "--width", "5", "--byte-order", "big", "-q", "pic.raw"},
       .after = {{"pic.ani", kBmpAsAni}}},
      {.what = "raw_not_whole_rows",
       .files = {{"cut.raw", Bytes(2 * 5 * 3 - 2, 0x55)}, {"good.raw", kRaw}},
       .args = {"--to", "bmp", "--from", "rgb565", "--width", "5", "cut.raw", "good.raw"},
       .status = 1,
       .out = "good.raw -> good.bmp\n",
       .err = {"kelvane-convert: cut.raw: its 28 bytes are not a whole number of rows of 5 "
               "pixels (10 bytes each)"},
       .after = {{"cut.bmp", std::nullopt}, {"good.bmp", Bmp24(Truncated(kBmpPicture))}}},
      {.what = "raw_missing",
       .args = {"--to", "c", "--from", "rgb565", "--width", "5", "gone.raw"},
       .status = 1,
       .err = {"kelvane-convert: gone.raw: File not found"},
       .after = {{"gone.h", std::nullopt}}},
      {.what = "c_header_of_no_pixels",  // the writer's cause, under the output's own name
       .files = {{"empty.ani", {}}, {"empty.h", kOld}},
       .args = {"--to", "c", "empty.ani"},
       .status = 1,
       .err = {"kelvane-convert: empty.ani: cannot write empty.h: the picture has no pixels"},
       .after = {{"empty.h", kOld}}},
      {.what = "missing_output_folder_rgb565",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "rgb565", "-o", "nowhere/pic.raw", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write nowhere/pic.raw: No such folder"}},
      {.what = "bmp_cut_short_to_rgb565_with_a_warning",
       .files = {{"cut.bmp", kCutBmp}},
       .args = {"--to", "rgb565", "cut.bmp"},
       .out = "cut.bmp -> cut.raw\n",
       .err = {"kelvane-convert: cut.bmp: warning: the picture's data ends early; the rest is black"},
       .after = {{"cut.raw", kCutBmpAsAni}}},

      // Folders: --to ani lists BMP files as ever, the firmware targets every format
      // they recognise, --from one format's files.
      {.what = "folder_for_rgb565_lists_ani_and_bmp",
       .files = {{"pics/", {}},
                 {"pics/a.bmp", kBmp},
                 {"pics/B.ANI", kAni},
                 {"pics/c.raw", kRaw},
                 {"pics/d.txt", kBmp},
                 {"pics/.e.bmp", kBmp}},
       .args = {"--to", "rgb565", "pics"},
       .out = "pics/a.bmp -> pics/a.raw\npics/B.ANI -> pics/B.raw\n",
       .after = {{"pics/a.raw", kBmpAsAni}, {"pics/B.raw", kAni}, {"pics/c.raw", kRaw}, {"pics/d.raw", std::nullopt}}},
      {.what = "folder_from_rgb565_lists_raw_files",
       .files = {{"pics/", {}}, {"pics/a.bmp", kBmp}, {"pics/b.RAW", kRaw}},
       .args = {"--to", "bmp", "--from", "rgb565", "--width", "5", "pics"},
       .out = "pics/b.RAW -> pics/b.bmp\n",
       .after = {{"pics/b.bmp", Bmp24(Truncated(kBmpPicture))}, {"pics/a.bmp", kBmp}}},
      {.what = "folder_for_ani_with_from_rgb565",
       .files = {{"pics/", {}}, {"pics/a.bmp", kBmp}, {"pics/b.raw", kRaw}},
       .args = {"--to", "ani", "--from", "rgb565", "--width", "5", "-q", "pics"},
       .after = {{"pics/b.ani", kBmpAsAni}, {"pics/a.ani", std::nullopt}}},

      // --dither: 2 x 1 pixels of red 4. Truncated both are 0; dithered, the first rounds
      // up to level 1 (word 0x0800, reading back as 8) and passes its error of 4 - 8 = -4
      // on, 7/16 of it to the second: 4 + floor((-28 + 8) / 16) = 2, level 0.
      {.what = "dither_rgb565",
       .files = {{"red.bmp", kRed4}},
       .args = {"--to", "rgb565", "--dither", "-q", "red.bmp"},
       .after = {{"red.raw", Bytes{0x00, 0x08, 0x00, 0x00}}}},
      {.what = "dither_ani",  // through the picture store, as --to ani always goes
       .files = {{"red.bmp", kRed4}},
       .args = {"--to", "ani", "--dither", "-q", "red.bmp"},
       .after = {{"red.ani", Bytes{0x00, 0x08, 0x00, 0x00}}}},
      {.what = "no_dither_truncates",
       .files = {{"red.bmp", kRed4}},
       .args = {"--to", "rgb565", "-q", "red.bmp"},
       .after = {{"red.raw", Bytes{0x00, 0x00, 0x00, 0x00}}}},
      {.what = "dither_c_big",
       .files = {{"red.bmp", kRed4}},
       .args = {"--to", "c", "--dither", "--byte-order", "big", "-q", "red.bmp"},
       .after = {{"red.h", Text("/* red: 2 x 1 pixels, RGB565 (red in bits 15-11, green in 10-5, blue in 4-0), rows from the top.\n"
                                " * Each word's bytes are swapped: on a little-endian processor the array's memory\n"
                                " * holds the words high byte first, as many display controllers take them.\n"
                                " */\n"
                                "#ifndef red_H\n#define red_H\n\n#include <stdint.h>\n\n"
                                "#define red_WIDTH 2\n#define red_HEIGHT 1\n\n"
                                "static const uint16_t red[red_HEIGHT * red_WIDTH] = {\n"
                                "  0x0008, 0x0000\n};\n\n#endif /* red_H */\n")}}},

      // The pictures of other programs are known by their first bytes, also under
      // --to ani and --to bmp; any other file is read as those always read it.
      {.what = "png_named_bmp_to_ani",
       .files = {{"photo.bmp", kPng}},
       .args = {"--to", "ani", "photo.bmp"},
       .out = "photo.bmp -> photo.ani\n",
       .after = {{"photo.ani", kBmpAsAni}}},
      {.what = "png_to_bmp_at_full_size",
       .files = {{"photo.png", kPng}},
       .args = {"--to", "bmp", "-q", "photo.png"},
       .after = {{"photo.bmp", kBmp}}},
      {.what = "png_to_rgb565",
       .files = {{"photo.png", kPng}},
       .args = {"--to", "rgb565", "-q", "photo.png"},
       .after = {{"photo.raw", kRaw}}},
      {.what = "alpha_over_black_by_default",  // the transparent red is black, the blue stays
       .files = {{"a.png", kAlphaPng}},
       .args = {"--to", "rgb565", "-q", "a.png"},
       .after = {{"a.raw", Bytes{0x00, 0x00, 0x1F, 0x00}}}},
      {.what = "alpha_over_background",
       .files = {{"a.png", kAlphaPng}},
       .args = {"--to", "rgb565", "--background", "00FF00", "-q", "a.png"},
       .after = {{"a.raw", Bytes{0xE0, 0x07, 0x1F, 0x00}}}},
      {.what = "background_not_hex",
       .files = {{"a.png", kAlphaPng}},
       .args = {"--to", "rgb565", "--background", "00FF0G", "a.png"},
       .status = 2,
       .err = {"kelvane-convert: --background takes a colour as RRGGBB in hexadecimal, not '00FF0G'", kTryHelp},
       .after = {{"a.raw", std::nullopt}}},
      {.what = "background_too_short",
       .args = {"--to", "rgb565", "--background=fff", "a.png"},
       .status = 2,
       .err = {"kelvane-convert: --background takes *", kTryHelp}},
      {.what = "background_as_web_pages_write_it",
       .files = {{"a.png", kAlphaPng}},
       .args = {"--to", "rgb565", "--background", "#00FF00", "-q", "a.png"},
       .after = {{"a.raw", Bytes{0xE0, 0x07, 0x1F, 0x00}}}},
      {.what = "background_hash_alone",
       .args = {"--to", "rgb565", "--background", "#", "a.png"},
       .status = 2,
       .err = {"kelvane-convert: --background takes a colour as RRGGBB in hexadecimal, not '#'", kTryHelp}},
      {.what = "byte_order_swapped_is_big",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "rgb565", "--byte-order", "swapped", "-q", "pic.bmp"},
       .after = {{"pic.raw", Raw(WordsOf(kBmpPicture), true)}}},

      // An unknown option is answered with the known one a letter or two away, if one
      // alone is that close.
      {.what = "unknown_option_a_letter_off",
       .args = {"--too", "c", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: unknown option '--too'; did you mean --to?", kTryHelp}},
      {.what = "unknown_option_letters_swapped_with_value",
       .args = {"--to", "c", "--byte-ordre=big", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: unknown option '--byte-ordre=big'; did you mean --byte-order?", kTryHelp}},
      {.what = "unknown_option_begun",
       .args = {"--to", "c", "--backgr", "FFFFFF", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: unknown option '--backgr'; did you mean --background?", kTryHelp}},
      {.what = "unknown_option_near_several",  // -j, -o, -q, -f and -h are all a letter away
       .args = {"--to", "c", "-x", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: unknown option '-x'", kTryHelp}},
      {.what = "unknown_option_near_none",
       .args = {"--to", "c", "--palette", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: unknown option '--palette'", kTryHelp}},
      {.what = "dither_for_png",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "png", "--dither", "pic.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --dither is for the RGB565 targets (ani, rgb565, raw, c), not --to png", kTryHelp},
       .after = {{"pic.png", std::nullopt}}},
      {.what = "corrupt_png_fails_as_its_file",
       .files = {{"bad.bmp", Bytes(kPng.begin(), kPng.begin() + 40)}, {"good.bmp", kBmp}},
       .args = {"--to", "ani", "bad.bmp", "good.bmp"},
       .status = 1,
       .out = "good.bmp -> good.ani\n",
       .err = {"kelvane-convert: bad.bmp: not a valid PNG file: *"},
       .after = {{"bad.ani", std::nullopt}, {"good.ani", kBmpAsAni}}},
      {.what = "folder_for_rgb565_lists_every_format_read",  // each then read by its content
       .files = {{"pics/", {}},
                 {"pics/a.png", kPng},
                 {"pics/b.JPG", kBmp},
                 {"pics/c.jpeg", kBmp},
                 {"pics/d.gif", kAni},  // no picture, and not named as ANI
                 {"pics/e.webp", kBmp},
                 {"pics/f.txt", kBmp}},
       .args = {"--to", "rgb565", "-q", "pics"},
       .status = 1,
       .err = {"kelvane-convert: pics/d.gif: " + kNotAPicture},
       .after = {{"pics/a.raw", kRaw},
                 {"pics/b.raw", kRaw},
                 {"pics/c.raw", kRaw},
                 {"pics/d.raw", std::nullopt},
                 {"pics/e.raw", kRaw},
                 {"pics/f.raw", std::nullopt}}},
      {.what = "folder_for_ani_lists_only_bmp",
       .files = {{"pics/", {}}, {"pics/a.png", kPng}, {"pics/b.bmp", kBmp}},
       .args = {"--to", "ani", "pics"},
       .out = "pics/b.bmp -> pics/b.ani\n",
       .after = {{"pics/a.ani", std::nullopt}, {"pics/b.ani", kBmpAsAni}}},
      {.what = "folder_for_ani_from_png",
       .files = {{"pics/", {}}, {"pics/a.png", kPng}, {"pics/b.bmp", kBmp}},
       .args = {"--to", "ani", "--from", "png", "pics"},
       .out = "pics/a.png -> pics/a.ani\n",
       .after = {{"pics/a.ani", kBmpAsAni}, {"pics/b.ani", std::nullopt}}},

      // For build systems. --print-outputs lists what the run would write, in the jobs'
      // order, and writes nothing, not even the output folder; a source is not read, so
      // a missing one is listed as it would be converted.
      {.what = "print_outputs_in_job_order",
       .files = {{"a.bmp", kBmp}, {"pics/", {}}, {"pics/b.bmp", kBmp}, {"pics/c.png", kPng}},
       .args = {"--to", "c", "--print-outputs", "a.bmp", "pics", "missing.png"},
       .out = "a.h\npics/b.h\npics/c.h\nmissing.h\n",
       .after = {{"a.h", std::nullopt}, {"pics/b.h", std::nullopt}}},
      {.what = "print_outputs_into_output_dir",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "rgb565", "--output-dir", "out", "--print-outputs", "a.bmp"},
       .out = "out/a.raw\n",
       .after = {{"out", std::nullopt}}},
      {.what = "print_outputs_of_one_header",
       .files = {{"a.bmp", kBmp}, {"b.png", kPng}},
       .args = {"--to", "c", "-o", "icons.h", "--print-outputs", "a.bmp", "b.png"},
       .out = "icons.h\n",
       .after = {{"icons.h", std::nullopt}}},
      // Standard output is no file; an output that is its own source is not written.
      {.what = "print_outputs_leaves_out_what_is_not_written",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "bmp", "--print-outputs", "a.bmp"},
       .out = ""},
      {.what = "print_outputs_of_standard_output",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "rgb565", "-o", "-", "--print-outputs", "a.bmp"},
       .out = ""},
      // A job that fails by its names fails as the run would fail it, and its output is
      // not listed.
      {.what = "print_outputs_of_two_sources_into_one_output",
       .files = {{"a.bmp", kBmp}, {"a.png", kPng}},
       .args = {"--to", "rgb565", "--print-outputs", "a.bmp", "a.png"},
       .status = 1,
       .out = "a.raw\n",
       .err = {"kelvane-convert: a.png: its output a.raw is the output of a.bmp too"},
       .after = {{"a.raw", std::nullopt}}},

      // --depfile: a Make rule of the outputs and their sources, the names escaped as
      // Make and Ninja read them, written once the run has succeeded.
      {.what = "depfile_escapes_names",
       .files = {{"a b.bmp", kBmp}, {"c$#.bmp", kBmp}, {"x\\ y.bmp", kBmp}},
       .args = {"--to", "rgb565", "-q", "--depfile", "deps.d", "a b.bmp", "c$#.bmp", "x\\ y.bmp"},
       .after = {{"deps.d", Text("a\\ b.raw c$$\\#.raw x\\\\\\ y.raw: a\\ b.bmp c$$\\#.bmp x\\\\\\ y.bmp\n")},
                 {"a b.raw", kRaw}}},
      {.what = "depfile_of_one_header",
       .files = {{"a.bmp", kBmp}, {"pics/", {}}, {"pics/b.png", kPng}},
       .args = {"--to", "c", "-q", "-o", "icons.h", "--depfile=icons.d", "a.bmp", "pics/b.png"},
       .after = {{"icons.d", Text("icons.h: a.bmp pics/b.png\n")}}},
      {.what = "depfile_leaves_out_standard_output",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "rgb565", "-o", "-", "--depfile", "deps.d", "a.bmp"},
       .out = "*",
       .after = {{"deps.d", Text("")}}},
      // A failed run leaves the rule of the last run that succeeded.
      {.what = "depfile_not_written_by_a_failed_run",
       .files = {{"a.bmp", kBmp}, {"bad.bmp", Text("no bitmap at all")}, {"deps.d", Text("a.raw: a.bmp\n")}},
       .args = {"--to", "rgb565", "-q", "--depfile", "deps.d", "a.bmp", "bad.bmp"},
       .status = 1,
       .err = {"kelvane-convert: bad.bmp: " + kNotAPicture},
       .after = {{"a.raw", kRaw}, {"deps.d", Text("a.raw: a.bmp\n")}}},
      {.what = "depfile_that_cannot_be_written",
       .files = {{"a.bmp", kBmp}},
       .args = {"--to", "rgb565", "-q", "--depfile", "nowhere/deps.d", "a.bmp"},
       .status = 1,
       .err = {"kelvane-convert: cannot write nowhere/deps.d: No such folder"},
       .after = {{"a.raw", kRaw}}},
      {.what = "depfile_of_a_name_with_a_line_break",
       .files = {{"a\nb.bmp", kBmp}},
       .args = {"--to", "rgb565", "-q", "--depfile", "deps.d", "a\nb.bmp"},
       .status = 1,
       .err = {"kelvane-convert: cannot write deps.d: the name $'a\\nb.raw' holds a line break, which a dependency "
               "file cannot hold"},
       .after = {{"deps.d", std::nullopt}}},
      {.what = "depfile_without_name",
       .args = {"--to", "rgb565", "--depfile=", "a.bmp"},
       .status = 2,
       .err = {"kelvane-convert: --depfile needs a file name", kTryHelp}},

      {.what = "control_characters_in_output_name",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "-o", "no\x1b[2Jwhere/pic.ani", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: cannot write $'no\\033[2Jwhere/pic.ani': No such folder"}},
  };
}

class ConvertRun : public testing::TestWithParam<Row> {};

TEST_P(ConvertRun, StatusMessagesAndFiles) {
  const Row& row = GetParam();
  TempDir dir;
  MakeFiles(dir, row.files);
  for (const auto& [link, to] : row.links) std::filesystem::create_directory_symlink(to, dir / link);
  for (const std::string& fifo : row.fifos) ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0666), 0);

  const RunResult result = RunConvert(dir.path(), row.args, {.timeout_seconds = 20});

  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, row.status) << result.err;
  EXPECT_TRUE(Matches(result.out, row.out)) << result.out;
  ExpectLines(result.err, row.err);
  ExpectFiles(dir, row.after);
  ExpectNoHiddenFiles(dir, row.files);
  for (const std::string& fifo : row.fifos) {
    struct stat st {};
    EXPECT_TRUE(::lstat((dir / fifo).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << fifo;
  }
  // Every file the row made and does not expect to change is as it was.
  for (const auto& [name, bytes] : row.files) {
    const bool expected_elsewhere = std::any_of(row.after.begin(), row.after.end(), [&](const auto& a) { return a.first == name; });
    if (name.ends_with("/") || name.starts_with(".kelvane-convert-") || name.find("/.kelvane-convert-") != std::string::npos ||
        expected_elsewhere) {
      continue;
    }
    ASSERT_TRUE(FileExists(dir / name)) << name;
    EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ConvertRun, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.what; });

// Nothing in a folder is passed over in silence: a name there that cannot be followed (a
// dangling link, a loop of links) or is no file (a FIFO) fails just as it does when named as a FILE, with the
// same message and exit status, and the other files are still converted.
TEST(ConvertFolder, NamesThatCannotBeFollowedFailAsNamedFilesDo) {
  struct Case {
    std::string to, ext;
    Bytes source;
  };
  for (const Case& c : {Case{"ani", ".bmp", kBmp}, Case{"bmp", ".ani", kAni}}) {
    SCOPED_TRACE("--to " + c.to);
    TempDir dir;
    std::filesystem::create_directory(dir / "pics");
    WriteBytes(dir / ("pics/good" + c.ext), c.source);
    std::filesystem::create_symlink("missing" + c.ext, dir / ("pics/dangling" + c.ext));
    std::filesystem::create_symlink("loop" + c.ext, dir / ("pics/loop" + c.ext));
    ASSERT_EQ(::mkfifo((dir / ("pics/pipe" + c.ext)).c_str(), 0666), 0);

    const RunResult by_folder = RunConvert(dir.path(), {"--to", c.to, "pics"}, {.timeout_seconds = 20});
    // --force: the BMP that the first run wrote is replaced as well.
    const RunResult by_name = RunConvert(dir.path(),
                                         {"--to", c.to, "--force", "pics/dangling" + c.ext, "pics/good" + c.ext,
                                          "pics/loop" + c.ext, "pics/pipe" + c.ext},
                                         {.timeout_seconds = 20});

    EXPECT_EQ(by_folder.status, 1);
    EXPECT_EQ(by_name.status, 1);
    EXPECT_EQ(by_folder.err, by_name.err);
    ExpectLines(by_folder.err, {"kelvane-convert: pics/dangling" + c.ext + ": *",
                                "kelvane-convert: pics/loop" + c.ext + ": *",
                                "kelvane-convert: pics/pipe" + c.ext + ": *"});
    EXPECT_EQ(by_folder.out, "pics/good" + c.ext + " -> pics/good." + c.to + "\n");
    EXPECT_EQ(by_folder.out, by_name.out);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ("pics/dangling" + c.ext)));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ("pics/loop" + c.ext)));
    ExpectFiles(dir, {{"pics/good" + c.ext, c.source},
                      {"pics/missing" + c.ext, std::nullopt},
                      {"pics/dangling." + c.to, std::nullopt},
                      {"pics/loop." + c.to, std::nullopt}});
  }
}

// A black RGB PNG of width x height pixels, deflated a row at a time: a file of some
// kilobytes whose picture takes as much memory as its size says.
Bytes BlackPng(int width, int height) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return {};
  Bytes row(std::size_t(width) * 3 + 1, 0);  // filter 0, then the samples
  Bytes idat;
  std::vector<std::uint8_t> out(64 * 1024);
  for (int y = 0; y < height; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PngBuilder png;
  png.width = width;
  png.height = height;
  return png.BuildWithData(idat);
}

// A picture that does not fit in the memory the run may take fails by its name, in
// words, and the next file is converted. AddressSanitizer reserves far more address
// space than the limit.
TEST(ConvertMemory, OutOfMemoryIsSaidByTheFilesName) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
  TempDir dir;
  WriteBytes(dir / "big.png", BlackPng(4000, 4000));  // 64 MB as an LVGL image
  WriteBytes(dir / "pic.bmp", kBmp);
  const std::uint64_t limit = std::uint64_t(64) << 20;
  // The limit leaves room for the run itself: the same picture streams into a raw file.
  const RunResult raw = RunConvert(dir.path(), {"-q", "--to", "rgb565", "big.png"}, {.max_address_space = limit});
  ASSERT_EQ(raw.status, 0) << raw.err;
  const RunResult run = RunConvert(dir.path(), {"-j", "1", "--to", "lvgl-bin", "big.png", "pic.bmp"},
                                   {.max_address_space = limit});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvane-convert: big.png: Out of memory\n");
  EXPECT_EQ(run.out, "pic.bmp -> pic.bin\n");
  EXPECT_FALSE(FileExists(dir / "big.bin"));
}

// A BMP file too large for one piece of the writer (256 KiB) is written in pieces, each
// a run of rows at its place from the bottom of the file: every pixel of a picture of a
// few pieces, with rows padded, is where the source has it.
TEST(ConvertBmp, APictureWrittenInPiecesHasEveryPixelInPlace) {
  TempDir dir;
  PngBuilder png;
  png.width = 401;  // 1203 bytes a row, padded to 1204
  png.height = 500;  // three pieces of 217 rows, the last one short
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      png.samples.insert(png.samples.end(), {std::uint32_t(x % 256), std::uint32_t(y % 256), std::uint32_t((x + y) / 4 % 256)});
    }
  }
  WriteBytes(dir / "a.png", png.Build());
  const RunResult run = RunConvert(dir.path(), {"-q", "--to", "bmp", "a.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  Picture expected;
  expected.width = png.width;
  expected.height = png.height;
  for (std::size_t i = 0; i < png.samples.size(); i += 3) {
    expected.pixels.push_back({std::uint8_t(png.samples[i]), std::uint8_t(png.samples[i + 1]), std::uint8_t(png.samples[i + 2])});
  }
  const Bytes written = ReadBytes(dir / "a.bmp");
  const Bytes wanted = Bmp24(expected);
  ASSERT_EQ(written.size(), wanted.size());
  // The first row that differs, from the top, rather than a wall of bytes.
  for (int y = 0; y < expected.height; ++y) {
    const std::size_t row = 54 + std::size_t(expected.height - 1 - y) * 1204;
    ASSERT_TRUE(std::equal(wanted.begin() + std::ptrdiff_t(row), wanted.begin() + std::ptrdiff_t(row + 1204),
                           written.begin() + std::ptrdiff_t(row)))
        << "row " << y;
  }
  EXPECT_TRUE(written == wanted);
}

// What a job's writer holds at its peak (the picture, the packing's working memory, the
// packed image, the copies and the C text) is reserved before it is taken. A picture
// that would take more than the budget allows even alone is refused by its size before
// any of it is taken, and nothing is written; one that fits is converted within far less
// address space than the copies that were once made of it would take. Two pictures that
// do not fit side by side are converted in turn. AddressSanitizer reserves far more
// address space than the limits.
TEST(ConvertMemory, AJobTakesNoMoreThanItsWriterReservesFromTheBudget) {
#ifdef KELVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
  TempDir dir;
  WriteBytes(dir / "huge.png", BlackPng(8192, 8192));  // some kilobytes; 256 MiB as RGBA
  WriteBytes(dir / "fits.png", BlackPng(2048, 2048));  // 16 MiB as RGBA
  const std::uint64_t limit = std::uint64_t(256) << 20;
  struct Case {
    std::vector<std::string> target;
    int mb;  // what a picture of 8192 x 8192 takes for it
  };
  const std::vector<Case> cases = {
      {{"--to", "lvgl-bin", "--cf", "argb8888"}, 512},  // the picture and its packed image
      {{"--to", "lvgl"}, 768},                           // and the pixels over the background, and their words
      {{"--to", "c", "--cf", "argb8888"}, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target[1] + " " + (c.target.size() > 2 ? c.target[3] : ""));
    std::vector<std::string> args = {"-q", "--force", "--memory", "64", "-o", "out"};
    args.insert(args.end(), c.target.begin(), c.target.end());
    std::vector<std::string> huge = args;
    huge.push_back("huge.png");
    const RunResult refused = RunConvert(dir.path(), huge, {.max_address_space = limit});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kelvane-convert: huge.png: its picture of 8192 x 8192 would take " + std::to_string(c.mb) +
                               " MB, more than the 64 MB that --memory allows\n");
    EXPECT_FALSE(FileExists(dir / "out"));
    std::vector<std::string> fits = args;
    fits.push_back("fits.png");
    const RunResult converted = RunConvert(dir.path(), fits, {.max_address_space = limit});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(FileExists(dir / "out"));
    std::remove((dir / "out").c_str());
  }
  // Two photos of 4000 x 3000 as ARGB8888 images, 92 MiB each at their peak: under a
  // budget of 100 MB one waits for the other, in far less than the two side by side.
  const Bytes photo = EncodeJpeg({.width = 4000, .height = 3000, .level = 128});
  WriteBytes(dir / "a.jpg", photo);
  WriteBytes(dir / "b.jpg", photo);
  const RunResult both = RunConvert(dir.path(),
                                    {"-q", "-j", "2", "--memory", "100", "--to", "lvgl-bin", "--cf", "argb8888", "a.jpg", "b.jpg"},
                                    {.max_address_space = std::uint64_t(300) << 20});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(ReadBytes(dir / "a.bin").size(), 12 + std::size_t(4000) * 3000 * 4);
  EXPECT_EQ(ReadBytes(dir / "a.bin"), ReadBytes(dir / "b.bin"));
}

// Each size in both byte orders, from a BMP source: the raw output is the picture's
// words at full size (no 255 crop), the raw file read back as a BMP is the source with
// its colours' low bits cleared, and the C header, compiled as C99, holds in memory the
// bytes of the raw output.
TEST(ConvertFirmware, EverySizeAndByteOrder) {
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {255, 255}, {320, 240}};
  for (const auto& [w, h] : sizes) {
    for (const bool big : {false, true}) {
      const std::string order = big ? "big" : "little";
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " " + order);
      TempDir dir;
      const Picture picture = Gradient(w, h);
      WriteBytes(dir / "pic.bmp", Bmp24(picture));
      const Bytes raw = Raw(WordsOf(picture), big);

      const RunResult to_raw = RunConvert(dir.path(), {"--to", "rgb565", "--byte-order", order, "pic.bmp"});
      EXPECT_EQ(to_raw.status, 0) << to_raw.err;
      EXPECT_EQ(to_raw.out, "pic.bmp -> pic.raw\n");
      ASSERT_TRUE(FileExists(dir / "pic.raw"));
      EXPECT_EQ(ReadBytes(dir / "pic.raw"), raw);

      const RunResult back = RunConvert(dir.path(), {"--to", "bmp", "--from", "rgb565", "--width", std::to_string(w),
                                                      "--byte-order", order, "-o", "back.bmp", "pic.raw"});
      EXPECT_EQ(back.status, 0) << back.err;
      ASSERT_TRUE(FileExists(dir / "back.bmp"));
      EXPECT_EQ(ReadBytes(dir / "back.bmp"), Bmp24(Truncated(picture)));

      const RunResult to_c = RunConvert(dir.path(), {"--to", "c", "--byte-order", order, "-q", "pic.bmp"});
      EXPECT_EQ(to_c.status, 0) << to_c.err;
      EXPECT_EQ(CompiledArrayBytes(dir.path(), "pic", "-std=c99 -Wall -Wextra -pedantic -Werror"), raw);
    }
  }
}

// PNG out is lossless: an ANI file shown as PNG and read back gives the ANI file again,
// and a BMP file's every colour comes back.
TEST(ConvertPng, RoundTrips) {
  TempDir dir;
  WriteBytes(dir / "pic.ani", kAni);
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(47, 33)));
  ASSERT_EQ(RunConvert(dir.path(), {"--to", "png", "-q", "pic.ani", "-o", "ani.png"}).status, 0);
  ASSERT_EQ(RunConvert(dir.path(), {"--to", "png", "-q", "pic.bmp", "-o", "bmp.png"}).status, 0);
  const RunResult ani = RunConvert(dir.path(), {"--to", "ani", "-q", "-o", "back.ani", "ani.png"});
  const RunResult bmp = RunConvert(dir.path(), {"--to", "bmp", "-q", "-o", "back.bmp", "bmp.png"});
  EXPECT_EQ(ani.status, 0) << ani.err;
  EXPECT_EQ(bmp.status, 0) << bmp.err;
  ExpectFiles(dir, {{"back.ani", kAni}, {"back.bmp", Bmp24(Gradient(47, 33))}});
}

// An ANI source at full size: rows of 128, every whole row, in either byte order.
TEST(ConvertFirmware, AniSourceEveryByteOrder) {
  for (const int rows : {1, 2, 256, 257}) {
    for (const bool big : {false, true}) {
      SCOPED_TRACE(std::to_string(rows) + (big ? " big" : " little"));
      TempDir dir;
      WriteBytes(dir / "pic.ani", Ani(SteppedWords(128 * rows)));
      const RunResult result =
          RunConvert(dir.path(), {"--to", "rgb565", "--byte-order", big ? "big" : "little", "-q", "pic.ani"});
      EXPECT_EQ(result.status, 0) << result.err;
      ASSERT_TRUE(FileExists(dir / "pic.raw"));
      EXPECT_EQ(ReadBytes(dir / "pic.raw"), Raw(SteppedWords(128 * rows), big));
    }
  }
}

// A source and its conversion, big enough that writing the output crosses a file-size
// limit of kWriteLimit bytes.
struct Direction {
  std::string to;
  std::string source;
  Bytes source_bytes;
  std::string target;
};
constexpr std::uint64_t kWriteLimit = 1000;
const std::vector<Direction> kDirections = {
    {"ani", "pic.bmp", Bmp24(Gradient(40, 30)), "pic.ani"},  // 2,400 bytes of ANI
    {"bmp", "pic.ani", Ani(SteppedWords(128 * 8)), "pic.bmp"},   // 3,126 bytes of BMP
    {"rgb565", "pic.bmp", Bmp24(Gradient(40, 30)), "pic.raw"},  // 2,400 bytes
    {"c", "pic.bmp", Bmp24(Gradient(40, 30)), "pic.h"},         // some 10,000 bytes of text
};

// A file-size limit fails that one output, whether or not the caller ignores SIGXFSZ:
// the run is not ended by the signal, and the target stays as it was.
TEST(ConvertWrite, FailingWriteLeavesTargetAsItWas) {
  for (const Direction& d : kDirections) {
    for (bool target_exists : {true, false}) {
      for (bool ignored : {true, false}) {
        SCOPED_TRACE(d.target + (target_exists ? " existing" : " new") + (ignored ? ", SIGXFSZ ignored" : ""));
        TempDir dir;
        WriteBytes(dir / d.source, d.source_bytes);
        if (target_exists) WriteBytes(dir / d.target, kOld);

        const RunResult result = RunConvert(dir.path(), {"--to", d.to, "--force", d.source},
                                            {.max_file_bytes = kWriteLimit, .ignore_file_size_signal = ignored});

        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        ExpectLines(result.err, {"kelvane-convert: " + d.source + ": cannot write " + d.target + ": File too large"});
        ExpectFiles(dir, {{d.target, target_exists ? std::optional(kOld) : std::nullopt}, {d.source, d.source_bytes}});
        ExpectNoHiddenFiles(dir);  // the half-written file was removed
      }
    }
  }
}

// ulimit -f in a batch: the file before the large one keeps its line, the large one
// fails with its message, the one after it is still converted.
TEST(ConvertWrite, FileSizeLimitFailsOneFileOfABatch) {
  for (const Direction& d : kDirections) {
    SCOPED_TRACE(d.to);
    TempDir dir;
    const Bytes small = d.source.ends_with(".bmp") ? kBmp : kAni;
    WriteBytes(dir / ("a" + d.source), small);
    WriteBytes(dir / ("b" + d.source), d.source_bytes);
    WriteBytes(dir / ("c" + d.source), small);

    const RunResult result =
        RunConvert(dir.path(), {"--to", d.to, "a" + d.source, "b" + d.source, "c" + d.source}, {.max_file_bytes = kWriteLimit});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "a" + d.source + " -> a" + d.target + "\nc" + d.source + " -> c" + d.target + "\n");
    ExpectLines(result.err, {"kelvane-convert: b" + d.source + ": cannot write b" + d.target + ": File too large"});
    ExpectFiles(dir, {{"b" + d.target, std::nullopt}, {"b" + d.source, d.source_bytes}});
    ExpectNoHiddenFiles(dir);
  }
}

// A folder of large pictures, so that a signal sent after the first converted file
// lands while later ones are being read or written.
struct KilledBatch {
  static constexpr int kFiles = 24;
  const Bytes source = Bmp24(Gradient(255, 255));
  const Bytes output = Ani(WordsOf(Gradient(255, 255)));

  void Make(const TempDir& dir) const {
    std::filesystem::create_directory(dir / "pics");
    for (int i = 0; i < kFiles; ++i) {
      WriteBytes(dir / Name(i, ".bmp"), source);
      if (i % 2 == 0) WriteBytes(dir / Name(i, ".ani"), kOld);  // an old output to replace
    }
  }
  static std::string Name(int i, const std::string& extension) {
    return "pics/p" + std::to_string(100 + i) + extension;
  }
  // Every output is the old file or the new one, whole; every source is as it was.
  void ExpectWholeFiles(const TempDir& dir) const {
    for (int i = 0; i < kFiles; ++i) {
      EXPECT_EQ(ReadBytes(dir / Name(i, ".bmp")), source) << i;
      const std::string out = dir / Name(i, ".ani");
      if (!FileExists(out)) {
        EXPECT_NE(i % 2, 0) << i;
        continue;
      }
      const Bytes bytes = ReadBytes(out);
      EXPECT_TRUE(bytes == output || (i % 2 == 0 && bytes == kOld)) << i;
    }
  }
};

TEST(ConvertKilled, NextRunLeavesNothingOfAKilledRun) {
  const KilledBatch batch;
  for (const int sig : {SIGKILL, SIGQUIT, SIGINT, SIGTERM}) {
    for (const int delay_us : {0, 300, 1500}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + std::to_string(delay_us) + " us");
      // On a busy machine the batch may end before the signal is sent; then it runs
      // again in a fresh folder, a few times at most.
      std::optional<TempDir> dir;
      RunResult killed;
      for (int attempt = 0; attempt < 5 && killed.signal != sig; ++attempt) {
        dir.emplace();
        batch.Make(*dir);
        killed = RunConvert(dir->path(), {"--to", "ani", "pics"},
                            {.kill_signal = sig, .kill_after_lines = 1, .kill_delay_us = delay_us});
      }
      EXPECT_EQ(killed.signal, sig) << killed.err;
      batch.ExpectWholeFiles(*dir);
      if (sig != SIGKILL) ExpectNoHiddenFiles(*dir);  // cleaned up on the way out

      // The next run into the folder converts one file there and removes what is left.
      const RunResult next = RunConvert(dir->path(), {"--to", "ani", "-q", KilledBatch::Name(0, ".bmp")});
      EXPECT_EQ(next.status, 0) << next.err;
      ExpectNoHiddenFiles(*dir);
      batch.ExpectWholeFiles(*dir);
    }
  }
}

// A folder of a run that is still going is locked, and is left alone.
TEST(ConvertKilled, LiveRunsFolderIsLeftAlone) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", kBmp);
  std::filesystem::create_directory(dir / ".kelvane-convert-Live01");
  WriteBytes(dir / ".kelvane-convert-Live01/pic.ani", kOld);
  const int lock = ::open((dir / ".kelvane-convert-Live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  const RunResult result = RunConvert(dir.path(), {"--to", "ani", "pic.bmp"});

  EXPECT_EQ(result.status, 0) << result.err;
  ExpectFiles(dir, {{".kelvane-convert-Live01/pic.ani", kOld}, {"pic.ani", kBmpAsAni}});
  ::close(lock);
}

// A full file system, in blocks or in inodes, is "Disk full". Needs a small tmpfs; a
// machine where this process may not mount one skips the test. Of a tmpfs's inodes its
// folder takes the first: with one, no file can be made there at all.
TEST(ConvertWrite, FullFileSystemIsDiskFull) {
  struct Case {
    std::string what;
    std::string mount_options;
    bool old_target;
  };
  for (const Case& c : {Case{"no free blocks", "size=16k", true}, Case{"no free blocks, a new output", "size=16k", false},
                       Case{"no free inodes", "size=1m,nr_inodes=1", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir / "pic.bmp", Bmp24(Gradient(255, 255)));
    std::filesystem::create_directory(dir / "small");
    if (::mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, c.mount_options.c_str()) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    if (c.old_target) WriteBytes(dir / "small/pic.ani", kOld);

    const RunResult result = RunConvert(dir.path(), {"--to", "ani", "--output-dir", "small", "pic.bmp"});

    EXPECT_EQ(result.status, 1);
    ExpectLines(result.err, {"kelvane-convert: pic.bmp: cannot write small/pic.ani: Disk full"});
    ExpectFiles(dir, {{"small/pic.ani", c.old_target ? std::optional(kOld) : std::nullopt}});
    ExpectNoHiddenFiles(dir);
    ::umount((dir / "small").c_str());
  }
}

TEST(ConvertWrite, NewOutputHasTheModeOfANewFile) {
  TempDir dir;
  WriteBytes(dir / "pic.bmp", kBmp);
  const mode_t mask = ::umask(0);
  ::umask(mask);

  ASSERT_EQ(RunConvert(dir.path(), {"--to", "ani", "pic.bmp"}).status, 0);

  struct stat st {};
  ASSERT_EQ(::stat((dir / "pic.ani").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Outputs that may not be written, run as an unprivileged user: the writers' messages,
// and the existing file stays as it was.
struct Refusal {
  std::string what;
  std::string folder;  // "shared" is writable by everyone, "locked" by root only
  std::string to;
  std::string source;
  Bytes source_bytes;
  std::string target;
  bool read_only_target = false;
  std::string message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class ConvertRefused : public testing::TestWithParam<Refusal> {};

TEST_P(ConvertRefused, ReportsWritersMessage) {
  const Refusal& r = GetParam();
  TempDir dir;
  for (const std::string folder : {"shared", "locked"}) std::filesystem::create_directory(dir / folder);
  ::chmod((dir / "shared").c_str(), 0777);
  const std::string source = r.folder + "/" + r.source;
  const std::string target = r.folder + "/" + r.target;
  WriteBytes(dir / source, r.source_bytes);
  if (r.read_only_target) {
    WriteBytes(dir / target, kOld);
    ::chmod((dir / target).c_str(), 0444);
  }

  const std::string outcome = AsNobody([&] {
    const RunResult result = RunConvert(dir.path(), {"--to", r.to, source});
    return std::to_string(result.status) + "\n" + result.err;
  });

  EXPECT_EQ(outcome, "1\nkelvane-convert: " + source + ": " + r.message + "\n");
  ExpectFiles(dir, {{target, r.read_only_target ? std::optional(kOld) : std::nullopt}, {source, r.source_bytes}});
  ExpectNoHiddenFiles(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertRefused,
    testing::Values(
        Refusal{"read_only_ani", "shared", "ani", "pic.bmp", kBmp, "pic.ani", true,
                "cannot write shared/pic.ani: Permission denied"},
        Refusal{"read_only_bmp", "shared", "bmp", "pic.ani", kAni, "pic.bmp", true,
                "cannot write shared/pic.bmp: Permission denied"},
        Refusal{"locked_folder_ani", "locked", "ani", "pic.bmp", kBmp, "pic.ani", false,
                "cannot write locked/pic.ani: Permission denied"},
        Refusal{"locked_folder_bmp", "locked", "bmp", "pic.ani", kAni, "pic.bmp", false,
                "cannot write locked/pic.bmp: Permission denied"},
        Refusal{"read_only_raw", "shared", "rgb565", "pic.bmp", kBmp, "pic.raw", true,
                "cannot write shared/pic.raw: Permission denied"},
        Refusal{"locked_folder_c", "locked", "c", "pic.bmp", kBmp, "pic.h", false,
                "cannot write locked/pic.h: Permission denied"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.what; });

}  // namespace
}  // namespace kelvane::test

namespace kelvane::test {
namespace {

// Workers finish out of order (a large picture first, small ones after it, failures
// between): what is printed, the exit status and the files written are those of the
// run in turn, line for line.
// Converts a folder of large, small, failing, cut-short and empty pictures with one
// worker, two and seven, with the options given, and expects the same lines, status and
// files each time.
void ExpectWorkersAsTheRunInTurn(const std::vector<std::string>& options) {
  const Bytes large = Bmp24(Gradient(255, 255));
  Files files;
  for (int i = 0; i < 40; ++i) {
    std::string name = std::to_string(100 + i);
    name.insert(0, 1, 'p');
    name += ".bmp";
    switch (i % 5) {
      case 0: files.push_back({name, large}); break;
      case 1: files.push_back({name, kBmp}); break;
      case 2: files.push_back({name, Text("no picture")}); break;  // fails
      case 3: files.push_back({name, kCutBmp}); break;             // a warning, then converted
      case 4: files.push_back({name, {}}); break;                  // an empty file: no picture, fails
    }
  }
  std::vector<RunResult> runs;
  std::vector<std::vector<Bytes>> outputs;
  for (const std::string jobs : {"1", "2", "7"}) {
    SCOPED_TRACE("-j " + jobs);
    TempDir dir;
    MakeFiles(dir, files);
    std::vector<std::string> args = {"--to", "ani", "-j", jobs, "."};
    args.insert(args.begin(), options.begin(), options.end());
    runs.push_back(RunConvert(dir.path(), args));
    std::vector<Bytes> written;
    for (const auto& [name, bytes] : files) {
      std::string output = dir / name;
      output.replace(output.size() - 4, 4, ".ani");
      written.push_back(FileExists(output) ? ReadBytes(output) : Text("none"));
    }
    outputs.push_back(written);
    ExpectNoHiddenFiles(dir, files);
  }
  EXPECT_EQ(runs[0].status, 1);
  EXPECT_EQ(std::count(runs[0].err.begin(), runs[0].err.end(), '\n'), 24);  // 16 failures, 8 warnings
  for (std::size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].status, runs[0].status);
    EXPECT_EQ(runs[i].out, runs[0].out);
    EXPECT_EQ(runs[i].err, runs[0].err);
    EXPECT_TRUE(outputs[i] == outputs[0]);
  }
}

TEST(ConvertWorkers, ReportInTheFilesOrderAsTheRunInTurnDoes) { ExpectWorkersAsTheRunInTurn({}); }

// With --dither the pictures go through the picture store, which the workers share.
TEST(ConvertWorkers, TakeThePictureStoreInTurn) { ExpectWorkersAsTheRunInTurn({"--dither"}); }

}  // namespace
}  // namespace kelvane::test
