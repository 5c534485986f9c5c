// kelvane-convert run as a build script runs it: exit statuses, messages, and the bytes
// of the files it writes or leaves alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "picture_files.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Picture kBmpPicture = Gradient(5, 3);  // odd width: rows padded in the BMP
const Bytes kBmp = Bmp24(kBmpPicture);
const Bytes kBmpAsAni = Ani(WordsOf(kBmpPicture));

std::vector<std::uint16_t> AniWords(int count) {
  std::vector<std::uint16_t> words;
  for (int i = 0; i < count; ++i) words.push_back(std::uint16_t(i * 251 + 7));
  return words;
}
const Bytes kAni = Ani(AniWords(256));  // two rows of 128
const Bytes kAniAsBmp = Bmp24(PictureOfWords(AniWords(256)));

const Bytes kOld = Text("old content");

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
    const auto is_made = [&name](const auto& file) { return file.first == name; };
    if (std::any_of(made.begin(), made.end(), is_made)) continue;
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

struct Row {
  std::string what = {};
  Files files = {};
  std::vector<std::pair<std::string, std::string>> links = {};  // link name, what it points to
  std::vector<std::string> args = {};
  int status = 0;
  std::string out = {};               // matched as by Matches
  std::vector<std::string> err = {};  // one entry per line, matched as by Matches
  After after = {};
};

// Test names, not bytes, in the runner's listing.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

const std::string kTryHelp = "Try 'kelvane-convert --help' for more information.";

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
      {.what = "empty_ani_to_empty_bmp",
       .files = {{"empty.ani", {}}},
       .args = {"--to", "bmp", "-q", "empty.ani"},
       .after = {{"empty.bmp", Bytes{}}}},
      {.what = "empty_bmp_to_empty_ani",
       .files = {{"empty.bmp", {}}},
       .args = {"--to", "ani", "-q", "empty.bmp"},
       .after = {{"empty.ani", Bytes{}}}},
      {.what = "bmp_failures_do_not_stop_the_batch",
       .files = {{"notbmp.bmp", Text("this is no bitmap file")},
                 {"short.bmp", Text("BM12345678")},  // ends inside the file header
                 {"good.bmp", kBmp}},
       .args = {"--to", "ani", "notbmp.bmp", "short.bmp", "missing.bmp", "good.bmp"},
       .status = 1,
       .out = "good.bmp -> good.ani\n",
       .err = {"kelvane-convert: notbmp.bmp: Bitmap image is not valid",
               "kelvane-convert: short.bmp: Stream read error",
               "kelvane-convert: missing.bmp: Cannot open file missing.bmp"},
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
      {.what = "missing_output_folder_ani",
       .files = {{"pic.bmp", kBmp}},
       .args = {"--to", "ani", "--output-dir", "nowhere", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: Invalid filename"}},
      {.what = "missing_output_folder_bmp",
       .files = {{"pic.ani", kAni}},
       .args = {"--to", "bmp", "--output-dir", "nowhere", "pic.ani"},
       .status = 1,
       .err = {"kelvane-convert: pic.ani: Cannot create file nowhere/pic.bmp"}},
      {.what = "two_sources_with_one_output",
       .files = {{"a/", {}}, {"b/", {}}, {"out/", {}}, {"a/p.bmp", kBmp}, {"b/p.bmp", Text("no bitmap at all")}},
       .args = {"--to", "ani", "--output-dir", "out", "a/p.bmp", "b/p.bmp"},
       .status = 1,
       .out = "a/p.bmp -> out/p.ani\n",
       .err = {"kelvane-convert: b/p.bmp: its output out/p.ani is the output of a/p.bmp too"},
       .after = {{"out/p.ani", kBmpAsAni}}},
      {.what = "output_is_a_folder",  // as the writers refuse a folder
       .files = {{"pic.bmp", kBmp}, {"out/", {}}},
       .args = {"--to", "ani", "-o", "out", "pic.bmp"},
       .status = 1,
       .err = {"kelvane-convert: pic.bmp: File access denied"}},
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
       .err = {"kelvane-convert: notbmp.bmp: Bitmap image is not valid"},
       .after = {{"pic.ani", kBmpAsAni}}},

      // An output that would be its own input is never written.
      {.what = "skip_own_name",
       .files = {{"pic.bmp", kBmp}, {"pic.ani", kAni}},
       .args = {"--to", "bmp", "pic.bmp", "pic.ani"},
       .out = "pic.ani -> pic.bmp\n",  // the file named first was skipped, not converted
       .err = {"kelvane-convert: pic.bmp: warning: *"},
       .after = {{"pic.bmp", kAniAsBmp}}},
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
  };
}

class ConvertRun : public testing::TestWithParam<Row> {};

TEST_P(ConvertRun, StatusMessagesAndFiles) {
  const Row& row = GetParam();
  TempDir dir;
  MakeFiles(dir, row.files);
  for (const auto& [link, to] : row.links) std::filesystem::create_directory_symlink(to, dir / link);

  const RunResult result = RunConvert(dir.path(), row.args);

  EXPECT_EQ(result.status, row.status) << result.err;
  EXPECT_TRUE(Matches(result.out, row.out)) << result.out;
  ExpectLines(result.err, row.err);
  ExpectFiles(dir, row.after);
  ExpectNoHiddenFiles(dir, row.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConvertRun, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.what; });

// Nothing in a folder is passed over in silence: a name there that cannot be followed (a
// dangling link, a loop of links) fails just as it does when named as a FILE, with the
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

    const RunResult by_folder = RunConvert(dir.path(), {"--to", c.to, "pics"});
    const RunResult by_name = RunConvert(
        dir.path(), {"--to", c.to, "pics/dangling" + c.ext, "pics/good" + c.ext, "pics/loop" + c.ext});

    EXPECT_EQ(by_folder.status, 1);
    EXPECT_EQ(by_name.status, 1);
    EXPECT_EQ(by_folder.err, by_name.err);
    ExpectLines(by_folder.err, {"kelvane-convert: pics/dangling" + c.ext + ": *",
                                "kelvane-convert: pics/loop" + c.ext + ": *"});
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
    {"bmp", "pic.ani", Ani(AniWords(128 * 8)), "pic.bmp"},   // 3,126 bytes of BMP
};

TEST(ConvertWrite, FailingWriteLeavesTargetAsItWas) {
  for (const Direction& d : kDirections) {
    for (bool target_exists : {true, false}) {
      SCOPED_TRACE(d.target + (target_exists ? " existing" : " new"));
      TempDir dir;
      WriteBytes(dir / d.source, d.source_bytes);
      if (target_exists) WriteBytes(dir / d.target, kOld);

      const RunResult result = RunConvert(dir.path(), {"--to", d.to, d.source},
                                          {.max_file_bytes = kWriteLimit, .ignore_file_size_signal = true});

      EXPECT_EQ(result.status, 1);
      ExpectLines(result.err, {"kelvane-convert: " + d.source + ": *"});
      ExpectFiles(dir, {{d.target, target_exists ? std::optional(kOld) : std::nullopt}});
      ExpectNoHiddenFiles(dir);
    }
  }
}

TEST(ConvertWrite, RunKilledMidWriteLeavesTargetAsItWas) {
  for (const Direction& d : kDirections) {
    for (bool target_exists : {true, false}) {
      SCOPED_TRACE(d.target + (target_exists ? " existing" : " new"));
      TempDir dir;
      WriteBytes(dir / d.source, d.source_bytes);
      if (target_exists) WriteBytes(dir / d.target, kOld);

      const RunResult result = RunConvert(dir.path(), {"--to", d.to, d.source}, {.max_file_bytes = kWriteLimit});

      EXPECT_EQ(result.signal, SIGXFSZ);
      ExpectFiles(dir, {{d.target, target_exists ? std::optional(kOld) : std::nullopt}});
      ExpectNoHiddenFiles(dir);  // the half-written file was removed on the way out
    }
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
  ExpectFiles(dir, {{target, r.read_only_target ? std::optional(kOld) : std::nullopt}});
  ExpectNoHiddenFiles(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertRefused,
    testing::Values(
        Refusal{"read_only_ani", "shared", "ani", "pic.bmp", kBmp, "pic.ani", true, "File access denied"},
        Refusal{"read_only_bmp", "shared", "bmp", "pic.ani", kAni, "pic.bmp", true, "Cannot create file shared/pic.bmp"},
        Refusal{"locked_folder_ani", "locked", "ani", "pic.bmp", kBmp, "pic.ani", false, "File access denied"},
        Refusal{"locked_folder_bmp", "locked", "bmp", "pic.ani", kAni, "pic.bmp", false,
                "Cannot create file locked/pic.bmp"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.what; });

}  // namespace
}  // namespace kelvane::test
