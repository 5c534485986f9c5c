// The save and batch commands, driven through the real window: real buttons, the real
// save dialogs and the real message boxes, answered as a user would.

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ani_file.h"
#include "bmp_file.h"
#include "file_dialog_answers.h"
#include "fixtures.h"
#include "form1.h"
#include "guarded_cases.h"
#include "message_boxes.h"
#include "bmp_variants.h"
#include "picture_store.h"
#include "run_convert.h"
#include "test_support.h"

namespace kelvane::test {

using Files = std::map<std::string, Bytes>;
using Names = std::set<std::string>;
using Written = std::map<std::string, std::size_t>;  // name, size in bytes

enum class Button { SaveAni, SaveBmp, SaveAllAni, SaveAllBmp };

}  // namespace kelvane::test

Q_DECLARE_METATYPE(kelvane::test::Files)
Q_DECLARE_METATYPE(kelvane::test::Names)
Q_DECLARE_METATYPE(kelvane::test::Written)
Q_DECLARE_METATYPE(kelvane::test::Button)

namespace kelvane::test {

namespace {

// Entries of the window's filter selector, in their order.
enum FilterEntry { kBitmaps = 0, kAniFiles = 1, kAllFiles = 2 };

QPushButton* ButtonOf(TForm1& form, Button button) {
  switch (button) {
    case Button::SaveAni: return form.btnSaveAni;
    case Button::SaveBmp: return form.btnSaveBMP;
    case Button::SaveAllAni: return form.btnSaveAllAni;
    case Button::SaveAllBmp: return form.btnSaveAllBMP;
  }
  return nullptr;
}

// Names as Qt Test prints them when a comparison fails.
template <class Strings>
QStringList Listed(const Strings& names) {
  QStringList listed;
  for (const std::string& name : names) listed << QString::fromStdString(name);
  return listed;
}

// The texts and the icons of the message boxes shown, in order.
QStringList Texts(const MessageBoxAnswerer& boxes) {
  QStringList texts;
  for (const SeenBox& box : boxes.Boxes()) texts << box.text;
  return texts;
}

QList<QMessageBox::Icon> Icons(const MessageBoxAnswerer& boxes) {
  QList<QMessageBox::Icon> icons;
  for (const SeenBox& box : boxes.Boxes()) icons << box.icon;
  return icons;
}

Names NamesIn(const std::string& dir) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

void WriteFiles(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
}

// Every byte of every file as it was written.
bool Unchanged(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (ReadBytes(dir / name) != bytes) return false;
  }
  return true;
}

// The window as the run command opens it: started in the folder it is to show.
std::unique_ptr<TForm1> OpenWindowIn(const TempDir& dir) {
  if (::chdir(dir.path().c_str()) != 0) return nullptr;
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->show();
  return form;
}

// Picks an entry of the filter selector with the keyboard, as a user would.
void ChooseFilter(TForm1& form, int entry) {
  while (form.FilterComboBox1->currentIndex() < entry) QTest::keyClick(form.FilterComboBox1, Qt::Key_Down);
}

// Clicks the entry name in the window's file list; false when it is not listed.
bool ClickEntry(TForm1& form, const QString& name) {
  const QList<QListWidgetItem*> items = form.FileListBox1->findItems(name, Qt::MatchExactly);
  if (items.size() != 1) return false;
  const QRect place = form.FileListBox1->visualItemRect(items.first());
  QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, place.center());
  return form.FileListBox1->currentItem() == items.first();
}

// Clicks name in the file view of Qt's file dialog once the dialog lists it.
bool ClickInDialog(QFileDialog& dialog, const QString& name) {
  // The dialog shows its files in a list or in a tree, by its view mode.
  auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
  if (!view->isVisible()) view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QModelIndex found;
  const bool listed = QTest::qWaitFor([&] {
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      const QModelIndex index = model->index(row, 0, view->rootIndex());
      if (index.data().toString() == name) found = index;
    }
    return found.isValid();
  });
  if (!listed) return false;
  view->scrollTo(found);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found).center());
  return true;
}

// What the picture store holds: its extent and every cell.
struct StoreContent {
  QSize size;
  std::vector<TColor> cells;
  bool operator==(const StoreContent&) const = default;
};

StoreContent Store() {
  StoreContent content{QSize(ImageWidth, ImageHeight), {}};
  for (const auto& column : ImageBuf) content.cells.insert(content.cells.end(), std::begin(column), std::end(column));
  return content;
}

// A text file longer than any BMP header.
Bytes NotAPicture() {
  const std::string text = "This is a plain text file. It is long enough to hold a BMP header, but it is none.\n";
  return Bytes(text.begin(), text.end());
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void saveWritesTheStoreUnderTheChosenName_data();
  void saveWritesTheStoreUnderTheChosenName();
  void cancelWritesNothing_data();
  void cancelWritesNothing();
  void saveBeforeAnyLoadWritesAnEmptyFile_data();
  void saveBeforeAnyLoadWritesAnEmptyFile();
  void dialogOpensWithTheProposedNameInTheListedFolder_data();
  void dialogOpensWithTheProposedNameInTheListedFolder();
  void dialogKeepsTheLastConfirmedPathAndFilter();
  void picturePaneShowsTheFileSelectedInTheDialog_data();
  void picturePaneShowsTheFileSelectedInTheDialog();

  void batchConvertsEveryEntryBesideItsSource_data();
  void batchConvertsEveryEntryBesideItsSource();
  void batchStopsAtTheFirstFailure_data();
  void batchStopsAtTheFirstFailure();
  void batchOverAnEmptyListShowsDoneAtOnce_data();
  void batchOverAnEmptyListShowsDoneAtOnce();
  void batchNeverWritesOverItsOwnSources_data();
  void batchNeverWritesOverItsOwnSources();
  void batchWritesBesideItsSourcesAfterASaveElsewhere();
  void batchAndConverterWriteTheSameBytes_data();
  void batchAndConverterWriteTheSameBytes();
  void batchLeavesThePictureOnShow_data();
  void batchLeavesThePictureOnShow();

  void enterPressesTheFocusedButton_data();
  void enterPressesTheFocusedButton();
};

void CommandsTest::cleanup() {
  Form1 = nullptr;
  // Leave the fixture folder so that it can be removed.
  QVERIFY(::chdir("/") == 0);
}

// ---- the save commands ----------------------------------------------------------------

void CommandsTest::saveWritesTheStoreUnderTheChosenName_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::newRow("ani, typed with its extension") << Button::SaveAni << "out.ani" << "out.ani";
  QTest::newRow("ani, typed without extension") << Button::SaveAni << "out" << "out.ani";
  QTest::newRow("ani, another extension is kept") << Button::SaveAni << "out.dat" << "out.dat";
  QTest::newRow("bmp, typed with its extension") << Button::SaveBmp << "out.bmp" << "out.bmp";
  QTest::newRow("bmp, typed without extension") << Button::SaveBmp << "out" << "out.bmp";
  // An existing file is replaced without a question.
  QTest::newRow("bmp, over an existing file") << Button::SaveBmp << "old.bmp" << "old.bmp";
}

void CommandsTest::saveWritesTheStoreUnderTheChosenName() {
  QFETCH(Button, button);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  TempDir dir;
  WriteFiles(dir, {{"src.bmp", Bmp24(5, 3, 1)}, {"old.bmp", Bytes{'o', 'l', 'd'}}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "src.bmp"));
  QCOMPARE(ImageWidth, 5);

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(TypeAndSave(typed));
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(dialogs.unanswered, 0);
  QCOMPARE(dialogs.opened, 1);
  QCOMPARE(boxes.Count(), 0);
  // The file holds what the button's writer makes of the store.
  TempDir reference;
  if (button == Button::SaveAni) {
    SaveANI(reference / "expected");
  } else {
    SaveBMP(reference / "expected");
  }
  QVERIFY(FileExists(dir / written.toStdString()));
  QVERIFY(ReadBytes(dir / written.toStdString()) == ReadBytes(reference / "expected"));
}

void CommandsTest::cancelWritesNothing_data() {
  QTest::addColumn<Button>("button");
  QTest::newRow("Save *.ani") << Button::SaveAni;
  QTest::newRow("Save *.bmp") << Button::SaveBmp;
}

void CommandsTest::cancelWritesNothing() {
  QFETCH(Button, button);
  TempDir dir;
  const Files files = {{"src.bmp", Bmp24(5, 3, 1)}};
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "src.bmp"));

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(Cancel());
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(dialogs.opened, 1);
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(Names{"src.bmp"}));
  QVERIFY(Unchanged(dir, files));
}

void CommandsTest::saveBeforeAnyLoadWritesAnEmptyFile_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("written");
  QTest::newRow("Save *.ani") << Button::SaveAni << "empty.ani";
  QTest::newRow("Save *.bmp") << Button::SaveBmp << "empty.bmp";
}

void CommandsTest::saveBeforeAnyLoadWritesAnEmptyFile() {
  QFETCH(Button, button);
  QFETCH(QString, written);
  TempDir dir;
  auto form = OpenWindowIn(dir);
  QVERIFY(form);

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(TypeAndSave("empty"));
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(boxes.Count(), 0);
  QVERIFY(FileExists(dir / written.toStdString()));
  QCOMPARE(ReadBytes(dir / written.toStdString()).size(), std::size_t(0));
}

void CommandsTest::dialogOpensWithTheProposedNameInTheListedFolder_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("proposed");
  QTest::addColumn<QStringList>("filters");
  QTest::addColumn<QString>("extension");
  QTest::newRow("Save *.ani") << Button::SaveAni << "PIC.ani"
                              << QStringList{"Ani files (*.ani)", "All files (*.*)"} << "ani";
  QTest::newRow("Save *.bmp") << Button::SaveBmp << "PIC.bmp"
                              << QStringList{"Bitmaps (*.bmp)", "All files (*.*)"} << "bmp";
}

void CommandsTest::dialogOpensWithTheProposedNameInTheListedFolder() {
  QFETCH(Button, button);
  QFETCH(QString, proposed);
  QFETCH(QStringList, filters);
  QFETCH(QString, extension);
  TempDir dir;
  WriteFiles(dir, {{"PIC.BMP", Bmp24(2, 2, 1)}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "PIC.BMP"));
  QVERIFY(::chdir("/") == 0);  // the dialog goes by the list, not by the current folder

  QString title, folder, name, suffix;
  QStringList shown;
  int chosen = -1;
  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    folder = dialog.directory().absolutePath();
    name = NameField(dialog)->text();
    suffix = dialog.defaultSuffix();
    for (int i = 0; i < FilterList(dialog)->count(); ++i) shown << FilterList(dialog)->itemText(i);
    chosen = FilterList(dialog)->currentIndex();
    dialog.reject();
  });
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(dialogs.opened, 1);
  QCOMPARE(title, QStringLiteral("Kelvane v 1.1"));
  QCOMPARE(folder, QString::fromStdString(dir.path()));
  QCOMPARE(name, proposed);
  QCOMPARE(shown, filters);
  QCOMPARE(chosen, 0);
  QCOMPARE(suffix, extension);
}

void CommandsTest::dialogKeepsTheLastConfirmedPathAndFilter() {
  TempDir dir, elsewhere;
  WriteFiles(dir, {{"src.bmp", Bmp24(5, 3, 1)}, {"next.bmp", Bmp24(2, 2, 2)}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "src.bmp"));

  struct Seen {
    QString folder, name;
    int filter = -1;
  };
  Seen second, third;
  const auto record = [](Seen& seen) {
    return [&seen](QFileDialog& dialog) {
      seen = {dialog.directory().absolutePath(), NameField(dialog)->text(), FilterList(dialog)->currentIndex()};
      dialog.reject();
    };
  };

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  // First save: "All files (*.*)" chosen and a full path into another folder typed.
  dialogs.Then([&](QFileDialog& dialog) {
    QTest::keyClick(FilterList(dialog), Qt::Key_Down);
    TypeAndSave(QString::fromStdString(elsewhere / "kept.bmp"))(dialog);
  });
  dialogs.Then(record(second));
  QTest::mouseClick(form->btnSaveBMP, Qt::LeftButton);
  QVERIFY(FileExists(elsewhere / "kept.bmp"));
  QTest::mouseClick(form->btnSaveBMP, Qt::LeftButton);
  QCOMPARE(second.folder, QString::fromStdString(elsewhere.path()));
  QCOMPARE(second.name, QStringLiteral("kept.bmp"));
  QCOMPARE(second.filter, 1);

  // A new selection in the list proposes a bare name again, in the listed folder; the
  // filter entry last confirmed stays.
  QVERIFY(ClickEntry(*form, "next.bmp"));
  dialogs.Then(record(third));
  QTest::mouseClick(form->btnSaveBMP, Qt::LeftButton);
  QCOMPARE(third.folder, QString::fromStdString(dir.path()));
  QCOMPARE(third.name, QStringLiteral("next.bmp"));
  QCOMPARE(third.filter, 1);
  QCOMPARE(boxes.Count(), 0);
}

void CommandsTest::picturePaneShowsTheFileSelectedInTheDialog_data() {
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QString>("size");
  QTest::addColumn<QSize>("shown");
  QTest::newRow("a small picture, at its size") << "small.bmp" << "5 x 3" << QSize(5, 3);
  QTest::newRow("a large picture, scaled down") << "large.bmp" << "320 x 200" << QSize(160, 100);
  // Selected after small.bmp: the pane empties.
  QTest::newRow("no picture") << "junk.bmp" << "" << QSize();
}

void CommandsTest::picturePaneShowsTheFileSelectedInTheDialog() {
  QFETCH(QString, selected);
  QFETCH(QString, size);
  QFETCH(QSize, shown);
  TempDir dir;
  WriteFiles(dir, {{"small.bmp", Bmp24(5, 3, 1)},
                   {"large.bmp", Bmp24(320, 200, 2)},
                   {"junk.bmp", Bytes{'B', 'M', 0, 0}}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);

  bool clicked = false;
  QString size_text;
  QSize picture_size;
  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then([&](QFileDialog& dialog) {
    clicked = ClickInDialog(dialog, "small.bmp") && ClickInDialog(dialog, selected);
    size_text = dialog.findChild<QLabel*>(QStringLiteral("previewSize"))->text();
    const QPixmap picture = dialog.findChild<QLabel*>(QStringLiteral("previewImage"))->pixmap();
    if (!picture.isNull()) picture_size = picture.size();
    dialog.reject();
  });
  QTest::mouseClick(form->btnSaveBMP, Qt::LeftButton);

  QVERIFY(clicked);
  QCOMPARE(size_text, size);
  QCOMPARE(picture_size, shown);
}

// ---- the batch commands ---------------------------------------------------------------

void CommandsTest::batchConvertsEveryEntryBesideItsSource_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<Written>("written");  // name, bytes
  // A 128-pixel row is 384 bytes in a 24-bit BMP, with no padding.
  QTest::newRow("bmp to ani") << Files{{"a.bmp", Bmp24(5, 3, 1)}, {"b.bmp", Bmp24(7, 2, 2)}} << int(kBitmaps)
                              << Button::SaveAllAni
                              << Written{{"a.ani", 5 * 3 * 2}, {"b.ani", 7 * 2 * 2}};
  QTest::newRow("ani to bmp") << Files{{"a.ani", AniRows(3, 1)}, {"Sprite.ANI", AniRows(1, 2)}} << int(kAniFiles)
                              << Button::SaveAllBmp
                              << Written{{"a.bmp", 54 + 3 * 384}, {"Sprite.bmp", 54 + 384}};
  QTest::newRow("upper-case extension") << Files{{"PIC.BMP", Bmp24(2, 2, 1)}} << int(kBitmaps) << Button::SaveAllAni
                                        << Written{{"PIC.ani", 8}};
  QTest::newRow("only the last extension") << Files{{"a.b.bmp", Bmp24(2, 2, 1)}} << int(kBitmaps)
                                           << Button::SaveAllAni << Written{{"a.b.ani", 8}};
  QTest::newRow("no extension") << Files{{"scan", Bmp24(2, 1, 1)}} << int(kAllFiles) << Button::SaveAllAni
                                << Written{{"scan.ani", 4}};
  QTest::newRow("a name ending in a dot") << Files{{"x.", Bmp24(1, 1, 1)}} << int(kAllFiles) << Button::SaveAllAni
                                          << Written{{"x.ani", 2}};
  QTest::newRow("an empty file gives an empty file")
      << Files{{"e.ani", Bytes{}}} << int(kAniFiles) << Button::SaveAllBmp
      << Written{{"e.bmp", 0}};
}

void CommandsTest::batchConvertsEveryEntryBesideItsSource() {
  QFETCH(Files, files);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(Written, written);
  TempDir dir;
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);
  QCOMPARE(form->FileListBox1->Count(), int(files.size()));

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(Texts(boxes), QStringList{"Done !"});
  QCOMPARE(Icons(boxes), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
  Names expected;
  for (const auto& [name, bytes] : files) expected.insert(name);
  for (const auto& [name, bytes] : written) {
    expected.insert(name);
    QCOMPARE(ReadBytes(dir / name).size(), bytes);
  }
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
}

void CommandsTest::batchStopsAtTheFirstFailure_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("removed");  // removed after the list was read
  QTest::addColumn<QString>("message");  // "%s" stands for the fixture folder
  QTest::addColumn<Names>("written");
  const Files bmps = {{"a.bmp", Bmp24(4, 2, 1)}, {"b.bmp", NotAPicture()},
                      {"c.bmp", Bmp24(3, 3, 3)}};
  QTest::newRow("an entry that is no BMP") << bmps << int(kBitmaps) << Button::SaveAllAni << ""
                                           << "Bitmap image is not valid." << Names{"a.ani"};
  const Files anis = {{"a.ani", AniRows(2, 1)}, {"b.ani", Bytes{1, 2, 3}}, {"c.ani", AniRows(3, 3)}};
  QTest::newRow("an entry with an odd number of bytes") << anis << int(kAniFiles) << Button::SaveAllBmp << ""
                                                        << "Read beyond end of file." << Names{"a.bmp"};
  Files gone = bmps;
  gone["b.bmp"] = Bmp24(2, 2, 2);
  QTest::newRow("an entry removed since the list was read")
      << gone << int(kBitmaps) << Button::SaveAllAni << "b.bmp" << "Cannot open file %s/b.bmp." << Names{"a.ani"};
  QTest::newRow("an ani entry removed since the list was read")
      << anis << int(kAniFiles) << Button::SaveAllBmp << "a.ani" << "File not found." << Names{};
}

void CommandsTest::batchStopsAtTheFirstFailure() {
  QFETCH(Files, files);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(QString, removed);
  QFETCH(QString, message);
  QFETCH(Names, written);
  TempDir dir;
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);
  // The last entry is on show; the batch fails before it.
  QVERIFY(ClickEntry(*form, form->FileListBox1->item(form->FileListBox1->count() - 1)->text()));
  const StoreContent shown = Store();
  QVERIFY(shown.size.width() > 0);
  if (!removed.isEmpty()) {
    std::filesystem::remove(dir / removed.toStdString());
    files.erase(removed.toStdString());
  }

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  // One error report, and no "Done !".
  QCOMPARE(Texts(boxes), QStringList{message.replace("%s", QString::fromStdString(dir.path()))});
  QCOMPARE(Icons(boxes), QList<QMessageBox::Icon>{QMessageBox::Critical});
  Names expected = written;
  for (const auto& [name, bytes] : files) expected.insert(name);
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
  // The store holds the picture on show, as before the batch.
  QCOMPARE(Store().size, shown.size);
  QVERIFY(Store() == shown);
}

void CommandsTest::batchOverAnEmptyListShowsDoneAtOnce_data() {
  QTest::addColumn<Button>("button");
  QTest::newRow("Save All *.ani") << Button::SaveAllAni;
  QTest::newRow("Save All *.bmp") << Button::SaveAllBmp;
}

void CommandsTest::batchOverAnEmptyListShowsDoneAtOnce() {
  QFETCH(Button, button);
  TempDir dir;
  WriteFiles(dir, {{"other.txt", Bytes{'x'}}});  // not listed under "*.bmp"
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QCOMPARE(form->FileListBox1->Count(), 0);
  ImageWidth = 3;
  ImageHeight = 2;
  ImageBuf[2][1] = 0x00ABCDEF;

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(Texts(boxes), QStringList{"Done !"});
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(Names{"other.txt"}));
  QCOMPARE(QSize(ImageWidth, ImageHeight), QSize(3, 2));
  QCOMPARE(ImageBuf[2][1], TColor(0x00ABCDEF));
}

void CommandsTest::batchNeverWritesOverItsOwnSources_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<QString>("hard_link");  // a second name of a.bmp, when not empty
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<Names>("written");
  const Files bmps = {{"a.bmp", Bmp24(4, 2, 1)}, {"b.bmp", Bmp24(3, 3, 2)}};
  const Files anis = {{"a.ani", AniRows(2, 1)}, {"b.ani", AniRows(1, 2)}};
  // The list on "*.bmp", as the window opens: every entry's output is the entry itself.
  QTest::newRow("Save All *.bmp over bmp files") << bmps << "" << int(kBitmaps) << Button::SaveAllBmp << Names{};
  QTest::newRow("Save All *.ani over ani files") << anis << "" << int(kAniFiles) << Button::SaveAllAni << Names{};
  // All files listed: the other kind is converted, the own kind left alone.
  QTest::newRow("Save All *.ani over all files")
      << Files{{"a.bmp", Bmp24(4, 2, 1)}, {"b.ani", AniRows(1, 2)}} << "" << int(kAllFiles) << Button::SaveAllAni
      << Names{"a.ani"};
  // a.ani is another name of a.bmp: writing it would replace the source.
  QTest::newRow("an output that is the source under another name")
      << Files{{"a.bmp", Bmp24(4, 2, 1)}} << "a.ani" << int(kAllFiles) << Button::SaveAllAni << Names{};
}

void CommandsTest::batchNeverWritesOverItsOwnSources() {
  QFETCH(Files, files);
  QFETCH(QString, hard_link);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(Names, written);
  TempDir dir;
  WriteFiles(dir, files);
  Names expected = written;
  for (const auto& [name, bytes] : files) expected.insert(name);
  if (!hard_link.isEmpty()) {
    std::filesystem::create_hard_link(dir / "a.bmp", dir / hard_link.toStdString());
    expected.insert(hard_link.toStdString());
  }
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(Texts(boxes), QStringList{"Done !"});
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
}

void CommandsTest::batchWritesBesideItsSourcesAfterASaveElsewhere() {
  TempDir dir, elsewhere;
  const Files files = {{"a.bmp", Bmp24(4, 2, 1)}, {"b.bmp", Bmp24(3, 3, 2)}};
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "a.bmp"));

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(TypeAndSave(QString::fromStdString(elsewhere / "copy.bmp")));
  QTest::mouseClick(form->btnSaveBMP, Qt::LeftButton);
  QVERIFY(FileExists(elsewhere / "copy.bmp"));
  // A desktop's own dialog may leave the process in the folder it saved to.
  QVERIFY(::chdir(elsewhere.path().c_str()) == 0);
  QTest::mouseClick(form->btnSaveAllAni, Qt::LeftButton);

  QCOMPARE(Texts(boxes), QStringList{"Done !"});
  QCOMPARE(Listed(NamesIn(dir.path())), Listed((Names{"a.bmp", "b.bmp", "a.ani", "b.ani"})));
  QCOMPARE(Listed(NamesIn(elsewhere.path())), Listed(Names{"copy.bmp"}));
  QVERIFY(Unchanged(dir, files));
}

// The window's batch and kelvane-convert go through the same reader and writer: over the
// same folder they must leave the same files, byte for byte.
void CommandsTest::batchAndConverterWriteTheSameBytes_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("to");
  QTest::newRow("bmp to ani") << Files{{"a.bmp", Bmp24(5, 3, 1)},
                                       {"B.BMP", Bmp24(300, 40, 2)},  // cut to 255 columns
                                       {"full.bmp", Bmp24(255, 255, 3)},
                                       {"tall.bmp", Bmp24(40, 300, 4)}}
                              << int(kBitmaps) << Button::SaveAllAni << "ani";
  QTest::newRow("ani to bmp") << Files{{"a.ani", AniRows(3, 1)}, {"Sprite.ANI", AniRows(256, 2)},
                                       {"e.ani", Bytes{}}}
                              << int(kAniFiles) << Button::SaveAllBmp << "bmp";
  // Every kind of BMP the reader takes, crop and cut-short data included; but the empty
  // file, which the window loads as a picture of no pixels and the converter refuses as
  // no picture at all (it has no "BM").
  Files variants;
  for (BmpVariant& v : BmpVariants()) {
    if (!v.bytes.empty()) variants.emplace(v.name + ".bmp", std::move(v.bytes));
  }
  QTest::newRow("every bmp variant") << variants << int(kBitmaps) << Button::SaveAllAni << "ani";
  // Both list a folder the same way: the hidden file is left out, and the files are
  // taken in the window's order, ignoring case ("_" before the letters).
  QTest::newRow("hidden file and mixed case") << Files{{".x.bmp", Bmp24(2, 2, 1)},
                                                     {"b.bmp", Bmp24(3, 1, 2)},
                                                     {"A.BMP", Bmp24(1, 3, 3)},
                                                     {"c.Bmp", Bmp24(2, 5, 4)},
                                                     {"_d.bmp", Bmp24(4, 4, 5)}}
                                              << int(kBitmaps) << Button::SaveAllAni << "ani";
}

void CommandsTest::batchAndConverterWriteTheSameBytes() {
  QFETCH(Files, files);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(QString, to);
  TempDir by_window, by_converter;
  WriteFiles(by_window, files);
  WriteFiles(by_converter, files);

  auto form = OpenWindowIn(by_window);
  QVERIFY(form);
  ChooseFilter(*form, filter);
  QStringList listed;  // what the batch walks, in its order
  for (int i = 0; i < form->FileListBox1->Count(); ++i) {
    listed << QString::fromStdString(form->FileListBox1->Item(i));
  }
  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
  QCOMPARE(Texts(boxes), QStringList{"Done !"});

  const RunResult run = RunConvert(by_converter.path(), {"--to", to.toStdString(), "."});
  // Nothing on standard error but the note on pictures whose data ends early, which the
  // window converts without a word.
  for (const QString& line : QString::fromStdString(run.err).split('\n', Qt::SkipEmptyParts)) {
    QVERIFY2(line.endsWith(": warning: the picture's data ends early; the rest is black"), qPrintable(line));
  }
  QCOMPARE(run.status, 0);
  // One line "./SOURCE -> ./TARGET" per file converted, in the order of conversion.
  QStringList converted;
  for (const QString& line : QString::fromStdString(run.out).split('\n', Qt::SkipEmptyParts)) {
    converted << line.section(" -> ", 0, 0).mid(2);
  }
  QCOMPARE(converted, listed);

  const Names names = NamesIn(by_window.path());
  QCOMPARE(Listed(NamesIn(by_converter.path())), Listed(names));
  const auto is_hidden = [](const auto& file) { return file.first.starts_with('.'); };
  const int hidden = int(std::count_if(files.begin(), files.end(), is_hidden));
  QCOMPARE(int(names.size()), 2 * int(files.size()) - hidden);
  for (const std::string& name : names) {
    QVERIFY2(ReadBytes(by_window / name) == ReadBytes(by_converter / name), name.c_str());
  }
}

// After a batch the picture on show is still the loaded one: a save writes it, and the
// other zoom shows it and its size.
void CommandsTest::batchLeavesThePictureOnShow_data() {
  QTest::addColumn<Button>("batch");
  QTest::addColumn<Button>("save");
  QTest::addColumn<QString>("proposed");
  QTest::newRow("Save All *.ani, then Save *.ani") << Button::SaveAllAni << Button::SaveAni << "ramp.ani";
  QTest::newRow("Save All *.ani, then Save *.bmp") << Button::SaveAllAni << Button::SaveBmp << "ramp.bmp";
  // Under "All files": a.ani is converted, z.ani has an odd number of bytes and ends
  // the batch.
  QTest::newRow("a failing Save All *.bmp, then Save *.ani") << Button::SaveAllBmp << Button::SaveAni
                                                             << "ramp.ani";
}

void CommandsTest::batchLeavesThePictureOnShow() {
  QFETCH(Button, batch);
  QFETCH(Button, save);
  QFETCH(QString, proposed);
  TempDir dir, reference;
  // ramp.bmp is selected; testcard.bmp, converted last, is larger and differs everywhere.
  WriteFiles(dir, {{"ramp.bmp", Bmp24(5, 3, 1)},
                   {"testcard.bmp", Bmp24(9, 7, 2)},
                   {"a.ani", AniRows(2, 3)},
                   {"z.ani", Bytes{1, 2, 3}}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  if (batch == Button::SaveAllBmp) ChooseFilter(*form, kAllFiles);
  QVERIFY(ClickEntry(*form, "ramp.bmp"));
  const StoreContent shown = Store();
  const QImage drawn = form->Image1->Surface().copy();

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, batch), Qt::LeftButton);
  QCOMPARE(boxes.Count(), 1);
  QVERIFY(Store() == shown);
  QCOMPARE(form->Label1->text(), QStringLiteral("Size : 5 x 3"));
  QCOMPARE(form->Image1->Surface(), drawn);  // no redraw by the batch

  FileDialogAnswers dialogs;
  QString offered;
  dialogs.Then([&offered](QFileDialog& dialog) {
    offered = NameField(dialog)->text();
    AcceptButton(dialog)->click();
  });
  QTest::mouseClick(ButtonOf(*form, save), Qt::LeftButton);
  QCOMPARE(offered, proposed);
  if (save == Button::SaveAni) {
    SaveANI(reference / "expected");
  } else {
    SaveBMP(reference / "expected");
  }
  QVERIFY(ReadBytes(dir / proposed.toStdString()) == ReadBytes(reference / "expected"));
  LoadBMP(dir / "ramp.bmp");
  QVERIFY(Store() == shown);

  // The other zoom draws the picture on show, ramp's 5 x 3 as blocks of 2 x 2.
  QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
  QCOMPARE(form->Label1->text(), QStringLiteral("Size : 5 x 3"));
  const TColor corner = FixtureColor(4, 2, 1);
  QCOMPARE(form->Image1->Surface().pixel(9, 5), qRgb(RedOf(corner), GreenOf(corner), BlueOf(corner)));
  QCOMPARE(form->Image1->Surface().pixel(10, 5), form->palette().color(QPalette::Button).rgb());
  QCOMPARE(boxes.Count(), 1);
}

// ---- the keyboard ---------------------------------------------------------------------

void CommandsTest::enterPressesTheFocusedButton_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<int>("key");
  const std::pair<const char*, Button> buttons[] = {{"Save *.ani", Button::SaveAni},
                                                    {"Save *.bmp", Button::SaveBmp},
                                                    {"Save All *.ani", Button::SaveAllAni},
                                                    {"Save All *.bmp", Button::SaveAllBmp}};
  for (const auto& [caption, button] : buttons) {
    QTest::addRow("%s, Enter", caption) << button << int(Qt::Key_Return);
    QTest::addRow("%s, keypad Enter", caption) << button << int(Qt::Key_Enter);
  }
}

void CommandsTest::enterPressesTheFocusedButton() {
  QFETCH(Button, button);
  QFETCH(int, key);
  TempDir dir;
  WriteFiles(dir, {{"a.bmp", Bmp24(2, 2, 1)}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QPushButton* pressed = ButtonOf(*form, button);
  pressed->setFocus(Qt::TabFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), pressed);

  FileDialogAnswers dialogs;  // no answer waiting: a dialog is cancelled
  MessageBoxAnswerer boxes;
  QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

  if (button == Button::SaveAni || button == Button::SaveBmp) {
    QCOMPARE(dialogs.opened, 1);
    QCOMPARE(boxes.Count(), 0);
  } else {
    QCOMPARE(dialogs.opened, 0);
    QCOMPARE(Texts(boxes), QStringList{"Done !"});
    // The list shows a.bmp alone, which "Save All *.bmp" leaves as it is.
    QCOMPARE(FileExists(dir / "a.ani"), button == Button::SaveAllAni);
  }
}

}  // namespace kelvane::test

KELVANE_TEST_MAIN(kelvane::test::CommandsTest)
#include "commands_test.moc"
