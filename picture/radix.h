#pragma once
// Digit text in a base and back. Digits are "0"-"9" then "A"-"Z"; bases 2 to 36.

#include <cstdint>
#include <string>

namespace kelvane {

// count copies of ch; empty when count < 1.
std::string RepeatChar(char ch, std::int32_t count);

// s with copies of ch in front of it up to length len; s itself when already that long.
std::string PadLeft(char ch, const std::string& s, std::int32_t len);

// The digits of value in base, most significant first, filled with "0" on the left to
// at least `digits` characters and never shortened. A base outside 2 to 36 has no
// digits: the result is "0" filled to `digits`.
std::string IntToBase(std::uint32_t value, std::uint8_t digits, std::uint8_t base);

// The value of s read as digits in base. Nothing is rejected: every character counts
// as (code - 48) up to "@" and (code - 55) above, after upper-casing "a"-"z", and the
// sum wraps around in 32 bits.
std::int32_t BaseToInt(const std::string& s, std::uint8_t base);

}  // namespace kelvane
