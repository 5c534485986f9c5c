#pragma once
// The application's icon: a painter's palette with a brush, 32 x 32 in 16 colours.

#include <QIcon>

namespace kelvane {

QIcon ApplicationIcon();

}  // namespace kelvane
