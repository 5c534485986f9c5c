#include "option_values.h"

#include <algorithm>
#include <sstream>

#include "compression.h"
#include "options.h"
#include "panel_formats.h"

namespace kelvane {

namespace {

// The options on one line of the help: the words before its description that begin with
// a dash ("  -o, --output PATH      write ..." gives -o and --output). The description
// starts after a run of two spaces, or, on a line too long for that, after the option's
// value; a line that is only a description ("                         the format...")
// gives nothing.
void OptionsOnHelpLine(const std::string& line, std::vector<std::string>& options) {
  const std::size_t start = line.find_first_not_of(' ');
  // Options stand a few columns in; a description carried onto more lines stands in
  // the 26th column, whatever its first word.
  constexpr std::size_t kOptionIndent = 6;
  if (start == std::string::npos || start == 0 || start > kOptionIndent || line[start] != '-') return;
  const std::size_t description = line.find("  ", start);
  std::istringstream words(line.substr(start, description == std::string::npos ? std::string::npos : description - start));
  for (std::string word; words >> word;) {
    const bool option = word.size() >= 2 && word[0] == '-' && ((word[1] >= 'a' && word[1] <= 'z') || word[1] == '-');
    if (option) {
      word = word.substr(0, word.find_first_of(",=|"));
      if (std::find(options.begin(), options.end(), word) == options.end()) options.push_back(word);
    } else if (!word.ends_with(",")) {
      break;  // the option's value ("PATH"); after "CF," another spelling follows
    }
  }
}

// How many single letters to insert, remove, replace or swap with their neighbour to
// turn a into b (the optimal string alignment distance).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::vector<std::string> Named(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

}  // namespace

std::vector<std::string> KnownOptions() {
  std::vector<std::string> options;
  std::istringstream help(ConverterHelpText());
  for (std::string line; std::getline(help, line);) OptionsOnHelpLine(line, options);
  return options;
}

std::string NearestOption(std::string_view arg) {
  const std::string_view given = arg.substr(0, arg.find('='));
  // A letter off, or two in a longer name: "--to" for "--too". Of the five one-letter
  // options one letter away from "-x", none is the nearest.
  const std::size_t letters = given.size() - std::min(given.find_first_not_of('-'), given.size());
  std::size_t best = std::min<std::size_t>(2, std::max<std::size_t>(1, letters / 3)) + 1;
  std::vector<std::string> nearest;
  std::vector<std::string> begun;  // the options that given begins, as an abbreviation
  for (const std::string& option : KnownOptions()) {
    if (given.size() > 3 && option.starts_with(given)) begun.push_back(option);
    const std::size_t distance = EditDistance(given, option);
    if (distance < best) {
      best = distance;
      nearest = {option};
    } else if (distance == best) {
      nearest.push_back(option);
    }
  }
  if (nearest.size() == 1) return nearest.front();
  if (nearest.empty() && begun.size() == 1) return begun.front();
  return "";
}

std::vector<std::string> OptionValues(std::string_view option, const FileFormat* target) {
  std::vector<std::string> values;
  if (option == "--to" || option == "--from") {
    for (const FileFormat& format : FileFormats()) {
      if (option == "--to" ? format.write != nullptr : format.read != nullptr) values.emplace_back(format.name);
    }
  } else if (option == "--cf" || option == "--color-format") {
    // Raw files and C headers take every panel format, LVGL images LVGL's.
    const bool all = target == nullptr || TakesPanelFormat(*target);
    if (!all && !target->lvgl) return values;
    for (const panel::PanelFormatInfo& format : panel::AllPanelFormats()) {
      if (all || format.lvgl) values.emplace_back(format.name);
    }
  } else if (option == "--layout") {
    for (panel::MonoLayout layout : {panel::MonoLayout::rows, panel::MonoLayout::rows_lsb, panel::MonoLayout::pages}) {
      values.emplace_back(panel::NameOf(layout));
    }
  } else if (option == "--compress") {
    for (lvgl::Compression compression : {lvgl::Compression::none, lvgl::Compression::rle, lvgl::Compression::lz4}) {
      values.emplace_back(lvgl::NameOf(compression));
    }
  } else if (option == "--byte-order") {
    values = Named({"little", "big"});
  } else if (option == "--fit") {
    values = Named({"contain", "cover", "fill"});
  } else if (option == "--rotate") {
    values = Named({"90", "180", "270"});
  } else if (option == "--flip") {
    values = Named({"h", "v"});
  } else if (option == "--lvgl-version") {
    values = Named({"8", "9"});
  } else if (option == "options") {
    values = KnownOptions();
  } else {
    throw UsageError("--list-values takes options, --to, --from, --cf, --layout, --compress, --byte-order, --fit, "
                     "--rotate, --flip or --lvgl-version, not '" + std::string(option) + "'");
  }
  return values;
}

}  // namespace kelvane
