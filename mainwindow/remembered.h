#pragma once
// What the window keeps between runs, in the user's configuration folder
// ($XDG_CONFIG_HOME/Kelvane/kelvane.conf): the filter chosen last, whether the preview
// shows the display's colours, how the last raw file was read, and the export panel's
// settings.

#include <string>

#include "option_choices.h"
#include "picture_formats.h"

namespace kelvane {

// The caption of the filter entry the user chose last ("Ani files"), or "" when none
// was chosen yet.
std::string RememberedFilter();
void RememberFilter(const std::string& caption);

// True when the preview shows the RGB565 levels an ANI file holds rather than the
// source's colours; false the first time.
bool RememberedDisplayColours();
void RememberDisplayColours(bool on);

// The width, colour format, byte order, and mono's layout and invert of the raw file
// read last (the other settings at their defaults); the first time, and for a value
// that is not one of them, 128 pixels of little-endian RGB565 and mono in rows.
FormatSettings RememberedRawSettings();
void RememberRawSettings(const FormatSettings& settings);

// The export panel's settings chosen last: the defaults the first time.
ChoiceValues RememberedExport();
void RememberExport(const ChoiceValues& settings);

// Forgets all of it, as a first run finds it.
void ForgetRemembered();

}  // namespace kelvane
