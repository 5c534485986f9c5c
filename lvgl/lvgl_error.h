#pragma once
// The failure of an LVGL image: a binary image that cannot be read, or a picture that a
// colour format or LVGL version cannot hold. The text is the reason alone, e.g.
// "data of 100 bytes where the header declares 128"; the caller names the file in front
// of it.

#include <stdexcept>

namespace kelvane::lvgl {

class LvglError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane::lvgl
