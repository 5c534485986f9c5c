// --c-attribute: the text stands between the array's type and its name, the header still
// compiles and holds the same words, and a text that is not made as an attribute is (one
// that could end the declaration, start another line, comment out or change the rest) is
// refused before any file is touched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "picture_files.h"
#include "run_convert.h"
#include "usage_error.h"
#include "test_support.h"

namespace kelvane::test {
namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each attribute a firmware project puts there, compiled as C99 (PROGMEM defined away,
// as a build without avr-libc's <avr/pgmspace.h> would): the array still holds the
// raw output's bytes.
TEST(ConvertCAttribute, StandsBeforeTheArrayName) {
  const std::string attributes[] = {
      "PROGMEM",
      "__attribute__((aligned(4)))",
      "__attribute__((section(\".rodata.lcd\"), aligned(2)))",
      "__attribute__((aligned(0x10), used)) PROGMEM",
  };
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(7, 3)));
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--to", "rgb565", "pic.bmp"}).status, 0);
  for (const std::string& attribute : attributes) {
    SCOPED_TRACE(attribute);
    const RunResult run = RunConvert(dir.path(), {"-q", "--force", "--to", "c", "--c-attribute", attribute, "pic.bmp"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string header = Text(ReadBytes(dir / "pic.h"));
    EXPECT_NE(header.find("\nstatic const uint16_t " + attribute + " pic[pic_HEIGHT * pic_WIDTH] = {\n"),
              std::string::npos)
        << header;
    EXPECT_EQ(CompiledArrayBytes(dir.path(), "pic", "-std=c99 -Wall -Wextra -Werror -DPROGMEM="),
              ReadBytes(dir / "pic.raw"));
  }
  // Without it the declaration is as it always was.
  ASSERT_EQ(RunConvert(dir.path(), {"-q", "--force", "--to", "c", "pic.bmp"}).status, 0);
  EXPECT_NE(Text(ReadBytes(dir / "pic.h")).find("\nstatic const uint16_t pic[pic_HEIGHT * pic_WIDTH] = {\n"),
            std::string::npos);
}

TEST(ConvertCAttribute, UsageErrors) {
  const std::string refused = "--c-attribute takes the text to put before the array's name, without ';', '{', '}' "
                              "or a line break, not ";
  const std::string other = "--c-attribute takes names and, in parentheses, numbers, strings and commas, as "
                            "PROGMEM or __attribute__((aligned(4))) are made of, not ";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--to", "c", "--c-attribute", "PROGMEM; int x"}, refused + "'PROGMEM; int x'"},
      {{"--to", "c", "--c-attribute", "x = {0}"}, refused + "'x = {0}'"},
      {{"--to", "c", "--c-attribute", "}"}, refused + "'}'"},
      {{"--to", "c", "--c-attribute", "PROGMEM\n#define pic other"}, refused + "'PROGMEM\\n#define pic other'"},
      {{"--to", "c", "--c-attribute", "a\rb"}, refused + "'a\\rb'"},
      {{"--to", "c", "--c-attribute="}, refused + "''"},
      // Nothing that would comment out, continue or reshape the declaration.
      {{"--to", "c", "--c-attribute", "PROGMEM /* x"}, other + "'PROGMEM /* x'"},
      {{"--to", "c", "--c-attribute", "PROGMEM // x"}, other + "'PROGMEM // x'"},
      {{"--to", "c", "--c-attribute", "#define pic x"}, other + "'#define pic x'"},
      {{"--to", "c", "--c-attribute", "PROGMEM \\"}, other + "'PROGMEM \\'"},
      {{"--to", "c", "--c-attribute", "*const"}, other + "'*const'"},
      {{"--to", "c", "--c-attribute", "x = 1, *p"}, other + "'x = 1, *p'"},
      {{"--to", "c", "--c-attribute", "'a'"}, other + "''a''"},
      {{"--to", "c", "--c-attribute", "\"lcd\""}, other + "'\"lcd\"'"},
      {{"--to", "c", "--c-attribute", "__attribute__((section(\"a\\\" b\")))"},
       other + "'__attribute__((section(\"a\\\" b\")))'"},
      {{"--to", "c", "--c-attribute", "__attribute__((aligned(4))"}, other + "'__attribute__((aligned(4))'"},
      {{"--to", "c", "--c-attribute", "PROGMEM)"}, other + "'PROGMEM)'"},
      {{"--to", "c", "--c-attribute", "PROGMEM, x"}, other + "'PROGMEM, x'"},
      {{"--to", "c", "--c-attribute", "4"}, other + "'4'"},
      {{"--to", "c", "--c-attribute", "a.b"}, other + "'a.b'"},
      {{"--to", "rgb565", "--c-attribute", "PROGMEM"}, "--c-attribute is only for --to c"},
  };
  TempDir dir;
  WriteBytes(dir / "pic.bmp", Bmp24(Gradient(2, 2)));
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.push_back("pic.bmp");
    ExpectUsageError(dir.path(), args, c.message);
    EXPECT_FALSE(FileExists(dir / "pic.h"));
    EXPECT_FALSE(FileExists(dir / "pic.raw"));
  }
}

}  // namespace
}  // namespace kelvane::test
