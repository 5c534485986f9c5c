#pragma once
// Enter and keypad Enter press a focused button, as Space does. Qt's push buttons take
// Enter only inside dialogs, and radio buttons never.

class QAbstractButton;

namespace kelvane {

// From now on Enter on button, while it has the focus and is enabled, clicks it.
void PressOnEnter(QAbstractButton* button);

}  // namespace kelvane
