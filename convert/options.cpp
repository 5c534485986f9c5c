/*
 * Parses kelvane-convert's command line into a ConverterCommand and writes its help text.
 * ParseConverterArguments walks the arguments once, handing each to helpers that read a value as
 * "--name VALUE" or "--name=VALUE", check it, set Options and record which options were given.
 * Only after the loop, when the target and source are known, does it refuse combinations they do
 * not take, so options may come in any order and a later value replaces an earlier one. The help
 * text and the usage errors draw format names from FileFormats(), so both follow the format table,
 * and the worker count and memory budget default from the machine.
 */
#include "options.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c_header.h"
#include "c_source.h"
#include "color_formats.h"
#include "compression.h"
#include "option_values.h"
#include "panel_formats.h"
#include "picture_limits.h"
#include "raw_rgb565.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; advances i past it.
std::optional<std::string> OptionValue(std::span<const char* const> args, std::size_t& i,
                                       std::string_view arg, std::string_view name) {
  // An exact match takes the next argument as its value, whatever it looks like, so "-o -" gets
  // "-", meaning standard output.
  if (arg == name) {
    if (i + 1 >= args.size()) throw UsageError("option " + std::string(name) + " needs a value");
    return std::string(args[++i]);
  }
  // The "=" form is only for long names, and the character after the name must be '=': "--to=png"
  // gives "png", while "--toolong" is not --to. "--to=" gives an empty value, which later checks
  // refuse where it matters.
  if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
      arg[name.size()] == '=') {
    return std::string(arg.substr(name.size() + 1));
  }
  return std::nullopt;
}

// The names of the formats with a reader, or with a writer, for the usage errors.
std::string NamesOf(bool readers, std::string_view separator = ", ") {
  std::string names;
  for (const FileFormat& format : FileFormats()) {
    // readers picks the formats that can be read, otherwise those that can be written.
    if ((readers ? format.read == nullptr : format.write == nullptr)) continue;
    if (!names.empty()) names += separator;
    names += format.name;
  }
  return names;
}

// Format names and byte orders are taken in any letter case: --to PNG is --to png.
std::string LowerCase(std::string text) {
  // Only ASCII letters are folded, the same whatever the locale.
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return text;
}

const FileFormat& TargetNamed(const std::string& name) {
  const FileFormat* format = FormatNamed(LowerCase(name));
  if (format == nullptr || format->write == nullptr) {
    // The message quotes the name as typed, not folded.
    throw UsageError("--to takes " + NamesOf(false) + ", not '" + name + "'");
  }
  return *format;
}

const FileFormat& SourceNamed(const std::string& name) {
  const FileFormat* format = FormatNamed(LowerCase(name));
  if (format == nullptr || format->read == nullptr) {
    throw UsageError("--from takes " + NamesOf(true) + ", not '" + name + "'");
  }
  return *format;
}

ByteOrder ByteOrderNamed(const std::string& name) {
  if (LowerCase(name) == "little") return ByteOrder::Little;
  // "swapped" as people say who think of the words' bytes rather than their order.
  if (LowerCase(name) == "big" || LowerCase(name) == "swapped") return ByteOrder::Big;
  throw UsageError("--byte-order takes little or big, not '" + name + "'");
}

// A width of 1 to kMaxPictureSide pixels, in decimal digits only.
int WidthNamed(const std::string& text) {
  // At most six digits keeps stol within range; text that is empty or not all digits becomes 0,
  // which the range check refuses. "0320" is taken as 320.
  const bool digits = !text.empty() && text.size() <= 6 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const long width = digits ? std::stol(text) : 0;
  if (width < 1 || width > kMaxPictureSide) {
    throw UsageError("--width takes a number of pixels from 1 to " + std::to_string(kMaxPictureSide) + ", not '" +
                     text + "'");
  }
  return int(width);
}

// RRGGBB in hexadecimal digits, as a colour value; #RRGGBB, as web pages write it, too.
TColor ColourNamed(const std::string& text) {
  // One leading '#' is dropped. "#FF8000" gives the digits FF8000, so red 0xFF, green 0x80, blue
  // 0x00.
  const std::string digits = text.starts_with("#") ? text.substr(1) : text;
  if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw UsageError("--background takes a colour as RRGGBB in hexadecimal, not '" + text + "'");
  }
  // Safe to convert: exactly six hex digits were checked.
  const unsigned long rgb = std::stoul(digits, nullptr, 16);
  return RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

// The formats that take a setting, as the usage errors and the help name them:
// "--to rgb565, --to c and --from rgb565", "ani, rgb565, c".
std::string Listed(const std::vector<std::string>& names, std::string_view separator, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // {"a", "b", "c"} with ", " and " and " gives "a, b and c"; one name gives just that name;
    // none gives "".
    if (i > 0) text += i + 1 == names.size() ? last : separator;
    text += names[i];
  }
  return text;
}
std::vector<std::string> NamesWhere(bool (*wanted)(const FileFormat&), std::string_view prefix = "") {
  std::vector<std::string> names;
  for (const FileFormat& format : FileFormats()) {
    if (wanted(format)) names.push_back(std::string(prefix) + std::string(format.name));
  }
  return names;
}
std::string ByteOrderFormats() {
  // The --to names come first, then the --from names, in table order within each.
  std::vector<std::string> names = NamesWhere([](const FileFormat& f) { return f.byte_order && f.write != nullptr; }, "--to ");
  for (std::string& name : NamesWhere([](const FileFormat& f) { return f.byte_order && f.read != nullptr; }, "--from ")) {
    names.push_back(std::move(name));
  }
  return Listed(names, ", ", " and ");
}
// An option's lines in the help: its description from the 26th column on, its words
// carried to the next line past the 79th.
std::string OptionLines(std::string_view option, const std::string& description) {
  constexpr std::size_t kColumn = 25;
  constexpr std::size_t kWidth = 79;
  std::string text;
  std::string line(option);
  // The option is padded to 25 columns, or given one space after it when it is longer, so "
  // --from FORMAT" gets its description in the 26th column; an empty option gives 25 spaces.
  line.resize(std::max(line.size() + 1, kColumn), ' ');
  bool first = true;
  std::size_t at = 0;
  while (at < description.size()) {
    const std::size_t end = std::min(description.find(' ', at), description.size());
    const std::string_view word = std::string_view(description).substr(at, end - at);
    // A word that would pass column 79 starts a new indented line. The first word on a line is
    // always placed, even one that is too long.
    if (!first && line.size() + 1 + word.size() > kWidth) {
      text += line + "\n";
      line = std::string(kColumn, ' ');
      first = true;
    }
    if (!first) line += ' ';
    line += word;
    first = false;
    at = end + 1;
  }
  // The last line, even a short one, always ends the text; an empty description gives only the
  // padded option.
  return text + line + "\n";
}

std::string DitherFormats() {
  // Both separators are ", ", so the list has no "and".
  return Listed(NamesWhere([](const FileFormat& f) { return f.rgb565 && f.write != nullptr; }), ", ", ", ");
}

// Beyond this many workers a run only waits on its disk and its memory.
constexpr int kMaxJobs = 256;

// The whole text must be the number: "4x", " 4" and "+4" are refused, and "-2" parses but fails
// the range.
int JobsNamed(const std::string& text) {
  int jobs = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (ec != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs) {
    throw UsageError("-j takes a number of files to convert at once from 1 to " + std::to_string(kMaxJobs) +
                     ", not '" + text + "'");
  }
  return jobs;
}

// The geometry options: when arg is one, reads its value into geometry and returns
// true. A value that does not parse is a usage error in the parser's words.
bool GeometryOption(std::span<const char* const> args, std::size_t& i, std::string_view arg,
                    GeometrySettings& geometry, bool& fit_given) {
  // The parser's own message follows the option's name, as in "--crop ...".
  const auto check = [](std::string_view name, const std::optional<std::string>& error) {
    if (error) throw UsageError(std::string(name) + " " + *error);
  };
  if (arg == "--no-auto-orient") {
    geometry.auto_orient = false;
  } else if (auto crop = OptionValue(args, i, arg, "--crop")) {
    // emplace() gives the parser a value to fill; a failure throws before the run could use a
    // half-set crop.
    check("--crop", ParseCrop(*crop, geometry.crop.emplace()));
  } else if (auto rotation = OptionValue(args, i, arg, "--rotate")) {
    check("--rotate", ParseRotation(*rotation, geometry.rotation.emplace()));
  } else if (auto flip = OptionValue(args, i, arg, "--flip")) {
    check("--flip", ParseFlip(*flip, geometry.flip.emplace()));
  } else if (auto resize = OptionValue(args, i, arg, "--resize")) {
    check("--resize", ParseResize(*resize, geometry.resize.emplace()));
  } else if (auto fit = OptionValue(args, i, arg, "--fit")) {
    // fit is not optional, so fit_given is what later lets --fit without --resize be refused.
    check("--fit", ParseFit(*fit, geometry.fit));
    fit_given = true;
  } else {
    // False tells the caller to try the options that follow.
    return false;
  }
  return true;
}

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// True when text is made as a C attribute is, PROGMEM or __attribute__((aligned(4))):
// names, and in parentheses (as deep as need be) names, numbers, strings without
// escapes and commas, with spaces between. Nothing else can comment out or continue the
// rest of the line, start a directive, or make the declaration declare something else.
bool IsCAttribute(std::string_view text) {
  // The number of parentheses still open.
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '(') {
      ++depth;
      ++i;
    } else if (c == ')') {
      if (depth == 0) return false;
      --depth;
      ++i;
    } else if (IsNameStart(c)) {
      while (i < text.size() && IsNameChar(text[i])) ++i;
    } else if (depth == 0) {
      return false;  // a number, a string or a comma is an attribute's argument only
    } else if (c == ',') {
      ++i;
    } else if (IsDigit(c)) {
      while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.')) ++i;  // 4, 0x10, 1.5
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      // A backslash is refused inside a string so that no escaped quote can hide where the string
      // ends.
      if (end == std::string_view::npos || text.substr(i, end - i).find('\\') != std::string_view::npos) return false;
      i = end + 1;
    } else {
      return false;
    }
  }
  // "__attribute__((aligned(4)))": a name, two '(' to depth 2, the name aligned, '(' to depth 3,
  // the number 4, then three ')' back to 0, so it is taken. A '(' left open is refused.
  return depth == 0;
}

// The text --c-attribute puts before a C array's name: anything that cannot end the
// declaration, open or close a block, or start another line, and that is made as an
// attribute is.
std::string CAttributeNamed(const std::string& text) {
  // Empty text, ';', braces, any control character and DEL are refused before the shape is
  // checked.
  const bool bad = text.empty() || std::any_of(text.begin(), text.end(), [](char c) {
    return c == ';' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (bad) {
    throw UsageError("--c-attribute takes the text to put before the array's name, without ';', '{', '}' or a "
                     "line break, not '" + text + "'");
  }
  // Passing the character check is not enough: the text must also have the shape of an attribute.
  if (!IsCAttribute(text)) {
    throw UsageError("--c-attribute takes names and, in parentheses, numbers, strings and commas, as PROGMEM or "
                     "__attribute__((aligned(4))) are made of, not '" + text + "'");
  }
  return text;
}

// Megabytes (of 2^20 bytes) for --memory: from 1 to 1 TiB, in decimal digits.
constexpr std::uint64_t kMegabyte = 1 << 20;
// 2^20 megabytes of 2^20 bytes each is the 1 TiB the comment above names.
constexpr std::uint64_t kMaxMemoryMegabytes = 1 << 20;

std::uint64_t MemoryNamed(const std::string& text) {
  std::uint64_t megabytes = 0;
  // Parsing into an unsigned type refuses a leading '-'; trailing text is refused too.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
  if (ec != std::errc() || end != text.data() + text.size() || megabytes < 1 || megabytes > kMaxMemoryMegabytes) {
    throw UsageError("--memory takes a number of megabytes from 1 to " + std::to_string(kMaxMemoryMegabytes) +
                     ", not '" + text + "'");
  }
  // At most 2^40 bytes, well within 64 bits.
  return megabytes * kMegabyte;
}

// LVGL images: --color-format (--cf), --compress and --lvgl-version, which only the
// LVGL targets take (a colour format other than rgb565 only they, and raw files and C
// headers); and --layout and --invert, which only the panel format mono takes.
struct LvglOptionsGiven {
  // Empty when --cf was not given.
  std::string color_format;  // as given, for the messages
  bool compress = false;
  bool version = false;
  bool layout = false;
  bool invert = false;
  // What was given, so that the checks after the loop can refuse what the target does not take.
  bool threshold = false;
};

std::string LvglTargets() {
  return Listed(NamesWhere([](const FileFormat& f) { return f.lvgl && f.write != nullptr; }, "--to "), ", ", " and ");
}

// A grey level of 0 to 255, in decimal digits only.
int ThresholdNamed(const std::string& text) {
  // Besides the range, more than three characters is refused, so "0128" fails even though it is a
  // grey level.
  int level = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (ec != std::errc() || end != text.data() + text.size() || text.size() > 3 || level < 0 || level > 255) {
    throw UsageError("--threshold takes a grey level from 0 to 255, not '" + text + "'");
  }
  return level;
}

// Takes arg (and its value) when it is one of the LVGL options; false when it is not.
bool TakeLvglOption(std::span<const char* const> args, std::size_t& i, std::string_view arg, FormatSettings& settings,
                    LvglOptionsGiven& given) {
  // Both spellings set the same settings; the message always says --color-format.
  std::optional<std::string> cf = OptionValue(args, i, arg, "--color-format");
  if (!cf) cf = OptionValue(args, i, arg, "--cf");
  if (cf) {
    const std::optional<panel::PanelFormat> format = panel::PanelFormatNamed(LowerCase(*cf));
    if (!format) throw UsageError("--color-format takes " + panel::PanelFormatNames() + ", not '" + *cf + "'");
    settings.panel.format = *format;
    // A panel format with no LVGL counterpart leaves the LVGL colour format at rgb565.
    settings.color_format = panel::InfoOf(*format).lvgl.value_or(lvgl::ColorFormat::rgb565);
    given.color_format = *cf;
    return true;
  }
  if (auto layout = OptionValue(args, i, arg, "--layout")) {
    const std::optional<panel::MonoLayout> named = panel::MonoLayoutNamed(LowerCase(*layout));
    if (!named) throw UsageError("--layout takes rows, rows-lsb or pages, not '" + *layout + "'");
    settings.panel.layout = *named;
    given.layout = true;
    return true;
  }
  if (arg == "--invert") {
    settings.panel.invert = true;
    given.invert = true;
    return true;
  }
  if (auto threshold = OptionValue(args, i, arg, "--threshold")) {
    settings.panel.threshold = ThresholdNamed(*threshold);
    given.threshold = true;
    return true;
  }
  if (auto compress = OptionValue(args, i, arg, "--compress")) {
    const std::optional<lvgl::Compression> compression = lvgl::CompressionNamed(LowerCase(*compress));
    if (!compression) throw UsageError("--compress takes none, rle or lz4, not '" + *compress + "'");
    settings.compression = *compression;
    given.compress = true;
    return true;
  }
  if (auto version = OptionValue(args, i, arg, "--lvgl-version")) {
    if (*version != "8" && *version != "9") throw UsageError("--lvgl-version takes 8 or 9, not '" + *version + "'");
    // The version is compared as typed, with no case folding needed for digits.
    settings.lvgl_version = *version == "8" ? lvgl::LvglVersion::v8 : lvgl::LvglVersion::v9;
    given.version = true;
    return true;
  }
  // False lets the parser go on to its other options.
  return false;
}

std::string PanelTargets() {
  return Listed(NamesWhere([](const FileFormat& f) { return TakesPanelFormat(f); }, "--to "), ", ", " and ");
}

// Refuses the LVGL options that the target does not take, before any file is read.
void CheckLvglOptions(const Conversion& conversion, const LvglOptionsGiven& given) {
  const FormatSettings& settings = conversion.settings;
  const FileFormat& to = *conversion.to;
  // A raw source is read in the colour format given, whatever the target.
  const bool raw_source = conversion.from != nullptr && TakesPanelFormat(*conversion.from);
  // The default rgb565 passes every target.
  if (settings.panel.format != panel::PanelFormat::rgb565 && !raw_source) {
    // A panel-only format for a target that takes none names only the panel targets; an LVGL
    // format for a target that is neither LVGL nor panel names both kinds of target in the next
    // check.
    if (!TakesPanelFormat(to) && !panel::InfoOf(settings.panel.format).lvgl) {
      throw UsageError("--color-format " + given.color_format + " is only for " + PanelTargets());
    }
    if (!to.lvgl && !TakesPanelFormat(to)) {
      const std::string targets = Listed(
          NamesWhere([](const FileFormat& f) { return TakesPanelFormat(f) || f.lvgl; }, "--to "), ", ", " and ");
      throw UsageError("--color-format " + given.color_format + " is only for " + targets);
    }
  }
  if (!to.lvgl) {
    // --compress is refused for targets that are not LVGL.
    if (given.compress) throw UsageError("--compress is only for " + LvglTargets());
  }
  // Version 8 is allowed only for --to lvgl, and Lvgl8Refusal may still turn down its colour
  // format or compression.
  if (settings.lvgl_version == lvgl::LvglVersion::v8) {
    if (to.id != FormatId::Lvgl) throw UsageError("--lvgl-version 8 is only for --to lvgl: the binary images are LVGL 9's");
    const std::string refusal = lvgl::Lvgl8Refusal(settings.color_format, settings.compression);
    if (!refusal.empty()) throw UsageError(refusal);
  } else if (given.version && !to.lvgl) {
    throw UsageError("--lvgl-version is only for " + LvglTargets());
  }
}

// The colour formats that --dither changes: those of RGB565 words and the indexed ones.
bool DitheredColorFormat(lvgl::ColorFormat format) {
  // The indexed formats are the ones with palette entries.
  return format == lvgl::ColorFormat::rgb565 || format == lvgl::ColorFormat::rgb565a8 ||
         lvgl::InfoOf(format).palette_entries > 0;
}

// The options for build systems: --print-outputs, --depfile FILE and the hidden
// --list-values OPTION of the shell's completion. Takes arg (and its value) when it is
// one of them; false when it is not.
bool TakeBuildOption(std::span<const char* const> args, std::size_t& i, std::string_view arg,
                     ConverterCommand& command) {
  if (arg == "--print-outputs") {
    command.options.print_outputs = true;
  } else if (auto depfile = OptionValue(args, i, arg, "--depfile")) {
    // "--depfile=" reaches here with an empty value.
    if (depfile->empty()) throw UsageError("--depfile needs a file name");
    command.options.depfile = *depfile;
  } else if (auto option = OptionValue(args, i, arg, "--list-values")) {
    // The loop goes on after this, so a --to anywhere on the line still narrows the list.
    command.action = Action::ListValues;
    command.listed_option = *option;
  } else {
    return false;
  }
  return true;
}

// An unknown option's usage error, with the option it was most likely meant to be.
[[noreturn]] void ThrowUnknownOption(std::string_view arg) {
  // With no near option found, the message has no suggestion.
  const std::string nearest = NearestOption(arg);
  throw UsageError("unknown option '" + std::string(arg) + "'" + (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
}

}  // namespace

std::uint64_t DefaultMemoryBudget(std::uint64_t machine_bytes) {
  // At most 1024 MiB; an unknown machine size (0) gets that cap. An 8 GiB machine gives a quarter,
  // 2 GiB, capped to 1 GiB; a 2 GiB machine gives 512 MiB.
  constexpr std::uint64_t kMost = 1024 * kMegabyte;
  if (machine_bytes == 0) return kMost;
  return std::min(kMost, machine_bytes / 4);
}

std::uint64_t DefaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when it cannot tell; that counts as an unknown size.
  if (pages <= 0 || page_size <= 0) return DefaultMemoryBudget(0);
  return DefaultMemoryBudget(std::uint64_t(pages) * std::uint64_t(page_size));
}

int UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // When the affinity cannot be read, one worker is used, and at least one in any case.
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return std::max(1, CPU_COUNT(&cpus));
}

ConverterCommand ParseConverterArguments(std::span<const char* const> args) {
  ConverterCommand command;
  Options& options = command.options;
  bool direction_given = false;
  bool byte_order_given = false;
  bool output_given = false;
  bool output_dir_given = false;
  bool preview_given = false;
  bool name_given = false;
  bool fit_given = false;
  bool c_attribute_given = false;
  bool options_ended = false;
  LvglOptionsGiven lvgl_given;
  // Defaults are set before the loop, so -j and --memory replace them.
  options.jobs = UsableCpus();
  options.memory = DefaultMemoryBudget();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and everything after "--" are inputs, not options.
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      options.inputs.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      // Help returns at once and skips every later check, but an argument before it that is bad
      // has already thrown.
      command.action = Action::ShowHelp;
      return command;
    } else if (arg == "--version") {
      command.action = Action::ShowVersion;
      return command;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      options.jobs = JobsNamed(std::string(arg.substr(2)));
    } else if (auto jobs = OptionValue(args, i, arg, "-j")) {
      options.jobs = JobsNamed(*jobs);
    } else if (auto jobs_long = OptionValue(args, i, arg, "--jobs")) {
      options.jobs = JobsNamed(*jobs_long);
    } else if (auto memory = OptionValue(args, i, arg, "--memory")) {
      options.memory = MemoryNamed(*memory);
    } else if (arg == "-f" || arg == "--force") {
      options.force = true;
    } else if (auto name = OptionValue(args, i, arg, "--name")) {
      options.c_name = *name;
      name_given = true;
    } else if (TakeLvglOption(args, i, arg, options.conversion.settings, lvgl_given)) {
    } else if (arg == "--dither") {
      options.conversion.settings.dither = true;
    } else if (auto to = OptionValue(args, i, arg, "--to")) {
      // The last --to wins; direction_given records that there was one.
      options.conversion.to = &TargetNamed(*to);
      direction_given = true;
    } else if (auto from = OptionValue(args, i, arg, "--from")) {
      options.conversion.from = &SourceNamed(*from);
    } else if (auto width = OptionValue(args, i, arg, "--width")) {
      options.conversion.settings.width = WidthNamed(*width);
    } else if (auto background = OptionValue(args, i, arg, "--background")) {
      options.conversion.settings.background = ColourNamed(*background);
    } else if (auto order = OptionValue(args, i, arg, "--byte-order")) {
      options.conversion.settings.order = ByteOrderNamed(*order);
      byte_order_given = true;
    } else if (auto out = OptionValue(args, i, arg, "-o")) {
      options.output = *out;
      output_given = true;
    } else if (auto out_long = OptionValue(args, i, arg, "--output")) {
      options.output = *out_long;
      output_given = true;
    } else if (auto preview = OptionValue(args, i, arg, "--preview")) {
      options.preview = *preview;
      preview_given = true;
    } else if (auto dir = OptionValue(args, i, arg, "--output-dir")) {
      options.output_dir = *dir;
      output_dir_given = true;
    } else if (auto attribute = OptionValue(args, i, arg, "--c-attribute")) {
      options.conversion.settings.c_attribute = CAttributeNamed(*attribute);
      c_attribute_given = true;
    } else if (GeometryOption(args, i, arg, options.conversion.geometry, fit_given)) {
      // read into the run's geometry
    } else if (TakeBuildOption(args, i, arg, command)) {
    } else {
      ThrowUnknownOption(arg);
    }
  }
  // --list-values needs neither --to nor inputs: it returns before all of the checks below.
  if (command.action == Action::ListValues) {
    if (direction_given) command.listed_for = options.conversion.to;
    return command;
  }
  if (!direction_given) throw UsageError("say which format to write: --to " + NamesOf(false));
  Conversion& conversion = options.conversion;
  // A named-only source that takes a width cannot be read without one.
  if (conversion.from != nullptr && conversion.from->named_only && conversion.from->takes_width &&
      conversion.settings.width == 0) {
    throw UsageError("--from " + std::string(conversion.from->name) + " needs --width: its files hold no size");
  }
  // An ANI file holds no width either: rows of 128 words unless --width says otherwise.
  if (conversion.settings.width != 0 && (conversion.from == nullptr || !conversion.from->takes_width)) {
    throw UsageError("--width is only for --from rgb565, --from raw and --from ani");
  }
  // A byte order is refused only when neither the target nor the source takes one.
  if (byte_order_given && !conversion.to->byte_order && (conversion.from == nullptr || !conversion.from->byte_order)) {
    throw UsageError("--byte-order is only for " + ByteOrderFormats());
  }
  // BMP and PNG files hold 24-bit colour: nothing is reduced to RGB565 on the way there.
  const FormatId to = conversion.to->id;
  // --dither is taken by the RGB565 targets and the LVGL ones; which LVGL colour formats it suits
  // is checked further on.
  if (conversion.settings.dither && !conversion.to->rgb565 && !conversion.to->lvgl) {
    throw UsageError("--dither is for the RGB565 targets (" + DitherFormats() + "), not --to " +
                     std::string(conversion.to->name));
  }
  if (fit_given && !conversion.geometry.resize) throw UsageError("--fit is only for --resize");
  // The LVGL checks need the final target and source, so they wait until after the loop.
  CheckLvglOptions(conversion, lvgl_given);
  // The panel formats' own options; a byte order that a raw source takes is its own.
  const bool panel_target = TakesPanelFormat(*conversion.to);
  const bool raw_source = conversion.from != nullptr && TakesPanelFormat(*conversion.from);
  if (lvgl_given.threshold && !panel_target) {
    throw UsageError("--threshold is only for --color-format mono of " + PanelTargets());
  }
  // The flags are: --layout given, --invert given, --dither to a panel target, a byte order that
  // falls to the panel (a raw source, or a panel target whose source takes no byte order of its
  // own), and --threshold given.
  const std::string panel_refusal = panel::Refusal(
      conversion.settings.panel,
      {lvgl_given.layout, lvgl_given.invert, panel_target && conversion.settings.dither,
       byte_order_given && (raw_source || (panel_target && (conversion.from == nullptr || !conversion.from->byte_order))),
       lvgl_given.threshold},
      PanelTargets());
  if (!panel_refusal.empty()) throw UsageError(panel_refusal);
  // With an LVGL target, --dither suits only the rgb565 words and the indexed formats.
  if (conversion.settings.dither && conversion.to->lvgl && !DitheredColorFormat(conversion.settings.color_format)) {
    throw UsageError("--dither is for the colour formats rgb565, rgb565a8 and i1 to i8, not --color-format " +
                     lvgl_given.color_format);
  }
  // "-o=" or "--output-dir=" gets here with an empty value.
  if (output_given && options.output.empty()) throw UsageError("-o needs a file name");
  if (output_dir_given && options.output_dir.empty()) throw UsageError("--output-dir needs a folder name");
  if (options.inputs.empty()) throw UsageError("no FILE or DIR to convert");
  if (!options.output.empty() && !options.output_dir.empty()) {
    throw UsageError("-o and --output-dir cannot be used together");
  }
  // --to c with several sources and -o NAME.h: one header holds them all.
  options.one_header = to == FormatId::CHeader && options.inputs.size() > 1 && !options.output.empty() &&
                       options.output != kStandardOutput;
  // The ending is checked in any letter case, so "ICONS.H" is taken.
  if (options.one_header && !LowerCase(options.output).ends_with(".h")) {
    throw UsageError("-o with several input FILEs names the header that holds them all, ending in .h, not '" +
                     options.output + "'");
  }
  // Otherwise -o needs exactly one input.
  if (!options.output.empty() && options.inputs.size() != 1 && !options.one_header) {
    throw UsageError("-o names the output of one input FILE");
  }
  if (name_given) {
    if (to != FormatId::CHeader && to != FormatId::Lvgl) throw UsageError("--name is only for --to c and --to lvgl");
    // One name can only name one array, except as the table's name in one header.
    if (options.inputs.size() != 1 && !options.one_header) throw UsageError("--name names the array of one input FILE");
    const bool lvgl = to == FormatId::Lvgl;
    // LVGL adds its own reserved names to those of C, C++ and their headers.
    const std::string refusal = CNameRefusal(options.c_name, lvgl ? CNameUse::lvgl : CNameUse::header);
    if (!refusal.empty()) {
      throw UsageError(std::string("--name takes a C identifier that C, C++") +
                       (lvgl ? ", their standard headers and LVGL" : " and their standard headers") + " leave free, not '" +
                       options.c_name + "': " + refusal);
    }
  }
  if (c_attribute_given && to != FormatId::CHeader) throw UsageError("--c-attribute is only for --to c");
  if (preview_given) {
    if (options.preview.empty()) throw UsageError("--preview needs a file name");
    if (options.preview == kStandardOutput) throw UsageError("--preview names a PNG file to write, not standard output");
    if (options.inputs.size() != 1) throw UsageError("--preview shows the output of one input FILE");
    // The two are compared as strings only.
    if (options.preview == options.output) throw UsageError("--preview and -o name one file: '" + options.preview + "'");
  }
  // Standard output carries the output alone.
  if (options.output == kStandardOutput) options.quiet = true;
  return command;
}

std::string ConverterHelpText() {
  // The targets written through the store and the others get separate usage lines, each joined
  // with "|".
  const std::string store_targets =
      Listed(NamesWhere([](const FileFormat& f) { return f.through_store && f.write != nullptr; }), "|", "|");
  const std::string other_targets =
      Listed(NamesWhere([](const FileFormat& f) { return !f.through_store && f.write != nullptr; }), "|", "|");
  const std::string sources = Listed(NamesWhere([](const FileFormat& f) { return f.read != nullptr; }), ", ", " or ");
  // KnownOptions reads the options back from this text: an option counts only when it begins a
  // line within the first six columns, before a run of two spaces. A hand-written line must keep
  // that shape, and lines continued in the 26th column give no option.
  return "Usage: kelvane-convert --to " + store_targets + " [OPTION]... FILE|DIR...\n"
         "  or:  kelvane-convert --to " + other_targets + " [OPTION]... FILE|DIR...\n"
         "Converts BMP files to ANI picture files (--to ani), or ANI picture files to BMP\n"
         "files (--to bmp), as the window's \"Save All\" buttons do; and pictures to the\n"
         "forms firmware takes: raw RGB565 words (--to rgb565, \".raw\") or a C header\n"
         "(--to c, \".h\"), at the picture's full size; and 8-bit RGB PNG files (--to png).\n"
         "Raw files (--to raw, \".raw\") and C headers hold any colour format that --cf\n"
         "names; --to rgb565 is --to raw --cf rgb565.\n"
         "LVGL images: a C source declaring an LVGL image (--to lvgl, \".c\") or LVGL 9's\n"
         "binary image (--to lvgl-bin, \".bin\", read back with --from lvgl-bin).\n"
         "\n"
         "Each FILE is written beside it under the same name with the target's extension.\n"
         "Its first bytes say what it is, whatever its name: PNG, JPEG, GIF (its first\n"
         "frame), WebP, or \"BM\" for BMP. ANI files have no mark: any other file is read\n"
         "as ANI, 128 pixels a row, when its name ends in \".ani\" (any letter case), and\n"
         "fails as no picture otherwise (--to bmp reads a BMP named \".ani\" as ANI too,\n"
         "as the window does). --from names the source format instead (the names of\n"
         "formats and byte orders in any letter case). An ANI file holds at most the\n"
         "top-left 255 x 255 pixels, as the window keeps them. A DIR converts the files in\n"
         "it whose extension is the source format's (\".bmp\" for --to ani, \".ani\" for\n"
         "--to bmp, those of all formats read for the other targets, that of --from if\n"
         "given; any letter case) as the window lists them: hidden files (a leading dot)\n"
         "left out, in name order ignoring letter case, without going into subfolders.\n"
         "\n"
         "A photo is turned as its camera's orientation says, then --crop, --rotate,\n"
         "--flip and --resize apply in that order, before an ANI file's corner is kept.\n"
         "\n"
         "  --to " + NamesOf(false, "|") + "\n"
         "                         the format to write\n" +
         OptionLines("  --from FORMAT", "the format to read, whatever the files hold: " + sources) +
         "      --background RRGGBB\n"
         "                         what transparent pixels show (default 000000)\n"
         "      --width W          the width of raw sources (for --from rgb565 and --from\n"
         "                         raw), or of ANI sources (--from ani; default 128)\n"
         "      --byte-order little|big\n"
         "                         of raw RGB565 files and C headers (default little; big\n"
         "                         puts each word's high byte first, as SPI displays\n"
         "                         take it; also --cf bgr565)\n"
         "                         swapped is big: each word's bytes swapped (endianness)\n" +
         OptionLines("      --dither",
                     "Floyd-Steinberg dithering to RGB565 instead of cutting off the low bits (" +
                         DitherFormats() + "; and LVGL images of rgb565, rgb565a8, and over the palette of i1 to i8; "
                         "--cf bgr565, rgb332 and mono of --to raw and --to c)") +
         OptionLines("      --crop X,Y,W,H", "keep the W x H pixels whose top-left corner is X,Y") +
         "      --rotate 90|180|270\n" + OptionLines("", "turn the picture clockwise") +
         OptionLines("      --flip h|v", "mirror it left to right (h) or top to bottom (v)") +
         "      --resize WxH|Wx|xH\n" + OptionLines("", "resize it (Lanczos-3); Wx or xH keeps its aspect ratio") +
         "      --fit contain|cover|fill\n" +
         OptionLines("",
                     "how --resize WxH meets another shape: all of the picture centred on --background "
                     "(default), the size filled and the sides that stick out cut, or stretched") +
         OptionLines("      --no-auto-orient",
                     "keep a JPEG, PNG or WebP picture's stored rows instead of turning them as the "
                     "camera's EXIF orientation says") +
         "      --color-format CF, --cf CF\n" +
         OptionLines("",
                     "the colour format of LVGL images (" + LvglTargets() + "), raw files and C headers (" +
                         PanelTargets() + "): " + lvgl::ColorFormatNames() + " (default rgb565); and for " +
                         PanelTargets() + " also " + panel::NonLvglFormatNames() +
                         " (mono: 1 bit a pixel, 1 for a light one, grey 128 or more, or dithered to black "
                         "and white with --dither; transparent pixels over --background). An indexed "
                         "format (i1 to i8) writes its palette, then the indices. With --from raw, the "
                         "colour format of the raw sources too, read with --layout, --invert and "
                         "--byte-order (a8 as black of its opacity)") +
         "      --layout rows|rows-lsb|pages\n" +
         OptionLines("",
                     "how mono lays its bits: rows from the top, each from a byte's most significant bit "
                     "and padded to a byte (default; Adafruit GFX drawBitmap), the same from the least "
                     "significant bit (XBM, u8g2), or pages of 8 rows, a byte a column, the top row in "
                     "the least significant bit (SSD1306, SH1106)") +
         OptionLines("      --invert", "mono: 1 for a dark pixel instead of a light one") +
         OptionLines("      --threshold N",
                     "mono: a pixel is light when its grey is N or more (0 to 255, default 128; not with "
                     "--dither, which diffuses the error instead)") +
         "      --compress none|rle|lz4\n"
         "                         compress an LVGL image's data (default none)\n"
         "      --lvgl-version 8|9 the LVGL version of --to lvgl's image (default 9)\n" +
         "  -o, --output PATH      write the output of the one input FILE to PATH (- for\n"
         "                         standard output); with --to c and several FILEs, a\n"
         "                         PATH ending in .h is one header holding them all: an\n"
         "                         array per picture, named after its FILE, and a table\n"
         "      --output-dir DIR   write every output into DIR, made if need be\n" +
         OptionLines("      --preview FILE.png",
                     "also write FILE.png, the picture the output shows as its format's readers read "
                     "its bytes back (a display's view: colours cut to the format, mono's bits, a palette); "
                     "one input FILE only") +
         ""
         "  -f, --force            let outputs replace pictures and headers too\n"
         "      --name NAME        the array's name in the header of the one input FILE\n"
         "                         (--to c), or the image's in its C source (--to lvgl);\n"
         "                         in one header of several FILEs, its table's\n" +
         OptionLines("",
                     "a name made from a file name: its letters and digits, single _ inside; img_ before a leading "
                     "digit or a name C, C++, a standard header or LVGL has") +
         OptionLines("      --c-attribute TEXT",
                     "put TEXT before the array's name (--to c): PROGMEM, __attribute__((aligned(4))), "
                     "a section") +
         "  -j, --jobs N           convert N files at once (default: one per CPU this run\n"
         "                         may use; -j 1 converts them one after the other)\n"
         "      --memory MB        let the pictures of the files converted at once take at\n"
         "                         most MB megabytes together (default: a quarter of the\n"
         "                         memory, at most 1024), with every copy a conversion\n"
         "                         makes of them; a file that would go over waits for\n"
         "                         others to finish, one larger than that runs alone, and\n"
         "                         one that would take over 4 times MB is refused\n"
         "  -q, --quiet            print no line per converted file\n" +
         OptionLines("      --print-outputs",
                     "print the files the run would write, one a line, in order, and write nothing") +
         OptionLines("      --depfile FILE",
                     "once every file has converted, write FILE, a Make rule naming the outputs and "
                     "their sources (Make, Ninja, CMake's DEPFILE)") +
         "  -h, --help             show this help and exit\n"
         "      --version          show the version and exit\n"
         "\n"
         "An output file is written whole or not at all, through a symbolic link to the\n"
         "file it leads to. Existing pictures (BMP, PNG, JPEG, GIF, WebP) and headers are\n"
         "only replaced with --force, except the PNG files and headers Kelvane wrote; so\n"
         "are C sources Kelvane did not write and, for --to lvgl-bin, \".bin\" files that are\n"
         "no LVGL image. An output that would be its own input is skipped with a warning.\n"
         "Failures are reported on standard error and the other files are still converted.\n"
         "Lines and messages come in the order of the files, however many are converted at\n"
         "once.\n"
         "\n"
         "Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.\n"
         "\n"
         "Examples:\n"
         "  kelvane-convert --to ani --output-dir lcd/ pictures/\n"
         "  kelvane-convert --to rgb565 --byte-order big splash.bmp      # splash.raw\n"
         "  kelvane-convert --to c --byte-order big logo.bmp             # logo.h\n"
         "  kelvane-convert --to c -o icons.h home.png back.png           # icons.h\n"
         "  kelvane-convert --to bmp --from rgb565 --width 320 splash.raw\n"
         "  kelvane-convert --to png --from raw --cf mono --layout pages --width 128 logo.raw\n"
         "  kelvane-convert --to c --cf i4 --preview logo-shown.png logo.png\n"
         "  kelvane-convert --to rgb565 --dither photo.bmp\n"
         "  kelvane-convert --to ani --background FFFFFF icon.png\n"
         "  kelvane-convert --to png logo.ani                             # logo.png\n"
         "  kelvane-convert --to rgb565 --rotate 90 --resize 240x320 photo.jpg\n"
         "  kelvane-convert --to c --cf mono --layout pages --resize 128x64 logo.png\n"
         "  kelvane-convert --to lvgl --cf rgb565a8 icon.png              # icon.c\n"
         "  kelvane-convert --to lvgl-bin --compress lz4 photo.jpg        # photo.bin\n";
}

// KELVANE_VERSION must be a string literal for the concatenation to compile.
std::string ConverterVersionText() { return "kelvane-convert (Kelvane) " KELVANE_VERSION "\n"; }

}  // namespace kelvane
