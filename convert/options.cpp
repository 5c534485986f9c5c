#include "options.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace kelvane {

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; advances i past it.
std::optional<std::string> OptionValue(std::span<const char* const> args, std::size_t& i,
                                       std::string_view arg, std::string_view name) {
  if (arg == name) {
    if (i + 1 >= args.size()) throw UsageError("option " + std::string(name) + " needs a value");
    return std::string(args[++i]);
  }
  if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
      arg[name.size()] == '=') {
    return std::string(arg.substr(name.size() + 1));
  }
  return std::nullopt;
}

Direction DirectionNamed(const std::string& format) {
  if (format == "ani") return Direction::BmpToAni;
  if (format == "bmp") return Direction::AniToBmp;
  throw UsageError("--to takes ani or bmp, not '" + format + "'");
}

// Beyond this many workers a run only waits on its disk and its memory.
constexpr int kMaxJobs = 256;

int JobsNamed(const std::string& text) {
  int jobs = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (ec != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs) {
    throw UsageError("-j takes a number of files to convert at once from 1 to " + std::to_string(kMaxJobs) +
                     ", not '" + text + "'");
  }
  return jobs;
}

}  // namespace

int UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return std::max(1, CPU_COUNT(&cpus));
}

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine command;
  Options& options = command.options;
  bool direction_given = false;
  bool output_given = false;
  bool output_dir_given = false;
  bool options_ended = false;
  options.jobs = UsableCpus();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      options.inputs.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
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
    } else if (auto to = OptionValue(args, i, arg, "--to")) {
      options.direction = DirectionNamed(*to);
      direction_given = true;
    } else if (auto out = OptionValue(args, i, arg, "-o")) {
      options.output = *out;
      output_given = true;
    } else if (auto out_long = OptionValue(args, i, arg, "--output")) {
      options.output = *out_long;
      output_given = true;
    } else if (auto dir = OptionValue(args, i, arg, "--output-dir")) {
      options.output_dir = *dir;
      output_dir_given = true;
    } else {
      throw UsageError("unknown option '" + std::string(arg) + "'");
    }
  }
  if (!direction_given) throw UsageError("say which format to write: --to ani or --to bmp");
  if (output_given && options.output.empty()) throw UsageError("-o needs a file name");
  if (output_dir_given && options.output_dir.empty()) throw UsageError("--output-dir needs a folder name");
  if (options.inputs.empty()) throw UsageError("no FILE or DIR to convert");
  if (!options.output.empty() && !options.output_dir.empty()) {
    throw UsageError("-o and --output-dir cannot be used together");
  }
  if (!options.output.empty() && options.inputs.size() != 1) {
    throw UsageError("-o names the output of one input FILE");
  }
  return command;
}

std::string HelpText() {
  return "Usage: kelvane-convert --to ani|bmp [OPTION]... FILE|DIR...\n"
         "Converts BMP files to ANI picture files (--to ani), or ANI picture files to BMP\n"
         "files (--to bmp), as the window's \"Save All\" buttons do.\n"
         "\n"
         "Each FILE is read as the source format whatever its extension, and written beside\n"
         "it under the same name with the extension \".ani\" or \".bmp\". A DIR converts the\n"
         "files in it whose extension is the source format's (\".bmp\" for --to ani, \".ani\"\n"
         "for --to bmp, any letter case) as the window lists them: hidden files (a leading\n"
         "dot) left out, in name order ignoring letter case, without going into subfolders.\n"
         "\n"
         "  --to ani|bmp          the format to write\n"
         "  -o, --output PATH     write the output of the one input FILE to PATH\n"
         "      --output-dir DIR  write every output into DIR\n"
         "  -j, --jobs N          convert N files at once (default: one per CPU this run\n"
         "                        may use; -j 1 converts them one after the other)\n"
         "  -q, --quiet           print no line per converted file\n"
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "An output file is written whole or not at all; an existing one is replaced. An\n"
         "output that would be its own input is skipped with a warning. Failures are\n"
         "reported on standard error and the other files are still converted. Lines and\n"
         "messages come in the order of the files, however many are converted at once.\n"
         "\n"
         "Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.\n"
         "\n"
         "Example: kelvane-convert --to ani --output-dir lcd/ pictures/\n";
}

std::string VersionText() { return "kelvane-convert (Kelvane) " KELVANE_VERSION "\n"; }

}  // namespace kelvane
