// The export panel, driven as a user would: its real controls, its save dialog, its
// preview's pixels and the command line it copies, against what kelvane-convert writes.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "export_panel.h"
#include "file_dialog_answers.h"
#include "file_names.h"
#include "form1.h"
#include "guarded_cases.h"
#include "message_boxes.h"
#include "option_choices.h"
#include "output_preview.h"
#include "picture_fixtures.h"
#include "picture_formats.h"
#include "remembered.h"
#include "run_convert.h"
#include "test_support.h"
#include "window_driving.h"

namespace kelvane::test {

using Arguments = std::vector<std::string>;

}  // namespace kelvane::test

Q_DECLARE_METATYPE(kelvane::test::Arguments)

namespace kelvane::test {

namespace {

// A picture with every kind of pixel a target treats differently: colours that differ
// in every channel, greys on both sides of the mono threshold, and transparent and
// half-transparent parts.
Rgba SourcePixel(int x, int y) {
  if (y < 4) return {std::uint8_t(x * 9), std::uint8_t(x * 9), std::uint8_t(x * 9), 255};
  if (x >= 24 && y >= 14) return {200, 40, 90, std::uint8_t(x >= 27 ? 0 : 128)};
  return {std::uint8_t(x * 8 + y), std::uint8_t(255 - y * 12), std::uint8_t(x * y), 255};
}

constexpr int kSourceWidth = 30;
constexpr int kSourceHeight = 20;

// The control of option in the panel.
QWidget* Control(ExportPanel& panel, const std::string& option) {
  return panel.findChild<QWidget*>(QString::fromStdString(option));
}

// Chooses target in the panel's list, as a user picks it.
void ChooseTarget(ExportPanel& panel, const std::string& target) {
  panel.cmbTarget->setCurrentIndex(panel.cmbTarget->findData(QString::fromStdString(target)));
}

// Sets option to value through its control: a list's entry, a box ticked, a number or a
// text typed and Enter pressed.
bool SetChoice(ExportPanel& panel, const std::string& option, const std::string& value) {
  QWidget* control = Control(panel, option);
  if (control == nullptr || !control->isEnabled()) return false;
  if (auto* box = qobject_cast<QComboBox*>(control)) {
    const int at = box->findData(QString::fromStdString(value));
    if (at < 0) return false;
    box->setCurrentIndex(at);
    return box->currentIndex() == at;
  }
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    check->setChecked(value == "1");
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    spin->setValue(std::stoi(value));
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(value));
    QTest::keyClick(edit, Qt::Key_Return);
    return edit->text() == QString::fromStdString(value);
  }
  return false;
}

// Applies settings, given as command-line pairs ("--cf", "i4"; a flag as "--dither", "1").
bool SetChoices(ExportPanel& panel, const Arguments& settings) {
  ChooseTarget(panel, settings.at(0));
  for (std::size_t i = 1; i + 1 < settings.size(); i += 2) {
    if (!SetChoice(panel, settings[i], settings[i + 1])) return false;
  }
  return true;
}

// A 12 Mpx photo takes minutes under the sanitizers.
bool PreviewDone(ExportPanel& panel) { return QTest::qWaitFor([&] { return !panel.PreviewPending(); }, 600000); }

// The pixels of an image of straight alpha, as the display's pictures hold them.
RgbaPicture PictureOf(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  RgbaPicture picture{rgba.width(), rgba.height(), {}};
  for (int y = 0; y < rgba.height(); ++y) {
    const auto* line = reinterpret_cast<const Rgba8*>(rgba.constScanLine(y));
    picture.pixels.insert(picture.pixels.end(), line, line + rgba.width());
  }
  return picture;
}

bool SamePixels(const RgbaPicture& a, const RgbaPicture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The panel on source, as the main window's button opens it, shown.
std::unique_ptr<ExportPanel> OpenPanel(const std::string& source) {
  ForgetRemembered();
  auto panel = std::make_unique<ExportPanel>(nullptr, source);
  panel->show();
  return panel;
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void previewIsTheDecodedOutput_data();
  void previewIsTheDecodedOutput();
  void copiedCommandWritesWhatExportWrites_data();
  void copiedCommandWritesWhatExportWrites();
  void optionsThatDoNotApplyAreDisabled_data();
  void optionsThatDoNotApplyAreDisabled();
  void exportNeverWritesOverItsSource();
  void rawSourceIsReadAsItWasOpened();
  void largePhotoKeepsTheWindowResponsive();
  void settingsAreRememberedBetweenRuns();
  void exportButtonOpensThePanelForThePictureOnShow();
};

void ExportTest::cleanup() {
  Form1 = nullptr;
  QVERIFY(::chdir("/") == 0);
}

// ---- the preview -----------------------------------------------------------------------

void ExportTest::previewIsTheDecodedOutput_data() {
  QTest::addColumn<Arguments>("settings");
  QTest::newRow("raw rgb565") << Arguments{"raw"};
  QTest::newRow("raw mono pages inverted") << Arguments{"raw", "--cf", "mono", "--layout", "pages", "--invert", "1"};
  QTest::newRow("raw mono threshold") << Arguments{"raw", "--cf", "mono", "--threshold", "60"};
  QTest::newRow("raw i4 dithered") << Arguments{"raw", "--cf", "i4", "--dither", "1"};
  QTest::newRow("raw bgr565 big endian") << Arguments{"raw", "--cf", "bgr565", "--byte-order", "big"};
  QTest::newRow("c rgb332") << Arguments{"c", "--cf", "rgb332", "--c-attribute", "PROGMEM"};
  QTest::newRow("lvgl 9 rgb565a8 rle") << Arguments{"lvgl", "--cf", "rgb565a8", "--compress", "rle"};
  QTest::newRow("lvgl 8 i8") << Arguments{"lvgl", "--lvgl-version", "8", "--cf", "i8"};
  QTest::newRow("lvgl-bin a8 lz4") << Arguments{"lvgl-bin", "--cf", "a8", "--compress", "lz4"};
  QTest::newRow("png turned and fitted")
      << Arguments{"png", "--rotate", "90", "--resize", "16x16", "--fit", "cover", "--background", "336699"};
  QTest::newRow("ani cropped") << Arguments{"ani", "--crop", "2,3,20,10", "--flip", "h"};
  QTest::newRow("bmp") << Arguments{"bmp", "--background", "FFFFFF"};
}

void ExportTest::previewIsTheDecodedOutput() {
  QFETCH(Arguments, settings);
  TempDir dir;
  // WebP (lossless), so that --to png writes a file of its own.
  const std::string source = dir / "logo.webp";
  WriteBytes(source, EncodePicture(PictureKind::Webp, kSourceWidth, kSourceHeight, SourcePixel));
  auto panel = OpenPanel(source);
  QVERIFY(SetChoices(*panel, settings));
  QVERIFY(PreviewDone(*panel));
  QCOMPARE(panel->lblStatus->text(), QString());

  // What kelvane-convert writes with the panel's arguments, and its own picture of it.
  Arguments arguments = panel->Arguments();
  arguments.insert(arguments.end() - 1, {"--preview", dir / "shown.png"});
  const RunResult run = RunConvert(dir.path(), arguments);
  QCOMPARE(QString::fromStdString(run.err), QString());
  QCOMPARE(run.status, 0);
  const Options options = OptionsOf(panel->Arguments());
  const OutputInMemory expected = ConvertToMemory(options);
  const FileFormat& target = *options.conversion.to;
  const Bytes written = ReadBytes(ChangeFileExt(source, target.extension));
  QVERIFY(written == expected.bytes);

  const RgbaPicture shown = PictureOf(panel->preview->Picture());
  QVERIFY(shown.width > 0);
  QVERIFY(SamePixels(shown, DecodeOutput(written, options.conversion, expected.width, expected.height)));
  QVERIFY(SamePixels(shown, PictureOf(QImage(QString::fromStdString(dir / "shown.png")))));
  QCOMPARE(panel->lblOutput->text(), QString::number(expected.width) + " x " + QString::number(expected.height) +
                                         ", " + QString::number(expected.bytes.size()).replace(
                                                    QRegularExpression("(\\d)(?=(\\d{3})+$)"), "\\1 ") +
                                         " bytes");
}

// ---- the command line and Export ---------------------------------------------------------

void ExportTest::copiedCommandWritesWhatExportWrites_data() {
  QTest::addColumn<Arguments>("settings");
  QTest::addColumn<QString>("extension");
  QTest::newRow("c mono rows-lsb") << Arguments{"c", "--cf", "mono", "--layout", "rows-lsb", "--name", "logo_bits"}
                                   << ".h";
  QTest::newRow("lvgl-bin i2") << Arguments{"lvgl-bin", "--cf", "i2", "--resize", "12x"} << ".bin";
  QTest::newRow("raw rgb565 big endian") << Arguments{"raw", "--byte-order", "big", "--rotate", "270"} << ".raw";
}

void ExportTest::copiedCommandWritesWhatExportWrites() {
  QFETCH(Arguments, settings);
  QFETCH(QString, extension);
  TempDir dir;
  // A name the shell must be told as one word.
  const std::string source = dir / "my logo's $HOME.png";
  WriteBytes(source, EncodePicture(PictureKind::Png, kSourceWidth, kSourceHeight, SourcePixel));
  auto panel = OpenPanel(source);
  QVERIFY(SetChoices(*panel, settings));
  QVERIFY(PreviewDone(*panel));

  // Export, into a folder of its own under the name the dialog proposes.
  const std::string exported = dir / "exported";
  QVERIFY(::mkdir(exported.c_str(), 0755) == 0);
  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  const QString proposed = QString::fromStdString(ChangeFileExt(ExtractFileName(source), extension.toStdString()));
  dialogs.Then(TypeAndSave(QString::fromStdString(exported) + "/" + proposed));
  QTest::mouseClick(panel->btnExport, Qt::LeftButton);
  QCOMPARE(dialogs.opened, 1);
  QCOMPARE(boxes.Count(), 0);
  const Bytes by_export = ReadBytes(exported + "/" + proposed.toStdString());
  QVERIFY(!by_export.empty());

  // The command line, copied and run by a shell, writes the same bytes beside the source.
  QTest::mouseClick(panel->btnCopy, Qt::LeftButton);
  const QString line = QApplication::clipboard()->text();
  QCOMPARE(line, panel->edtCommand->text());
  QProcess shell;
  shell.setWorkingDirectory(QString::fromStdString(dir.path()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", QString::fromStdString(ExtractFileDir(KelvaneConvertPath())) + ":" +
                                 environment.value("PATH"));
  shell.setProcessEnvironment(environment);
  shell.start("sh", {"-c", line});
  QVERIFY(shell.waitForFinished(60000));
  QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
  QCOMPARE(shell.exitCode(), 0);
  QVERIFY(ReadBytes(dir / proposed.toStdString()) == by_export);
}

void ExportTest::optionsThatDoNotApplyAreDisabled_data() {
  QTest::addColumn<QString>("target");
  for (const FileFormat& format : FileFormats()) {
    if (format.write != nullptr) QTest::newRow(format.name.data()) << QString::fromUtf8(format.name.data(), format.name.size());
  }
}

// Each option and each value of a list is offered exactly when kelvane-convert takes it
// with the target: a disabled one is a usage error there.
void ExportTest::optionsThatDoNotApplyAreDisabled() {
  QFETCH(QString, target);
  TempDir dir;
  const std::string source = dir / "icon.png";
  WriteBytes(source, EncodePicture(PictureKind::Png, 4, 4, SourcePixel));
  auto panel = OpenPanel(source);
  ChooseTarget(*panel, target.toStdString());
  const auto usage_error = [&](const Arguments& option) {
    Arguments arguments{"--to", target.toStdString()};
    arguments.insert(arguments.end(), option.begin(), option.end());
    arguments.insert(arguments.end(), {"-o", dir / "out", source});
    const RunResult run = RunConvert(dir.path(), arguments);
    ::unlink((dir / "out").c_str());
    return run.status == 2;
  };
  int offered = 0;
  for (const OptionChoice& choice : OptionChoices()) {
    QWidget* control = Control(*panel, choice.option);
    QVERIFY(control != nullptr);
    if (choice.kind != ChoiceKind::List) {
      Arguments option{choice.option};
      if (choice.kind != ChoiceKind::Flag) option.push_back(choice.sample);
      QVERIFY2(control->isEnabled() == !usage_error(option), choice.option.c_str());
      offered += control->isEnabled();
      continue;
    }
    auto* box = qobject_cast<QComboBox*>(control);
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    bool any = false;
    for (int row = 0; row < box->count(); ++row) {
      const std::string value = box->itemData(row).toString().toStdString();
      if (value == choice.default_value) continue;
      const bool enabled = model->item(row)->isEnabled();
      QVERIFY2(enabled == !usage_error({choice.option, value}), (choice.option + " " + value).c_str());
      any = any || enabled;
    }
    QCOMPARE(control->isEnabled(), any);
  }
  // Every target takes the geometry at least.
  QVERIFY(offered >= 3);
}

void ExportTest::exportNeverWritesOverItsSource() {
  TempDir dir;
  const std::string source = dir / "photo.png";
  const Bytes original = EncodePicture(PictureKind::Png, kSourceWidth, kSourceHeight, SourcePixel);
  WriteBytes(source, original);
  auto panel = OpenPanel(source);
  ChooseTarget(*panel, "png");
  QVERIFY(PreviewDone(*panel));
  // The command line's output beside the source is the source: the panel says so.
  QVERIFY2(panel->lblStatus->text().contains("source itself"), qPrintable(panel->lblStatus->text()));
  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes(QMessageBox::Yes);  // yes, replace it: the converter still keeps it
  dialogs.Then(TypeAndSave(QString::fromStdString(source)));
  QTest::mouseClick(panel->btnExport, Qt::LeftButton);
  QTRY_VERIFY(boxes.Count() >= 1);
  const SeenBox& failure = boxes.Boxes().back();
  QCOMPARE(failure.icon, QMessageBox::Critical);
  QVERIFY2(failure.text.contains("input itself"), qPrintable(failure.text));
  QCOMPARE(failure.beneath, QString::fromStdString(source));
  QVERIFY(ReadBytes(source) == original);
}

// A raw file is exported as the window read it: the command line reads it the same way,
// and the options that say how it is read are not the panel's to change.
void ExportTest::rawSourceIsReadAsItWasOpened() {
  TempDir dir;
  WriteBytes(dir / "logo.webp", EncodePicture(PictureKind::Webp, kSourceWidth, kSourceHeight, SourcePixel));
  const RunResult raw = RunConvert(dir.path(), {"--to", "raw", "--cf", "rgb332", "logo.webp"});
  QCOMPARE(raw.status, 0);
  FormatSettings read;
  read.width = kSourceWidth;
  read.panel.format = panel::PanelFormat::rgb332;
  const SourceReading reading = SourceReadingOf(FormatOf(FormatId::Raw), read);
  ForgetRemembered();
  ExportPanel panel(nullptr, dir / "logo.raw", reading);
  panel.show();
  ChooseTarget(panel, "png");
  QVERIFY(PreviewDone(panel));
  QCOMPARE(panel.lblStatus->text(), QString());
  QVERIFY(!Control(panel, "--cf")->isEnabled());
  QVERIFY(!Control(panel, "--byte-order")->isEnabled());
  const Arguments expected{"--to", "png", "--from", "raw", "--width", "30", "--cf", "rgb332", dir / "logo.raw"};
  QCOMPARE(panel.Arguments(), expected);
  const RunResult run = RunConvert(dir.path(), panel.Arguments());
  QCOMPARE(QString::fromStdString(run.err), QString());
  QVERIFY(SamePixels(PictureOf(panel.preview->Picture()), PictureOf(QImage(QString::fromStdString(dir / "logo.png")))));
  QCOMPARE(panel.preview->Picture().size(), QSize(kSourceWidth, kSourceHeight));
}

// ---- responsiveness ----------------------------------------------------------------------

void ExportTest::largePhotoKeepsTheWindowResponsive() {
  TempDir dir;
  const std::string source = dir / "photo.jpg";
  WriteBytes(source, EncodePicture(PictureKind::Jpeg, 4000, 3000, [](int x, int y) {
               return Rgba{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255};
             }));
  auto panel = OpenPanel(source);
  // The window's events are served while the preview is made: a timer keeps ticking.
  int ticks = 0;
  QTimer timer;
  connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  QVERIFY(SetChoices(*panel, {"raw", "--cf", "i4", "--dither", "1"}));
  QVERIFY(panel->PreviewPending());
  // A newer setting stops the older preview; the one shown is the newest's.
  QVERIFY(SetChoice(*panel, "--cf", "rgb332"));
  QVERIFY(PreviewDone(*panel));
  timer.stop();
  QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
  QCOMPARE(panel->lblStatus->text(), QString());
  const Options options = OptionsOf(panel->Arguments());
  QCOMPARE(QString::fromStdString(CommandLineText(panel->Arguments())), panel->edtCommand->text());
  const OutputInMemory expected = ConvertToMemory(options);
  QVERIFY(SamePixels(PictureOf(panel->preview->Picture()),
                     DecodeOutput(expected.bytes, options.conversion, expected.width, expected.height)));
  QCOMPARE(panel->preview->Picture().size(), QSize(4000, 3000));
}

// ---- remembered settings and the main window ---------------------------------------------

void ExportTest::settingsAreRememberedBetweenRuns() {
  TempDir dir;
  const std::string source = dir / "a.png";
  WriteBytes(source, EncodePicture(PictureKind::Png, 4, 4, SourcePixel));
  Arguments first;
  {
    auto panel = OpenPanel(source);
    QVERIFY(SetChoices(*panel, {"c", "--cf", "mono", "--layout", "pages", "--rotate", "180", "--name", "splash"}));
    first = panel->Arguments();
  }
  ExportPanel again(nullptr, source);
  QCOMPARE(again.Arguments(), first);
  QCOMPARE(qobject_cast<QComboBox*>(Control(again, "--layout"))->currentData().toString(), QString("pages"));
}

void ExportTest::exportButtonOpensThePanelForThePictureOnShow() {
  TempDir dir;
  WriteBytes(dir / "b.png", EncodePicture(PictureKind::Png, 300, 200, SourcePixel));
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(!form->btnExport->isEnabled());  // nothing on show yet
  form->FilterComboBox1->setCurrentIndex(3);  // "Pictures"
  form->FileListBox1->SetMask(form->FilterComboBox1->Mask());
  QVERIFY(ClickEntry(*form, "b.png"));
  QVERIFY(form->btnExport->isEnabled());

  QString title;
  QSize shown;
  QTimer look;
  connect(&look, &QTimer::timeout, [&] {
    auto* panel = qobject_cast<ExportPanel*>(QApplication::activeModalWidget());
    if (panel == nullptr) return;
    look.stop();
    title = panel->windowTitle();
    ChooseTarget(*panel, "raw");
    if (PreviewDone(*panel)) shown = panel->preview->Picture().size();
    panel->btnClose->click();
  });
  look.start(10);
  QApplication::setActiveWindow(form.get());
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
  QTRY_VERIFY(!look.isActive());
  QCOMPARE(title, QString("Export b.png"));
  // The whole picture, not the corner the store keeps.
  QCOMPARE(shown, QSize(300, 200));
}

}  // namespace kelvane::test

KELVANE_TEST_MAIN(kelvane::test::ExportTest)
#include "export_test.moc"
