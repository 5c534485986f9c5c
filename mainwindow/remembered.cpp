/*
 * Keeps the window's choices between runs through QSettings. Each function opens its own
 * QSettings, so no state is held between calls. Single values sit under plain keys, the raw file's
 * settings under "raw/" keys as names, and the export panel's values in an "export" group keyed by
 * each option's name. Readers fall back to defaults for keys that are absent or values not
 * recognized.
 */
#include "remembered.h"

#include <QSettings>

#include "picture_limits.h"

namespace kelvane {

namespace {

// These two names pick the file QSettings uses; changing either leaves what was stored unread.
const QString kOrganization = QStringLiteral("Kelvane");
const QString kApplication = QStringLiteral("kelvane");
const QString kFilter = QStringLiteral("filter");
const QString kExport = QStringLiteral("export");
const QString kExportTarget = QStringLiteral("to");
const QString kDisplayColours = QStringLiteral("displayColours");
// The slash places these keys in a "raw" section of the file.
const QString kRawWidth = QStringLiteral("raw/width");
const QString kRawFormat = QStringLiteral("raw/colorFormat");
const QString kRawByteOrder = QStringLiteral("raw/byteOrder");
const QString kRawLayout = QStringLiteral("raw/layout");
const QString kRawInvert = QStringLiteral("raw/invert");

// The width used when none is stored or the stored one is out of range.
constexpr int kDefaultRawWidth = 128;

}  // namespace

std::string RememberedFilter() {
  const QSettings settings(kOrganization, kApplication);
  // An absent key gives an empty string.
  return settings.value(kFilter).toString().toStdString();
}

void RememberFilter(const std::string& caption) {
  QSettings settings(kOrganization, kApplication);
  settings.setValue(kFilter, QString::fromStdString(caption));
}

bool RememberedDisplayColours() {
  const QSettings settings(kOrganization, kApplication);
  return settings.value(kDisplayColours, false).toBool();
}

void RememberDisplayColours(bool on) {
  QSettings settings(kOrganization, kApplication);
  settings.setValue(kDisplayColours, on);
}

// The names are those of the converter's options (--color-format, --layout), so that
// an edited file reads as a command line would.
FormatSettings RememberedRawSettings() {
  const QSettings stored(kOrganization, kApplication);
  FormatSettings settings;
  bool number = false;
  // number stays false when the value is absent or not an integer ("abc" gives 0); such a width,
  // and one of 0, gives 128.
  const int width = stored.value(kRawWidth).toInt(&number);
  settings.width = number && width >= 1 && width <= kMaxPictureSide ? width : kDefaultRawWidth;
  const std::optional<panel::PanelFormat> format =
      panel::PanelFormatNamed(stored.value(kRawFormat).toString().toStdString());
  // A name that is absent or unknown leaves the format at FormatSettings' default, and so for the
  // layout below.
  if (format) settings.panel.format = *format;
  // Any value but "big", an absent one included, reads as little-endian.
  settings.order = stored.value(kRawByteOrder).toString() == QStringLiteral("big") ? ByteOrder::Big : ByteOrder::Little;
  const std::optional<panel::MonoLayout> layout =
      panel::MonoLayoutNamed(stored.value(kRawLayout).toString().toStdString());
  if (layout) settings.panel.layout = *layout;
  settings.panel.invert = stored.value(kRawInvert, false).toBool();
  return settings;
}

void RememberRawSettings(const FormatSettings& settings) {
  QSettings stored(kOrganization, kApplication);
  stored.setValue(kRawWidth, settings.width);
  // Written as names, so that the reader can take them back with PanelFormatNamed and
  // MonoLayoutNamed.
  stored.setValue(kRawFormat, QString::fromUtf8(panel::InfoOf(settings.panel.format).name));
  stored.setValue(kRawByteOrder, settings.order == ByteOrder::Big ? QStringLiteral("big") : QStringLiteral("little"));
  stored.setValue(kRawLayout, QString::fromUtf8(panel::NameOf(settings.panel.layout)));
  stored.setValue(kRawInvert, settings.panel.invert);
}

ChoiceValues RememberedExport() {
  QSettings settings(kOrganization, kApplication);
  settings.beginGroup(kExport);
  ChoiceValues values;
  // The default passed is the value values.to already holds, so an absent key keeps it.
  values.to = settings.value(kExportTarget, QString::fromStdString(values.to)).toString().toStdString();
  const std::span<const OptionChoice> choices = OptionChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const QString key = QString::fromStdString(choices[i].option);
    // values.values is indexed in step with OptionChoices; an option never stored keeps its
    // default.
    if (settings.contains(key)) values.values[i] = settings.value(key).toString().toStdString();
  }
  return values;
}

void RememberExport(const ChoiceValues& values) {
  QSettings settings(kOrganization, kApplication);
  settings.beginGroup(kExport);
  settings.setValue(kExportTarget, QString::fromStdString(values.to));
  const std::span<const OptionChoice> choices = OptionChoices();
  // Stops at the shorter of the option list and the values given.
  for (std::size_t i = 0; i < choices.size() && i < values.values.size(); ++i) {
    settings.setValue(QString::fromStdString(choices[i].option), QString::fromStdString(values.values[i]));
  }
}

void ForgetRemembered() {
  QSettings settings(kOrganization, kApplication);
  // Removes every key of this organization and application, groups included.
  settings.clear();
}

}  // namespace kelvane
