// The window and the files firmware takes, driven headless: LVGL binary images and raw
// files written by the real kelvane-convert open in the window as the converter reads
// them back, a raw file after its dialog is answered; and the preview's switch between
// the source's colours and the display's RGB565 levels.

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application.h"
#include "dispatch.h"
#include "directory_scan.h"
#include "form1.h"
#include "guarded_cases.h"
#include "message_boxes.h"
#include "picture_fixtures.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "pictures.h"
#include "raw_dialog.h"
#include "remembered.h"
#include "run_convert.h"
#include "store_load.h"
#include "test_support.h"
#include "window_lists.h"

namespace kelvane::test {

namespace {

// Entries of the filter selector that these tests pick.
enum FilterEntry { kAllFiles = 2, kLvglImages = 4, kRawFiles = 5 };

// A picture wider than the store keeps, with every level of red and green, some
// transparent pixels at the top and colours that RGB565 does not hold.
constexpr int kSourceWidth = 260;
constexpr int kSourceHeight = 33;
Rgba Source(int x, int y) {
  return {std::uint8_t(x), std::uint8_t(y * 7 + x / 2), std::uint8_t(255 - x), std::uint8_t(y < 3 ? x % 256 : 255)};
}

// Runs kelvane-convert in folder; "" when it succeeded, else what it printed.
std::string Convert(const std::string& folder, const std::vector<std::string>& args) {
  const RunResult run = RunConvert(folder, args);
  return run.status == 0 ? std::string() : "kelvane-convert failed: " + run.err;
}

// Answers the raw file dialogs that clicks open. The handler that runs the modal dialog
// returns only when it is closed, so the answer is set up before the click and given
// from the dialog's own event loop. Each dialog's settings as it opened are kept.
class RawDialogAnswers : public QObject {
 public:
  using Answer = std::function<void(RawFileDialog&)>;

  explicit RawDialogAnswers(Answer answer) : answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(5);
  }

  std::vector<FormatSettings> seen;  // as each dialog opened

 private:
  void Look() {
    auto* dialog = dynamic_cast<RawFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || dialog->property(kAnswered).toBool()) return;
    dialog->setProperty(kAnswered, true);
    seen.push_back(dialog->Settings());
    answer_(*dialog);
  }

  static constexpr const char* kAnswered = "answeredByTest";
  Answer answer_;
  QTimer timer_;
};

// The user's answer: the width typed in, the colour format and byte order chosen from
// their lists, then OK.
RawDialogAnswers::Answer Answer(int width, const QString& format, ByteOrder order = ByteOrder::Little) {
  return [=](RawFileDialog& dialog) {
    dialog.Width->setFocus(Qt::TabFocusReason);
    dialog.Width->selectAll();
    QTest::keyClicks(dialog.Width, QString::number(width));
    dialog.ColorFormat->setCurrentIndex(dialog.ColorFormat->findText(format));
    if (dialog.ByteOrderBox->isEnabled()) dialog.ByteOrderBox->setCurrentIndex(order == ByteOrder::Big ? 1 : 0);
    QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  };
}

RawDialogAnswers::Answer CancelAnswer() {
  return [](RawFileDialog& dialog) {
    dialog.Width->setValue(99);  // changed, then cancelled: neither loaded nor kept
    QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  };
}

}  // namespace

class FirmwareFilesTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TForm1> form_;

  void Write(const std::string& name, const Bytes& bytes) { WriteBytes(*dir_ / name, bytes); }

  // Opens the window in the test's folder as the program starts; forgetting what an
  // earlier window kept unless told otherwise.
  void Open(bool forget = true) {
    form_.reset();
    ChangeDirectory(dir_->path());
    if (forget) ForgetRemembered();
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  QRgb Pixel(int x, int y) const { return form_->Image1->Surface().pixel(x, y); }

  // Loads name as a click in the list under "All files" does and returns the preview.
  QImage Shown(const std::string& name) {
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAllFiles);
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, name));
    return f.Image1->Surface().copy();
  }

 private slots:
  void init() { dir_ = std::make_unique<TempDir>(); }

  void cleanup() {
    form_.reset();
    Form1 = nullptr;
    ::chdir("/");
    dir_.reset();
  }

  // An LVGL binary image opens as `kelvane-convert --from lvgl-bin` reads it (the
  // converter's PNG of it shows the same), in every colour format and compression;
  // where the colour format holds the source's colours, as the source itself shows.
  void lvglImageOpens_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("asTheSource");
    QTest::newRow("rgb888") << QStringList{"--cf", "rgb888"} << true;
    QTest::newRow("argb8888: alpha over black") << QStringList{"--cf", "argb8888"} << true;
    QTest::newRow("xrgb8888, RLE") << QStringList{"--cf", "xrgb8888", "--compress", "rle"} << true;
    QTest::newRow("rgb565, LZ4") << QStringList{"--cf", "rgb565", "--compress", "lz4"} << false;
    QTest::newRow("rgb565a8") << QStringList{"--cf", "rgb565a8"} << false;
    QTest::newRow("i4") << QStringList{"--cf", "i4"} << false;
  }

  void lvglImageOpens() {
    QFETCH(QStringList, options);
    QFETCH(bool, asTheSource);
    Write("source.png", EncodePicture(PictureKind::Png, kSourceWidth, kSourceHeight, Source));
    std::vector<std::string> args = {"--to", "lvgl-bin", "-o", "Picture.BIN"};
    for (const QString& option : options) args.push_back(option.toStdString());
    args.push_back("source.png");
    QCOMPARE(Convert(dir_->path(), args), std::string());
    QCOMPARE(Convert(dir_->path(), {"--from", "lvgl-bin", "--to", "png", "-o", "read.png", "Picture.BIN"}),
             std::string());
    Open();
    TForm1& f = *form_;
    const QImage read = Shown("read.png");
    const std::vector<TColor> read_cells = StoreCells();
    const QImage source = Shown("source.png");

    // Listed under its own filter entry, any letter case; loaded by a click there.
    MessageBoxAnswerer boxes;
    PickFilter(*f.FilterComboBox1, kLvglImages);
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"Picture.BIN"});
    ClickRow(*f.FileListBox1, 0);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(f.Label1->text(), QString("Size : 260 x 33 (255 x 33 kept)"));
    QVERIFY(StoreCells() == read_cells);
    QCOMPARE(f.Image1->Surface(), read);
    if (asTheSource) QCOMPARE(f.Image1->Surface(), source);
    QCOMPARE(f.SaveDialog1->FileName, std::string("Picture.ani"));
    QCOMPARE(f.SavePictureDialog1->FileName, std::string("Picture.bmp"));
  }

  // The window goes by the last extension, in any letter case: ".bin" loads, ".raw"
  // asks first; names that only look alike do neither. Each file holds an LVGL image.
  void namesThatOpen_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("asks");
    QTest::newRow("a.bin") << QByteArray("a.bin") << true << false;
    QTest::newRow("A.Bin") << QByteArray("A.Bin") << true << false;
    QTest::newRow("a.raw.bin") << QByteArray("a.raw.bin") << true << false;
    QTest::newRow("a.RAW") << QByteArray("a.RAW") << false << true;
    QTest::newRow("a.bin.raw") << QByteArray("a.bin.raw") << false << true;
    QTest::newRow("a.binx") << QByteArray("a.binx") << false << false;
    QTest::newRow("a.bin.txt") << QByteArray("a.bin.txt") << false << false;
    QTest::newRow("a.rawdata") << QByteArray("a.rawdata") << false << false;
    QTest::newRow("bin, no dot") << QByteArray("bin") << false << false;
  }

  void namesThatOpen() {
    QFETCH(QByteArray, name);
    QFETCH(bool, loads);
    QFETCH(bool, asks);
    Write("source.png", EncodePicture(PictureKind::Png, 20, 10, Source));
    QCOMPARE(Convert(dir_->path(), {"--to", "lvgl-bin", "--cf", "rgb888", "-o", "image.lvgl", "source.png"}),
             std::string());
    Write(name.toStdString(), ReadBytes(*dir_ / "image.lvgl"));
    Open();
    TForm1& f = *form_;
    MessageBoxAnswerer boxes;
    RawDialogAnswers dialogs(CancelAnswer());
    Shown(name.toStdString());
    QCOMPARE(dialogs.seen.size(), std::size_t(asks ? 1 : 0));
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(f.Label1->text(), loads ? QString("Size : 20 x 10") : QString("Size :"));
  }

  // A ".bin" file that is no LVGL image, or one cut short, fails with the reader's own
  // message, the file named beneath it; the store and the preview stay as they were.
  void binThatIsNoImageFails_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("cut");  // bytes of a real image kept; -1: a firmware blob
    QTest::newRow("firmware") << QByteArray("firmware.bin") << -1;
    QTest::newRow("empty") << QByteArray("empty.bin") << 0;
    QTest::newRow("headers only") << QByteArray("headers.bin") << 12;
    QTest::newRow("pixels cut short") << QByteArray("short.BIN") << 500;
  }

  void binThatIsNoImageFails() {
    QFETCH(QByteArray, name);
    QFETCH(int, cut);
    const std::string path = *dir_ / name.toStdString();
    Write("source.png", EncodePicture(PictureKind::Png, kSourceWidth, kSourceHeight, Source));
    if (cut < 0) {
      Bytes blob(4096);
      for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = std::uint8_t(i * 37 + 11);
      Write(name.toStdString(), blob);
    } else {
      QCOMPARE(Convert(dir_->path(), {"--to", "lvgl-bin", "--cf", "rgb888", "-o", "whole.bin", "source.png"}),
               std::string());
      Bytes bytes = ReadBytes(*dir_ / "whole.bin");
      QVERIFY(std::size_t(cut) < bytes.size());
      bytes.resize(std::size_t(cut));
      Write(name.toStdString(), bytes);
    }
    const std::string expected = ReportText(MessageOf([&] { FormatOf(FormatId::LvglBin).read(path, FormatSettings{}); }));
    QVERIFY(!expected.empty());
    Open();
    TForm1& f = *form_;
    const QImage before = Shown("source.png");
    const std::vector<TColor> store = StoreCells();

    MessageBoxAnswerer boxes;
    PickFilter(*f.FilterComboBox1, kLvglImages);
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, name.toStdString()));
    QTRY_COMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString::fromStdString(expected));
    QCOMPARE(boxes.Boxes()[0].beneath, QString::fromStdString(path));
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    QVERIFY(StoreCells() == store);
    QCOMPARE(f.Image1->Surface(), before);
    QCOMPARE(f.Label1->text(), QString("Size : 260 x 33 (255 x 33 kept)"));
    QCOMPARE(f.SaveDialog1->FileName, std::string("source.ani"));
  }

  // A raw file written by --to rgb565 opens once the dialog says its width and colour
  // format: each pixel is the source's colour cut to RGB565 and read back, transparent
  // pixels over black, in either byte order.
  void rawFileOpensAfterAsking_data() {
    QTest::addColumn<int>("order");
    QTest::newRow("little-endian") << int(ByteOrder::Little);
    QTest::newRow("big-endian") << int(ByteOrder::Big);
  }

  void rawFileOpensAfterAsking() {
    QFETCH(int, order);
    const bool big = ByteOrder(order) == ByteOrder::Big;
    Write("source.png", EncodePicture(PictureKind::Png, kSourceWidth, kSourceHeight, Source));
    std::vector<std::string> args = {"--to", "rgb565", "-o", "splash.RAW"};
    if (big) args.insert(args.end(), {"--byte-order", "big"});
    args.push_back("source.png");
    QCOMPARE(Convert(dir_->path(), args), std::string());
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kRawFiles);
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"splash.RAW"});

    MessageBoxAnswerer boxes;
    {
      RawDialogAnswers dialogs(Answer(kSourceWidth, "rgb565", ByteOrder(order)));
      ClickRow(*f.FileListBox1, 0);
      QCOMPARE(dialogs.seen.size(), std::size_t(1));
    }
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(f.Label1->text(), QString("Size : 260 x 33 (255 x 33 kept)"));
    for (int y = 0; y < kSourceHeight; ++y) {
      for (int x = 0; x < 255; ++x) {
        const Rgba s = Source(x, y);
        // Over black, then the low bits cut off.
        const auto level = [&](std::uint8_t c, int mask) { return ((c * s.a + 127) / 255) & mask; };
        const QRgb want = qRgb(level(s.r, 0xF8), level(s.g, 0xFC), level(s.b, 0xF8));
        if (Pixel(x, y) != want) {
          QFAIL(qPrintable(QString("(%1, %2): %3, not %4").arg(x).arg(y).arg(Pixel(x, y), 0, 16).arg(want, 0, 16)));
        }
      }
    }
    QCOMPARE(f.SaveDialog1->FileName, std::string("splash.ani"));

    // The answer is what the dialog offers next time, in this window and the next one.
    RawDialogAnswers again(CancelAnswer());
    DoubleClickRow(*f.FileListBox1, 0);
    Open(false);
    PickFilter(*form_->FilterComboBox1, kRawFiles);
    ClickRow(*form_->FileListBox1, 0);
    QCOMPARE(again.seen.size(), std::size_t(2));
    for (const FormatSettings& seen : again.seen) {
      QCOMPARE(seen.width, kSourceWidth);
      QCOMPARE(seen.panel.format, panel::PanelFormat::rgb565);
      QCOMPARE(seen.order, ByteOrder(order));
    }
  }

  // Cancel loads nothing: the store, the preview, the size label and the names proposed
  // for saving stay those of the picture on show, and no box is shown.
  void cancelLoadsNothing() {
    Write("a.bmp", Bmp24(3, 2, [](int, int) { return RGB(248, 0, 0); }));
    Write("b.raw", Raw(std::vector<std::uint16_t>(64, 0x07E0), false));
    Open();
    TForm1& f = *form_;
    const QImage before = Shown("a.bmp");
    const std::vector<TColor> store = StoreCells();

    MessageBoxAnswerer boxes;
    RawDialogAnswers dialogs(CancelAnswer());
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "b.raw"));
    QCOMPARE(dialogs.seen.size(), std::size_t(1));
    QCOMPARE(dialogs.seen[0].width, 128);  // the first time
    QCOMPARE(dialogs.seen[0].panel.format, panel::PanelFormat::rgb565);
    QCOMPARE(boxes.Count(), 0);
    QVERIFY(StoreCells() == store);
    QCOMPARE(f.Image1->Surface(), before);
    QCOMPARE(f.Label1->text(), QString("Size : 3 x 2"));
    QCOMPARE(f.SaveDialog1->FileName, std::string("a.ani"));
    QCOMPARE(RememberedRawSettings().width, 128);  // the cancelled 99 is not kept
  }

  // Answers the reader refuses, or a colour format no reader takes: the reader's message
  // (or the window's) with the file named beneath it, the store as it was.
  void rawFileThatDoesNotFitFails_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("format");
    // 64 words: rows of 48 leave a part row over.
    QTest::newRow("not a multiple of a row") << 48 << "rgb565";
    QTest::newRow("wider than the file") << 65 << "rgb565";
  }

  void rawFileThatDoesNotFitFails() {
    QFETCH(int, width);
    QFETCH(QString, format);
    Write("a.bmp", Bmp24(3, 2, [](int, int) { return RGB(248, 0, 0); }));
    Write("b.raw", Raw(std::vector<std::uint16_t>(64, 0x07E0), false));
    const std::string path = *dir_ / "b.raw";
    // What the reader of the answer says, which the window reports with the file's name.
    FormatSettings settings;
    settings.width = width;
    settings.panel.format = *panel::PanelFormatNamed(format.toStdString());
    const std::string expected =
        ReportText(MessageOf([&] { LoadIntoStore(*RawFileReader(settings), path, settings); }));
    QVERIFY(!expected.empty());
    Open();
    TForm1& f = *form_;
    const QImage before = Shown("a.bmp");
    const std::vector<TColor> store = StoreCells();

    MessageBoxAnswerer boxes;
    RawDialogAnswers dialogs(Answer(width, format));
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "b.raw"));
    QTRY_COMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString::fromStdString(expected));
    QCOMPARE(boxes.Boxes()[0].beneath, QString::fromStdString(path));
    QVERIFY(StoreCells() == store);
    QCOMPARE(f.Image1->Surface(), before);
    QCOMPARE(f.Label1->text(), QString("Size : 3 x 2"));
  }

  // A raw file in a colour format other than RGB565, written by --to raw: read as
  // `kelvane-convert --from raw` reads it where the raw files' reader takes the format,
  // else refused with a message that names the format and the file.
  void rawFileInOtherColourFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("rgb888") << "rgb888";
    QTest::newRow("mono") << "mono";
    QTest::newRow("i8") << "i8";
  }

  void rawFileInOtherColourFormats() {
    QFETCH(QString, format);
    const std::string cf = format.toStdString();
    Write("source.png", EncodePicture(PictureKind::Png, 40, 16, Source));
    QCOMPARE(Convert(dir_->path(), {"--to", "raw", "--cf", cf, "-o", "pic.raw", "source.png"}), std::string());
    const bool read = FormatOf(FormatId::Raw).rows != nullptr;
    if (read) {
      QCOMPARE(Convert(dir_->path(), {"--from", "raw", "--cf", cf, "--width", "40", "--to", "png", "-o", "read.png",
                                      "pic.raw"}),
               std::string());
    }
    Open();
    TForm1& f = *form_;
    const QImage expected = read ? Shown("read.png") : Shown("source.png");
    const std::vector<TColor> store = StoreCells();

    MessageBoxAnswerer boxes;
    RawDialogAnswers dialogs(Answer(40, format));
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "pic.raw"));
    QCOMPARE(dialogs.seen.size(), std::size_t(1));
    QCOMPARE(f.Image1->Surface(), expected);
    if (read) {
      QCOMPARE(boxes.Count(), 0);
      QCOMPARE(f.Label1->text(), QString("Size : 40 x 16"));
    } else {
      QTRY_COMPARE(boxes.Count(), 1);
      QCOMPARE(boxes.Boxes()[0].text, "Raw files in " + format + " cannot be read, only those in rgb565.");
      QCOMPARE(boxes.Boxes()[0].beneath, QString::fromStdString(*dir_ / "pic.raw"));
      QVERIFY(StoreCells() == store);
    }
  }

  // The dialog offers every colour format raw files are written in, in the converter's
  // order; the byte order only for the formats of 16-bit words, the layout and invert
  // only for mono, as the converter takes those options.
  void rawDialogOffersWhatApplies() {
    Write("b.raw", {});
    FormatSettings start;
    start.width = 320;
    RawFileDialog dialog(nullptr, *dir_ / "b.raw", start);
    QCOMPARE(dialog.Width->value(), 320);
    QCOMPARE(dialog.ColorFormat->count(), int(panel::AllPanelFormats().size()));
    for (int i = 0; i < dialog.ColorFormat->count(); ++i) {
      const panel::PanelFormatInfo& info = panel::AllPanelFormats()[std::size_t(i)];
      QCOMPARE(dialog.ColorFormat->itemText(i), QString(info.name));
      dialog.ColorFormat->setCurrentIndex(i);
      QCOMPARE(dialog.Settings().panel.format, info.format);
      QCOMPARE(dialog.ByteOrderBox->isEnabled(), info.words);
      QCOMPARE(dialog.Layout->isEnabled(), info.format == panel::PanelFormat::mono);
      QCOMPARE(dialog.Invert->isEnabled(), info.format == panel::PanelFormat::mono);
    }
    dialog.Layout->setCurrentIndex(dialog.Layout->findText("pages"));
    dialog.Invert->setChecked(true);
    QCOMPARE(dialog.Settings().panel.layout, panel::MonoLayout::pages);
    QVERIFY(dialog.Settings().panel.invert);
  }

  // The switch shows every pixel in the levels an ANI file holds (0x123456 as 0x103450)
  // and back; the store never changes, the choice is kept for the next window, and a
  // picture loaded later shows in the colours chosen.
  void displayColoursSwitch() {
    // Every level of red and green, blue falling, and 0x123456 at (0, 0).
    const auto colour = [](int x, int y) { return x == 0 && y == 0 ? RGB(0x12, 0x34, 0x56) : RGB(x, y, 254 - x); };
    Write("a.bmp", Bmp24(255, 255, colour));
    Write("b.bmp", Bmp24(2, 2, [](int, int) { return RGB(0xFF, 0xFF, 0xFF); }));
    Open();
    TForm1& f = *form_;
    QVERIFY(!f.chkDisplayColours->isChecked());
    const QImage source = Shown("a.bmp");
    QCOMPARE(Pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    const std::vector<TColor> store = StoreCells();

    QTest::mouseClick(f.chkDisplayColours, Qt::LeftButton);
    QVERIFY(f.chkDisplayColours->isChecked());
    QCOMPARE(Pixel(0, 0), qRgb(0x10, 0x34, 0x50));
    for (int y = 0; y < 255; ++y) {
      for (int x = 0; x < 255; ++x) {
        const TColor c = colour(x, y);
        const QRgb want = qRgb(RedOf(c) & 0xF8, GreenOf(c) & 0xFC, BlueOf(c) & 0xF8);
        if (Pixel(x, y) != want) QFAIL(qPrintable(QString("(%1, %2): %3").arg(x).arg(y).arg(Pixel(x, y), 0, 16)));
      }
    }
    QCOMPARE(Pixel(255, 255), form_->palette().color(QPalette::Button).rgb());
    QVERIFY(StoreCells() == store);
    QCOMPARE(f.Label1->text(), QString("Size : 255 x 255"));

    // At x 2 too.
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    QCOMPARE(Pixel(1, 1), qRgb(0x10, 0x34, 0x50));
    QTest::mouseClick(f.RadioButton1, Qt::LeftButton);

    // And back: today's preview exactly.
    QTest::mouseClick(f.chkDisplayColours, Qt::LeftButton);
    QCOMPARE(f.Image1->Surface(), source);
    QVERIFY(StoreCells() == store);

    // Enter on the focused switch turns it, as Space and a click do.
    f.chkDisplayColours->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.chkDisplayColours, Qt::Key_Return);
    QVERIFY(f.chkDisplayColours->isChecked());
    QCOMPARE(Pixel(0, 0), qRgb(0x10, 0x34, 0x50));

    // Kept: the next window starts with the display's colours.
    Open(false);
    QVERIFY(form_->chkDisplayColours->isChecked());
    Shown("b.bmp");
    QCOMPARE(Pixel(1, 1), qRgb(0xF8, 0xFC, 0xF8));
  }

  // Before any picture is loaded the switch draws nothing: the size label and the
  // preview stay empty.
  void switchBeforeALoadDrawsNothing() {
    Open();
    TForm1& f = *form_;
    QTest::mouseClick(f.chkDisplayColours, Qt::LeftButton);
    QVERIFY(f.chkDisplayColours->isChecked());
    QVERIFY(f.Image1->Surface().isNull());
    QCOMPARE(f.Label1->text(), QString("Size :"));
  }
};

}  // namespace kelvane::test

KELVANE_TEST_MAIN(kelvane::test::FirmwareFilesTest)
#include "firmware_files_test.moc"
