#include "directory_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include "errors.h"
#include "word_file.h"

namespace kelvane {

namespace {

// File systems that hold the kernel's own state, not anybody's files.
constexpr std::string_view kPseudoFileSystems[] = {
    "proc",     "sysfs",     "devtmpfs", "devpts",  "cgroup",   "cgroup2",  "securityfs",
    "pstore",   "debugfs",   "tracefs",  "mqueue",  "hugetlbfs", "configfs", "fusectl",
    "bpf",      "binfmt_misc", "autofs", "efivarfs", "nsfs",    "rpc_pipefs", "selinuxfs"};

// Where those usually live; anything mounted below them belongs to the system too.
constexpr std::string_view kSystemTrees[] = {"/proc", "/sys", "/dev"};

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Wildcard matching of one pattern, without brackets or escapes, as the classic file
// dialogs do it. Iterative, with one saved position for the last "*".
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Ignoring the case of ASCII letters, then by bytes, so that "a" and "A" keep one order.
bool ListedBefore(std::string_view a, std::string_view b) {
  const auto folded_less = [](char x, char y) {
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded_less)) return false;
  return a < b;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// What name in the folder open as dir_fd stands for, and which file it is; false when it
// has gone since the folder was read.
bool KindOf(int dir_fd, const char* name, EntryKind& kind, std::optional<FileId>& id) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, 0) == 0) {
    kind = S_ISREG(st.st_mode) ? EntryKind::File : S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Special;
    id = FileId::Of(st);
    return true;
  }
  // The name is there but cannot be followed: a dangling link, a loop of links, a link
  // through a folder that may not be searched. Only a name that has gone is left out.
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return false;
  kind = EntryKind::Unresolved;
  return true;
}

std::vector<std::string> NamesOfKind(const std::string& dir, std::string_view mask, EntryKind kind) {
  std::error_code ec;
  std::vector<std::string> names;
  for (FolderEntry& entry : ListFolder(dir, mask, ec)) {
    if (entry.kind == kind) names.push_back(std::move(entry.name));
  }
  return names;
}

// The kernel writes space, tab, newline and backslash in mount points as "\ooo".
std::string UnescapeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const auto octal = [](char c) { return c >= '0' && c <= '7'; };
      if (octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
        out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsBelow(std::string_view path, std::string_view tree) {
  if (tree == "/") return true;
  return path.substr(0, tree.size()) == tree && (path.size() == tree.size() || path[tree.size()] == '/');
}

}  // namespace

void ChangeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return;
  // As for a file being created: a missing folder on the path is "Invalid filename".
  throw InOutError(OpenErrorCode(errno, path, true));
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw InOutError(errno);
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  while (true) {
    const auto end = mask.find(';');
    const std::string_view pattern = mask.substr(0, end);
    if (!pattern.empty()) {
      if (MatchesPattern(name, pattern)) return true;
      // "*.*" and "name.*" also take names without any dot.
      if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
          name.find('.') == std::string_view::npos && MatchesPattern(name, pattern.substr(0, pattern.size() - 2))) {
        return true;
      }
    }
    if (end == std::string_view::npos) return false;
    mask.remove_prefix(end + 1);
  }
}

void SortNames(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), ListedBefore); }

std::vector<FolderEntry> ListFolder(const std::string& dir, std::string_view mask, std::error_code& ec) {
  ec.clear();
  std::vector<FolderEntry> entries;
  DirHandle handle(::opendir(dir.c_str()));
  if (!handle) {
    ec.assign(errno, std::system_category());
    return entries;
  }
  const int dir_fd = ::dirfd(handle.get());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(handle.get());
    if (entry == nullptr) {
      if (errno != 0) ec.assign(errno, std::system_category());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() == '.' || !MatchesMask(name, mask)) continue;
    EntryKind kind{};
    std::optional<FileId> id;
    if (KindOf(dir_fd, entry->d_name, kind, id)) entries.push_back({std::string(name), kind, id});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return ListedBefore(a.name, b.name); });
  return entries;
}

std::vector<std::string> ListFiles(const std::string& dir, std::string_view mask) {
  return NamesOfKind(dir, mask, EntryKind::File);
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
  return NamesOfKind(dir, "*", EntryKind::Folder);
}

std::vector<std::string> PathLevels(const std::string& dir) {
  std::vector<std::string> levels = {"/"};
  std::size_t pos = 1;
  while (pos < dir.size()) {
    auto next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    if (next > pos) levels.push_back(dir.substr(0, next));
    pos = next + 1;
  }
  return levels;
}

std::vector<std::string> ParseMounts(std::string_view table) {
  std::vector<std::string> volumes = {"/"};
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mount_point, type;
    if (!(fields >> device >> mount_point >> type)) continue;
    const std::string path = UnescapeMountField(mount_point);
    if (path.empty() || path.front() != '/') continue;
    const auto is = [&type](std::string_view pseudo) { return type == pseudo; };
    const auto below = [&path](std::string_view tree) { return IsBelow(path, tree); };
    if (std::any_of(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems), is)) continue;
    if (std::any_of(std::begin(kSystemTrees), std::end(kSystemTrees), below)) continue;
    if (std::find(volumes.begin(), volumes.end(), path) == volumes.end()) volumes.push_back(path);
  }
  std::sort(volumes.begin() + 1, volumes.end());
  return volumes;
}

std::vector<std::string> MountedVolumes() {
  std::ifstream in("/proc/self/mounts", std::ios::binary);
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> volumes = ParseMounts(table);
  // A file can be mounted over another file; only directories are volumes here.
  std::erase_if(volumes, [](const std::string& path) {
    struct stat st {};
    return path != "/" && (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode));
  });
  return volumes;
}

std::string VolumeOf(const std::string& dir, const std::vector<std::string>& volumes) {
  std::string best = "/";
  for (const std::string& volume : volumes) {
    if (IsBelow(dir, volume) && volume.size() > best.size()) best = volume;
  }
  return best;
}

}  // namespace kelvane
