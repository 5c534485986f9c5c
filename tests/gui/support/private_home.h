#pragma once
// A home of the test program's own. Qt keeps things for the user: its file dialog
// writes the folders it visited into QtProject.conf under the configuration folder. A
// PrivateHome points HOME and the XDG folders (configuration, data, cache, state,
// runtime) into a fresh temporary folder while it lives, and removes that folder at the
// end, so that a test run leaves the real home as it was. Made before the application
// object, which reads them.

#include <string>

namespace kelvane::test {

class PrivateHome {
 public:
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kelvane::test
