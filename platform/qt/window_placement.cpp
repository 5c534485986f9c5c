#include "window_placement.h"

#include <algorithm>

namespace kelvane {

namespace {

// The start of a span of length size that lies in [low, low + room), moved from start
// as little as possible; low when it cannot fit.
int KeepSpanInside(int start, int size, int low, int room) {
  if (size >= room) return low;
  return std::clamp(start, low, low + room - size);
}

}  // namespace

QPoint KeepInside(const QRect& frame, const QRect& area) {
  return {KeepSpanInside(frame.x(), frame.width(), area.x(), area.width()),
          KeepSpanInside(frame.y(), frame.height(), area.y(), area.height())};
}

}  // namespace kelvane
