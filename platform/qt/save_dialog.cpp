#include "save_dialog.h"

namespace kelvane {

SaveDialog::SaveDialog(QWidget* owner, Preview preview) : owner_(owner), preview_(preview) {}
SaveDialog::~SaveDialog() = default;
bool SaveDialog::Execute() { return false; }

}  // namespace kelvane
