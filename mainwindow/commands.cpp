#include "commands.h"

#include <filesystem>

#include "application.h"
#include "file_list_box.h"
#include "file_names.h"
#include "save_dialog.h"

namespace kelvane {

namespace {

// True when writing target would replace source: the same name, or two names of one
// file (a hard link, a symbolic link, a folder that ignores letter case).
bool WouldReplaceSource(const std::string& entry, const std::string& source, const std::string& target,
                        Direction direction) {
  if (IsOwnOutput(entry, direction)) return true;
  std::error_code ec;
  return std::filesystem::equivalent(source, target, ec);
}

}  // namespace

void SaveWithDialog(SaveDialog& dialog, const FileListBox& list, void (*writer)(const std::string&)) {
  dialog.Directory = list.Directory();
  if (!dialog.Execute()) return;
  writer(dialog.FileName);
}

void ConvertListedFiles(const FileListBox& list, Direction direction) {
  // The entries are opened in the list's own folder, whatever the process's current
  // folder is at the time.
  const std::string directory = list.Directory();
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    const std::string entry = list.Item(i);
    const std::string source = JoinPath(directory, entry);
    const std::string target = JoinPath(directory, OutputName(entry, direction));
    // Such an entry would be read with the wrong reader and written over itself.
    if (WouldReplaceSource(entry, source, target, direction)) continue;
    ConvertFile(source, target, direction);
  }
  ShowMessage("Done !");
}

}  // namespace kelvane
