#pragma once
// Keeping a window on the screen.

#include <QPoint>
#include <QRect>

namespace kelvane {

// Where a window whose frame (title bar and borders included) would be frame must go
// to lie inside area: moved as little as needed along each axis, so frame's own place
// when it fits. A window wider or taller than area is aligned with area's left or top
// edge, where its title bar and system menu stay within reach.
QPoint KeepInside(const QRect& frame, const QRect& area);

}  // namespace kelvane
