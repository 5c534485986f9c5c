#include "commands.h"

namespace kelvane {

void SaveWithDialog(SaveDialog&, void (*)(const std::string&)) {}
void ConvertListedFiles(const FileListBox&, Direction) {}

}  // namespace kelvane
