#pragma once
// The converter's options as a panel offers them: one choice per option of a target's
// settings, in the order they are written on a command line, each with the values it can
// take. Whether a choice applies is never decided here: a command line with it is read
// by the converter's own parser, and a choice that would make it a usage error does not
// apply. So the panel, the command line it shows and kelvane-convert agree by
// construction.

#include <span>
#include <string>
#include <vector>

#include "options.h"

namespace kelvane {

enum class ChoiceKind {
  List,    // one of values
  Flag,    // given or not
  Number,  // a whole number from low to high
  Text,    // free text (a name, a colour, a rectangle)
};

struct OptionChoice {
  std::string option;               // "--cf"
  ChoiceKind kind;
  std::string default_value;        // the value that gives no option on the command line
  std::vector<std::string> values;  // List: every value, the default among them
  int low = 0;                      // Number: the range
  int high = 0;
  // A value that stands for the option when asking whether it applies at all, for a
  // text or number choice left at its default ("" gives no option).
  std::string sample;
};

// Every choice, in command-line order: the LVGL version, the colour format and its
// options, the background, the C names, then the geometry.
std::span<const OptionChoice> OptionChoices();

// A panel's settings: the target, and a value per choice (by index in OptionChoices).
struct ChoiceValues {
  std::string to = "raw";
  std::vector<std::string> values;  // as many as OptionChoices(); "" or the default: not given

  ChoiceValues();
};

// How the source is read when its file does not say it all: the arguments that come
// after --to ("--from raw --width 320 --cf rgb332"), and the options they take, which
// the choices then leave alone (with --from raw the colour format, byte order, layout
// and invert describe the source).
struct SourceReading {
  std::vector<std::string> arguments;
  std::vector<std::string> taken;
};
// For a file read as format with settings: nothing for the formats known by their first
// bytes or name.
SourceReading SourceReadingOf(const FileFormat& format, const FormatSettings& settings);

// What the settings give: the arguments after "kelvane-convert" for source (--to first,
// the choices that apply and differ from their defaults, then "--" where source starts
// with a dash, and source), and for each choice whether it applies and which of its
// values do (a List's values, in order; one entry for the other kinds).
struct ChoiceOutcome {
  std::vector<std::string> arguments;
  std::vector<bool> applies;                       // per choice
  std::vector<std::vector<bool>> values_apply;     // per choice, per value of a List
  std::vector<std::string> effective;              // per choice: the value the arguments give
  // Per choice: the converter's usage error for a value of the user's own (a text or a
  // number) that it refuses, which the arguments then leave out; "" when none.
  std::vector<std::string> problems;
};
ChoiceOutcome ResolveChoices(const ChoiceValues& settings, const std::string& source,
                             const SourceReading& reading = {});

// The arguments as one line a shell reads back to the same arguments:
// "kelvane-convert --to c --cf mono 'my logo.png'".
std::string CommandLineText(std::span<const std::string> arguments);

// The converter's options for the arguments, as kelvane-convert reads them.
Options OptionsOf(std::span<const std::string> arguments);

}  // namespace kelvane
