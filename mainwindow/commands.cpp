#include "commands.h"

#include "application.h"
#include "file_list_box.h"
#include "file_names.h"
#include "save_dialog.h"

namespace kelvane {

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
    if (WritesOverSource(source, target)) continue;
    ConvertFile(source, target, direction);
  }
  ShowMessage("Done !");
}

}  // namespace kelvane
