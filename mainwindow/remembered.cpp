#include "remembered.h"

#include <QSettings>

namespace kelvane {

namespace {

const QString kOrganization = QStringLiteral("Kelvane");
const QString kApplication = QStringLiteral("kelvane");
const QString kFilter = QStringLiteral("filter");
const QString kExport = QStringLiteral("export");
const QString kExportTarget = QStringLiteral("to");

}  // namespace

std::string RememberedFilter() {
  const QSettings settings(kOrganization, kApplication);
  return settings.value(kFilter).toString().toStdString();
}

void RememberFilter(const std::string& caption) {
  QSettings settings(kOrganization, kApplication);
  settings.setValue(kFilter, QString::fromStdString(caption));
}

ChoiceValues RememberedExport() {
  QSettings settings(kOrganization, kApplication);
  settings.beginGroup(kExport);
  ChoiceValues values;
  values.to = settings.value(kExportTarget, QString::fromStdString(values.to)).toString().toStdString();
  const std::span<const OptionChoice> choices = OptionChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const QString key = QString::fromStdString(choices[i].option);
    if (settings.contains(key)) values.values[i] = settings.value(key).toString().toStdString();
  }
  return values;
}

void RememberExport(const ChoiceValues& values) {
  QSettings settings(kOrganization, kApplication);
  settings.beginGroup(kExport);
  settings.setValue(kExportTarget, QString::fromStdString(values.to));
  const std::span<const OptionChoice> choices = OptionChoices();
  for (std::size_t i = 0; i < choices.size() && i < values.values.size(); ++i) {
    settings.setValue(QString::fromStdString(choices[i].option), QString::fromStdString(values.values[i]));
  }
}

void ForgetRemembered() {
  QSettings settings(kOrganization, kApplication);
  settings.clear();
}

}  // namespace kelvane
