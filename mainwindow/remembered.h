#pragma once
// What the window keeps between runs, in the user's configuration folder
// ($XDG_CONFIG_HOME/Kelvane/kelvane.conf): the filter chosen last, the export panel's
// settings.

#include <string>

#include "option_choices.h"

namespace kelvane {

// The caption of the filter entry the user chose last ("Ani files"), or "" when none
// was chosen yet.
std::string RememberedFilter();
void RememberFilter(const std::string& caption);

// The export panel's settings chosen last: the defaults the first time.
ChoiceValues RememberedExport();
void RememberExport(const ChoiceValues& settings);

// Forgets all of it, as a first run finds it.
void ForgetRemembered();

}  // namespace kelvane
