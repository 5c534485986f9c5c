/*
 * Keeps one table of the panel formats, with each format's option name, LVGL counterpart, whether
 * it is 16-bit words and whether dither changes it. All lookups by enum or name and the name lists
 * for messages are derived from that table. The mono layout names map in a second small table.
 * Refusal checks a run's settings against the options that were given and returns the first usage
 * error, or an empty string.
 */
#include "panel_formats.h"

#include <algorithm>

namespace kelvane::panel {

namespace {

using lvgl::ColorFormat;

// Every PanelFormat value needs a row, because InfoOf dereferences its search result unchecked.
// The row order sets the order of the name lists. words is true only for rgb565 and bgr565.
const std::vector<PanelFormatInfo> kFormats = {
    {PanelFormat::rgb565, "rgb565", ColorFormat::rgb565, true, true},
    {PanelFormat::rgb565a8, "rgb565a8", ColorFormat::rgb565a8, false, true},
    {PanelFormat::rgb888, "rgb888", ColorFormat::rgb888, false, false},
    {PanelFormat::argb8888, "argb8888", ColorFormat::argb8888, false, false},
    {PanelFormat::xrgb8888, "xrgb8888", ColorFormat::xrgb8888, false, false},
    {PanelFormat::l8, "l8", ColorFormat::l8, false, false},
    {PanelFormat::a8, "a8", ColorFormat::a8, false, false},
    {PanelFormat::i1, "i1", ColorFormat::i1, false, true},
    {PanelFormat::i2, "i2", ColorFormat::i2, false, true},
    {PanelFormat::i4, "i4", ColorFormat::i4, false, true},
    {PanelFormat::i8, "i8", ColorFormat::i8, false, true},
    {PanelFormat::bgr565, "bgr565", std::nullopt, true, true},
    {PanelFormat::rgb332, "rgb332", std::nullopt, false, true},
    {PanelFormat::mono, "mono", std::nullopt, false, true},
};

// These are the spellings --layout takes; the rows_lsb layout is written "rows-lsb" with a hyphen.
constexpr struct {
  MonoLayout layout;
  const char* name;
} kLayouts[] = {{MonoLayout::rows, "rows"}, {MonoLayout::rows_lsb, "rows-lsb"}, {MonoLayout::pages, "pages"}};

}  // namespace

const std::vector<PanelFormatInfo>& AllPanelFormats() { return kFormats; }

const PanelFormatInfo& InfoOf(PanelFormat format) {
  return *std::find_if(kFormats.begin(), kFormats.end(), [&](const PanelFormatInfo& f) { return f.format == format; });
}

std::optional<PanelFormat> PanelFormatNamed(std::string_view name) {
  for (const PanelFormatInfo& f : kFormats) {
    if (name == f.name) return f.format;
  }
  return std::nullopt;
}

std::string PanelFormatNames() {
  std::string names;
  for (const PanelFormatInfo& f : kFormats) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

std::string NonLvglFormatNames() {
  std::string names;
  for (const PanelFormatInfo& f : kFormats) {
    if (!f.lvgl) names += (names.empty() ? "" : ", ") + std::string(f.name);
  }
  return names;
}

// This is a fixed string, not built from the dithers flags, so it must be edited by hand whenever
// the table's flags change.
std::string DitheredFormatNames() { return "rgb565, bgr565, rgb332, mono, rgb565a8 and i1 to i8"; }

std::optional<MonoLayout> MonoLayoutNamed(std::string_view name) {
  for (const auto& l : kLayouts) {
    if (name == l.name) return l.layout;
  }
  return std::nullopt;
}

const char* NameOf(MonoLayout layout) {
  for (const auto& l : kLayouts) {
    if (l.layout == layout) return l.name;
  }
  // Returns an empty string for a value not in kLayouts.
  return "";
}

// The checks run in order and the first match wins. For example, mono with both --threshold and
// --dither reaches the combination message, while rgb888 with --dither gets "--dither is for the
// colour formats ..., not --color-format rgb888".
std::string Refusal(const PanelSettings& settings, const GivenOptions& given, std::string_view targets) {
  const PanelFormatInfo& info = InfoOf(settings.format);
  // The targets suffix is added only to the mono-only messages.
  const std::string of = " (" + std::string(targets) + ")";
  if (given.layout && settings.format != PanelFormat::mono) return "--layout is only for --color-format mono" + of;
  if (given.invert && settings.format != PanelFormat::mono) return "--invert is only for --color-format mono" + of;
  if (given.threshold && settings.format != PanelFormat::mono) return "--threshold is only for --color-format mono" + of;
  if (given.threshold && given.dither) {
    return "--threshold and --dither cannot be used together: --dither diffuses the error to black and white "
           "instead of cutting the greys at a level";
  }
  if (given.dither && !info.dithers) {
    return "--dither is for the colour formats " + DitheredFormatNames() + ", not --color-format " + info.name;
  }
  if (given.byte_order && !info.words) {
    return "--byte-order is only for the colour formats of 16-bit words, rgb565 and bgr565, not --color-format " +
           std::string(info.name);
  }
  return "";
}

}  // namespace kelvane::panel
