#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "radix.h"

namespace kelvane {
namespace {

TEST(RadixTest, RepeatCharAndPadLeft) {
  EXPECT_EQ(RepeatChar('x', 3), "xxx");
  EXPECT_EQ(RepeatChar('x', 0), "");
  EXPECT_EQ(RepeatChar('x', -2), "");
  EXPECT_EQ(PadLeft('0', "101", 5), "00101");
  EXPECT_EQ(PadLeft('0', "101", 2), "101");
  EXPECT_EQ(PadLeft('0', "101", -1), "101");
  EXPECT_EQ(PadLeft('*', "", 3), "***");
}

struct ToBaseCase {
  std::uint32_t value;
  std::uint8_t digits;
  std::uint8_t base;
  std::string text;
};

TEST(RadixTest, IntToBase) {
  const ToBaseCase cases[] = {
      {5, 0, 2, "101"},
      {5, 5, 2, "00101"},
      {0, 0, 2, "0"},
      {0, 5, 2, "00000"},
      {40, 5, 2, "101000"},  // never cut to the digit count
      {255, 4, 16, "00FF"},
      {4294967295u, 0, 16, "FFFFFFFF"},  // the value is unsigned
      {35, 0, 36, "Z"},
      {65535, 16, 2, std::string(16, '1')},
      // Bases without digits must not loop: they give the zero text.
      {7, 0, 0, "0"},
      {7, 3, 1, "000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToBase(c.value, c.digits, c.base), c.text) << c.value << " digits " << int(c.digits) << " base " << int(c.base);
  }
}

struct FromBaseCase {
  std::string text;
  std::uint8_t base;
  std::int32_t value;
};

TEST(RadixTest, BaseToInt) {
  const FromBaseCase cases[] = {
      {"00101", 2, 5},
      {"ff", 16, 255},
      {"", 2, 0},
      {"12", 2, 4},  // the digit 2 counts with its own value: 1 * 2 + 2 * 1
      {"FFFFFFFF", 16, -1},
      {"100000000", 16, 0},  // 16^8 wraps to 0 in 32 bits
      {" 1", 10, -159},      // a space reads as -16
      {"[", 10, 36},
      {"\xE9", 10, 0xE9 - 55},  // bytes above 127 are not upper-cased or rejected
  };
  for (const auto& c : cases) EXPECT_EQ(BaseToInt(c.text, c.base), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kelvane
