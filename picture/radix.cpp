/*
 * Converts between unsigned values and digit text in a base, with the padding helpers that this
 * needs.
 */
#include "radix.h"

#include "file_names.h"

namespace kelvane {

std::string RepeatChar(char ch, std::int32_t count) {
  if (count < 1) return std::string();
  return std::string(std::size_t(count), ch);
}

std::string PadLeft(char ch, const std::string& s, std::int32_t len) {
  // The comparison is done in 64 bits, so a string longer than the int32 range never counts as
  // shorter than len.
  const auto length = std::int64_t(s.size());
  if (length < len) return RepeatChar(ch, std::int32_t(len - length)) + s;
  return s;
}

std::string IntToBase(std::uint32_t value, std::uint8_t digits, std::uint8_t base) {
  std::string text;
  // Zero gives the single digit "0" and is then padded like any other result.
  if (value == 0 || base < 2 || base > 36) {
    text = "0";
  } else {
    while (value > 0) {
      const std::uint32_t d = value % base;
      // Digits come out least significant first and are each put in front. 48 is "0" and 10 + 55
      // is "A", so 255 in base 16 gives "FF".
      text.insert(text.begin(), char(d <= 9 ? d + 48 : d + 55));
      value /= base;
    }
  }
  return PadLeft('0', text, digits);
}

std::int32_t BaseToInt(const std::string& s, std::uint8_t base) {
  const std::string upper = UpperCase(s);
  // Unsigned arithmetic gives the 32-bit wrap-around without undefined behaviour.
  std::uint32_t weight = 1;
  std::uint32_t sum = 0;
  for (auto it = upper.rbegin(); it != upper.rend(); ++it) {
    const int c = static_cast<unsigned char>(*it);
    // Characters up to "@" (64) count as code - 48 and the rest as code - 55, so "A" gives 10. Any
    // other character gives an out-of-range digit that is still added in.
    const int digit = c <= 64 ? c - 48 : c - 55;
    sum += std::uint32_t(digit) * weight;
    weight *= base;
  }
  return std::int32_t(sum);
}

}  // namespace kelvane
