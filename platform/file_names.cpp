#include "file_names.h"

namespace kelvane {

namespace {
std::string_view::size_type ExtensionStart(std::string_view name) {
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
  if (pos == 0) return "/";
  return std::string(path.substr(0, pos));
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  const auto pos = ExtensionStart(name);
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

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '/') result += '/';
  result += name;
  return result;
}

}  // namespace kelvane
