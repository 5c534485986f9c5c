// The manual page and --help name the formats that the format table holds: the targets,
// the sources --from takes, and the extensions a folder argument converts. Adding a
// format to the table without telling users fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "picture_formats.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

using Names = std::set<std::string>;

// The manual page's words as a reader sees them: each request line's macro dropped
// (".B", ".BR", ...), font changes and quotes removed, "\-" as "-"; the words of each
// line separated by single spaces, lines by a newline.
std::string ManualText() {
  std::ifstream file(KELVANE_MANUAL);
  std::string text, line;
  while (std::getline(file, line)) {
    if (line.starts_with(".")) {
      const std::size_t space = line.find(' ');
      line = space == std::string::npos ? "" : line.substr(space + 1);
    }
    line = std::regex_replace(line, std::regex(R"(\\f[A-Z])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex("\""), " ");
    text += line + "\n";
  }
  return text;
}

std::string HelpText() {
  const RunResult help = RunConvert(".", {"--help"});
  EXPECT_EQ(help.status, 0);
  return help.out;
}

// Every name that follows "--to " in text, alone or in a list like "ani|bmp".
Names Targets(const std::string& text) {
  Names names;
  const std::regex list(R"(--to\s+([a-z0-9][a-z0-9-]*(\|[a-z0-9][a-z0-9-]*)*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), list); it != std::sregex_iterator(); ++it) {
    std::stringstream words((*it)[1].str());
    for (std::string name; std::getline(words, name, '|');) names.insert(name);
  }
  return names;
}

// The words of text from the first after `after` up to `until`, less commas, "or"
// and parentheses.
Names ListAfter(const std::string& text, const std::string& after, const std::string& until) {
  const std::size_t start = text.find(after);
  if (start == std::string::npos) return {"(\"" + after + "\" not found)"};
  const std::size_t from = start + after.size();
  std::string part = text.substr(from, text.find(until, from) - from);
  part = std::regex_replace(part, std::regex(R"([,()]|\bor\b)"), " ");
  std::stringstream words(part);
  Names names;
  for (std::string word; words >> word;) names.insert(word);
  return names;
}

Names WrittenNames() {
  Names names;
  for (const FileFormat& f : FileFormats()) {
    if (f.write != nullptr) names.insert(std::string(f.name));
  }
  return names;
}
Names WrittenExtensions() {
  Names extensions;
  for (const FileFormat& f : FileFormats()) {
    if (f.write != nullptr) extensions.insert(std::string(f.extension));
  }
  return extensions;
}
Names ReadNames() {
  Names names;
  for (const FileFormat& f : FileFormats()) {
    if (f.read != nullptr) names.insert(std::string(f.name));
  }
  return names;
}
// The extensions of the files a folder converts without --from for the full-size
// targets: those of every format read by its content.
Names FolderExtensions() {
  Names extensions;
  for (const FileFormat& f : FileFormats()) {
    if (f.read == nullptr || f.named_only) continue;
    std::stringstream masks{std::string(f.mask)};
    for (std::string mask; std::getline(masks, mask, ';');) extensions.insert(mask.substr(1));  // "*.jpg" -> ".jpg"
  }
  return extensions;
}

TEST(ConvertManual, NamesTheTablesTargets) {
  const std::string manual = ManualText();
  EXPECT_EQ(Targets(manual), WrittenNames());
  EXPECT_EQ(Targets(HelpText()), WrittenNames());
  EXPECT_EQ(ListAfter(manual, "replaced by the target's:", " .\n"), WrittenExtensions());
}

TEST(ConvertManual, NamesTheTablesSourcesAndTheFolderExtensions) {
  const std::string manual = ManualText();
  EXPECT_EQ(ListAfter(manual, "Read every source as\nFORMAT", "whatever"), ReadNames());
  EXPECT_EQ(ListAfter(HelpText(), "the format to read, whatever the files hold:", "\n      --"), ReadNames());
  EXPECT_EQ(ListAfter(manual, "DIR\nthe files ending in", " .\n"), FolderExtensions());
}

// The options on the help's option lines: those a few columns in, before the run of
// spaces that starts the description ("  -o, --output PATH      write ..." gives -o and
// --output; "      --color-format CF, --cf CF" both names).
Names HelpOptions(const std::string& help) {
  Names options;
  std::istringstream lines(help);
  const std::regex option(R"((^|[ ,])(--?[a-z][a-z0-9-]*))");
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start < 2 || start > 6 || line[start] != '-') continue;
    const std::string head = line.substr(0, line.find("  ", start));
    for (auto it = std::sregex_iterator(head.begin(), head.end(), option); it != std::sregex_iterator(); ++it) {
      options.insert((*it)[2].str());
    }
  }
  return options;
}

TEST(ConvertManual, DescribesEveryOptionOfTheHelp) {
  const std::string manual = ManualText();
  const Names options = HelpOptions(HelpText());
  EXPECT_GT(options.size(), 30u);
  for (const std::string& option : options) {
    EXPECT_TRUE(std::regex_search(manual, std::regex("(^|[^a-z0-9-])" + option + "([^a-z0-9-]|$)"))) << option;
  }
  for (const char* option : {"--print-outputs", "--depfile", "--byte-order"}) EXPECT_EQ(options.count(option), 1u) << option;
}

// Who looks for how to swap a word's bytes finds --byte-order, under either word.
TEST(ConvertManual, HelpSaysSwapAndEndianBesideByteOrder) {
  const std::string help = HelpText();
  const std::size_t start = help.find("      --byte-order");
  ASSERT_NE(start, std::string::npos);
  const std::string section = help.substr(start, help.find("\n      --", start + 1) - start);
  EXPECT_NE(section.find("swap"), std::string::npos) << section;
  EXPECT_NE(section.find("endian"), std::string::npos) << section;
}

}  // namespace
}  // namespace kelvane::test
