// kelvane-convert: converts pictures from a shell, several files at once: BMP files to
// ANI picture files and back, writing the same bytes as the window's batch buttons, and
// BMP, ANI, PNG, JPEG, GIF and WebP pictures to raw RGB565, C headers and PNG files.

#include <malloc.h>

#include <cstdio>
#include <span>

#include "batch.h"
#include "build_outputs.h"
#include "c_sheet.h"
#include "errors.h"
#include "jobs.h"
#include "option_values.h"
#include "options.h"
#include "quoting.h"
#include "whole_file.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// Each file allocates and frees the same few buffers of some hundred kilobytes. By
// default glibc hands such blocks back to the system at every free and takes them again
// at the next file, paying a page fault per 4 KiB each time: about two thirds of a
// batch's time. Keeping them in the process makes the next file reuse them.
void KeepFreedMemory() {
#ifdef __GLIBC__
  constexpr int kKeepBytes = 64 << 20;
  ::mallopt(M_MMAP_THRESHOLD, kKeepBytes);
  ::mallopt(M_TRIM_THRESHOLD, kKeepBytes);
#endif
}

int UsageFailure(const kelvane::UsageError& e) {
  std::fprintf(stderr, "kelvane-convert: %s\nTry 'kelvane-convert --help' for more information.\n",
               kelvane::EscapeControls(e.what()).c_str());
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvane;
  ConverterCommand command;
  std::vector<Job> jobs;
  CSheet sheet;
  try {
    command = ParseConverterArguments(std::span<const char* const>(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0)));
    if (command.action == Action::ShowHelp) {
      std::fputs(ConverterHelpText().c_str(), stdout);
      return kAllConverted;
    }
    if (command.action == Action::ShowVersion) {
      std::fputs(ConverterVersionText().c_str(), stdout);
      return kAllConverted;
    }
    if (command.action == Action::ListValues) {
      for (const std::string& value : OptionValues(command.listed_option, command.listed_for)) {
        std::printf("%s\n", value.c_str());
      }
      return kAllConverted;
    }
    if (command.options.one_header) {
      sheet = CollectCSheet(command.options);
    } else {
      jobs = CollectJobs(command.options);
    }
  } catch (const UsageError& e) {
    return UsageFailure(e);
  }
  const Options& options = command.options;
  if (options.print_outputs) {
    if (options.one_header) {
      PrintOutputs(sheet);
      return kAllConverted;
    }
    return PrintOutputs(jobs) ? kAllConverted : kSomeFailed;
  }
  if (options.one_header) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    InstallInterruptCleanup(1);
    KeepFreedMemory();
    if (!RunCSheet(sheet, options)) return kSomeFailed;
    return options.depfile.empty() || WriteDepfile(options.depfile, OutputsOf(sheet)) ? kAllConverted : kSomeFailed;
  }
  // Once for the run, rather than once for each file that would go there.
  if (!command.options.output_dir.empty()) {
    try {
      MakeOutputFolder(command.options.output_dir);
    } catch (const Error& e) {
      std::fprintf(stderr, "kelvane-convert: %s\n", e.what());
      return kSomeFailed;
    }
  }
  // Each line goes out when it is complete, so that a run that is ended or fails on a
  // later file has already shown every file it converted, in order with its messages.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  InstallInterruptCleanup(WorkersFor(jobs, command.options));
  KeepFreedMemory();
  if (!RunBatch(jobs, options)) return kSomeFailed;
  // A build system reads the rule only of a run that succeeded: a failed one leaves the
  // rule of the last run that did.
  return options.depfile.empty() || WriteDepfile(options.depfile, OutputsOf(jobs)) ? kAllConverted : kSomeFailed;
}
