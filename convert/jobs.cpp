#include "jobs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "c_header.h"
#include "directory_scan.h"
#include "file_names.h"
#include "format_conversion.h"
#include "panel_c_array.h"
#include "quoting.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// The file names that would hide a standard header of C, C++ or POSIX from a source
// that includes it, were the header's folder on the include path.
constexpr std::string_view kStandardHeaders[] = {
    // C (to C23), whose headers C++ has too
    "assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "iso646.h", "limits.h",
    "locale.h", "math.h", "setjmp.h", "signal.h", "stdalign.h", "stdarg.h", "stdatomic.h", "stdbit.h",
    "stdbool.h", "stdckdint.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "stdnoreturn.h", "string.h",
    "tgmath.h", "threads.h", "time.h", "uchar.h", "wchar.h", "wctype.h",
    // POSIX
    "aio.h", "cpio.h", "devctl.h", "dirent.h", "dlfcn.h", "endian.h", "fcntl.h", "fmtmsg.h", "fnmatch.h", "ftw.h",
    "glob.h", "grp.h", "iconv.h", "langinfo.h", "libgen.h", "libintl.h", "monetary.h", "mqueue.h", "ndbm.h",
    "netdb.h", "nl_types.h", "poll.h", "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h",
    "spawn.h", "strings.h", "stropts.h", "syslog.h", "tar.h", "termios.h", "trace.h", "ulimit.h", "unistd.h",
    "utime.h", "utmpx.h", "wordexp.h",
};

}  // namespace

bool HidesStandardHeader(const std::string& target) {
  std::string name = ExtractFileName(target);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return std::find(std::begin(kStandardHeaders), std::end(kStandardHeaders), name) != std::end(kStandardHeaders);
}

namespace {

// Gives each --to c job the name of its array (each --to lvgl job that of its image),
// and fails the jobs whose header would
// hide a standard header, and every two whose headers would define one name twice: the
// array, its include guard or its size macros (a.b.png and a-b.png both name a_b;
// a_H.png names what a.png's guard defines).
void NameArrays(std::vector<Job>& jobs, const Options& options) {
  std::map<std::string, std::size_t> defined_by;
  const auto fail = [&jobs](std::size_t i, const std::string& other, const std::string& name) {
    if (jobs[i].failure.empty()) {
      jobs[i].failure = "its output " + QuoteName(jobs[i].target) + " and the output of " + QuoteName(other) +
                        " would both define " + name + "; not written";
    }
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    if (!job.failure.empty() || job.own_output || !job.notice.empty()) continue;
    const bool to_stdout = job.target == kStandardOutput;
    const bool header = job.conversion.to->id == FormatId::CHeader;
    if (header && !to_stdout && HidesStandardHeader(job.target)) {
      job.failure = "its output " + QuoteName(job.target) + " would hide the standard header <" +
                    ExtractFileName(job.target) + ">; -o names it otherwise";
      continue;
    }
    const std::string name = !options.c_name.empty()
                                 ? options.c_name
                                 : CArrayName(to_stdout ? job.source : job.target,
                                              header ? CNameUse::header : CNameUse::lvgl);
    job.conversion.settings.c_name = name;
    // An LVGL image's C source defines its descriptor and the array NAME_map.
    const std::vector<std::string> names = header ? panel::DefinedNames(name, job.conversion.settings.panel.format)
                                                  : std::vector<std::string>{name, name + "_map"};
    for (const std::string& defined : names) {
      const auto [first, added] = defined_by.emplace(defined, i);
      if (added || first->second == i) continue;
      fail(i, jobs[first->second].source, defined);
      fail(first->second, job.source, defined);
    }
  }
}

// The formats beside the ones a folder was listed for whose files it holds, as the
// --from options that would read them: "--from png (*.png)".
std::string OtherFormatsIn(const std::string& dir, const Conversion& conversion) {
  const std::string listed = FolderMask(conversion);
  std::string others;
  for (const FileFormat& format : FileFormats()) {
    if (format.read == nullptr || listed.find(format.mask) != std::string::npos) continue;
    std::error_code ec;
    const std::vector<FolderEntry> entries = kelvane::ListFolder(dir, std::string(format.mask), ec);
    const auto is_file = [](const FolderEntry& e) { return e.kind != EntryKind::Folder; };
    if (ec || std::none_of(entries.begin(), entries.end(), is_file)) continue;
    // Formats of one extension go together: "--from rgb565 --width W or --from raw --cf CF
    // --width W (*.raw)".
    const std::string from = "--from " + std::string(format.name) + (TakesPanelFormat(format) ? " --cf CF" : "") +
                             (format.named_only && format.takes_width ? " --width W" : "");
    const std::string mask = " (" + std::string(format.mask) + ")";
    if (!others.empty() && others.ends_with(mask)) {
      others.insert(others.size() - mask.size(), " or " + from);
      continue;
    }
    if (!others.empty()) others += ", ";
    others += from + mask;
  }
  return others;
}

std::string TargetOf(const Options& options, const std::string& source) {
  if (!options.output.empty()) return options.output;
  const std::string_view extension = options.conversion.to->extension;
  if (!options.output_dir.empty()) {
    return JoinPath(options.output_dir, ChangeFileExt(ExtractFileName(source), extension));
  }
  return ChangeFileExt(source, extension);
}

// The names of dir that a folder argument converts: the files that the window's list shows
// under the source formats' masks, in its order, and also the names that cannot be
// followed (a dangling link, a loop) or are no regular file (a FIFO, socket or device),
// which then fail as they do when named as a FILE. Only folders are passed over. Each
// comes with the file it is, as the listing found it.
std::vector<FolderEntry> ListFolder(const std::string& dir, const Conversion& conversion, std::error_code& ec) {
  std::vector<FolderEntry> entries = kelvane::ListFolder(dir, FolderMask(conversion), ec);
  std::erase_if(entries, [](const FolderEntry& entry) { return entry.kind == EntryKind::Folder; });
  return entries;
}

// The file that target names, for telling two outputs apart: the real path of its folder
// joined with its name, so that "x.raw" and "./x.raw", "a/../a/x.raw" or a folder reached
// through a link are one file. A folder that does not exist yet (an --output-dir made
// once the jobs are collected) leaves the name as given.
std::string OutputAsFile(const std::string& target) {
  const std::string dir = ExtractFileDir(target);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string file = JoinPath(real, ExtractFileName(target));
  std::free(real);
  return file;
}

}  // namespace

std::vector<Job> CollectJobs(const Options& options) {
  std::vector<Job> jobs;
  // The sources by file, as the arguments and the listings found them.
  auto index = std::make_shared<SourceIndex>();
  for (const std::string& input : options.inputs) {
    struct stat st {};
    const bool found = ::stat(input.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      jobs.push_back({input, TargetOf(options, input), ""});
      if (found) index->Add(FileId::Of(st), input);
      continue;
    }
    if (!options.output.empty()) throw UsageError("-o names the output of one FILE, and " + input + " is a folder");
    if (!options.c_name.empty()) throw UsageError("--name names the array of one FILE, and " + input + " is a folder");
    if (!options.preview.empty()) throw UsageError("--preview shows the output of one FILE, and " + input + " is a folder");
    std::error_code ec;
    const std::vector<FolderEntry> entries = ListFolder(input, options.conversion, ec);
    if (ec) {
      jobs.push_back({input, "", ec.message()});
      continue;
    }
    if (entries.empty()) {
      Job job{input, "", ""};
      job.notice = "no file in it to convert (" + FolderMask(options.conversion) + ")";
      if (const std::string others = OtherFormatsIn(input, options.conversion); !others.empty()) {
        job.notice += "; it holds files for " + others;
      }
      jobs.push_back(std::move(job));
      continue;
    }
    for (const FolderEntry& entry : entries) {
      const std::string source = JoinPath(input, entry.name);
      jobs.push_back({source, TargetOf(options, source), ""});
      if (entry.id) index->Add(*entry.id, source);
    }
  }
  // A job whose output is its own source is skipped. Of two sources with one output
  // (a/p.bmp and b/p.bmp into one --output-dir) the second would silently replace the
  // first's output, so it fails instead. An output that is another job's source fails
  // too: writing it would replace a file that this run reads (photo.ani -> photo.bmp
  // beside photo.bmp), before or after it is read. Outputs are compared as files
  // (OutputAsFile), sources here by their names; as the same file
  // under other names when the job runs, with the output looked up once for these rules
  // and its writer (CheckOutputFile).
  for (Job& job : jobs) {
    job.conversion = options.conversion;
    job.sources = index;
    job.preview = options.preview;
  }
  std::set<std::string_view> source_names;
  for (const Job& job : jobs) {
    if (job.failure.empty() && job.notice.empty()) source_names.insert(job.source);
  }
  std::map<std::string, std::string_view> source_of_output;
  for (Job& job : jobs) {
    if (!job.failure.empty() || !job.notice.empty() || job.target == kStandardOutput) continue;
    job.own_output = job.source == job.target;
    if (job.own_output) continue;
    if (source_names.count(job.target) != 0) {
      job.failure = "its output " + QuoteName(job.target) + " is a source of this run too; not written";
      continue;
    }
    const auto [first, added] = source_of_output.emplace(OutputAsFile(job.target), job.source);
    if (!added) {
      job.failure = "its output " + QuoteName(job.target) + " is the output of " + QuoteName(first->second) + " too";
    }
  }
  if (options.conversion.to->id == FormatId::CHeader || options.conversion.to->id == FormatId::Lvgl) {
    NameArrays(jobs, options);
  }
  return jobs;
}

}  // namespace kelvane
