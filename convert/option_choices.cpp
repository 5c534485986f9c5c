/*
 * Builds the table of converter options that a panel offers, and turns a panel's settings into a
 * kelvane-convert command line by asking the converter's own parser which options it takes.
 * Choices() builds the table once, and ChoiceValues starts each of its entries at its default.
 * SourceReadingOf gives the arguments that describe a source known only by name, and the options
 * those arguments claim. ResolveChoices then walks the table in order, trying each candidate on a
 * copy of the arguments kept so far through Refusal, which runs OptionsOf and keeps any UsageError
 * text. Only choices that were given and accepted are added, so each later choice is tested
 * against the earlier ones actually kept.
 */
#include "option_choices.h"

#include <algorithm>

#include "option_values.h"
#include "panel_formats.h"
#include "quoting.h"

namespace kelvane {

namespace {

// The values kelvane-convert takes for option, as its completion offers them; with
// none first, for an option whose absence is a choice of its own (no turn, no flip).
std::vector<std::string> ValuesOf(std::string_view option, bool none_first = false) {
  // With a null target, "--cf" lists every panel format; "--lvgl-version" and the rest list their
  // fixed names.
  std::vector<std::string> values = OptionValues(option, nullptr);
  // The empty string is the default of --rotate and --flip, so putting it first makes "no turn"
  // and "no flip" entries of the list like any other value.
  if (none_first) values.insert(values.begin(), "");
  return values;
}

// Fields in OptionChoice's order: option, kind, default, values, low, high, sample; a list needs
// no sample, because its own values are tested one by one.
OptionChoice List(std::string option, std::string default_value, std::vector<std::string> values) {
  return {std::move(option), ChoiceKind::List, std::move(default_value), std::move(values), 0, 0, {}};
}

// A flag's default "" means not given; "1" is both its sample and the one value ResolveChoices
// counts as given.
OptionChoice Flag(std::string option) { return {std::move(option), ChoiceKind::Flag, "", {}, 0, 0, "1"}; }

OptionChoice Text(std::string option, std::string default_value, std::string sample) {
  return {std::move(option), ChoiceKind::Text, std::move(default_value), {}, 0, 0, std::move(sample)};
}

// Defaults and samples are stored as text, as every value is. ResolveChoices never reads low and
// high: a number out of range is caught only when the converter refuses it (--threshold takes 0 to
// 255).
OptionChoice Number(std::string option, int default_value, int low, int high, int sample) {
  return {std::move(option), ChoiceKind::Number, std::to_string(default_value), {}, low, high,
          std::to_string(sample)};
}

const std::vector<OptionChoice>& Choices() {
  // Built once, on the first call. The order is the command-line order that ResolveChoices relies
  // on, and an entry's index is its index in ChoiceValues::values, so moving or inserting an entry
  // shifts every setting stored by index.
  static const std::vector<OptionChoice> choices = {
      List("--lvgl-version", "9", ValuesOf("--lvgl-version")),
      List("--cf", "rgb565", ValuesOf("--cf")),
      List("--layout", "rows", ValuesOf("--layout")),
      Flag("--invert"),
      Flag("--dither"),
      Number("--threshold", 128, 0, 255, 127),
      List("--byte-order", "little", ValuesOf("--byte-order")),
      List("--compress", "none", ValuesOf("--compress")),
      Text("--background", "000000", "FFFFFF"),
      Text("--name", "", "image"),
      Text("--c-attribute", "", "PROGMEM"),
      Flag("--no-auto-orient"),
      Text("--crop", "", "0,0,1,1"),
      List("--rotate", "", ValuesOf("--rotate", true)),
      List("--flip", "", ValuesOf("--flip", true)),
      Text("--resize", "", "1x1"),
      List("--fit", "contain", ValuesOf("--fit")),
  };
  return choices;
}

// The arguments of one choice at value.
void AppendChoice(std::vector<std::string>& arguments, const OptionChoice& choice, const std::string& value) {
  // A flag stands for itself; every other kind is followed by its value as a separate argument.
  arguments.push_back(choice.option);
  if (choice.kind != ChoiceKind::Flag) arguments.push_back(value);
}

// The source after the options, behind "--" where it would read as one.
void AppendSource(std::vector<std::string>& arguments, const std::string& source) {
  // Without "--", a source such as "-logo.png" would be read as an unknown option; "--" makes the
  // parser take every later argument as an input.
  if (source.starts_with("-")) arguments.emplace_back("--");
  arguments.push_back(source);
}

// The usage error that the arguments with source make, or "" when they are good.
std::string Refusal(std::vector<std::string> arguments, const std::string& source) {
  // The arguments arrive by value, so appending the source here leaves the caller's list alone.
  AppendSource(arguments, source);
  try {
    // The whole parser runs, final checks included, so a refusal that depends on the target or on
    // other options shows up here.
    OptionsOf(arguments);
    return {};
  } catch (const UsageError& e) {
    // The exception's message is what the panel shows as the problem.
    return e.what();
  }
}

}  // namespace

// A view of the static table, valid for the rest of the program.
std::span<const OptionChoice> OptionChoices() { return Choices(); }

ChoiceValues::ChoiceValues() {
  // One value per choice, each its default, so a fresh ChoiceValues gives no option at all.
  for (const OptionChoice& choice : Choices()) values.push_back(choice.default_value);
}

SourceReading SourceReadingOf(const FileFormat& format, const FormatSettings& settings) {
  SourceReading reading;
  // A format that is not named_only is recognised from its first bytes or its name, so the
  // converter needs no --from for it.
  if (!format.named_only) return reading;
  reading.arguments = {"--from", std::string(format.name)};
  // A width of 0 means none was set, and then no --width is written.
  if (format.takes_width && settings.width != 0) {
    reading.arguments.insert(reading.arguments.end(), {"--width", std::to_string(settings.width)});
  }
  if (format.id == FormatId::Raw) {
    const panel::PanelSettings& panel = settings.panel;
    // For a raw source the panel's colour format describes the source itself, so it goes right
    // after --from.
    reading.arguments.insert(reading.arguments.end(), {"--cf", panel::InfoOf(panel.format).name});
    // Only the formats made of words have a byte order to state.
    if (panel::InfoOf(panel.format).words) {
      reading.arguments.insert(reading.arguments.end(),
                               {"--byte-order", settings.order == ByteOrder::Big ? "big" : "little"});
    }
    if (panel.format == panel::PanelFormat::mono) {
      reading.arguments.insert(reading.arguments.end(), {"--layout", panel::NameOf(panel.layout)});
      if (panel.invert) reading.arguments.emplace_back("--invert");
    }
    // All four are claimed even when only some were written, so the panel never sets any of them
    // for a raw source.
    reading.taken = {"--cf", "--byte-order", "--layout", "--invert"};
  } else if (format.byte_order) {
    // Little endian is the converter's default, so only big needs saying.
    if (settings.order == ByteOrder::Big) reading.arguments.insert(reading.arguments.end(), {"--byte-order", "big"});
    reading.taken = {"--byte-order"};
  }
  return reading;
}

ChoiceOutcome ResolveChoices(const ChoiceValues& settings, const std::string& source, const SourceReading& reading) {
  const std::span<const OptionChoice> choices = OptionChoices();
  ChoiceOutcome outcome;
  // The target comes first because every later refusal depends on it.
  outcome.arguments = {"--to", settings.to};
  outcome.arguments.insert(outcome.arguments.end(), reading.arguments.begin(), reading.arguments.end());
  // A choice applies when the arguments so far take it: every rule that refuses an
  // option looks at options that come before it in this order (the target, the LVGL
  // version, the colour format).
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const OptionChoice& choice = choices[i];
    // Settings shorter than the table fall back to the default for the missing choices.
    const std::string value = i < settings.values.size() ? settings.values[i] : choice.default_value;
    // An option that says how the source is read is not the panel's to set.
    if (std::find(reading.taken.begin(), reading.taken.end(), choice.option) != reading.taken.end()) {
      // A claimed choice still gets one entry in each vector, so that every vector stays indexed
      // like the table.
      outcome.applies.push_back(false);
      outcome.values_apply.push_back(std::vector<bool>(choice.values.size(), false));
      outcome.effective.push_back(choice.default_value);
      outcome.problems.emplace_back();
      continue;
    }
    // Each trial copies the arguments kept so far, so testing a candidate never changes the
    // arguments.
    const auto refusal = [&](const std::string& candidate) {
      std::vector<std::string> trial = outcome.arguments;
      AppendChoice(trial, choice, candidate);
      return Refusal(std::move(trial), source);
    };
    const auto takes = [&](const std::string& candidate) { return refusal(candidate).empty(); };
    std::vector<bool> values_apply;
    bool applies = false;
    if (choice.kind == ChoiceKind::List) {
      for (const std::string& candidate : choice.values) {
        // The default is what no option gives: it always applies.
        const bool ok = candidate == choice.default_value || takes(candidate);
        values_apply.push_back(ok);
        // A list applies only when a value other than its default is accepted: a list whose only
        // accepted value is its default offers the user nothing.
        applies = applies || (ok && candidate != choice.default_value);
      }
    } else {
      // Flags, numbers and texts are tested with their sample, because a value left at its default
      // writes no option to test.
      applies = takes(choice.sample);
    }
    std::string problem;
    // Given means not empty and not the default, and, for a flag, exactly "1". For example --fit
    // set to "contain" is the default and writes nothing.
    bool given = !value.empty() && value != choice.default_value && (choice.kind != ChoiceKind::Flag || value == "1");
    if (given) {
      if (choice.kind == ChoiceKind::List) {
        const auto at = std::find(choice.values.begin(), choice.values.end(), value);
        // A list value that is not among the values, or that was refused, is dropped without a
        // problem text.
        given = at != choice.values.end() && values_apply[std::size_t(at - choice.values.begin())];
      } else if (applies) {
        // A value of its own that the converter refuses: said, and left out.
        problem = refusal(value);
        given = problem.empty();
      } else {
        // A text or number for a choice that does not apply is dropped without a problem text.
        given = false;
      }
    }
    if (given) AppendChoice(outcome.arguments, choice, value);
    outcome.applies.push_back(applies);
    outcome.values_apply.push_back(std::move(values_apply));
    // What the arguments really carry: the user's value only when it was kept.
    outcome.effective.push_back(given ? value : choice.default_value);
    outcome.problems.push_back(std::move(problem));
  }
  // The source comes last, after every option.
  AppendSource(outcome.arguments, source);
  return outcome;
}

std::string CommandLineText(std::span<const std::string> arguments) {
  std::string line = "kelvane-convert";
  for (const std::string& argument : arguments) {
    line += ' ';
    // Each argument is quoted on its own, so a shell splits the line back into the same arguments.
    line += ShellWord(argument);
  }
  return line;
}

Options OptionsOf(std::span<const std::string> arguments) {
  std::vector<const char*> args;
  args.reserve(arguments.size());
  // The pointers stay valid because arguments outlives the parse, which ends inside this call.
  for (const std::string& argument : arguments) args.push_back(argument.c_str());
  return ParseConverterArguments(args).options;
}

}  // namespace kelvane
