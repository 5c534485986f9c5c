#include "remembered.h"

#include <QSettings>

namespace kelvane {

namespace {

const QString kOrganization = QStringLiteral("Kelvane");
const QString kApplication = QStringLiteral("kelvane");
const QString kFilter = QStringLiteral("filter");

}  // namespace

std::string RememberedFilter() {
  const QSettings settings(kOrganization, kApplication);
  return settings.value(kFilter).toString().toStdString();
}

void RememberFilter(const std::string& caption) {
  QSettings settings(kOrganization, kApplication);
  settings.setValue(kFilter, QString::fromStdString(caption));
}

void ForgetRemembered() {
  QSettings settings(kOrganization, kApplication);
  settings.clear();
}

}  // namespace kelvane
