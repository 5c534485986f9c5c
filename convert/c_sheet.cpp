#include "c_sheet.h"

#include <cstdio>
#include <map>
#include <span>
#include <string_view>

#include "batch.h"
#include "c_header.h"
#include "c_header_set.h"
#include "conversion.h"
#include "errors.h"
#include "file_names.h"
#include "format_conversion.h"
#include "memory_budget.h"
#include "panel_formats.h"
#include "quoting.h"
#include "stages.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// Text is gathered into pieces of about this many bytes before it is written.
constexpr std::size_t kPieceBytes = 64 * 1024;

void Append(OutputFile& out, std::string_view text) {
  out.Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), kDiskFullText);
}

// One picture's array in the header, written as its rows come: its size macros and
// declaration once its size is known, then a line per row. Another element type (bytes of
// another colour format) is another writer of this shape with its own rows' text.
class CArrayRowsWriter : public RowWriter {
 public:
  CArrayRowsWriter(const std::string& name, ByteOrder order, const std::string& attribute)
      : name_(name), order_(order), attribute_(attribute) {}

  Wanted Start(int width, int height) override {
    height_ = height;
    text_ = CArrayOpening(name_, width, height, kRgb565Element, attribute_);
    return {width, height, true};
  }

  void Take(int y, const Row& row) override {
    AppendWordsRow(WordsOfRow(row, words_), order_, y + 1 == height_, text_);
    if (text_.size() >= kPieceBytes) Flush();
  }

  void Finish() override {
    text_ += CArrayClosing();
    Flush();
  }

 private:
  void Flush() {
    Append(*out_, text_);
    text_.clear();
  }

  const std::string& name_;
  ByteOrder order_;
  const std::string& attribute_;
  int height_ = 0;
  std::string text_;
  std::vector<std::uint16_t> words_;
};

// Prints "kelvane-convert: NAME: MESSAGE" after what standard output holds so far.
void Report(const std::string& name, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "kelvane-convert: %s: %s\n", QuoteName(name).c_str(), EscapeControls(message).c_str());
  std::fflush(stderr);
}

}  // namespace

CSheet CollectCSheet(const Options& options) {
  CSheet sheet;
  sheet.target = options.output;
  sheet.name = !options.c_name.empty() ? options.c_name : CArrayName(options.output);
  // The arrays are RGB565 words: a header of another colour format's arrays would need
  // their own writer, and is refused rather than written as words.
  if (options.conversion.settings.panel.format != panel::PanelFormat::rgb565) {
    throw UsageError("--color-format " + std::string(panel::InfoOf(options.conversion.settings.panel.format).name) +
                     " is not for one header of several input FILEs, whose arrays are rgb565");
  }
  if (HidesStandardHeader(sheet.target)) {
    throw UsageError("-o " + QuoteName(sheet.target) + " would hide the standard header <" +
                     ExtractFileName(sheet.target) + ">; name the header otherwise");
  }
  // Who defines each name: a source's index, or none for the header's own names.
  constexpr std::size_t kHeader = std::size_t(-1);
  std::map<std::string, std::size_t> defined_by;
  for (const std::string& defined : CHeaderSetNames(sheet.name)) defined_by.emplace(defined, kHeader);
  for (const std::string& input : options.inputs) {
    if (IsDirectory(input)) {
      throw UsageError("-o " + QuoteName(sheet.target) + " holds the pictures of the input FILEs, and " +
                       QuoteName(input) + " is a folder");
    }
    if (WritesOverSource(input, sheet.target)) {
      throw UsageError("-o " + QuoteName(sheet.target) + " is the input FILE " + QuoteName(input) + " too");
    }
    Job job{input, sheet.target, ""};
    job.conversion = options.conversion;
    job.conversion.settings.c_name = CArrayName(input);
    const std::size_t index = sheet.jobs.size();
    const std::string& name = job.conversion.settings.c_name;
    for (const std::string& defined : {name, name + "_WIDTH", name + "_HEIGHT"}) {
      const auto [first, added] = defined_by.emplace(defined, index);
      if (added) continue;
      if (first->second == kHeader) {
        throw UsageError(QuoteName(input) + " would define " + defined + ", which the table of " +
                         QuoteName(sheet.target) + " defines; rename it, or name the table otherwise with --name");
      }
      throw UsageError(QuoteName(sheet.jobs[first->second].source) + " and " + QuoteName(input) +
                       " would both define " + defined + " in " + QuoteName(sheet.target) + "; rename one of them");
    }
    sheet.jobs.push_back(std::move(job));
  }
  return sheet;
}

bool RunCSheet(const CSheet& sheet, const Options& options) {
  const std::size_t count = sheet.jobs.size();
  const FormatSettings& settings = options.conversion.settings;
  ConvertBuffers buffers;
  MemoryBudget budget(options.memory);
  WholeFileWriter writer(0, options.force);
  std::vector<Converted> converted;
  std::size_t at = count;  // the source being converted; count outside of them
  try {
    writer.Stream(sheet.target, [&](OutputFile& out) {
      Append(out, CHeaderSetOpening(sheet.name, count, settings.order));
      std::vector<CHeaderSetEntry> entries;
      for (at = 0; at < count; ++at) {
        const Job& job = sheet.jobs[at];
        // Each picture takes its memory while it is converted, and none after.
        const MemoryBudget::Job memory(budget);
        CArrayRowsWriter array(job.conversion.settings.c_name, settings.order, settings.c_attribute);
        converted.push_back(ConvertRows(job, buffers, array, [&](const OutputLookup&, const std::function<void(OutputFile&)>& give) {
          give(out);
        }));
        entries.push_back({job.conversion.settings.c_name});
      }
      Append(out, CHeaderSetClosing(sheet.name, entries, kRgb565Element));
    });
  } catch (const std::exception&) {
    if (at < count) {
      Report(sheet.jobs[at].source, FailureMessage(sheet.jobs[at].source));
      Report(sheet.target, "not written");
    } else {
      Report(sheet.target, FailureMessage(sheet.target));
    }
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& source = sheet.jobs[i].source;
    if (converted[i].cut_short) Report(source, "warning: the picture's data ends early; the rest is black");
    if (!converted[i].warning.empty()) Report(source, converted[i].warning);
    if (!options.quiet) std::printf("%s -> %s\n", QuoteName(source).c_str(), QuoteName(sheet.target).c_str());
  }
  return true;
}

}  // namespace kelvane
