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
#include "lvgl_writer.h"
#include "memory_budget.h"
#include "panel_c_array.h"
#include "panel_formats.h"
#include "picture_formats.h"
#include "quoting.h"
#include "stages.h"
#include "whole_file.h"

namespace kelvane {

namespace {

// Text is gathered into pieces of about this many bytes before it is written.
constexpr std::size_t kPieceBytes = 64 * 1024;

// One picture's RGB565 array in the header, written as its rows come: its size macros
// and declaration once its size is known, then a line per row.
class CArrayRowsWriter : public RowWriter {
 public:
  CArrayRowsWriter(const std::string& name, ByteOrder order, const std::string& attribute)
      : name_(name), order_(order), attribute_(attribute) {}

  Wanted Start(int width, int height) override {
    height_ = height;
    text_ = CArrayOpening(name_, width, height, "uint16_t", attribute_);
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
    AppendText(*out_, text_);
    text_.clear();
  }

  const std::string& name_;
  ByteOrder order_;
  const std::string& attribute_;
  int height_ = 0;
  std::string text_;
  std::vector<std::uint16_t> words_;
};

// One picture's array in another colour format: the picture is held with its opacity,
// packed as a header of that one picture packs it, and its definitions written after a
// line naming it.
std::unique_ptr<RowWriter> PanelArrayWriter(const FormatSettings& settings) {
  return HeldRgbaWriter(
      [settings](RgbaPicture& picture, OutputFile& out) {
        const panel::PanelImage image = PanelImageOf(picture, settings);
        picture = RgbaPicture();
        TextOut text([&](std::string_view piece) { AppendText(out, piece); });
        text += "/* " + settings.c_name + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels */\n";
        panel::WriteCArrayDefinitions(image, CArrayTargetOf(settings), text);
        text += "\n";
        text.Flush();
      },
      [settings](int width, int height) { return WriterPeakBytes(FormatOf(FormatId::CHeader), settings, width, height); });
}

// What the table holds for the arrays of the settings' colour format.
CHeaderSetTable TableOf(const panel::PanelSettings& panel) {
  const bool words = panel::InfoOf(panel.format).words;
  return {words ? "uint16_t" : "uint8_t", !words, panel::HasPalette(panel.format)};
}

// The comment's lines after the first, for the arrays of the settings' colour format.
std::string ExplanationOf(const FormatSettings& settings) {
  if (panel::InfoOf(settings.panel.format).words) return CHeaderSetWordOrder(settings.order);
  FormatSettings named = settings;
  named.c_name = "NAME";
  const std::string text = panel::FormatExplanation(settings.panel.format, CArrayTargetOf(named));
  return text.find("NAME") == std::string::npos ? text : " * For each picture's array NAME:\n" + text;
}

}  // namespace

CSheet CollectCSheet(const Options& options) {
  CSheet sheet;
  sheet.target = options.output;
  sheet.name = !options.c_name.empty() ? options.c_name : CArrayName(options.output);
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
    for (const std::string& defined : panel::ArrayNames(name, job.conversion.settings.panel.format)) {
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
      const panel::PanelSettings& colors = settings.panel;
      const CHeaderSetTable table = TableOf(colors);
      AppendText(out, CHeaderSetOpening(sheet.name, count,
                                    panel::PixelsDescription(colors.format, colors.layout, colors.invert, kCHeaderSetPalette),
                                    ExplanationOf(settings), table));
      std::vector<CHeaderSetEntry> entries;
      for (at = 0; at < count; ++at) {
        const Job& job = sheet.jobs[at];
        // Each picture takes its memory while it is converted, and none after.
        const MemoryBudget::Job memory(budget);
        // RGB565 streams its rows into the header; the other formats pack a held picture.
        std::unique_ptr<RowWriter> array;
        if (colors.format == panel::PanelFormat::rgb565) {
          array = std::make_unique<CArrayRowsWriter>(job.conversion.settings.c_name, settings.order, settings.c_attribute);
        } else {
          array = PanelArrayWriter(job.conversion.settings);
        }
        converted.push_back(ConvertRows(job, buffers, *array, [&](const OutputLookup&, const std::function<void(OutputFile&)>& give) {
          give(out);
        }));
        entries.push_back({job.conversion.settings.c_name});
      }
      AppendText(out, CHeaderSetClosing(sheet.name, entries, table));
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
    ReportWarnings(source, converted[i].cut_short, converted[i].warning);
    if (!options.quiet) std::printf("%s -> %s\n", QuoteName(source).c_str(), QuoteName(sheet.target).c_str());
  }
  return true;
}

bool IsCSheetFirstLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.starts_with("/* ") && panel::EndsWithPixelsDescription(line, " pictures, ", kCHeaderSetPalette);
}

}  // namespace kelvane
