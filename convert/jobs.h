#pragma once
// What a run converts: one job per source file, in the order of the arguments and,
// within a folder, in name order.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_descriptor.h"
#include "options.h"

namespace kelvane {

// The sources of a run by file, as the run's arguments and folder listings found them,
// for finding an output that is a source under another name when it is about to be
// written.
class SourceIndex {
 public:
  void Add(FileId id, const std::string& name) { files_.emplace(id, name); }
  // The source that is the file id, or nullptr.
  const std::string* At(FileId id) const {
    const auto it = files_.find(id);
    return it == files_.end() ? nullptr : &it->second;
  }

 private:
  std::map<FileId, std::string> files_;
};

struct Job {
  std::string source;  // as given, or the folder given joined with the file's name
  std::string target;
  std::string failure;  // set when the argument could not even be listed
  // target is source by its name: skipped. The same file under another name is found
  // when the job runs (see CheckOutputFile).
  bool own_output = false;
  std::string notice = {};  // a folder argument that gives no source: said, nothing converted
  // An existing output is kept whatever it is: the job is skipped instead (the window's
  // batch, where the user has not agreed to replace it).
  bool keep_existing = false;
  Conversion conversion = {};  // the run's formats and settings
  // The output goes into memory, not into target: no rule of an existing file applies.
  bool in_memory = false;
  std::string preview = {};  // --preview: the PNG file of what the output shows, when given
  std::shared_ptr<const SourceIndex> sources = {};  // every source of the run, shared by its jobs
};

// True when a header named target would hide a standard header of C, C++ or POSIX
// ("stdint.h", "String.h") from a source that includes it, were its folder on the
// include path.
bool HidesStandardHeader(const std::string& target);

// Expands the inputs into jobs. A folder that cannot be listed becomes one job carrying
// its failure. Throws UsageError when -o is given a folder. The rules of outputs that
// need no look-up of the files themselves are applied here: an output named as its
// source is skipped, one named as another source fails, and so does one that is another
// job's output, also where the two name one folder otherwise ("./x.raw", a link).
std::vector<Job> CollectJobs(const Options& options);

}  // namespace kelvane
