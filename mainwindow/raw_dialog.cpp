/*
 * Builds and runs the dialog that asks how a raw file's pixels are to be read. The constructor
 * fills the width box and the three combo boxes, storing each entry's enum value as its item data,
 * and selects the entries that match the given settings. Settings turns that item data back into a
 * FormatSettings. OfferWhatApplies runs once at construction and again on each change of colour
 * format. AskRawFileSettings starts from the remembered answer and stores the new one only on OK.
 */
#include "raw_dialog.h"

#include <sys/stat.h>

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>

#include "application.h"
#include "file_names.h"
#include "panel_formats.h"
#include "picture_limits.h"
#include "remembered.h"

namespace kelvane {

namespace {

// The mono layouts offered, in the order the Layout box lists them.
constexpr std::array kLayouts = {panel::MonoLayout::rows, panel::MonoLayout::rows_lsb, panel::MonoLayout::pages};

// "splash.raw, 153600 bytes": what the width and the format must divide.
QString FileText(const std::string& path) {
  // At two bytes a pixel, 153600 bytes are 76800 pixels, which a width of 320 divides into 240
  // rows.
  QString text = QFile::decodeName(QByteArray::fromStdString(ExtractFileName(path)));
  struct stat st {};
  // The size is added only when stat succeeds on a regular file; otherwise the label shows the
  // name alone.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    text += QStringLiteral(", %1 bytes").arg(qint64(st.st_size));
  }
  return text;
}

}  // namespace

RawFileDialog::RawFileDialog(QWidget* owner, const std::string& path, const FormatSettings& settings)
    : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  Width->setObjectName(QStringLiteral("width"));
  ColorFormat->setObjectName(QStringLiteral("colorFormat"));
  ByteOrderBox->setObjectName(QStringLiteral("byteOrder"));
  Layout->setObjectName(QStringLiteral("layout"));
  Invert->setObjectName(QStringLiteral("invert"));

  // The range is set before the value, so a remembered width outside it is clamped by the spin
  // box.
  Width->setRange(1, int(kMaxPictureSide));
  Width->setSuffix(QStringLiteral(" pixels"));
  Width->setValue(settings.width);
  for (const panel::PanelFormatInfo& info : panel::AllPanelFormats()) {
    ColorFormat->addItem(QString::fromUtf8(info.name), int(info.format));
  }
  // The entry is looked up by its stored enum value, so the selection does not depend on the order
  // of AllPanelFormats.
  ColorFormat->setCurrentIndex(ColorFormat->findData(int(settings.panel.format)));
  ByteOrderBox->addItem(QStringLiteral("little (low byte first)"), int(ByteOrder::Little));
  ByteOrderBox->addItem(QStringLiteral("big (high byte first)"), int(ByteOrder::Big));
  ByteOrderBox->setCurrentIndex(ByteOrderBox->findData(int(settings.order)));
  for (const panel::MonoLayout layout : kLayouts) Layout->addItem(QString::fromUtf8(panel::NameOf(layout)), int(layout));
  Layout->setCurrentIndex(Layout->findData(int(settings.panel.layout)));
  Invert->setText(QStringLiteral("1 is a dark pixel"));
  Invert->setChecked(settings.panel.invert);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Width :"), Width);
  fields->addRow(QStringLiteral("Colour format :"), ColorFormat);
  fields->addRow(QStringLiteral("Byte order :"), ByteOrderBox);
  fields->addRow(QStringLiteral("Mono layout :"), Layout);
  fields->addRow(QStringLiteral("Invert :"), Invert);
  // Plain text, so that a file name is never read as markup.
  auto* file = new QLabel(FileText(path), this);
  file->setTextFormat(Qt::PlainText);
  auto* all = new QVBoxLayout(this);
  all->addWidget(file);
  all->addLayout(fields);
  all->addWidget(Buttons);
  // The dialog takes the layout's size and cannot be resized.
  all->setSizeConstraint(QLayout::SetFixedSize);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The formats were filled and selected before this connection, so the call below sets the
  // enabled controls for the first format.
  connect(ColorFormat, &QComboBox::currentIndexChanged, this, [this] { OfferWhatApplies(); });
  OfferWhatApplies();
  // The width is focused and selected, so typing replaces it.
  Width->setFocus(Qt::OtherFocusReason);
  Width->selectAll();
}

// The byte order applies to the formats of 16-bit words, the layout and invert to mono,
// as the converter takes those options with them only.
void RawFileDialog::OfferWhatApplies() {
  // Reads the format through Settings, so the state follows the entry now chosen.
  const panel::PanelFormat format = Settings().panel.format;
  ByteOrderBox->setEnabled(panel::InfoOf(format).words);
  Layout->setEnabled(format == panel::PanelFormat::mono);
  Invert->setEnabled(format == panel::PanelFormat::mono);
}

// Each value comes from its control's item data, cast back to the enum it was stored from.
FormatSettings RawFileDialog::Settings() const {
  FormatSettings settings;
  settings.width = Width->value();
  settings.panel.format = panel::PanelFormat(ColorFormat->currentData().toInt());
  settings.order = ByteOrder(ByteOrderBox->currentData().toInt());
  settings.panel.layout = panel::MonoLayout(Layout->currentData().toInt());
  settings.panel.invert = Invert->isChecked();
  return settings;
}

std::optional<FormatSettings> AskRawFileSettings(QWidget* owner, const std::string& path) {
  RawFileDialog dialog(owner, path, RememberedRawSettings());
  // On Cancel nothing is stored, so the next raw file starts from the answer before.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const FormatSettings settings = dialog.Settings();
  RememberRawSettings(settings);
  return settings;
}

}  // namespace kelvane
