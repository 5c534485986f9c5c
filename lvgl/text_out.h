#pragma once
// Text made in pieces: each piece is handed on as it fills, so that a large file's text
// is never held whole. Flush hands on what is left; the owner calls it at the end.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kelvane {

class TextOut {
 public:
  explicit TextOut(std::function<void(std::string_view)> give) : give_(std::move(give)) { text_.reserve(kPieceBytes); }

  TextOut& operator+=(std::string_view more) {
    text_ += more;
    if (text_.size() >= kPieceBytes) Flush();
    return *this;
  }
  TextOut& operator+=(char c) { return *this += std::string_view(&c, 1); }
  TextOut& operator+=(std::initializer_list<char> chars) { return *this += std::string_view(chars.begin(), chars.size()); }

  void Flush() {
    if (!text_.empty()) give_(text_);
    text_.clear();
  }

 private:
  static constexpr std::size_t kPieceBytes = 256 * 1024;
  std::function<void(std::string_view)> give_;
  std::string text_;
};

// The text that make writes, as one string: for the small texts that are kept whole.
template <class Make>
std::string TextOf(Make&& make) {
  std::string whole;
  TextOut out([&](std::string_view piece) { whole += piece; });
  make(out);
  out.Flush();
  return whole;
}

}  // namespace kelvane
