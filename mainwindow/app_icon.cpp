#include "app_icon.h"

#include <QPixmap>

namespace kelvane {

namespace {
// The drawing lives in kelvane.xpm, a standalone image file that is also installed.
#include "kelvane.xpm"
}  // namespace

QIcon ApplicationIcon() { return QIcon(QPixmap(kelvane_xpm)); }

}  // namespace kelvane
