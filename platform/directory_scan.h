#pragma once
// What the file browser and the converter's folder arguments read from the file system.
// Plain C++; every path and name is a byte string, whether or not it is valid UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_descriptor.h"

namespace kelvane {

// Makes path the process's current directory. Throws InOutError: "Invalid filename"
// for a path that does not exist or is no directory, "File access denied" for one that
// may not be entered, "I/O error %d" for anything else.
void ChangeDirectory(const std::string& path);

// The process's current directory, a full path.
std::string CurrentDirectory();

// True when name matches one of the ";"-separated patterns of mask. "*" stands for any
// run of bytes, "?" for one byte; letters match in either case; a pattern ending in
// ".*" also matches a name without a dot, so "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

// Sorts names as the lists show them: ignoring the case of ASCII letters, then by bytes.
void SortNames(std::vector<std::string>& names);

// What a name in a folder stands for, links followed.
enum class EntryKind {
  File,        // a regular file
  Folder,      // a directory
  Special,     // a FIFO, a socket or a device
  Unresolved,  // a link that leads nowhere (dangling, or a loop), or a name that cannot be looked up
};

struct FolderEntry {
  std::string name;  // bare name
  EntryKind kind;
  std::optional<FileId> id = {};  // the file it stands for, links followed; none when Unresolved
};

// The one folder listing of this program: the entries of dir whose names match mask,
// skipping hidden ones (a leading dot), in the order of SortNames, each with its kind.
// A name removed while the folder is read is left out. When dir cannot be opened or
// read to its end, ec says why, and the result holds what was read before.
std::vector<FolderEntry> ListFolder(const std::string& dir, std::string_view mask, std::error_code& ec);

// The bare names of the regular files in dir that match mask, as ListFolder lists them.
// A directory that cannot be opened gives no names.
std::vector<std::string> ListFiles(const std::string& dir, std::string_view mask);

// The bare names of the subdirectories of dir, skipping hidden ones, sorted.
std::vector<std::string> ListSubdirectories(const std::string& dir);

// "/usr/share" gives "/", "/usr", "/usr/share".
std::vector<std::string> PathLevels(const std::string& dir);

// The mount points of the volumes listed in a mounts table (the text of
// /proc/self/mounts), skipping the kernel's own file systems; "/" always comes first.
std::vector<std::string> ParseMounts(std::string_view table);

// The mounted volumes of this machine, as ParseMounts gives them, directories only.
std::vector<std::string> MountedVolumes();

// The volume among volumes that holds dir: the longest one that is dir or a parent of it.
std::string VolumeOf(const std::string& dir, const std::vector<std::string>& volumes);

}  // namespace kelvane
