/*
 * Reads the arrays of C text line by line with a state machine. The state is Outside between
 * arrays, Inside among an array's lines, FirstBranch in an #if's first part, and OtherBranch in
 * its #else part, whose lines are skipped. Lines of numbers go to TakeNumbers, which appends their
 * bytes to the last array. Every refusal throws an LvglError through Refuse, naming the line.
 */
#include "c_array_reader.h"

#include <string>

#include "lvgl_error.h"

namespace kelvane::panel {

namespace {

// A trailing carriage return is stripped too, so CRLF text reads as LF text.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// -1 marks a character that is not a hex digit, which ends a number.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lines count from 1.
[[noreturn]] void Refuse(std::size_t line_number, const std::string& why) {
  throw lvgl::LvglError("line " + std::to_string(line_number) + ": " + why);
}

// Appends the numbers of a line of elements, "0x12, 0x34," with or without the last comma.
void TakeNumbers(std::string_view line, std::size_t line_number, CArrayBytes& array) {
  std::size_t at = 0;
  while (at < line.size()) {
    if (line.substr(at, 2) != "0x" && line.substr(at, 2) != "0X") Refuse(line_number, "a number in hexadecimal was expected");
    at += 2;
    unsigned value = 0;
    int digits = 0;
    // Digits are counted before each is added. A uint8_t array takes at most 2 and a uint16_t
    // array 4, so "0x123" or "0x0012" in a uint8_t array is refused at its third digit.
    for (; at < line.size() && HexDigit(line[at]) >= 0; ++at, ++digits) {
      if (digits == 2 * array.element_bytes) Refuse(line_number, "a number too large for the array's elements");
      value = value << 4 | unsigned(HexDigit(line[at]));
    }
    if (digits == 0) Refuse(line_number, "a number in hexadecimal was expected");
    // A word is stored low byte first: 0x1F00 gives 0x00, then 0x1F.
    array.bytes.push_back(std::uint8_t(value));
    if (array.element_bytes == 2) array.bytes.push_back(std::uint8_t(value >> 8));
    while (at < line.size() && line[at] == ' ') ++at;
    // Only spaces are skipped between numbers. A line may end after a number or after its comma;
    // after a comma, the loop's own test ends it.
    if (at == line.size()) break;
    if (line[at] != ',') Refuse(line_number, "a comma was expected after a number");
    ++at;
    while (at < line.size() && line[at] == ' ') ++at;
  }
}

}  // namespace

std::vector<CArrayBytes> ReadCArrays(std::string_view text) {
  std::vector<CArrayBytes> arrays;
  enum class State { Outside, Inside, FirstBranch, OtherBranch } state = State::Outside;
  std::size_t line_number = 0;
  while (!text.empty()) {
    // The last line may lack a newline: npos takes the whole rest.
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    const std::string_view line = Trimmed(raw);
    if (state == State::Outside) {
      // Outside an array, every line that does not open one (includes, declarations) is skipped.
      if (!line.ends_with("] = {")) continue;
      // The refusal comes on the opening line of the third array.
      if (arrays.size() == kMaxCArrays) Refuse(line_number, "more arrays than a file of Kelvane's holds");
      CArrayBytes array;
      // A line naming neither type is refused.
      if (line.find("uint16_t ") != std::string_view::npos) {
        array.element_bytes = 2;
      } else if (line.find("uint8_t ") == std::string_view::npos) {
        Refuse(line_number, "an array of elements other than uint8_t or uint16_t");
      }
      arrays.push_back(std::move(array));
      state = State::Inside;
      continue;
    }
    // In the #else part every line is skipped until #endif; any other directive is refused.
    if (state == State::OtherBranch) {
      if (line == "#endif") state = State::Inside;
      else if (line.starts_with("#")) Refuse(line_number, "a directive inside the array that Kelvane does not write");
      continue;
    }
    if (line == "};") {
      // "};" is refused while an #if is open, since its #endif would end up outside the array.
      if (state != State::Inside) Refuse(line_number, "the array ends inside an #if");
      state = State::Outside;
    } else if (line.starts_with("/*") && line.ends_with("*/")) {
      // a comment of a line: what the bytes after it are
    } else if (line.starts_with("#if ") && state == State::Inside) {
      state = State::FirstBranch;
    } else if (line == "#else" && state == State::FirstBranch) {
      state = State::OtherBranch;
    } else if (line == "#endif" && state == State::FirstBranch) {
      state = State::Inside;
    } else if (line.starts_with("#")) {
      Refuse(line_number, "a directive inside the array that Kelvane does not write");
    } else if (line.empty()) {
      Refuse(line_number, "an empty line inside the array");
    } else {
      TakeNumbers(line, line_number, arrays.back());
    }
  }
  // The text ended inside an array; the last line is named.
  if (state != State::Outside) Refuse(line_number, "the last array does not end");
  // No line is at fault here, so no line is named.
  if (arrays.empty()) throw lvgl::LvglError("no array of bytes or words in it");
  return arrays;
}

}  // namespace kelvane::panel
