// The main window, driven headless: start-up state, layout, hints, loading by click and
// by arrow keys, the preview's pixels, failed loads, the file browser's links, the
// error report and the contact link.

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "directory_scan.h"
#include "dispatch.h"
#include "errors.h"
#include "file_names.h"
#include "form1.h"
#include "guarded_cases.h"
#include "message_boxes.h"
#include "picture_fixtures.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "remembered.h"
#include "pictures.h"
#include "test_support.h"
#include "window_lists.h"
#include "window_placement.h"

namespace kelvane::test {

namespace {

// Entries of the filter selector, in their order.
enum FilterEntry { kBitmaps = 0, kAniFiles = 1, kAllFiles = 2, kPictures = 3 };

constexpr TColor kRed = RGB(248, 0, 0);      // what the ANI word 0xF800 reads as
constexpr TColor kGreen = RGB(0, 252, 0);    // 0x07E0
constexpr TColor kBlue = RGB(0, 0, 248);     // 0x001F
constexpr TColor kGrey = RGB(128, 128, 128); // 0x8410

QRgb Shown(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

// A picture of 400 x 300 in four flat quarters split at column and row 128 (red, green,
// blue, white, each area a multiple of JPEG's 16-pixel blocks), with a transparent
// square inside the red one.
Rgba Quarters(int x, int y) {
  if (x >= 32 && x < 48 && y >= 32 && y < 48) return {255, 255, 255, 0};
  if (y < 128) return x < 128 ? Rgba{255, 0, 0} : Rgba{0, 255, 0};
  return x < 128 ? Rgba{0, 0, 255} : Rgba{255, 255, 255};
}

// Within tolerance in every channel.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The width a title bar needs for the caption "Kelvane v 1.1" in the title font, with
// an icon and three buttons beside it, each at least as wide as the text is high.
int CaptionNeeds() {
  const QFontMetrics title(TitleBarFont());
  return title.horizontalAdvance(QStringLiteral("Kelvane v 1.1")) + 4 * title.height();
}

int DirectoryRow(const DirectoryListBox& list, const std::string& path) {
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->data(Qt::UserRole).toByteArray().toStdString() == path) return i;
  }
  return -1;
}

}  // namespace

// Where a file descriptor of this process points.
QString Target(int fd) { return QFileInfo(QString("/proc/self/fd/%1").arg(fd)).symLinkTarget(); }

// Receives the links the window hands to the desktop, and notes where the standard
// streams point meanwhile: a mail program started then inherits them.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> links;
  QStringList streams;
  Q_INVOKABLE void Open(const QUrl& url) {
    links << url;
    streams = {Target(0), Target(1), Target(2)};
  }
};

class WindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TForm1> form_;

  void Write(const std::string& name, const Bytes& bytes) { WriteBytes(*dir_ / name, bytes); }

  // Opens the window in the test's folder, the way the program starts.
  void Open() {
    ChangeDirectory(dir_->path());
    ForgetRemembered();  // each test's window opens as on a first run
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  QRgb Background() const { return form_->palette().color(QPalette::Button).rgb(); }
  QRgb Pixel(int x, int y) const { return form_->Image1->Surface().pixel(x, y); }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    ImageWidth = 7;  // the window must start with an empty store
    ImageHeight = 7;
  }

  void cleanup() {
    form_.reset();
    Form1 = nullptr;
    ::chdir("/");
    dir_.reset();
  }

  void startsInItsDirectoryWithAnEmptyPicture() {
    // Made out of name order, so that the order checked below is the list's own.
    Write("b.bmp", Bmp24(2, 2, [](int, int) { return kGrey; }));
    Write("A.bmp", {});
    Write("c.BMP", {});
    Write("_e.bmp", {});
    Write(".hidden.bmp", {});
    Write("D.bmp", {});
    Write("B.bmp", {});
    Write("d.ani", {});
    std::filesystem::create_directory(*dir_ / "folder.bmp");
    std::filesystem::create_symlink("missing.bmp", *dir_ / "gone.bmp");  // leads nowhere
    std::filesystem::create_symlink("loop.bmp", *dir_ / "loop.bmp");
    Open();
    TForm1& f = *form_;

    QCOMPARE(f.windowTitle(), QString("Kelvane v 1.1"));
    QCOMPARE(f.Label1->text(), QString("Size :"));
    QCOMPARE(f.Label2->text(), QString("Zoom :"));
    QCOMPARE(f.Label3->text(), QString("mailto: Pelmo"));
    QCOMPARE(f.RadioButton1->text(), QString("x 1"));
    QCOMPARE(f.RadioButton2->text(), QString("x 2"));
    QCOMPARE(f.chkDisplayColours->text(), QString("Display colours (RGB565)"));
    QVERIFY(!f.chkDisplayColours->isChecked());
    QVERIFY(f.RadioButton1->isChecked());
    QVERIFY(!f.RadioButton2->isChecked());
    QCOMPARE(f.btnSaveAni->text(), QString("Save *.ani"));
    QCOMPARE(f.btnSaveBMP->text(), QString("Save *.bmp"));
    QCOMPARE(f.btnSaveAllAni->text(), QString("Save All *.ani"));
    QCOMPARE(f.btnSaveAllBMP->text(), QString("Save All *.bmp"));
    QVERIFY(!f.windowIcon().isNull());

    QCOMPARE(ImageWidth, 0);
    QCOMPARE(ImageHeight, 0);
    QVERIFY(f.Image1->Surface().isNull());  // nothing drawn until a file is loaded

    // Regular, visible files matching "*.bmp" in any case, sorted ignoring case, then
    // by bytes ("_" comes before the letters, "B" before "b").
    QCOMPARE(f.FileListBox1->Mask(), std::string("*.bmp"));
    QCOMPARE(Entries(*f.FileListBox1), (QStringList{"_e.bmp", "A.bmp", "B.bmp", "b.bmp", "c.BMP", "D.bmp"}));
    QVERIFY(f.FileListBox1->selectedItems().isEmpty());
    QCOMPARE(f.FileListBox1->FileName(), std::string());
    QCOMPARE(f.FileListBox1->Directory(), dir_->path());
    QCOMPARE(f.DirectoryListBox1->Directory(), dir_->path());
    QCOMPARE(CurrentDirectory(), dir_->path());
    QCOMPARE(f.DriveComboBox1->Drive(), VolumeOf(dir_->path(), MountedVolumes()));

    QCOMPARE(f.FilterComboBox1->count(), 6);
    QCOMPARE(f.FilterComboBox1->itemText(0), QString("Bitmaps (*.bmp)"));
    QCOMPARE(f.FilterComboBox1->itemText(1), QString("Ani files (*.ani)"));
    QCOMPARE(f.FilterComboBox1->itemText(2), QString("All files (*.*)"));
    QCOMPARE(f.FilterComboBox1->itemText(3), QString("Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp)"));
    QCOMPARE(f.FilterComboBox1->itemText(4), QString("LVGL images (*.bin)"));
    QCOMPARE(f.FilterComboBox1->itemText(5), QString("Raw files (*.raw)"));
    QCOMPARE(f.FilterComboBox1->currentIndex(), 0);

    QCOMPARE(f.SaveDialog1->Filter, std::string("Ani files (*.ani)|*.ani|All files (*.*)|*.*"));
    QCOMPARE(f.SaveDialog1->DefaultExt, std::string("*.ani"));
    QCOMPARE(f.SavePictureDialog1->Filter, std::string("Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*"));
    QCOMPARE(f.SavePictureDialog1->DefaultExt, std::string("*.bmp"));
    QCOMPARE(f.SaveDialog1->FilterIndex, 1);
    QCOMPARE(f.SavePictureDialog1->FilterIndex, 1);
    QCOMPARE(f.SaveDialog1->FileName, std::string());
    QCOMPARE(f.SavePictureDialog1->FileName, std::string());
  }

  void layout_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("DriveComboBox1") << "DriveComboBox1" << QRect(8, 8, 145, 19);
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1" << QRect(8, 32, 145, 153);
    QTest::newRow("FileListBox1") << "FileListBox1" << QRect(8, 192, 145, 161);
    QTest::newRow("FilterComboBox1") << "FilterComboBox1" << QRect(8, 360, 145, 21);
    QTest::newRow("RadioButton1") << "RadioButton1" << QRect(208, 8, 41, 17);
    QTest::newRow("RadioButton2") << "RadioButton2" << QRect(256, 8, 49, 17);
    QTest::newRow("btnSaveAni") << "btnSaveAni" << QRect(496, 16, 75, 25);
    QTest::newRow("btnSaveBMP") << "btnSaveBMP" << QRect(496, 56, 75, 25);
    QTest::newRow("btnSaveAllAni") << "btnSaveAllAni" << QRect(496, 152, 75, 25);
    QTest::newRow("btnSaveAllBMP") << "btnSaveAllBMP" << QRect(496, 192, 75, 25);
    QTest::newRow("Image1") << "Image1" << QRect(168, 32, 256, 256);
    QTest::newRow("chkDisplayColours") << "chkDisplayColours" << QRect(168, 296, 256, 17);
    // Labels take the size of their text: only their corner is fixed.
    QTest::newRow("Label1") << "Label1" << QRect(336, 8, 0, 0);
    QTest::newRow("Label2") << "Label2" << QRect(168, 8, 0, 0);
    QTest::newRow("Label3") << "Label3" << QRect(536, 360, 0, 0);
  }

  void layout() {
    QFETCH(QString, component);
    QFETCH(QRect, geometry);
    Open();
    const std::map<QString, QWidget*> controls = {
        {"DriveComboBox1", form_->DriveComboBox1}, {"DirectoryListBox1", form_->DirectoryListBox1},
        {"FileListBox1", form_->FileListBox1},     {"FilterComboBox1", form_->FilterComboBox1},
        {"RadioButton1", form_->RadioButton1},     {"RadioButton2", form_->RadioButton2},
        {"btnSaveAni", form_->btnSaveAni},         {"btnSaveBMP", form_->btnSaveBMP},
        {"btnSaveAllAni", form_->btnSaveAllAni},   {"btnSaveAllBMP", form_->btnSaveAllBMP},
        {"Image1", form_->Image1},                 {"Label1", form_->Label1},
        {"chkDisplayColours", form_->chkDisplayColours},
        {"Label2", form_->Label2},                 {"Label3", form_->Label3}};
    QWidget* control = controls.at(component);
    QCOMPARE(control->parentWidget(), form_.get());
    if (geometry.isEmpty()) {
      QCOMPARE(control->pos(), geometry.topLeft());
      QCOMPARE(control->size(), control->sizeHint());
    } else {
      QCOMPARE(control->geometry(), geometry);
    }

    // The window itself: a fixed client area, no maximise button, at its place.
    QCOMPARE(form_->size(), QSize(616, 387));
    QCOMPARE(form_->minimumSize(), QSize(616, 387));
    QCOMPARE(form_->maximumSize(), QSize(616, 387));
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The offscreen screen is 800 x 800, too narrow for the left edge at 352: the window
    // moves left just far enough to end at the screen's right edge, its top stays at 253.
    const QRect area = form_->screen()->availableGeometry();
    QCOMPARE(area.size(), QSize(800, 800));
    QCOMPARE(form_->frameGeometry().right(), area.right());
    QCOMPARE(form_->pos().y(), 253);
    QCOMPARE(form_->font().pointSize(), 8);
    QCOMPARE(control->font(), form_->font());
  }

  void tabOrder_data() {
    QTest::addColumn<bool>("zoomTwo");
    QTest::newRow("x 1 checked") << false;
    QTest::newRow("x 2 checked") << true;
  }

  void tabOrder() {
    QFETCH(bool, zoomTwo);
    Write("a.bmp", Bmp24(1, 1, [](int, int) { return kRed; }));
    Open();
    TForm1& f = *form_;
    if (zoomTwo) QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    QRadioButton* checked = zoomTwo ? f.RadioButton2 : f.RadioButton1;
    const std::vector<QWidget*> order = {f.DriveComboBox1, f.DirectoryListBox1, f.FileListBox1, f.FilterComboBox1,
                                         checked,          f.chkDisplayColours, f.btnSaveAni,   f.btnSaveBMP,
                                         f.btnSaveAllAni,  f.btnSaveAllBMP,     f.DriveComboBox1};
    f.DriveComboBox1->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), f.DriveComboBox1);
    for (std::size_t i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // Passing through the file list selects and loads nothing.
    QCOMPARE(ImageWidth, 0);
    QCOMPARE(f.FileListBox1->FileName(), std::string());
  }

  void hints() {
    Open();
    TForm1& f = *form_;
    QCOMPARE(f.btnSaveAni->toolTip(), QString("Save as *.ANI"));
    QCOMPARE(f.btnSaveBMP->toolTip(), QString("Save as *.BMP"));
    QCOMPARE(f.btnSaveAllAni->toolTip(), QString("Save all files in directory as *.ani"));
    QCOMPARE(f.btnSaveAllBMP->toolTip(), QString("Save all files in directory as *.bmp"));
    QCOMPARE(f.chkDisplayColours->toolTip(), QString("Show the picture in the colours an ANI file holds"));
    for (QWidget* other : std::initializer_list<QWidget*>{f.Image1, f.DriveComboBox1, f.DirectoryListBox1,
                                                          f.FileListBox1, f.FilterComboBox1, f.RadioButton1,
                                                          f.RadioButton2, f.Label1, f.Label2, f.Label3}) {
      QCOMPARE(other->toolTip(), QString());
    }
  }

  // One file in the folder, listed under "All files", clicked.
  void selectingAFile_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("size");  // the size label afterwards
    QTest::addColumn<QByteArray>("aniName");
    QTest::addColumn<QByteArray>("bmpName");
    const Bytes bmp = Bmp24(3, 2, [](int x, int) { return x == 0 ? kRed : kGreen; });
    const Bytes ani = AniFill(128 * 2, 0xF800);
    QTest::newRow("PIC.BMP") << QByteArray("PIC.BMP") << bmp << "Size : 3 x 2" << QByteArray("PIC.ani")
                             << QByteArray("PIC.bmp");
    QTest::newRow("only the last extension") << QByteArray("photo.final.bmp") << bmp << "Size : 3 x 2"
                                             << QByteArray("photo.final.ani") << QByteArray("photo.final.bmp");
    QTest::newRow("Sprite.Ani") << QByteArray("Sprite.Ani") << ani << "Size : 128 x 2" << QByteArray("Sprite.ani")
                                << QByteArray("Sprite.bmp");
    // A file that is not loaded leaves the picture on show, and the names proposed for
    // saving it, as they were: none yet.
    QTest::newRow("notes.txt is not loaded") << QByteArray("notes.txt") << bmp << "Size :" << QByteArray()
                                             << QByteArray();
    QTest::newRow("no extension") << QByteArray("readme") << bmp << "Size :" << QByteArray() << QByteArray();
    QTest::newRow("ends in a dot") << QByteArray("dot.") << bmp << "Size :" << QByteArray() << QByteArray();
    QTest::newRow(".anim is no .ani") << QByteArray("x.anim") << ani << "Size :" << QByteArray() << QByteArray();
    QTest::newRow(".pngx is no .png") << QByteArray("x.pngx") << bmp << "Size :" << QByteArray() << QByteArray();
    // Not UTF-8: listed, loaded and proposed byte for byte.
    QTest::newRow("name not UTF-8") << QByteArray("\xff\xfe.ani") << ani << "Size : 128 x 2"
                                    << QByteArray("\xff\xfe.ani") << QByteArray("\xff\xfe.bmp");
  }

  void selectingAFile() {
    QFETCH(QByteArray, name);
    QFETCH(Bytes, content);
    QFETCH(QString, size);
    QFETCH(QByteArray, aniName);
    QFETCH(QByteArray, bmpName);
    Write(name.toStdString(), content);
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAllFiles);
    QCOMPARE(f.FileListBox1->Count(), 1);
    QCOMPARE(f.FileListBox1->Item(0), name.toStdString());
    QCOMPARE(f.FileListBox1->item(0)->text(), QString::fromUtf8(name));

    MessageBoxAnswerer boxes;
    ClickRow(*f.FileListBox1, 0);
    QCOMPARE(f.FileListBox1->FileName(), dir_->path() + "/" + name.toStdString());
    QCOMPARE(f.Label1->text(), size);
    QCOMPARE(f.SaveDialog1->FileName, aniName.toStdString());
    QCOMPARE(f.SavePictureDialog1->FileName, bmpName.toStdString());
    QCOMPARE(boxes.Count(), 0);
    if (size == "Size :") {
      QVERIFY(f.Image1->Surface().isNull());
    } else {
      QCOMPARE(Pixel(0, 0), Shown(kRed));
    }
  }

  // A double click runs the handler too: on an entry it loads it; below the entries,
  // with nothing selected, it loads nothing and proposes nothing new.
  void doubleClicks() {
    Write("a.bmp", Bmp24(2, 3, [](int, int) { return kBlue; }));
    Open();
    TForm1& f = *form_;
    const QPoint below_entries(20, f.FileListBox1->viewport()->height() - 5);
    QTest::mouseDClick(f.FileListBox1->viewport(), Qt::LeftButton, {}, below_entries);
    QCOMPARE(f.SaveDialog1->FileName, std::string());
    QCOMPARE(f.SavePictureDialog1->FileName, std::string());
    QCOMPARE(f.Label1->text(), QString("Size :"));

    DoubleClickRow(*f.FileListBox1, 0);
    QCOMPARE(f.Label1->text(), QString("Size : 2 x 3"));
    QCOMPARE(Pixel(1, 2), Shown(kBlue));
    QCOMPARE(f.SaveDialog1->FileName, std::string("a.ani"));
  }

  // Three ANI pictures of 128 x 2 in red, green and blue: a click, then the arrow keys,
  // then the other zoom.
  void clickArrowsAndZoomDraw() {
    Write("a.ani", AniFill(256, 0xF800));
    Write("b.ani", AniFill(256, 0x07E0));
    Write("c.ani", AniFill(256, 0x001F));
    Write("d.bmp", Bmp24(255, 255, [](int x, int y) { return (x + y) % 2 ? kGrey : kBlue; }));
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAllFiles);
    QCOMPARE(Entries(*f.FileListBox1), (QStringList{"a.ani", "b.ani", "c.ani", "d.bmp"}));

    ClickRow(*f.FileListBox1, 0);
    QCOMPARE(f.Label1->text(), QString("Size : 128 x 2"));
    QCOMPARE(f.Image1->Surface().size(), QSize(256, 256));
    QCOMPARE(Pixel(0, 0), Shown(kRed));
    QCOMPARE(Pixel(127, 1), Shown(kRed));
    QCOMPARE(Pixel(128, 0), Background());
    QCOMPARE(Pixel(0, 2), Background());

    QTest::keyClick(f.FileListBox1, Qt::Key_Down);
    QCOMPARE(f.FileListBox1->FileName(), dir_->path() + "/b.ani");
    QCOMPARE(Pixel(0, 0), Shown(kGreen));
    QCOMPARE(f.SaveDialog1->FileName, std::string("b.ani"));
    QTest::keyClick(f.FileListBox1, Qt::Key_Down);
    QCOMPARE(Pixel(127, 1), Shown(kBlue));

    // x 2: each cell a block of 2 x 2, the rest background.
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    QVERIFY(f.RadioButton2->isChecked());
    QCOMPARE(Pixel(0, 0), Shown(kBlue));
    QCOMPARE(Pixel(255, 3), Shown(kBlue));
    QCOMPARE(Pixel(0, 4), Background());
    QCOMPARE(f.Label1->text(), QString("Size : 128 x 2"));

    // A 255 x 255 picture at x 2 shows its top-left 128 x 128 cells; at x 1 it leaves
    // the last column and row in the background colour.
    QTest::keyClick(f.FileListBox1, Qt::Key_Down);
    QCOMPARE(f.Label1->text(), QString("Size : 255 x 255"));
    QCOMPARE(Pixel(0, 0), Shown(kBlue));
    QCOMPARE(Pixel(1, 1), Shown(kBlue));
    QCOMPARE(Pixel(2, 0), Shown(kGrey));
    QCOMPARE(Pixel(255, 255), Shown(kBlue));
    QTest::mouseClick(f.RadioButton1, Qt::LeftButton);
    QCOMPARE(Pixel(1, 0), Shown(kGrey));
    QCOMPARE(Pixel(254, 254), Shown(kBlue));
    QCOMPARE(Pixel(255, 0), Background());
    QCOMPARE(Pixel(0, 255), Background());

    // A click on the checked zoom does not draw: a changed store stays unseen.
    ImageWidth = 0;
    QTest::mouseClick(f.RadioButton1, Qt::LeftButton);
    QCOMPARE(f.Label1->text(), QString("Size : 255 x 255"));
  }

  void failedLoadReportsOnceAndKeepsThePreview_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("odd length ANI") << QByteArray("odd.ani") << Bytes{1, 2, 3, 4, 5}
                                    << "Read beyond end of file.";
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!'};
    QTest::newRow("no bitmap") << QByteArray("text.bmp") << text << "Bitmap image is not valid.";
    // The path beneath the message shows as it is, never as markup.
    QTest::newRow("a name like markup") << QByteArray("<b>bold.bmp") << text << "Bitmap image is not valid.";
    // "": the reader's own message.
    QTest::newRow("no PNG") << QByteArray("text.png") << text << "";
    QTest::newRow("no LVGL image") << QByteArray("text.Bin") << text << "";
  }

  void failedLoadReportsOnceAndKeepsThePreview() {
    QFETCH(QByteArray, name);
    QFETCH(Bytes, content);
    QFETCH(QString, message);
    Write("good.ani", AniFill(256, 0x07E0));
    Write(name.toStdString(), content);
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAllFiles);
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "good.ani"));
    const QImage before = f.Image1->Surface().copy();
    const std::vector<TColor> store = StoreCells();

    MessageBoxAnswerer boxes;
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, name.toStdString()));
    QTRY_COMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].title, QString("Kelvane v 1.1"));
    if (message.isEmpty()) {
      const std::string path = *dir_ / name.toStdString();
      message = QString::fromStdString(
          ReportText(MessageOf([&] { StoreLoadableFormatOfName(path)->read(path, FormatSettings{}); })));
    }
    QCOMPARE(boxes.Boxes()[0].text, message);
    QCOMPARE(boxes.Boxes()[0].beneath, QString::fromUtf8(*dir_ / name.toStdString()));
    QCOMPARE(boxes.Boxes()[0].beneath_format, Qt::PlainText);
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes()[0].buttons, QStringList{"OK"});
    QCOMPARE(f.Label1->text(), QString("Size : 128 x 2"));
    QCOMPARE(f.Image1->Surface(), before);
    // The store is as it was, also after an ANI file that failed halfway, and the
    // proposed names are still those of the picture on show.
    QVERIFY(StoreCells() == store);
    QCOMPARE(f.SaveDialog1->FileName, std::string("good.ani"));
    QCOMPARE(f.SavePictureDialog1->FileName, std::string("good.bmp"));
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    QCOMPARE(Pixel(255, 3), Shown(kGreen));

    // The window goes on working.
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "good.ani"));
    QCOMPARE(f.Label1->text(), QString("Size : 128 x 2"));
    QCOMPARE(boxes.Count(), 1);
  }


  // PNG, JPEG, GIF and WebP files load as a BMP does: the top-left 255 x 255 pixels,
  // transparent ones over black, in the display's colours; the size label tells what
  // was kept.
  void picturesLoadAndShow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("tolerance");    // per channel: JPEG is lossy
    QTest::addColumn<QRgb>("transparent");  // what the transparent square shows
    const QRgb black = qRgb(0, 0, 0);
    QTest::newRow("PNG") << int(PictureKind::Png) << QByteArray("photo.PNG") << 0 << black;
    // JPEG has no alpha: the square is the white it was coded with.
    QTest::newRow("JPEG") << int(PictureKind::Jpeg) << QByteArray("photo.jpeg") << 3 << qRgb(255, 255, 255);
    QTest::newRow("GIF") << int(PictureKind::Gif) << QByteArray("photo.Gif") << 0 << black;
    QTest::newRow("WebP") << int(PictureKind::Webp) << QByteArray("photo.webp") << 0 << black;
  }

  void picturesLoadAndShow() {
    QFETCH(int, kind);
    QFETCH(QByteArray, name);
    QFETCH(int, tolerance);
    QFETCH(QRgb, transparent);
    Write(name.toStdString(), EncodePicture(PictureKind(kind), 400, 300, Quarters));
    Write("notes.txt", {'x'});
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kPictures);
    QCOMPARE(Entries(*f.FileListBox1), QStringList{QString::fromUtf8(name)});

    MessageBoxAnswerer boxes;
    ClickRow(*f.FileListBox1, 0);
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(f.Label1->text(), QString("Size : 400 x 300 (255 x 255 kept)"));
    QCOMPARE(QSize(ImageWidth, ImageHeight), QSize(255, 255));
    const struct {
      QPoint at;
      QRgb colour;
    } points[] = {{{10, 10}, qRgb(255, 0, 0)},   {{127, 127}, qRgb(255, 0, 0)}, {{128, 10}, qRgb(0, 255, 0)},
                  {{10, 200}, qRgb(0, 0, 255)},  {{254, 254}, qRgb(255, 255, 255)},
                  {{40, 40}, transparent},
                  // Beyond the part kept: the background.
                  {{255, 10}, Background()}, {{10, 255}, Background()}};
    for (const auto& point : points) {
      QVERIFY2(Near(Pixel(point.at.x(), point.at.y()), point.colour, tolerance),
               qPrintable(QString("(%1, %2): %3").arg(point.at.x()).arg(point.at.y()).arg(Pixel(point.at.x(), point.at.y()), 0, 16)));
    }
    // The cells are the picture's colours, written to the preview unchanged.
    QCOMPARE(Pixel(200, 200), Shown(ImageBuf[200][200]));
    QCOMPARE(f.SaveDialog1->FileName, std::string("photo.ani"));
    QCOMPARE(f.SavePictureDialog1->FileName, std::string("photo.bmp"));

    // At x 2 the label stays.
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    QCOMPARE(f.Label1->text(), QString("Size : 400 x 300 (255 x 255 kept)"));
    QVERIFY(Near(Pixel(255, 255), qRgb(255, 0, 0), tolerance));  // cell (127, 127)
    QVERIFY(Near(Pixel(0, 0), qRgb(255, 0, 0), tolerance));
  }

  // The size label names a picture's full size and, when a load cut it, the part kept.
  void sizeLabelTellsWhatWasKept_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Bytes>("content");
    QTest::addColumn<QString>("size");
    const auto grey = [](int, int) { return kGrey; };
    const auto quarters = [](int x, int y) { return Quarters(x, y); };
    QTest::newRow("a small PNG") << QByteArray("small.png") << EncodePicture(PictureKind::Png, 20, 10, quarters)
                                 << "Size : 20 x 10";
    QTest::newRow("a PNG of 255 x 255") << QByteArray("full.png")
                                        << EncodePicture(PictureKind::Png, 255, 255, quarters) << "Size : 255 x 255";
    QTest::newRow("a tall GIF") << QByteArray("tall.gif") << EncodePicture(PictureKind::Gif, 40, 300, quarters)
                                << "Size : 40 x 300 (40 x 255 kept)";
    QTest::newRow("a wide BMP") << QByteArray("wide.bmp") << Bmp24(300, 40, grey) << "Size : 300 x 40 (255 x 40 kept)";
    QTest::newRow("a BMP of 256 x 256") << QByteArray("square.bmp") << Bmp24(256, 256, grey)
                                        << "Size : 256 x 256 (255 x 255 kept)";
    QTest::newRow("an ANI file of 256 rows") << QByteArray("full.ani") << AniFill(128 * 256, 0x8410)
                                             << "Size : 128 x 256";
    QTest::newRow("an ANI file of 300 rows") << QByteArray("long.ani") << AniFill(128 * 300 + 5, 0x8410)
                                             << "Size : 128 x 300 (128 x 256 kept)";
    QTest::newRow("an empty BMP") << QByteArray("empty.bmp") << Bytes{} << "Size : 0 x 0";
  }

  void sizeLabelTellsWhatWasKept() {
    QFETCH(QByteArray, name);
    QFETCH(Bytes, content);
    QFETCH(QString, size);
    Write(name.toStdString(), content);
    Write("small.bmp", Bmp24(3, 2, [](int, int) { return kGreen; }));
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAllFiles);
    MessageBoxAnswerer boxes;
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, name.toStdString()));
    QCOMPARE(f.Label1->text(), size);
    // The next picture has its own label.
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "small.bmp"));
    QCOMPARE(f.Label1->text(), QString("Size : 3 x 2"));
    QCOMPARE(boxes.Count(), 0);
  }

  // The tests run in a home of their own: what Qt keeps for the user goes there.
  void testsKeepToTheirOwnHome() {
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(home.startsWith(QDir::tempPath() + "/kelvane-home-"));
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(home + "/"));
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).startsWith(home + "/"));
  }

  void filterAndDirectoryChangesRereadTheList() {
    Write("a.bmp", {});
    Write("b.ani", {});
    std::filesystem::create_directory(*dir_ / "sub");
    std::filesystem::create_directory(*dir_ / ".hidden");
    Write("sub/c.bmp", {});
    Write("sub/d.ani", AniFill(128, 0x001F));
    Open();
    TForm1& f = *form_;
    const std::string sub = *dir_ / "sub";

    // The directory list: the path from "/" down, then the visible subdirectories.
    const std::vector<std::string> levels = PathLevels(dir_->path());
    QCOMPARE(f.DirectoryListBox1->count(), int(levels.size()) + 1);
    QCOMPARE(DirectoryRow(*f.DirectoryListBox1, "/"), 0);
    QCOMPARE(DirectoryRow(*f.DirectoryListBox1, sub), int(levels.size()));

    // Each reading makes the list's directory the current one again.
    ::chdir("/");
    PickFilter(*f.FilterComboBox1, kAniFiles);
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"b.ani"});
    QCOMPARE(CurrentDirectory(), dir_->path());
    ClickRow(*f.FileListBox1, 0);
    QCOMPARE(f.SaveDialog1->FileName, std::string("b.ani"));

    ::chdir("/");
    DoubleClickRow(*f.DirectoryListBox1, DirectoryRow(*f.DirectoryListBox1, sub));
    QCOMPARE(f.DirectoryListBox1->Directory(), sub);
    QCOMPARE(f.FileListBox1->Directory(), sub);
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"d.ani"});
    QCOMPARE(CurrentDirectory(), sub);
    QVERIFY(f.FileListBox1->selectedItems().isEmpty());
    QCOMPARE(f.SaveDialog1->FileName, std::string("b.ani"));  // proposed names stay

    // Entering the directory already shown reads nothing: a new file stays unlisted.
    Write("sub/e.ani", {});
    DoubleClickRow(*f.DirectoryListBox1, DirectoryRow(*f.DirectoryListBox1, sub));
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"d.ani"});

    // Enter on the parent's entry goes back up.
    f.DirectoryListBox1->setCurrentRow(DirectoryRow(*f.DirectoryListBox1, dir_->path()));
    QTest::keyClick(f.DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(f.FileListBox1->Directory(), dir_->path());
    QCOMPARE(CurrentDirectory(), dir_->path());
    QCOMPARE(Entries(*f.FileListBox1), QStringList{"b.ani"});

    // A directory that has gone cannot be entered: one report, nothing moves.
    std::filesystem::remove_all(sub);
    MessageBoxAnswerer boxes;
    DoubleClickRow(*f.DirectoryListBox1, DirectoryRow(*f.DirectoryListBox1, sub));
    QTRY_COMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString("Invalid filename."));
    QCOMPARE(f.DirectoryListBox1->Directory(), dir_->path());
    QCOMPARE(f.FileListBox1->Directory(), dir_->path());
  }

  // The filter chosen last is the one the next window opens with; "Bitmaps" before any
  // was chosen.
  void filterChosenLastIsRemembered() {
    Write("a.bmp", {});
    Write("b.ani", {});
    Open();
    QCOMPARE(form_->FilterComboBox1->currentIndex(), int(kBitmaps));
    QCOMPARE(Entries(*form_->FileListBox1), QStringList{"a.bmp"});
    PickFilter(*form_->FilterComboBox1, kAniFiles);
    form_.reset();

    form_ = std::make_unique<TForm1>();  // as the next run opens it
    Form1 = form_.get();
    form_->show();
    QCOMPARE(form_->FilterComboBox1->currentText(), QStringLiteral("Ani files (*.ani)"));
    QCOMPARE(Entries(*form_->FileListBox1), QStringList{"b.ani"});
  }

  void driveSelectorReturnsToTheLastDirectoryOfAVolume() {
    std::filesystem::create_directory(*dir_ / "sub");
    Open();
    TForm1& f = *form_;
    const std::string sub = *dir_ / "sub";
    f.DriveComboBox1->SetVolumes({"/", dir_->path()});
    QCOMPARE(f.DriveComboBox1->Drive(), dir_->path());
    DoubleClickRow(*f.DirectoryListBox1, DirectoryRow(*f.DirectoryListBox1, sub));

    f.DriveComboBox1->setFocus();
    QTest::keyClick(f.DriveComboBox1, Qt::Key_Up);  // "/": never visited, so its root
    QCOMPARE(f.DriveComboBox1->Drive(), std::string("/"));
    QCOMPARE(f.DirectoryListBox1->Directory(), std::string("/"));
    QCOMPARE(f.FileListBox1->Directory(), std::string("/"));
    QCOMPARE(CurrentDirectory(), std::string("/"));

    QTest::keyClick(f.DriveComboBox1, Qt::Key_Down);
    QCOMPARE(f.DirectoryListBox1->Directory(), sub);
    QCOMPARE(CurrentDirectory(), sub);
  }

  void errorReport_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("after a letter") << QByteArray("Stream read error") << QByteArray("Stream read error.");
    QTest::newRow("after a digit") << QByteArray("I/O error 32") << QByteArray("I/O error 32.");
    QTest::newRow("after a full stop") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("after !") << QByteArray("Done !") << QByteArray("Done !");
    QTest::newRow("after )") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("after a space") << QByteArray("x ") << QByteArray("x ");
    QTest::newRow("after /") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("after a byte above 127") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9.");
  }

  void errorReport() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    Open();
    // A widget that holds the mouse loses it before the box opens.
    form_->Image1->grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), form_->Image1);
    MessageBoxAnswerer boxes;
    Dispatch([&] { throw Error(message.toStdString()); });
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString::fromUtf8(shown));
    QCOMPARE(boxes.Boxes()[0].title, QString("Kelvane v 1.1"));
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes()[0].buttons, QStringList{"OK"});
    QVERIFY(boxes.Boxes()[0].width >= CaptionNeeds());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
    QCOMPARE(boxes.Boxes()[0].beneath, QString());

    // A failure that concerns a file: the same box, the file's path beneath the text.
    Dispatch([&] { ConcerningFile("/tmp/x.bmp", [&] { throw Error(message.toStdString()); }); });
    QCOMPARE(boxes.Count(), 2);
    QCOMPARE(boxes.Boxes()[1].text, QString::fromUtf8(shown));
    QCOMPARE(boxes.Boxes()[1].beneath, QString("/tmp/x.bmp"));
    QCOMPARE(boxes.Boxes()[1].title, QString("Kelvane v 1.1"));
    QCOMPARE(boxes.Boxes()[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes()[1].buttons, QStringList{"OK"});
  }

  void messageDialog() {
    MessageBoxAnswerer boxes;
    ShowMessage("Done !");
    QCOMPARE(boxes.Count(), 1);
    QCOMPARE(boxes.Boxes()[0].text, QString("Done !"));
    QCOMPARE(boxes.Boxes()[0].title, QString("Kelvane v 1.1"));
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.Boxes()[0].buttons, QStringList{"OK"});
    // Wide enough for the whole caption in the title bar, beside an icon and the
    // buttons.
QVERIFY2(boxes.Boxes()[0].width >= CaptionNeeds(), qPrintable(QString::number(boxes.Boxes()[0].width)));
  }

  void contactLinkOpensMail() {
    Open();
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
    MessageBoxAnswerer boxes;
    QCOMPARE(form_->Label3->cursor().shape(), Qt::PointingHandCursor);
    const QStringList ours = {Target(0), Target(1), Target(2)};
    QTest::mouseClick(form_->Label3, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");
    QCOMPARE(catcher.links, QList<QUrl>{QUrl("mailto:pelmo@example.org")});
    QCOMPARE(catcher.streams, (QStringList{"/dev/null", "/dev/null", "/dev/null"}));
    QCOMPARE((QStringList{Target(0), Target(1), Target(2)}), ours);
    QCOMPARE(boxes.Count(), 0);
  }

  // F5 reads the folder again: new files and folders appear, the selected entry stays
  // selected, and nothing is loaded.
  void f5RereadsTheFolder() {
    Write("a.bmp", Bmp24(2, 2, [](int, int) { return kBlue; }));
    Write("c.bmp", Bmp24(1, 1, [](int, int) { return kRed; }));
    Open();
    TForm1& f = *form_;
    ClickRow(*f.FileListBox1, RowOf(*f.FileListBox1, "c.bmp"));
    QCOMPARE(f.Label1->text(), QString("Size : 1 x 1"));
    ImageWidth = 0;  // a load would show in the label

    Write("b.bmp", {});
    Write("d.ani", {});  // not listed under "*.bmp"
    std::filesystem::create_directory(*dir_ / "new");
    ::chdir("/");
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(Entries(*f.FileListBox1), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    QCOMPARE(f.FileListBox1->FileName(), *dir_ / "c.bmp");
    QVERIFY(DirectoryRow(*f.DirectoryListBox1, *dir_ / "new") >= 0);
    QCOMPARE(f.DirectoryListBox1->currentItem()->data(Qt::UserRole).toByteArray().toStdString(), dir_->path());
    QCOMPARE(CurrentDirectory(), dir_->path());
    QCOMPARE(f.Label1->text(), QString("Size : 1 x 1"));
    QCOMPARE(ImageWidth, 0);

    // From the file list, with the selected file gone: nothing selected, nothing loaded.
    std::filesystem::remove(*dir_ / "c.bmp");
    MessageBoxAnswerer boxes;
    QTest::keyClick(f.FileListBox1, Qt::Key_F5);
    QCOMPARE(Entries(*f.FileListBox1), (QStringList{"a.bmp", "b.bmp"}));
    QCOMPARE(f.FileListBox1->FileName(), std::string());
    QCOMPARE(ImageWidth, 0);
    QCOMPARE(boxes.Count(), 0);
  }

  // A drag from a file manager: a text/uri-list whose first item counts.
  void dropOpensTheFirstItem_data() {
    QTest::addColumn<QStringList>("urls");  // relative to the test's folder after "file://"
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("directory");  // relative to the test's folder
    QTest::addColumn<QString>("size");       // the size label afterwards
    QTest::newRow("a folder") << QStringList{"file://@/sub"} << true << "sub" << "Size :";
    QTest::newRow("a BMP file") << QStringList{"file://@/sub/pic.bmp"} << true << "sub" << "Size : 3 x 2";
    QTest::newRow("a PNG file") << QStringList{"file://@/sub/photo.png"} << true << "sub" << "Size : 20 x 10";
    QTest::newRow("an ANI file: the filter follows") << QStringList{"file://@/sub/pic.ani"} << true << "sub"
                                                     << "Size : 128 x 1";
    QTest::newRow("two items: the first counts") << QStringList{"file://@/sub/pic.ani", "file://@/x.bmp"} << true
                                                 << "sub" << "Size : 128 x 1";
    QTest::newRow("a file that is not there") << QStringList{"file://@/gone.bmp"} << false << "" << "Size :";
    QTest::newRow("no file URL") << QStringList{"https://example.org/pic.bmp"} << false << "" << "Size :";
    QTest::newRow("a later file URL does not count") << QStringList{"https://example.org/", "file://@/sub"} << false
                                                     << "" << "Size :";
  }

  void dropOpensTheFirstItem() {
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, directory);
    QFETCH(QString, size);
    std::filesystem::create_directory(*dir_ / "sub");
    Write("sub/pic.bmp", Bmp24(3, 2, [](int, int) { return kGreen; }));
    Write("sub/pic.ani", AniFill(128, 0xF800));
    Write("sub/photo.png", EncodePicture(PictureKind::Png, 20, 10, Quarters));
    Write("x.bmp", Bmp24(1, 1, [](int, int) { return kBlue; }));
    Open();
    TForm1& f = *form_;
    QMimeData data;
    QList<QUrl> list;
    for (QString url : urls) list << QUrl(url.replace("@", QString::fromStdString(dir_->path())));
    data.setUrls(list);

    MessageBoxAnswerer boxes;
    const QPoint centre = f.Image1->geometry().center();
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&f, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
      QDropEvent drop(QPointF(centre), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(&f, &drop);
      QVERIFY(drop.isAccepted());
    }
    const std::string expected = directory.isEmpty() ? dir_->path() : *dir_ / directory.toStdString();
    QCOMPARE(f.DirectoryListBox1->Directory(), expected);
    QCOMPARE(f.FileListBox1->Directory(), expected);
    QCOMPARE(f.Label1->text(), size);
    if (size != "Size :") QCOMPARE(f.FileListBox1->FileName(), QFile::encodeName(list.first().toLocalFile()).toStdString());
    QCOMPARE(boxes.Count(), 0);
  }

  // What the command line's FILE does once the window shows: the file is selected and
  // loaded, its filter chosen when the list does not show it; a file that does not
  // load is reported once.
  void openingAFile_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QByteArray>("proposed");  // the name proposed to "Save *.ani"
    QTest::newRow("listed at start") << QByteArray("pic.bmp") << int(kBitmaps) << "Size : 3 x 2" << 0
                                     << QByteArray("pic.ani");
    QTest::newRow("an ANI file") << QByteArray("pic.ani") << int(kAniFiles) << "Size : 128 x 1" << 0
                                 << QByteArray("pic.ani");
    // Listed first under "All files (*.*)".
    QTest::newRow("a PNG file") << QByteArray("photo.png") << int(kAllFiles) << "Size : 20 x 10" << 0
                                << QByteArray("photo.ani");
    QTest::newRow("neither") << QByteArray("notes.txt") << int(kAllFiles) << "Size :" << 0 << QByteArray();
    QTest::newRow("does not load") << QByteArray("odd.ani") << int(kAniFiles) << "Size :" << 1 << QByteArray();
  }

  void openingAFile() {
    QFETCH(QByteArray, name);
    QFETCH(int, filter);
    QFETCH(QString, size);
    QFETCH(int, reports);
    QFETCH(QByteArray, proposed);
    Write("pic.bmp", Bmp24(3, 2, [](int, int) { return kGreen; }));
    Write("pic.ani", AniFill(128, 0xF800));
    Write("photo.png", EncodePicture(PictureKind::Png, 20, 10, Quarters));
    Write("notes.txt", {'x'});
    Write("odd.ani", {1, 2, 3});
    Open();
    TForm1& f = *form_;
    MessageBoxAnswerer boxes;
    Dispatch([&] { f.OpenPath(*dir_ / name.toStdString()); });
    QCOMPARE(f.FilterComboBox1->currentIndex(), filter);
    QCOMPARE(f.FileListBox1->FileName(), *dir_ / name.toStdString());
    QCOMPARE(f.Label1->text(), size);
    QCOMPARE(f.SaveDialog1->FileName, proposed.toStdString());
    QCOMPARE(boxes.Count(), reports);
    // Opening it again loads it again, as a second click does.
    ImageWidth = 0;
    Dispatch([&] { f.OpenPath(*dir_ / name.toStdString()); });
    QCOMPARE(boxes.Count(), 2 * reports);
    if (reports == 0 && size != "Size :") QVERIFY(ImageWidth > 0);
  }

  // The real program's command line.
  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");  // "@" stands for the test's folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // how standard output begins
    QTest::addColumn<QString>("err");  // all of standard error
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: kelvane [FOLDER | FILE]\n" << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: kelvane [FOLDER | FILE]\n" << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "kelvane (Kelvane) 1.1\n" << "";
    const QString tryHelp = "Try 'kelvane --help' for more information.\n";
    QTest::newRow("a missing path") << QStringList{"@/missing.bmp"} << 2 << ""
                                    << "kelvane: cannot open @/missing.bmp: No such file or directory\n" + tryHelp;
    QTest::newRow("two paths") << QStringList{"@", "@"} << 2 << ""
                               << "kelvane: one folder or file at most, not 2\n" + tryHelp;
    QTest::newRow("an unknown option") << QStringList{"--zoom", "@"} << 2 << ""
                                       << "kelvane: unknown option --zoom\n" + tryHelp;
    QTest::newRow("no folder nor file") << QStringList{"/dev/null"} << 2 << ""
                                        << "kelvane: /dev/null is neither a folder nor a file\n" + tryHelp;
  }

  // None of these needs a display: the program runs without one.
  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString dir = QString::fromStdString(dir_->path());
    for (QString& argument : arguments) argument.replace("@", dir);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(KELVANE_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err.replace("@", dir));
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    QCOMPARE(program.exitCode(), status);
  }

  // kelvane DIR and kelvane FILE: the window opens in the folder, which the file list
  // makes the program's current folder.
  void commandLineOpensTheWindowThere_data() {
    QTest::addColumn<QString>("argument");  // relative to the test's folder
    QTest::addColumn<QString>("folder");
    QTest::newRow("a folder") << "sub" << "sub";
    QTest::newRow("a folder, with a trailing slash") << "sub/" << "sub";
    QTest::newRow("a file") << "sub/pic.bmp" << "sub";
    QTest::newRow("a PNG file") << "sub/photo.png" << "sub";
  }

  void commandLineOpensTheWindowThere() {
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    std::filesystem::create_directory(*dir_ / "sub");
    Write("sub/pic.bmp", Bmp24(3, 2, [](int, int) { return kGreen; }));
    Write("sub/photo.png", EncodePicture(PictureKind::Png, 20, 10, Quarters));
    const QString dir = QString::fromStdString(dir_->path());
    QProcess program;
    program.setWorkingDirectory("/");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(KELVANE_PROGRAM, {dir + "/" + argument});
    QVERIFY(program.waitForStarted());
    const QString cwd = QString("/proc/%1/cwd").arg(program.processId());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwd).symLinkTarget(), dir + "/" + folder, 20000);
    QCOMPARE(program.state(), QProcess::Running);  // the window is open
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
  }

  // Enter and keypad Enter on a focused zoom button check it, as Space does.
  void enterChecksTheFocusedZoomButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }

  void enterChecksTheFocusedZoomButton() {
    QFETCH(int, key);
    Write("a.ani", AniFill(256, 0xF800));
    Open();
    TForm1& f = *form_;
    PickFilter(*f.FilterComboBox1, kAniFiles);
    ClickRow(*f.FileListBox1, 0);
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    f.RadioButton2->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f.RadioButton2, Qt::Key(key), keypad);
    QVERIFY(f.RadioButton2->isChecked());
    QCOMPARE(Pixel(255, 3), Shown(kRed));  // drawn at x 2
    f.RadioButton1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f.RadioButton1, Qt::Key(key), keypad);
    QVERIFY(f.RadioButton1->isChecked());
    QCOMPARE(Pixel(255, 3), Background());
  }

  // The window's frame moved as little as needed to lie in the screen's free area.
  void placementKeepsTheWindowOnTheScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("placed");
    const QRect window(352, 253, 620, 411);  // the client area and a frame
    QTest::newRow("fits: stays") << window << QRect(0, 0, 1280, 1024) << QPoint(352, 253);
    QTest::newRow("fits exactly") << window << QRect(0, 0, 972, 664) << QPoint(352, 253);
    QTest::newRow("too far right") << window << QRect(0, 0, 800, 1024) << QPoint(180, 253);
    QTest::newRow("too far down") << window << QRect(0, 0, 1280, 600) << QPoint(352, 189);
    QTest::newRow("a panel at the top") << window << QRect(0, 300, 1280, 724) << QPoint(352, 300);
    QTest::newRow("a second screen to the right") << window << QRect(1280, 0, 1024, 768) << QPoint(1280, 253);
    // QT_SCALE_FACTOR=2 on 1280 x 1024 less a 24-pixel panel at the top.
    QTest::newRow("scale factor 2") << window << QRect(0, 12, 640, 500) << QPoint(20, 101);
    QTest::newRow("larger than the screen") << window << QRect(0, 12, 600, 400) << QPoint(0, 12);
    QTest::newRow("wider only") << window << QRect(0, 0, 600, 1024) << QPoint(0, 253);
  }

  void placementKeepsTheWindowOnTheScreen() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, placed);
    QCOMPARE(KeepInside(frame, area), placed);
  }

};

}  // namespace kelvane::test

KELVANE_TEST_MAIN(kelvane::test::WindowTest)
#include "window_test.moc"
