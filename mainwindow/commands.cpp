#include "commands.h"

namespace kelvane {

void SaveWithDialog(SaveDialog&, const FileListBox&, void (*)(const std::string&)) {}
void ConvertListedFiles(const FileListBox&, Direction) {}

}  // namespace kelvane
