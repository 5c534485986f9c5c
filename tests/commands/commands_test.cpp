// The save and batch commands, driven through the real window: real buttons, the real
// save dialogs and the real message boxes, answered as a user would.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ani_file.h"
#include "bmp_file.h"
#include "file_dialog_answers.h"
#include "file_names.h"
#include "fixtures.h"
#include "form1.h"
#include "guarded_cases.h"
#include "message_boxes.h"
#include "bmp_variants.h"
#include "picture_fixtures.h"
#include "picture_store.h"
#include "remembered.h"
#include "store_load.h"
#include "run_convert.h"
#include "test_support.h"
#include "window_driving.h"

namespace kelvane::test {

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
enum FilterEntry { kBitmaps = 0, kAniFiles = 1, kAllFiles = 2, kPictures = 3 };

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

// Every byte of every file as it was written.
bool Unchanged(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (ReadBytes(dir / name) != bytes) return false;
  }
  return true;
}

// Picks an entry of the filter selector with the keyboard, as a user would.
void ChooseFilter(TForm1& form, int entry) {
  while (form.FilterComboBox1->currentIndex() < entry) QTest::keyClick(form.FilterComboBox1, Qt::Key_Down);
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

// The paths beneath the texts of the message boxes shown, in order.
QStringList Beneath(const MessageBoxAnswerer& boxes) {
  QStringList paths;
  for (const SeenBox& box : boxes.Boxes()) paths << box.beneath;
  return paths;
}

// The names the file list shows.
QStringList Entries(const TForm1& form) {
  QStringList names;
  for (int i = 0; i < form.FileListBox1->Count(); ++i) names << QString::fromStdString(form.FileListBox1->Item(i));
  return names;
}

// Bounds a test whose writer might wait forever on a FIFO: unless it is dismissed
// within its time, it opens the FIFO's other end and reads whatever comes, so that a
// writer that waits is let go, and the test ends and fails instead of hanging.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::string fifo, std::chrono::seconds patience = std::chrono::seconds(10))
      : thread_([this, fifo = std::move(fifo), patience] {
          std::unique_lock lock(mutex_);
          if (dismissed_.wait_for(lock, patience, [this] { return done_; })) return;
          lock.unlock();
          fired = true;
          const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          char buffer[4096];
          while (fd >= 0) {
            lock.lock();
            if (dismissed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return done_; })) break;
            lock.unlock();
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
          }
          if (fd >= 0) ::close(fd);
        }) {}
  ~FifoWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    dismissed_.notify_all();
    thread_.join();
  }

  std::atomic<bool> fired = false;

 private:
  std::mutex mutex_;
  std::condition_variable dismissed_;
  bool done_ = false;
  std::thread thread_;
};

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
  void saveAsksBeforeReplacingAFile_data();
  void saveAsksBeforeReplacingAFile();
  void saveReplacesAFileWholeOrNotAtAll_data();
  void saveReplacesAFileWholeOrNotAtAll();
  void dialogsProposeThePictureOnShow_data();
  void dialogsProposeThePictureOnShow();
  void writersRefuseSpecialFiles_data();
  void writersRefuseSpecialFiles();
  void listsShowWhatWasWritten_data();
  void listsShowWhatWasWritten();
  void fileDialogKeepsItsHistoryInTheTestsHome();

  void batchConvertsEveryEntryBesideItsSource_data();
  void batchConvertsEveryEntryBesideItsSource();
  void batchGoesOnAfterAFailure_data();
  void batchGoesOnAfterAFailure();
  void batchOverAnEmptyListShowsDoneAtOnce_data();
  void batchOverAnEmptyListShowsDoneAtOnce();
  void batchNeverWritesOverItsOwnSources_data();
  void batchNeverWritesOverItsOwnSources();
  void batchWritesBesideItsSourcesAfterASaveElsewhere();
  void batchKeepsWhatItDidNotWrite_data();
  void batchKeepsWhatItDidNotWrite();
  void batchCanBeWatchedAndCancelled();
  void batchAndConverterWriteTheSameBytes_data();
  void batchAndConverterWriteTheSameBytes();
  void batchLeavesThePictureOnShow_data();
  void batchLeavesThePictureOnShow();
  void batchConvertsEveryListedPicture_data();
  void batchConvertsEveryListedPicture();

  void batchWritesWhatTheStoreKeeps_data();
  void batchWritesWhatTheStoreKeeps();
  void photosLoadAsTheConverterReadsThem_data();
  void photosLoadAsTheConverterReadsThem();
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


// Choosing an existing file in a save dialog asks first; "No" returns to the dialog and
// leaves the file as it was. Enter on the name proposed for a loaded BMP file would
// otherwise write its crop over it.
void CommandsTest::saveAsksBeforeReplacingAFile_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("chosen");  // "" for Enter on the proposed name
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("answer");
  QTest::newRow("Save *.bmp, Enter on the proposed name, No")
      << Button::SaveBmp << "" << "photo.bmp" << int(QMessageBox::No);
  QTest::newRow("Save *.bmp, Enter on the proposed name, Yes")
      << Button::SaveBmp << "" << "photo.bmp" << int(QMessageBox::Yes);
  QTest::newRow("Save *.ani over another file, No") << Button::SaveAni << "old.ani" << "old.ani" << int(QMessageBox::No);
  QTest::newRow("Save *.ani over another file, Yes")
      << Button::SaveAni << "old.ani" << "old.ani" << int(QMessageBox::Yes);
}

void CommandsTest::saveAsksBeforeReplacingAFile() {
  QFETCH(Button, button);
  QFETCH(QString, chosen);
  QFETCH(QString, file);
  QFETCH(int, answer);
  TempDir dir, reference;
  // 300 x 40: saving it as BMP keeps 255 columns, so a replaced file differs.
  const Files files = {{"photo.bmp", Bmp24(300, 40, 1)}, {"old.ani", Bytes{'o', 'l', 'd'}}};
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "photo.bmp"));

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes{QMessageBox::StandardButton(answer)};
  if (chosen.isEmpty()) {
    dialogs.Then([](QFileDialog& dialog) {
      QApplication::setActiveWindow(&dialog);
      NameField(dialog)->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(NameField(dialog), Qt::Key_Return);
    });
  } else {
    dialogs.Then(TypeAndSave(chosen));
  }
  // After "No" the dialog is still open: the user then cancels it.
  dialogs.Then(Cancel());
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(boxes.Count(), 1);
  const SeenBox& question = boxes.Boxes()[0];
  QCOMPARE(question.title, QStringLiteral("Kelvane v 1.1"));
  QCOMPARE(question.text, file + " already exists.\nDo you want to replace it?");
  QCOMPARE(question.buttons.size(), 2);
  if (answer == QMessageBox::No) {
    QCOMPARE(dialogs.opened, 2);
    QVERIFY(Unchanged(dir, files));
  } else {
    QCOMPARE(dialogs.opened, 1);
    if (button == Button::SaveAni) {
      SaveANI(reference / "expected");
    } else {
      SaveBMP(reference / "expected");
    }
    QVERIFY(ReadBytes(dir / file.toStdString()) == ReadBytes(reference / "expected"));
    QVERIFY(ReadBytes(dir / file.toStdString()) != files.at(file.toStdString()));
  }
  QCOMPARE(dialogs.unanswered, 0);
}

// A file that fails to load, or is not loaded at all, leaves the picture on show; the
// dialogs go on proposing its names.
// A save that fails partway (here at a file-size limit, as on a full disk) leaves the
// file it was to replace as it was, and nothing else behind; the same save without the
// limit replaces it.
void CommandsTest::saveReplacesAFileWholeOrNotAtAll_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("file");
  QTest::newRow("Save *.ani") << Button::SaveAni << "old.ani";
  QTest::newRow("Save *.bmp") << Button::SaveBmp << "old.bmp";
}

void CommandsTest::saveReplacesAFileWholeOrNotAtAll() {
  QFETCH(Button, button);
  QFETCH(QString, file);
  TempDir dir, reference;
  const Files files = {{"photo.bmp", Bmp24(255, 255, 1)}, {file.toStdString(), Bytes{'o', 'l', 'd'}}};
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  QVERIFY(ClickEntry(*form, "photo.bmp"));
  if (button == Button::SaveAni) {
    SaveANI(reference / "expected");
  } else {
    SaveBMP(reference / "expected");
  }

  struct rlimit before {};
  QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
  // A write past the limit then fails instead of ending the program.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const bool limited : {true, false}) {
    FileDialogAnswers dialogs;
    MessageBoxAnswerer boxes(QMessageBox::Yes);  // "Do you want to replace it?"
    dialogs.Then(TypeAndSave(file));
    struct rlimit limit = before;
    limit.rlim_cur = 4096;
    if (limited) QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);

    QCOMPARE(Listed(NamesIn(dir.path())), Listed(Names{"photo.bmp", file.toStdString()}));
    if (limited) {
      QCOMPARE(boxes.Count(), 2);
      QCOMPARE(boxes.Boxes()[1].icon, QMessageBox::Critical);
      QVERIFY2(boxes.Boxes()[1].text.contains(QString::fromStdString(dir / file.toStdString())),
               qPrintable(boxes.Boxes()[1].text));
      QVERIFY(Unchanged(dir, files));
    } else {
      QCOMPARE(boxes.Count(), 1);
      QVERIFY(ReadBytes(dir / file.toStdString()) == ReadBytes(reference / "expected"));
    }
  }
  std::signal(SIGXFSZ, old_handler);
}

void CommandsTest::dialogsProposeThePictureOnShow_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<int>("reports");
  QTest::addColumn<QString>("proposed");
  QTest::newRow("Save *.ani after a BMP that fails") << Button::SaveAni << "bad.bmp" << 1 << "good.ani";
  QTest::newRow("Save *.bmp after a BMP that fails") << Button::SaveBmp << "bad.bmp" << 1 << "good.bmp";
  QTest::newRow("Save *.bmp after a PNG that fails") << Button::SaveBmp << "bad.png" << 1 << "good.bmp";
  QTest::newRow("Save *.bmp after a file not loaded") << Button::SaveBmp << "notes.txt" << 0 << "good.bmp";
}

void CommandsTest::dialogsProposeThePictureOnShow() {
  QFETCH(Button, button);
  QFETCH(QString, clicked);
  QFETCH(int, reports);
  QFETCH(QString, proposed);
  TempDir dir;
  WriteFiles(dir, {{"good.bmp", Bmp24(5, 3, 1)},
                   {"bad.bmp", NotAPicture()},
                   {"bad.png", NotAPicture()},
                   {"notes.txt", NotAPicture()}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, kAllFiles);
  QVERIFY(ClickEntry(*form, "good.bmp"));
  const StoreContent shown = Store();

  MessageBoxAnswerer boxes;
  QVERIFY(ClickEntry(*form, clicked));
  QCOMPARE(boxes.Count(), reports);
  QVERIFY(Store() == shown);

  FileDialogAnswers dialogs;
  QString offered;
  dialogs.Then([&offered](QFileDialog& dialog) {
    offered = NameField(dialog)->text();
    dialog.reject();
  });
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
  QCOMPARE(dialogs.opened, 1);
  QCOMPARE(offered, proposed);
}

// An existing FIFO, socket or device is no picture file: the writers refuse it at once,
// as a file they cannot create, where opening a FIFO for writing would wait for a
// reader for ever.
void CommandsTest::writersRefuseSpecialFiles_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("target");  // made in the fixture folder
  QTest::addColumn<QString>("message");  // "%s" stands for the target's path
  QTest::newRow("Save *.ani onto a FIFO") << Button::SaveAni << "pipe.ani" << "File access denied.";
  QTest::newRow("Save *.bmp onto a FIFO") << Button::SaveBmp << "pipe.bmp" << "Cannot create file %s.";
  QTest::newRow("Save *.bmp onto a link to a FIFO") << Button::SaveBmp << "link.bmp" << "Cannot create file %s.";
  QTest::newRow("Save *.ani onto a socket") << Button::SaveAni << "socket.ani" << "File access denied.";
  // A link to /dev/null: the picture would go nowhere.
  QTest::newRow("Save *.bmp onto a link to a device") << Button::SaveBmp << "null.bmp" << "Cannot create file %s.";
  // The batch writes a.ani for a.bmp, and a.bmp for a.ani, and tells of the failure in
  // its summary.
  QTest::newRow("Save All *.ani onto a FIFO") << Button::SaveAllAni << "a.ani"
                                              << "a.bmp: cannot write a.ani: Not a regular file";
  QTest::newRow("Save All *.bmp onto a FIFO") << Button::SaveAllBmp << "a.bmp"
                                              << "a.ani: cannot write a.bmp: Not a regular file";
}

void CommandsTest::writersRefuseSpecialFiles() {
  QFETCH(Button, button);
  QFETCH(QString, target);
  QFETCH(QString, message);
  TempDir dir;
  const bool batch = button == Button::SaveAllAni || button == Button::SaveAllBmp;
  const std::string source = button == Button::SaveAllBmp ? "a.ani" : "a.bmp";
  WriteFiles(dir, {{source, button == Button::SaveAllBmp ? AniRows(200, 1) : Bmp24(255, 255, 1)}});
  const std::string path = dir / target.toStdString();
  std::string fifo = path;
  if (target == "link.bmp") {
    fifo = dir / "pipe";
    std::filesystem::create_symlink(fifo, path);
  }
  if (target == "null.bmp") {
    std::filesystem::create_symlink("/dev/null", path);
  } else if (target == "socket.ani") {
    const int sock = BindSocket(path);
    QVERIFY(sock >= 0);
    ::close(sock);  // the socket file stays
  } else {
    QVERIFY(::mkfifo(fifo.c_str(), 0666) == 0);
  }
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, button == Button::SaveAllBmp ? kAniFiles : kBitmaps);
  QVERIFY(ClickEntry(*form, QString::fromStdString(source)));

  const FifoWatchdog watchdog(fifo);
  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes(QMessageBox::Yes);  // "Replace it?" Yes
  if (!batch) dialogs.Then(TypeAndSave(QString::fromStdString(path)));
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QVERIFY(!watchdog.fired);
  QVERIFY(boxes.Count() >= 1);
  const SeenBox& report = boxes.Boxes().back();
  if (batch) {
    QCOMPARE(report.text, QStringLiteral("Not every file was converted."));
    QCOMPARE(report.icon, QMessageBox::Warning);
    QVERIFY2(report.details.contains("  " + message + "\n"), qPrintable(report.details));
  } else {
    QCOMPARE(report.text, message.replace("%s", QString::fromStdString(path)));
    QCOMPARE(report.beneath, QString::fromStdString(path));
    QCOMPARE(report.icon, QMessageBox::Critical);
  }
  QCOMPARE(boxes.Count(), batch ? 1 : 2);  // the dialog asked first
  struct stat st {};
  QVERIFY(::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode));
  QVERIFY(!FileExists(path + ".bmp") && !FileExists(path + ".ani"));
}

// After a save or a batch the lists show the files written, as F5 would, keeping the
// selected entry selected and loading nothing.
void CommandsTest::listsShowWhatWasWritten_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QStringList>("listed");
  QTest::newRow("Save *.bmp") << Button::SaveBmp << int(kBitmaps) << QStringList{"b.bmp", "new.bmp", "z.bmp"};
  QTest::newRow("Save *.ani") << Button::SaveAni << int(kAllFiles)
                              << QStringList{"b.bmp", "bad.ani", "new.ani", "z.bmp"};
  QTest::newRow("Save All *.ani") << Button::SaveAllAni << int(kAllFiles)
                                  << QStringList{"b.ani", "b.bmp", "bad.ani", "z.ani", "z.bmp"};
  // bad.ani, an odd number of bytes, ends the batch: what it wrote before shows.
  QTest::newRow("a failing Save All *.bmp") << Button::SaveAllBmp << int(kAniFiles)
                                            << QStringList{"bad.ani", "z.ani"};
}

void CommandsTest::listsShowWhatWasWritten() {
  QFETCH(Button, button);
  QFETCH(int, filter);
  QFETCH(QStringList, listed);
  TempDir dir;
  WriteFiles(dir, {{"b.bmp", Bmp24(5, 3, 1)}, {"z.bmp", Bmp24(2, 2, 2)}, {"bad.ani", Bytes{1, 2, 3}}});
  if (button == Button::SaveAllBmp) WriteFiles(dir, {{"z.ani", AniRows(1, 3)}});
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);
  const QString selected = button == Button::SaveAllBmp ? "z.ani" : "z.bmp";
  QVERIFY(ClickEntry(*form, selected));
  const QString label = form->Label1->text();
  ImageBuf[0][0] ^= 0x00FFFFFF;  // a load would put it back

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(TypeAndSave(button == Button::SaveBmp ? "new.bmp" : "new.ani"));
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
  QCOMPARE(boxes.Count(), 1 - int(button == Button::SaveAni || button == Button::SaveBmp));

  QCOMPARE(Entries(*form), listed);
  QCOMPARE(form->FileListBox1->FileName(), dir / selected.toStdString());
  QCOMPARE(form->Label1->text(), label);
  const StoreContent after = Store();
  ImageBuf[0][0] ^= 0x00FFFFFF;
  QVERIFY(!(after == Store()));  // nothing was loaded
}

// Qt's file dialog writes the folders it visited into QtProject.conf: in the tests'
// own home, never in the user's.
void CommandsTest::fileDialogKeepsItsHistoryInTheTestsHome() {
  TempDir dir;
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/QtProject.conf";
  QVERIFY(config.startsWith(qEnvironmentVariable("HOME") + "/"));
  QVERIFY(qEnvironmentVariable("HOME").startsWith(QDir::tempPath() + "/kelvane-home-"));
  FileDialogAnswers dialogs;
  dialogs.Then(Cancel());
  QTest::mouseClick(form->btnSaveAni, Qt::LeftButton);
  QCOMPARE(dialogs.opened, 1);
  QVERIFY(QFileInfo::exists(config));
  QFile file(config);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll().contains(QFile::encodeName(QString::fromStdString(dir.path()))));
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
  QCOMPARE(Beneath(boxes), QStringList{QString::number(written.size()) + (written.size() == 1 ? " file" : " files") +
                                       " converted."});
  Names expected;
  for (const auto& [name, bytes] : files) expected.insert(name);
  for (const auto& [name, bytes] : written) {
    QVERIFY2(boxes.Boxes()[0].details.contains(QString::fromStdString(" -> " + name + "\n")), name.c_str());
    expected.insert(name);
    QCOMPARE(ReadBytes(dir / name).size(), bytes);
  }
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
}

void CommandsTest::batchGoesOnAfterAFailure_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("removed");  // removed after the list was read
  QTest::addColumn<QString>("failure");  // the line of the failing file in the summary's details
  QTest::addColumn<Names>("written");
  const Files bmps = {{"a.bmp", Bmp24(4, 2, 1)}, {"b.bmp", NotAPicture()}, {"c.bmp", Bmp24(3, 3, 3)}};
  QTest::newRow("an entry that is no BMP")
      << bmps << int(kBitmaps) << Button::SaveAllAni << ""
      << "b.bmp: not a picture Kelvane reads" << Names{"a.ani", "c.ani"};
  const Files anis = {{"a.ani", AniRows(2, 1)}, {"b.ani", Bytes{1, 2, 3}}, {"c.ani", AniRows(3, 3)}};
  QTest::newRow("an entry with an odd number of bytes") << anis << int(kAniFiles) << Button::SaveAllBmp << ""
                                                        << "b.ani: Read beyond end of file" << Names{"a.bmp", "c.bmp"};
  Files gone = bmps;
  gone["b.bmp"] = Bmp24(2, 2, 2);
  QTest::newRow("an entry removed since the list was read")
      << gone << int(kBitmaps) << Button::SaveAllAni << "b.bmp" << "b.bmp: File not found" << Names{"a.ani", "c.ani"};
  // The output b.ani is a folder: the writer fails, and names the file it writes.
  Files blocked = bmps;
  blocked["b.bmp"] = Bmp24(2, 2, 2);
  blocked["b.ani/inside"] = Bytes{'x'};
  QTest::newRow("an output that cannot be written")
      << blocked << int(kBitmaps) << Button::SaveAllAni << "" << "b.bmp: cannot write b.ani: Is a folder"
      << Names{"a.ani", "c.ani"};
}

// A file that fails is told of in the summary with its reason, and the others are
// converted all the same.
void CommandsTest::batchGoesOnAfterAFailure() {
  QFETCH(Files, files);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(QString, removed);
  QFETCH(QString, failure);
  QFETCH(Names, written);
  TempDir dir;
  for (const auto& [name, bytes] : files) std::filesystem::create_directories(ExtractFileDir(dir / name));
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);
  // The last entry is on show.
  QVERIFY(ClickEntry(*form, form->FileListBox1->item(form->FileListBox1->count() - 1)->text()));
  const StoreContent shown = Store();
  QVERIFY(shown.size.width() > 0);
  if (!removed.isEmpty()) {
    std::filesystem::remove(dir / removed.toStdString());
    files.erase(removed.toStdString());
  }

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QCOMPARE(Texts(boxes), QStringList{"Not every file was converted."});
  QCOMPARE(Icons(boxes), QList<QMessageBox::Icon>{QMessageBox::Warning});
  QCOMPARE(Beneath(boxes), QStringList{"2 files converted, 1 failed."});
  const QStringList details = boxes.Boxes()[0].details.split('\n');
  QCOMPARE(details.value(0), QStringLiteral("Failed:"));
  QVERIFY2(details.value(1).startsWith("  " + failure), qPrintable(details.value(1)));
  QVERIFY(details.contains("Converted:"));
  Names expected = written;
  for (const auto& [name, bytes] : files) expected.insert(name.substr(0, name.find('/')));
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
  // The store holds the picture on show, as before the batch.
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
                                       {"e.ani", Bytes{}}}  // no pixels: neither writes it
                              << int(kAniFiles) << Button::SaveAllBmp << "bmp";
  // Every kind of BMP the reader takes, crop and cut-short data included; but the empty
  // file, which is no BMP file to either.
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
  QCOMPARE(boxes.Count(), 1);

  const RunResult run = RunConvert(by_converter.path(), {"--to", to.toStdString(), "."});
  // Nothing on standard error but the notes on pictures whose data ends early or that an
  // ANI file holds only in part, and the failures of pictures without pixels, which
  // neither program writes.
  QStringList empty;
  for (const QString& line : QString::fromStdString(run.err).split('\n', Qt::SkipEmptyParts)) {
    if (line.endsWith(": the picture has no pixels")) {
      empty << line.section(": ", 1, 1).mid(2);
      continue;
    }
    QVERIFY2(line.endsWith(": warning: the picture's data ends early; the rest is black") ||
                 line.contains(": warning: an ANI file holds at most 255 x 255 pixels; "),
             qPrintable(line));
  }
  QCOMPARE(run.status, empty.isEmpty() ? 0 : 1);
  // The window tells of the same failures, and says "Done !" only without any.
  const SeenBox& summary = boxes.Boxes()[0];
  QCOMPARE(summary.text, empty.isEmpty() ? QStringLiteral("Done !") : QStringLiteral("Not every file was converted."));
  for (const QString& name : empty) {
    QVERIFY2(summary.details.contains("  " + name + ": cannot write "), qPrintable(name));
  }
  // One line "./SOURCE -> ./TARGET" per file converted, in the order of conversion.
  QStringList converted;
  for (const QString& line : QString::fromStdString(run.out).split('\n', Qt::SkipEmptyParts)) {
    converted << line.section(" -> ", 0, 0).mid(2);
  }
  QStringList written = listed;
  for (const QString& name : empty) written.removeOne(name);
  QCOMPARE(converted, written);

  const Names names = NamesIn(by_window.path());
  QCOMPARE(Listed(names), Listed(NamesIn(by_converter.path())));
  const auto is_hidden = [](const auto& file) { return file.first.starts_with('.'); };
  const int hidden = int(std::count_if(files.begin(), files.end(), is_hidden));
  QCOMPARE(int(names.size()), 2 * int(files.size()) - hidden - int(empty.size()));
  for (const std::string& name : names) {
    QVERIFY2(ReadBytes(by_window / name) == ReadBytes(by_converter / name), name.c_str());
  }
}

// What a batch finds in the folder that it did not write is kept: a picture always, any
// other existing output unless the user agrees to replace it, and two entries never
// write one output. Every file of the folder is compared before and after.
void CommandsTest::batchKeepsWhatItDidNotWrite_data() {
  QTest::addColumn<Files>("files");
  QTest::addColumn<int>("filter");
  QTest::addColumn<Button>("button");
  QTest::addColumn<int>("answer");     // to the question, when one is asked
  QTest::addColumn<QString>("asked");  // the question's text and what it names; "": none
  QTest::addColumn<Names>("written");  // new files
  QTest::addColumn<Names>("replaced");
  QTest::addColumn<QString>("summary");  // its text and counts; "": no summary
  QTest::addColumn<QStringList>("lines");  // in the summary's details
  const auto photo = [](int x, int y) { return Rgba{std::uint8_t(x * 2), std::uint8_t(y * 2), 90, 255}; };
  const Bytes png = EncodePicture(PictureKind::Png, 90, 90, photo);
  const int none = QMessageBox::Ok;
  QTest::newRow("a picture of another kind is never written over")
      << Files{{"photo.bmp", Bmp24(50, 50, 1)}, {"photo.png", png}} << int(kPictures) << Button::SaveAllBmp << none
      << "" << Names{} << Names{} << "Done ! 0 files converted, 2 skipped."
      << QStringList{"photo.bmp: the output would be the input itself; skipped",
                     "photo.png: its output photo.bmp is a BMP picture; kept"};
  QTest::newRow("ani files never go back over their bmp originals")
      << Files{{"splash.bmp", Bmp24(200, 150, 1)}, {"icon.bmp", Bmp24(128, 20, 2)}, {"splash.ani", AniRows(234, 1)},
               {"icon.ani", AniRows(20, 2)}}
      << int(kAniFiles) << Button::SaveAllBmp << none << "" << Names{} << Names{}
      << "Done ! 0 files converted, 2 skipped."
      << QStringList{"icon.ani: its output icon.bmp is a BMP picture; kept",
                     "splash.ani: its output splash.bmp is a BMP picture; kept"};
  const Files logo = {{"logo.bmp", Bmp24(6, 4, 1)}, {"logo.ani", AniRows(1, 9)}, {"new.bmp", Bmp24(3, 2, 2)}};
  const QString asked = "A file that this would write exists already. "
                        "Replace logo.ani with the converted pictures, or skip it?";
  QTest::newRow("an existing ani file, replaced")
      << logo << int(kBitmaps) << Button::SaveAllAni << int(QMessageBox::Yes) << asked << Names{"new.ani"}
      << Names{"logo.ani"} << "Done ! 2 files converted." << QStringList{"logo.bmp -> logo.ani", "new.bmp -> new.ani"};
  QTest::newRow("an existing ani file, skipped")
      << logo << int(kBitmaps) << Button::SaveAllAni << int(QMessageBox::No) << asked << Names{"new.ani"} << Names{}
      << "Done ! 1 file converted, 1 skipped." << QStringList{"logo.bmp: its output logo.ani exists; kept"};
  QTest::newRow("an existing ani file, cancelled")
      << logo << int(kBitmaps) << Button::SaveAllAni << int(QMessageBox::Cancel) << asked << Names{} << Names{} << ""
      << QStringList{};
  Files many;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
    many[std::string(name) + ".bmp"] = Bmp24(2, 2, 1);
    many[std::string(name) + ".ani"] = AniRows(1, 1);
  }
  QTest::newRow("many existing files, named in part")
      << many << int(kBitmaps) << Button::SaveAllAni << int(QMessageBox::Yes)
      << "7 files that this would write exist already. "
         "Replace a.ani, b.ani, c.ani, d.ani, e.ani and 2 others with the converted pictures, or skip them?"
      << Names{} << Names{"a.ani", "b.ani", "c.ani", "d.ani", "e.ani", "f.ani", "g.ani"}
      << "Done ! 7 files converted." << QStringList{"g.bmp -> g.ani"};
  QTest::newRow("two entries with one output")
      << Files{{"photo.bmp", Bmp24(50, 50, 1)}, {"photo.png", png}} << int(kPictures) << Button::SaveAllAni << none
      << "" << Names{"photo.ani"} << Names{} << "Not every file was converted. 1 file converted, 1 failed."
      << QStringList{"photo.png: its output photo.ani is the output of photo.bmp too", "photo.bmp -> photo.ani"};
  QTest::newRow("a file that is no picture")
      << Files{{"notes.txt", NotAPicture()}, {"a.ani", AniRows(1, 1)}} << int(kAllFiles) << Button::SaveAllBmp
      << none << "" << Names{"a.bmp"} << Names{} << "Not every file was converted. 1 file converted, 1 failed."
      << QStringList{"notes.txt: not a picture Kelvane reads"};
  QTest::newRow("an empty file")
      << Files{{"e.ani", Bytes{}}} << int(kAniFiles) << Button::SaveAllBmp << none << "" << Names{} << Names{}
      << "Not every file was converted. 0 files converted, 1 failed."
      << QStringList{"e.ani: cannot write e.bmp: the picture has no pixels"};
}

void CommandsTest::batchKeepsWhatItDidNotWrite() {
  QFETCH(Files, files);
  QFETCH(int, filter);
  QFETCH(Button, button);
  QFETCH(int, answer);
  QFETCH(QString, asked);
  QFETCH(Names, written);
  QFETCH(Names, replaced);
  QFETCH(QString, summary);
  QFETCH(QStringList, lines);
  TempDir dir;
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, filter);

  MessageBoxAnswerer boxes{QMessageBox::StandardButton(answer)};
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);

  QStringList seen;  // each box's text and what it says beneath
  for (const SeenBox& box : boxes.Boxes()) seen << box.text + " " + box.beneath;
  QStringList expected_boxes;
  if (!asked.isEmpty()) expected_boxes << asked;
  if (!summary.isEmpty()) expected_boxes << summary;
  QCOMPARE(seen, expected_boxes);
  if (!asked.isEmpty()) {
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Question);
    const QStringList buttons = boxes.Boxes()[0].buttons;
    QVERIFY2(buttons.contains("Cancel") && buttons.filter("Replace").size() == 1 && buttons.filter("Skip").size() == 1,
             qPrintable(buttons.join(", ")));
  }
  const QString details = boxes.Count() == 0 ? QString() : boxes.Boxes().back().details;
  for (const QString& line : lines) QVERIFY2(details.contains("  " + line), qPrintable(details));

  Names expected = written;
  for (const auto& [name, bytes] : files) expected.insert(name);
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  for (const auto& [name, bytes] : files) {
    QVERIFY2((ReadBytes(dir / name) == bytes) == (replaced.count(name) == 0), name.c_str());
  }
  for (const std::string& name : written) QVERIFY2(!ReadBytes(dir / name).empty(), name.c_str());
}

namespace {

// Watches for the batch's progress dialog while it lives: records what it shows, has the
// window repaint meanwhile (counting the paint events the preview gets), and presses
// Cancel once it has seen the dialog.
class ProgressWatcher : public QObject {
 public:
  explicit ProgressWatcher(QWidget* preview) : preview_(preview) {
    preview_->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible() || cancelled) return;
      labels << dialog->labelText();
      preview_->update();
      if (labels.size() < 2) return;  // once more, for the repaint
      cancelled = true;
      if (auto* cancel = dialog->findChild<QPushButton*>()) QTest::mouseClick(cancel, Qt::LeftButton);
    });
    timer_.start(5);
  }

  QStringList labels;
  bool cancelled = false;
  int repaints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == preview_ && event->type() == QEvent::Paint && !labels.isEmpty()) ++repaints;
    return false;
  }

 private:
  QWidget* preview_;
  QTimer timer_;
};

}  // namespace

// A long batch shows how far it is, the window repaints meanwhile, and Cancel stops it
// after the files being written: each output there is whole, and nothing else is left.
void CommandsTest::batchCanBeWatchedAndCancelled() {
  constexpr int kFiles = 40;
  // Large pictures of few bytes, each a while to decode.
  const Bytes picture = EncodePicture(PictureKind::Webp, 2500, 2500, [](int, int) { return Rgba{10, 200, 30, 255}; });
  TempDir dir, reference;
  Files files;
  for (int i = 0; i < kFiles; ++i) files[QString::asprintf("p%02d.webp", i).toStdString()] = picture;
  WriteFiles(dir, files);
  WriteFiles(reference, {{"p.webp", picture}});
  QCOMPARE(RunConvert(reference.path(), {"--to", "ani", "p.webp"}).status, 0);
  const Bytes converted = ReadBytes(reference / "p.ani");
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, kPictures);
  QCOMPARE(form->FileListBox1->Count(), kFiles);

  MessageBoxAnswerer boxes;
  ProgressWatcher watcher(form->Image1);
  QTest::mouseClick(form->btnSaveAllAni, Qt::LeftButton);

  QVERIFY(watcher.cancelled);
  QVERIFY2(QRegularExpression("^File \\d+ of 40: p\\d\\d\\.webp$").match(watcher.labels.value(0)).hasMatch(),
           qPrintable(watcher.labels.value(0)));
  QVERIFY(watcher.repaints > 0);
  QCOMPARE(Texts(boxes), QStringList{"Cancelled."});
  const QRegularExpressionMatch counts =
      QRegularExpression("^(\\d+) files? converted, (\\d+) not converted \\(cancelled\\)\\.$").match(Beneath(boxes).value(0));
  QVERIFY2(counts.hasMatch(), qPrintable(Beneath(boxes).value(0)));
  const int done = counts.captured(1).toInt();
  QCOMPARE(done + counts.captured(2).toInt(), kFiles);
  QVERIFY(done < kFiles);

  int written = 0;
  for (const std::string& name : NamesIn(dir.path())) {
    if (files.count(name) != 0) continue;
    QVERIFY2(name.ends_with(".ani") && files.count(ChangeFileExt(name, ".webp")) != 0, name.c_str());
    QVERIFY2(ReadBytes(dir / name) == converted, name.c_str());
    ++written;
  }
  QCOMPARE(written, done);
  QVERIFY(Unchanged(dir, files));
}

// After a batch the picture on show is still the loaded one: a save writes it, and the
// other zoom shows it and its size.
void CommandsTest::batchLeavesThePictureOnShow_data() {
  QTest::addColumn<Button>("batch");
  QTest::addColumn<Button>("save");
  QTest::addColumn<QString>("proposed");
  QTest::addColumn<bool>("exists");  // the proposed file is there: the dialog asks first
  QTest::newRow("Save All *.ani, then Save *.ani") << Button::SaveAllAni << Button::SaveAni << "ramp.ani" << true;
  QTest::newRow("Save All *.ani, then Save *.bmp") << Button::SaveAllAni << Button::SaveBmp << "ramp.bmp" << true;
  // Under "All files": a.ani is converted, z.ani has an odd number of bytes and ends
  // the batch.
  QTest::newRow("a failing Save All *.bmp, then Save *.ani") << Button::SaveAllBmp << Button::SaveAni
                                                             << "ramp.ani" << false;
}

void CommandsTest::batchLeavesThePictureOnShow() {
  QFETCH(Button, batch);
  QFETCH(Button, save);
  QFETCH(QString, proposed);
  QFETCH(bool, exists);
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

  MessageBoxAnswerer boxes(QMessageBox::Yes);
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
  QCOMPARE(boxes.Count(), exists ? 2 : 1);
}


// Under "Pictures" the batch converts every listed picture, each by its own reader, to
// the bytes kelvane-convert writes for it. Pictures of the output's own kind are left
// alone.
void CommandsTest::batchConvertsEveryListedPicture_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QStringList>("converted");
  QTest::newRow("Save All *.ani") << Button::SaveAllAni << "ani"
                                  << QStringList{"a.bmp", "b.png", "c.jpg", "d.JPEG", "e.gif", "f.webp"};
  QTest::newRow("Save All *.bmp") << Button::SaveAllBmp << "bmp"
                                  << QStringList{"b.png", "c.jpg", "d.JPEG", "e.gif", "f.webp"};
}

void CommandsTest::batchConvertsEveryListedPicture() {
  QFETCH(Button, button);
  QFETCH(QString, to);
  QFETCH(QStringList, converted);
  const auto gradient = [](int x, int y) {
    const TColor c = FixtureColor(x, y, 7);
    // Half transparent down the left edge.
    return Rgba{RedOf(c), GreenOf(c), BlueOf(c), std::uint8_t(x < 3 ? 128 : 255)};
  };
  // Within 255 x 255, which the window keeps of a picture and kelvane-convert writes
  // whole to a BMP; the PNG is larger, to an ANI file both keep its corner.
  const bool ani = button == Button::SaveAllAni;
  const Files files = {{"a.bmp", Bmp24(5, 3, 1)},
                       {"b.png", EncodePicture(PictureKind::Png, ani ? 300 : 47, ani ? 260 : 33, gradient)},
                       {"c.jpg", EncodePicture(PictureKind::Jpeg, 40, 24, gradient)},
                       {"d.JPEG", EncodePicture(PictureKind::Jpeg, 16, 8, gradient)},
                       {"e.gif", EncodePicture(PictureKind::Gif, 9, 7, gradient)},
                       {"f.webp", EncodePicture(PictureKind::Webp, 47, 33, gradient)},
                       {"g.ani", AniRows(1, 2)},
                       {"notes.txt", NotAPicture()}};
  TempDir dir;
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, kPictures);
  QCOMPARE(Entries(*form), (QStringList{"a.bmp", "b.png", "c.jpg", "d.JPEG", "e.gif", "f.webp"}));

  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
  QCOMPARE(Texts(boxes), QStringList{"Done !"});

  Names expected;
  for (const auto& [name, bytes] : files) expected.insert(name);
  for (const QString& name : converted) {
    const std::string source = name.toStdString();
    const std::string output = ChangeFileExt(source, "." + to.toStdString());
    expected.insert(output);
    TempDir by_converter;
    WriteFiles(by_converter, {{source, files.at(source)}});
    const RunResult run = RunConvert(by_converter.path(), {"--to", to.toStdString(), source});
    QCOMPARE(run.status, 0);
    QVERIFY2(ReadBytes(dir / output) == ReadBytes(by_converter / output), output.c_str());
  }
  QCOMPARE(Listed(NamesIn(dir.path())), Listed(expected));
  QVERIFY(Unchanged(dir, files));
}

// ---- what the window shows ------------------------------------------------------------

// A photo whose camera recorded how it was held loads upright, as kelvane-convert reads
// it: the size label tells the turned size, and a save writes the converter's bytes.
void CommandsTest::photosLoadAsTheConverterReadsThem_data() {
  QTest::addColumn<int>("orientation");
  QTest::addColumn<QString>("size");
  QTest::newRow("as stored") << 1 << "Size : 300 x 200 (255 x 200 kept)";
  QTest::newRow("upside down") << 3 << "Size : 300 x 200 (255 x 200 kept)";
  QTest::newRow("a quarter clockwise") << 6 << "Size : 200 x 300 (200 x 255 kept)";
  QTest::newRow("a quarter counter-clockwise") << 8 << "Size : 200 x 300 (200 x 255 kept)";
}

void CommandsTest::photosLoadAsTheConverterReadsThem() {
  QFETCH(int, orientation);
  QFETCH(QString, size);
  const auto gradient = [](int x, int y) {
    return Rgba{std::uint8_t(x * 255 / 299), std::uint8_t(y * 255 / 199), std::uint8_t(x < 150 ? 40 : 220), 255};
  };
  const Bytes photo = JpegWithExif(EncodePicture(PictureKind::Jpeg, 300, 200, gradient), OrientationTiff(orientation));
  TempDir dir, by_converter;
  WriteFiles(dir, {{"photo.jpg", photo}});
  WriteFiles(by_converter, {{"photo.jpg", photo}});
  QCOMPARE(RunConvert(by_converter.path(), {"--to", "ani", "photo.jpg"}).status, 0);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, kPictures);
  QVERIFY(ClickEntry(*form, "photo.jpg"));
  QCOMPARE(form->Label1->text(), size);

  FileDialogAnswers dialogs;
  MessageBoxAnswerer boxes;
  dialogs.Then(TypeAndSave("photo.ani"));
  QTest::mouseClick(form->btnSaveAni, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(ReadBytes(dir / "photo.ani") == ReadBytes(by_converter / "photo.ani"));
}

// A batch writes each picture as the window's own load and save of it do, through the
// picture store: its top-left 255 x 255 pixels, transparent ones over black, also to a
// BMP file.
void CommandsTest::batchWritesWhatTheStoreKeeps_data() {
  QTest::addColumn<Button>("button");
  QTest::addColumn<QString>("to");
  QTest::newRow("Save All *.ani") << Button::SaveAllAni << ".ani";
  QTest::newRow("Save All *.bmp") << Button::SaveAllBmp << ".bmp";
}

void CommandsTest::batchWritesWhatTheStoreKeeps() {
  QFETCH(Button, button);
  QFETCH(QString, to);
  const auto gradient = [](int x, int y) {
    const TColor c = FixtureColor(x, y, 3);
    return Rgba{RedOf(c), GreenOf(c), BlueOf(c), std::uint8_t(y < 5 ? 0 : 255)};
  };
  const Files files = {{"big.png", EncodePicture(PictureKind::Png, 300, 260, gradient)},
                       {"wide.gif", EncodePicture(PictureKind::Gif, 270, 20,
                                                  [](int x, int y) { return Rgba{std::uint8_t(x / 2), 80, 0, std::uint8_t(y < 5 ? 0 : 255)}; })},
                       {"tall.webp", EncodePicture(PictureKind::Webp, 30, 400, gradient)},
                       {"photo.jpg", EncodePicture(PictureKind::Jpeg, 400, 300, gradient)},
                       {"large.bmp", Bmp24(300, 280, 4)}};
  TempDir dir, reference;
  WriteFiles(dir, files);
  auto form = OpenWindowIn(dir);
  QVERIFY(form);
  ChooseFilter(*form, kPictures);
  MessageBoxAnswerer boxes;
  QTest::mouseClick(ButtonOf(*form, button), Qt::LeftButton);
  QCOMPARE(Texts(boxes), QStringList{"Done !"});

  for (const auto& [name, bytes] : files) {
    const std::string output = ChangeFileExt(name, to.toStdString());
    if (output == name) continue;  // its own output: skipped
    LoadIntoStore(*StoreLoadableFormatOfName(name), dir / name);
    if (button == Button::SaveAllAni) {
      SaveANI(reference / output);
    } else {
      SaveBMP(reference / output);
    }
    QVERIFY2(ReadBytes(dir / output) == ReadBytes(reference / output), output.c_str());
  }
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
