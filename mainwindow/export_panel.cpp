/*
 * A dialog that turns each option of the converter into a form control, reads the controls back
 * into ChoiceValues and resolves them with ResolveChoices into arguments, per-option and per-value
 * applicability and problems. Update follows every change: it greys out what does not apply,
 * remembers the settings, shows the command line and starts a preview when the arguments differ
 * from the last previewed ones. The preview runs through LatestWork and hands back a closure that
 * fills the widgets. The flag updating_ keeps changes the code makes to controls from re-entering
 * Update. Export inserts "-o" and the chosen name into the resolved arguments.
 */
#include "export_panel.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "application.h"
#include "commands.h"
#include "directory_scan.h"
#include "file_names.h"
#include "jobs.h"
#include "output_preview.h"
#include "picture_formats.h"
#include "remembered.h"
#include "save_dialog.h"

namespace kelvane {

namespace {

// What the panel calls each of the converter's options.
const char* CaptionOf(const std::string& option) {
  // A linear search over a fixed table; an option not in it gets an empty caption, which a Flag
  // control would show as a checkbox with no text.
  static const std::pair<const char*, const char*> captions[] = {
      {"--lvgl-version", "LVGL version"},
      {"--cf", "Colour format"},
      {"--layout", "Mono layout"},
      {"--invert", "Invert (1 is dark)"},
      {"--threshold", "Mono threshold"},
      {"--dither", "Dither"},
      {"--byte-order", "Byte order"},
      {"--compress", "Compression"},
      {"--background", "Background RRGGBB"},
      {"--name", "Name"},
      {"--c-attribute", "C attribute"},
      {"--no-auto-orient", "Ignore the camera's orientation"},
      {"--crop", "Crop X,Y,W,H"},
      {"--rotate", "Rotate"},
      {"--flip", "Flip"},
      {"--resize", "Resize WxH"},
      {"--fit", "Fit"},
  };
  for (const auto& [name, caption] : captions) {
    if (option == name) return caption;
  }
  return "";
}

// How a value of a list shows: the value itself, "none" for the empty one.
QString ValueText(const std::string& option, const std::string& value) {
  if (value.empty()) return QStringLiteral("none");
  if (option == "--rotate") return QString::fromStdString(value) + QStringLiteral(" clockwise");
  // Any value other than "h" shows as top to bottom.
  if (option == "--flip") return value == "h" ? QStringLiteral("left to right") : QStringLiteral("top to bottom");
  return QString::fromStdString(value);
}

QString FromBytes(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The picture a display shows, as a QImage of straight alpha.
QImage ImageOf(const RgbaPicture& picture) {
  // Each row is copied as raw bytes into its scanline, so Rgba8 must hold four bytes in R, G, B, A
  // order to match Format_RGBA8888.
  QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
  for (int y = 0; y < picture.height; ++y) {
    const std::span<const Rgba8> row = picture.Row(y);
    std::copy(row.begin(), row.end(), reinterpret_cast<Rgba8*>(image.scanLine(y)));
  }
  return image;
}

// "1 234 567": the digits of a byte count in groups of three.
std::string Grouped(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before each digit whose remaining count is a multiple of three: for 1234567 (7
    // digits) that is before index 1 (6 left) and index 4 (3 left), giving "1 234 567"; 123 gets
    // none.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back(' ');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

// The arguments with "-o target" before the source.
std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& target) {
  // The last argument is taken as the source; if "--" ends the options just before it, "-o" goes
  // before that too, so {"--cf", "x", "--", "-a.png"} becomes {"--cf", "x", "-o", target, "--",
  // "-a.png"}.
  auto source = arguments.end() - 1;
  if (source != arguments.begin() && *(source - 1) == "--") --source;
  arguments.insert(source, {"-o", target});
  return arguments;
}

}  // namespace

// Apply sets the remembered settings with updating_ on, so the controls' change signals do
// nothing; the single Update after it resolves, shows and previews once.
ExportPanel::ExportPanel(QWidget* parent, std::string source, SourceReading reading)
    : QDialog(parent),
      source_(std::move(source)),
      reading_(std::move(reading)),
      work_(std::make_unique<LatestWork>(this)) {
  setWindowTitle(QStringLiteral("Export ") + QFile::decodeName(QByteArray::fromStdString(ExtractFileName(source_))));
  BuildControls();
  Apply(RememberedExport());
  Update();
}

ExportPanel::~ExportPanel() {
  // The preview's thread ends before the controls its result would go to.
  work_.reset();
}

void ExportPanel::BuildControls() {
  auto* form = new QFormLayout;
  // Only formats with a write function are offered; each item's data is the format's name, which
  // Settings() returns as `to` and btnExportClick looks up with FormatNamed.
  cmbTarget = new QComboBox(this);
  for (const FileFormat& format : FileFormats()) {
    if (format.write == nullptr) continue;
    cmbTarget->addItem(FromBytes(std::string(format.name) + " (" + std::string(format.extension) + ")"),
                       FromBytes(std::string(format.name)));
  }
  form->addRow(QStringLiteral("Write"), cmbTarget);
  connect(cmbTarget, &QComboBox::currentIndexChanged, this, [this] { Update(); });

  // The control for choice i goes to choiceControls[i]; Settings, Apply and Update all index the
  // two in step.
  for (const OptionChoice& choice : OptionChoices()) {
    const QString caption = QString::fromUtf8(CaptionOf(choice.option));
    QWidget* control = nullptr;
    switch (choice.kind) {
      case ChoiceKind::List: {
        auto* box = new QComboBox(this);
        for (const std::string& value : choice.values) box->addItem(ValueText(choice.option, value), FromBytes(value));
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Update(); });
        form->addRow(caption, box);
        control = box;
        break;
      }
      case ChoiceKind::Flag: {
        auto* box = new QCheckBox(caption, this);
        connect(box, &QCheckBox::toggled, this, [this] { Update(); });
        form->addRow(QString(), box);
        control = box;
        break;
      }
      case ChoiceKind::Number: {
        auto* spin = new QSpinBox(this);
        spin->setRange(choice.low, choice.high);
        // The default of a Number choice must be decimal text, as std::stoi throws otherwise.
        spin->setValue(std::stoi(choice.default_value));
        connect(spin, &QSpinBox::valueChanged, this, [this] { Update(); });
        form->addRow(caption, spin);
        control = spin;
        break;
      }
      case ChoiceKind::Text: {
        auto* edit = new QLineEdit(FromBytes(choice.default_value), this);
        edit->setPlaceholderText(FromBytes(choice.sample));
        // Text edits count when editing finishes, not on each keystroke, so a half-typed value
        // starts no conversion.
        connect(edit, &QLineEdit::editingFinished, this, [this] { Update(); });
        form->addRow(caption, edit);
        control = edit;
        break;
      }
    }
    control->setObjectName(FromBytes(choice.option));
    control->setToolTip(FromBytes(choice.option));
    choiceControls.push_back(control);
  }

  preview = new ZoomView(this);
  preview->setMinimumSize(320, 320);
  spnZoom = new QSpinBox(this);
  spnZoom->setRange(1, 8);
  spnZoom->setPrefix(QStringLiteral("x "));
  // Zoom changes made while updating_ is set, such as the fit after a preview, do not mark the
  // zoom as the user's choice.
  connect(spnZoom, &QSpinBox::valueChanged, this, [this](int zoom) {
    if (!updating_) zoom_chosen_ = true;
    preview->SetZoom(zoom);
  });
  lblOutput = new QLabel(this);
  lblStatus = new QLabel(this);
  lblStatus->setWordWrap(true);
  // Plain text, as statuses carry exception messages and file names that must not be read as
  // markup.
  lblStatus->setTextFormat(Qt::PlainText);
  auto* zoom_row = new QHBoxLayout;
  zoom_row->addWidget(new QLabel(QStringLiteral("Zoom :"), this));
  zoom_row->addWidget(spnZoom);
  zoom_row->addStretch();
  zoom_row->addWidget(lblOutput);
  auto* shown = new QVBoxLayout;
  shown->addLayout(zoom_row);
  shown->addWidget(preview, 1);
  shown->addWidget(lblStatus);

  auto* settings_and_preview = new QHBoxLayout;
  settings_and_preview->addLayout(form);
  settings_and_preview->addLayout(shown, 1);

  edtCommand = new QLineEdit(this);
  edtCommand->setReadOnly(true);
  btnCopy = new QPushButton(QStringLiteral("Copy"), this);
  btnCopy->setToolTip(QStringLiteral("Copy the command line that writes the same file"));
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  auto* command_row = new QHBoxLayout;
  command_row->addWidget(edtCommand, 1);
  command_row->addWidget(btnCopy);

  btnExport = new QPushButton(QStringLiteral("Export..."), this);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  // Enter in a text field ends its editing: it never presses a button by itself.
  for (QPushButton* button : {btnCopy, btnExport, btnClose}) button->setAutoDefault(false);
  // A FileFailure is reported together with its file; any other exception only by its message.
  connect(btnExport, &QPushButton::clicked, this, [this] {
    try {
      btnExportClick();
    } catch (const FileFailure& failure) {
      ShowException(failure.what(), failure.file());
    } catch (const std::exception& e) {
      ShowException(e.what());
    }
  });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnExport);
  buttons->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(settings_and_preview, 1);
  layout->addLayout(command_row);
  layout->addLayout(buttons);
}

ChoiceValues ExportPanel::Settings() const {
  ChoiceValues settings;
  settings.to = cmbTarget->currentData().toString().toStdString();
  const std::span<const OptionChoice> choices = OptionChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    std::string& value = settings.values[i];
    if (const auto* box = qobject_cast<const QComboBox*>(choiceControls[i])) {
      value = box->currentData().toString().toStdString();
    } else if (const auto* check = qobject_cast<const QCheckBox*>(choiceControls[i])) {
      // A flag is "1" when checked and empty otherwise; Apply checks the box only for "1".
      value = check->isChecked() ? std::string("1") : std::string();
    } else if (const auto* spin = qobject_cast<const QSpinBox*>(choiceControls[i])) {
      value = std::to_string(spin->value());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(choiceControls[i])) {
      value = edit->text().trimmed().toStdString();
    }
  }
  return settings;
}

void ExportPanel::SetSettings(const ChoiceValues& settings) {
  Apply(settings);
  Update();
}

void ExportPanel::Apply(const ChoiceValues& settings) {
  updating_ = true;
  // A target name not in the list leaves the current target selected.
  const int target = cmbTarget->findData(FromBytes(settings.to));
  if (target >= 0) cmbTarget->setCurrentIndex(target);
  const std::span<const OptionChoice> choices = OptionChoices();
  // The loop stops at the shorter of the two, so settings holding fewer values leave the later
  // controls as they were.
  for (std::size_t i = 0; i < choices.size() && i < settings.values.size(); ++i) {
    const std::string& value = settings.values[i];
    if (auto* box = qobject_cast<QComboBox*>(choiceControls[i])) {
      const int at = box->findData(FromBytes(value));
      if (at >= 0) box->setCurrentIndex(at);
    } else if (auto* check = qobject_cast<QCheckBox*>(choiceControls[i])) {
      check->setChecked(value == "1");
    } else if (auto* spin = qobject_cast<QSpinBox*>(choiceControls[i])) {
      // An empty value leaves the spin box alone; otherwise the number is clamped to the choice's
      // range, so "999" with a range of 0 to 255 sets 255, and text that is not a number gives 0
      // before clamping.
      if (!value.empty()) spin->setValue(std::clamp(std::atoi(value.c_str()), choices[i].low, choices[i].high));
    } else if (auto* edit = qobject_cast<QLineEdit*>(choiceControls[i])) {
      edit->setText(FromBytes(value));
    }
  }
  updating_ = false;
}

void ExportPanel::Update() {
  if (updating_) return;
  const ChoiceValues settings = Settings();
  outcome_ = ResolveChoices(settings, source_, reading_);
  // The setCurrentIndex calls below emit currentIndexChanged; with updating_ set, those signals do
  // not call Update again from inside this one.
  updating_ = true;
  std::string problems;
  const std::span<const OptionChoice> choices = OptionChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    QWidget* control = choiceControls[i];
    control->setEnabled(outcome_.applies[i]);
    if (auto* box = qobject_cast<QComboBox*>(control)) {
      auto* model = qobject_cast<QStandardItemModel*>(box->model());
      for (int row = 0; model != nullptr && row < box->count(); ++row) {
        // values_apply[i] has one entry per list item; items are disabled one by one only when the
        // box's model is a QStandardItemModel.
        model->item(row)->setEnabled(outcome_.values_apply[i][std::size_t(row)]);
      }
      // A value that no longer applies gives way to what the arguments give.
      const int at = box->findData(FromBytes(outcome_.effective[i]));
      if (at >= 0 && at != box->currentIndex()) box->setCurrentIndex(at);
    }
    if (!outcome_.problems[i].empty()) problems += (problems.empty() ? "" : "\n") + outcome_.problems[i];
  }
  updating_ = false;
  // The settings are read again here because the loop above may have moved list boxes to their
  // effective values.
  RememberExport(Settings());
  // A source in the current folder is named as a shell there names it.
  std::vector<std::string> shown = outcome_.arguments;
  if (ExtractFileDir(source_) == CurrentDirectory()) {
    const std::string name = ExtractFileName(source_);
    // Only the shown text changes: "-x.png" becomes "./-x.png" so that it does not read as an
    // option, and outcome_.arguments, which the preview and export use, keep the full path.
    shown.back() = name.starts_with("-") ? "./" + name : name;
  }
  edtCommand->setText(FromBytes(CommandLineText(shown)));
  edtCommand->setCursorPosition(0);
  // With problems no preview starts, and previewed_ stays as it was, so once the problems clear a
  // conversion runs only if the arguments differ from the last ones previewed.
  if (!problems.empty()) {
    lblStatus->setText(FromBytes(problems));
    return;
  }
  // Equal arguments skip the conversion, as when a change touches only an option that does not
  // apply.
  if (outcome_.arguments != previewed_) StartPreview();
}

void ExportPanel::StartPreview() {
  previewed_ = outcome_.arguments;
  pending_ = true;
  lblStatus->setText(QStringLiteral("Converting..."));
  // The work gets its own copies of the arguments and the source; it reads no member until the
  // closure it returns, which is the only part that touches widgets.
  const std::vector<std::string> arguments = outcome_.arguments;
  const std::string source = source_;
  work_->Start([this, arguments, source](const std::atomic<bool>& stop) -> LatestWork::Finish {
    QImage image;
    std::string size;
    std::string status;
    try {
      const Options options = OptionsOf(arguments);
      const OutputInMemory output = ConvertToMemory(options, &stop);
      image = ImageOf(DecodeOutput(output.bytes, options.conversion, output.width, output.height));
      size = std::to_string(output.width) + " x " + std::to_string(output.height) + ", " +
             Grouped(output.bytes.size()) + " bytes";
      if (output.converted.cut_short) status = "The picture's data ends early: the rest is black.";
      if (!output.converted.warning.empty()) status += (status.empty() ? "" : "\n") + output.converted.warning;
      // The command line writes beside the source, under the target's extension: for a
      // target of the source's own format that is the source, which it never replaces.
      const std::vector<Job> jobs = CollectJobs(options);
      if (!jobs.empty() && jobs.front().own_output) {
        status += std::string(status.empty() ? "" : "\n") +
                  "The command line would write the source itself, which it skips: add -o and another name.";
      }
    } catch (const ConversionCancelled&) {
      // A cancelled run returns an empty Finish instead of a closure, so it updates no widget
      // itself.
      return {};
    } catch (const std::exception& e) {
      // On failure the image stays null and the size empty, so the preview is cleared, the size
      // label emptied and no zoom is fitted.
      status = std::string("Cannot convert ") + ExtractFileName(source) + ": " + e.what();
    }
    return [this, image, size, status] {
      preview->SetPicture(image);
      // Until the user chooses a zoom, a small picture is shown as large as it fits.
      if (!zoom_chosen_ && !image.isNull()) {
        const QSize room = preview->maximumViewportSize();
        // The largest whole zoom that fits both ways: with room of 320 x 320, a 40 x 30 picture
        // gives min(8, 10) = 8, and a 400 x 300 picture gives 0, clamped to 1; std::max guards
        // against an empty image's zero size.
        const int fits = std::min(room.width() / std::max(1, image.width()), room.height() / std::max(1, image.height()));
        // Set so that the fitted zoom does not count as the user's choice.
        updating_ = true;
        spnZoom->setValue(std::clamp(fits, 1, spnZoom->maximum()));
        updating_ = false;
      }
      lblOutput->setText(FromBytes(size));
      lblStatus->setText(FromBytes(status));
      pending_ = false;
      emit PreviewShown();
    };
  });
}

void ExportPanel::btnCopyClick() { QApplication::clipboard()->setText(edtCommand->text()); }

void ExportPanel::btnExportClick() {
  // A target name that names no format ends the export without a dialog.
  const FileFormat* target = FormatNamed(Settings().to);
  if (target == nullptr) return;
  SaveDialog dialog(this);
  dialog.Directory = ExtractFileDir(source_);
  dialog.FileName = ChangeFileExt(ExtractFileName(source_), target->extension);
  dialog.Filter = std::string(target->name) + " files|*" + std::string(target->extension) + "|All files|*.*";
  std::string pattern(1, '*');
  pattern.append(target->extension);
  dialog.DefaultExt = std::move(pattern);
  if (!dialog.Execute()) return;
  const std::string output = dialog.FileName;
  // The dialog has asked before a file there is replaced.
  struct stat st {};
  // lstat looks at the path itself without following a link; whether a file already exists there
  // is passed to ExportWithArguments.
  const bool replacing = ::lstat(output.c_str(), &st) == 0;
  // The export uses the resolved arguments, not the shortened text shown in the command field.
  ExportWithArguments(this, WithOutput(outcome_.arguments, output), replacing);
}

}  // namespace kelvane
