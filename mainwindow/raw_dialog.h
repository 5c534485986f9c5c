#pragma once
// The question a raw file's load asks first. A raw file holds pixels and nothing else
// (what --to raw and --to rgb565 write): its width, colour format and byte order are
// the user's to say, as kelvane-convert's --width, --color-format and --byte-order say
// them.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <optional>
#include <string>

#include "picture_formats.h"

namespace kelvane {

// Width in pixels, colour format (every panel colour format, in the converter's order),
// the byte order of the formats of 16-bit words, and mono's layout and invert, which
// are offered only where they apply; OK and Cancel.
class RawFileDialog : public QDialog {
 public:
  // Asks about the file at path (its name and size are shown), starting from settings.
  RawFileDialog(QWidget* owner, const std::string& path, const FormatSettings& settings);

  // What the controls say.
  FormatSettings Settings() const;

  QSpinBox* Width = new QSpinBox(this);
  QComboBox* ColorFormat = new QComboBox(this);
  QComboBox* ByteOrderBox = new QComboBox(this);
  QComboBox* Layout = new QComboBox(this);
  QCheckBox* Invert = new QCheckBox(this);
  QDialogButtonBox* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

 private:
  void OfferWhatApplies();
};

// Asks how the raw file at path is to be read, starting from the answer given last
// time; on OK remembers the answer and returns it, on Cancel returns nothing.
std::optional<FormatSettings> AskRawFileSettings(QWidget* owner, const std::string& path);

}  // namespace kelvane
