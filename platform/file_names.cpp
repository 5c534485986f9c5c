/*
 * Splits and builds path strings by scanning only for "/" and "." bytes, and wraps stat for the
 * folder test.
 */
#include "file_names.h"

#include <sys/stat.h>

#include <algorithm>

namespace kelvane {

namespace {
std::string_view::size_type ExtensionStart(std::string_view name) {
  // The last of either byte decides: in "dir.d/file" it is "/", so there is no extension; in
  // "a.tar.gz" it is the final dot, giving ".gz".
  const auto pos = name.find_last_of("./");
  if (pos == std::string_view::npos || name[pos] != '.') return std::string_view::npos;
  return pos;
}
}  // namespace

std::string ExtractFileExt(std::string_view path) {
  const auto pos = ExtensionStart(path);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(pos));
}

std::string ExtractFileName(std::string_view path) {
  const auto pos = path.rfind('/');
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const auto pos = path.rfind('/');
  if (pos == std::string_view::npos) return ".";
  // A path whose only "/" leads, such as "/usr", has the root as its directory.
  if (pos == 0) return "/";
  return std::string(path.substr(0, pos));
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  const auto pos = ExtensionStart(name);
  // "x.txt" with ".bmp" gives "x.bmp", and so does "x" with ".bmp".
  std::string result(pos == std::string_view::npos ? name : name.substr(0, pos));
  result += ext;
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return result;
}

std::vector<FilterEntry> SplitFilter(std::string_view filter) {
  std::vector<std::string> parts;
  // Running while pos is at most the size keeps a trailing empty part; the loop ends once bar
  // reaches the size and pos passes it.
  for (std::size_t pos = 0; pos <= filter.size();) {
    const auto bar = std::min(filter.find('|', pos), filter.size());
    parts.emplace_back(filter.substr(pos, bar - pos));
    pos = bar + 1;
  }
  std::vector<FilterEntry> entries;
  // Parts are paired in order; an odd last part, such as a caption without its mask, is dropped,
  // and an empty filter gives no entries.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '/') result += '/';
  result += name;
  return result;
}

}  // namespace kelvane
