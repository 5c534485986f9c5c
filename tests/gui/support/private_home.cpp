#include "private_home.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kelvane::test {

namespace {

// The variables, and the folder each gets inside the private home.
constexpr const char* kFolders[][2] = {
    {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"}, {"XDG_CACHE_HOME", ".cache"},
    {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", "runtime"}};

}  // namespace

PrivateHome::PrivateHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-home-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("kelvane tests: cannot make a private home");
    std::exit(1);
  }
  path_ = pattern;
  ::setenv("HOME", path_.c_str(), 1);
  for (const auto& [variable, folder] : kFolders) {
    const std::string dir = path_ + "/" + folder;
    std::filesystem::create_directories(dir);
    // Qt takes a runtime folder only when nobody else may enter it.
    ::chmod(dir.c_str(), 0700);
    ::setenv(variable, dir.c_str(), 1);
  }
}

PrivateHome::~PrivateHome() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kelvane::test
