#include "form1.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <string>
#include <string_view>

#include "ani_file.h"
#include "app_icon.h"
#include "bmp_file.h"
#include "button_keys.h"
#include "commands.h"
#include "directory_scan.h"
#include "dispatch.h"
#include "export_panel.h"
#include "picture_formats.h"
#include "picture_store.h"
#include "remembered.h"
#include "store_loading.h"
#include "window_placement.h"

namespace kelvane {

TForm1* Form1 = nullptr;

namespace {

// The window's client area; it cannot be resized.
constexpr QSize kClientSize(616, 387);
// Where the window opens: where it was designed, not centred, as far as the screen
// allows.
constexpr QPoint kWindowPosition(352, 253);

constexpr int kDirectoryItemHeight = 16;
constexpr int kFileItemHeight = 13;

// A filter's entry "Caption (*.ext)|*.ext".
std::string FilterEntry(std::string_view caption, std::string_view mask) {
  return std::string(caption) + " (" + std::string(mask) + ")|" + std::string(mask);
}

const std::string kBmpMask(FormatOf(FormatId::Bmp).mask);
const std::string kAniMask(FormatOf(FormatId::Ani).mask);
const std::string kAllFiles = FilterEntry("All files", "*.*");

// "Pictures" lists the pictures the window loads besides ANI files that their first
// bytes show; the firmware files it loads by their names alone come after it, each on
// its own: a ".bin" file is an LVGL image or any other program's data, and a ".raw" file
// is read only as the user says. New entries go last, so that the entry remembered by
// its caption keeps its place.
std::string FileFilter() {
  return FilterEntry("Bitmaps", kBmpMask) + "|" + FilterEntry("Ani files", kAniMask) + "|" + kAllFiles + "|" +
         FilterEntry("Pictures", MarkedPicturesMask()) + "|" +
         FilterEntry("LVGL images", FormatOf(FormatId::LvglBin).mask) + "|" +
         FilterEntry("Raw files", FormatOf(FormatId::Raw).mask);
}

void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

// Labels take the size of their text, from their top-left corner.
void PlaceLabel(QLabel* label, int left, int top, const char* text) {
  label->setText(QString::fromUtf8(text));
  label->move(left, top);
  label->adjustSize();
}

// Only the checked radio button of the group is a tab stop; the other takes the focus
// only when clicked.
void KeepTabStopOnChecked(QRadioButton* button) {
  button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  QObject::connect(button, &QRadioButton::toggled, button,
                   [button](bool checked) { button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  SetUpWindow();
  SetUpControls();
  LinkFileControls();
  WireEvents();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetUpWindow() {
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowIcon(ApplicationIcon());
  // A fixed frame with the system menu and the minimise button, no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientSize);
  KeepOnScreen();
  QFont font(QStringLiteral("Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  font.setStretch(QFont::SemiCondensed);
  setFont(font);
  // The window's colour is the button face, which the preview also fills with.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  // A file or folder dragged from a file manager opens as the command line's does.
  setAcceptDrops(true);
}

void TForm1::SetUpControls() {
  Place(DriveComboBox1, 8, 8, 145, 19);
  Place(DirectoryListBox1, 8, 32, 145, 153);
  Place(FileListBox1, 8, 192, 145, 161);
  Place(FilterComboBox1, 8, 360, 145, 21);
  Place(RadioButton1, 208, 8, 41, 17);
  Place(RadioButton2, 256, 8, 49, 17);
  Place(btnSaveAni, 496, 16, 75, 25);
  Place(btnSaveBMP, 496, 56, 75, 25);
  Place(btnExport, 496, 104, 75, 25);
  Place(btnSaveAllAni, 496, 152, 75, 25);
  Place(btnSaveAllBMP, 496, 192, 75, 25);
  Place(Image1, 168, 32, 256, 256);
  Place(chkDisplayColours, 168, 296, 256, 17);
  PlaceLabel(Label1, 336, 8, "Size :");
  PlaceLabel(Label2, 168, 8, "Zoom :");
  PlaceLabel(Label3, 536, 360, "mailto: Pelmo");
  Label3->setCursor(Qt::PointingHandCursor);

  RadioButton1->setText(QStringLiteral("x 1"));
  RadioButton2->setText(QStringLiteral("x 2"));
  RadioButton1->setChecked(true);
  KeepTabStopOnChecked(RadioButton1);
  KeepTabStopOnChecked(RadioButton2);
  chkDisplayColours->setText(QStringLiteral("Display colours (RGB565)"));
  chkDisplayColours->setToolTip(QStringLiteral("Show the picture in the colours an ANI file holds"));
  chkDisplayColours->setChecked(RememberedDisplayColours());

  btnSaveAni->setText(QStringLiteral("Save *.ani"));
  btnSaveBMP->setText(QStringLiteral("Save *.bmp"));
  btnSaveAllAni->setText(QStringLiteral("Save All *.ani"));
  btnSaveAllBMP->setText(QStringLiteral("Save All *.bmp"));
  btnSaveAni->setToolTip(QStringLiteral("Save as *.ANI"));
  btnSaveBMP->setToolTip(QStringLiteral("Save as *.BMP"));
  btnSaveAllAni->setToolTip(QStringLiteral("Save all files in directory as *.ani"));
  btnSaveAllBMP->setToolTip(QStringLiteral("Save all files in directory as *.bmp"));
  btnExport->setText(QStringLiteral("Export..."));
  btnExport->setToolTip(QStringLiteral("Export the picture for a display (Ctrl+E)"));
  btnExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  btnExport->setEnabled(false);
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           btnSaveAni, btnSaveBMP, btnExport, btnSaveAllAni, btnSaveAllBMP, RadioButton1, RadioButton2,
           chkDisplayColours}) {
    PressOnEnter(button);
  }

  QWidget::setTabOrder(DriveComboBox1, DirectoryListBox1);
  QWidget::setTabOrder(DirectoryListBox1, FileListBox1);
  QWidget::setTabOrder(FileListBox1, FilterComboBox1);
  QWidget::setTabOrder(FilterComboBox1, RadioButton1);
  QWidget::setTabOrder(RadioButton1, RadioButton2);
  QWidget::setTabOrder(RadioButton2, chkDisplayColours);
  QWidget::setTabOrder(chkDisplayColours, btnSaveAni);
  QWidget::setTabOrder(btnSaveAni, btnSaveBMP);
  QWidget::setTabOrder(btnSaveBMP, btnExport);
  QWidget::setTabOrder(btnExport, btnSaveAllAni);
  QWidget::setTabOrder(btnSaveAllAni, btnSaveAllBMP);

  DirectoryListBox1->SetItemHeight(kDirectoryItemHeight);
  FileListBox1->SetItemHeight(kFileItemHeight);
  FilterComboBox1->SetFilter(FileFilter());
  // The filter chosen last time; "Bitmaps" the first time.
  const int remembered = FilterComboBox1->findText(QString::fromStdString(RememberedFilter()));
  if (remembered > 0) FilterComboBox1->setCurrentIndex(remembered);
  FileListBox1->SetMask(FilterComboBox1->Mask());

  SavePictureDialog1->Filter = FilterEntry("Bitmaps", kBmpMask) + "|" + kAllFiles;
  SavePictureDialog1->DefaultExt = kBmpMask;
  SaveDialog1->Filter = FilterEntry("Ani files", kAniMask) + "|" + kAllFiles;
  SaveDialog1->DefaultExt = kAniMask;
}

// Drive selector to directory list to file list, filter selector to file list; then the
// lists read the start directory.
void TForm1::LinkFileControls() {
  DriveComboBox1->SetDirList(DirectoryListBox1);
  DirectoryListBox1->SetFileList(FileListBox1);
  FilterComboBox1->SetFileList(FileListBox1);
  Dispatch([this] { DirectoryListBox1->SetDirectory(CurrentDirectory()); });
}

void TForm1::WireEvents() {
  const auto wire = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); });
  };
  wire(FileListBox1, &FileListBox::Click, &TForm1::FileListBox1DblClick);
  wire(FileListBox1, &FileListBox::DblClick, &TForm1::FileListBox1DblClick);
  wire(btnSaveAni, &QPushButton::clicked, &TForm1::btnSaveAniClick);
  wire(btnSaveBMP, &QPushButton::clicked, &TForm1::btnSaveBMPClick);
  wire(btnSaveAllAni, &QPushButton::clicked, &TForm1::btnSaveAllAniClick);
  wire(btnSaveAllBMP, &QPushButton::clicked, &TForm1::btnSaveAllBMPClick);
  wire(btnExport, &QPushButton::clicked, &TForm1::btnExportClick);
  wire(Label3, &ClickableLabel::Clicked, &TForm1::Label3Click);
  connect(FilterComboBox1, &QComboBox::activated, this,
          [this] { Dispatch([this] { RememberFilter(FilterComboBox1->currentText().toStdString()); }); });
  wire(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, &TForm1::Reread);
  // A radio button's click counts when it makes the button checked, after the other
  // one has been cleared; a click on the checked button does nothing.
  for (QRadioButton* button : {RadioButton1, RadioButton2}) {
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) Dispatch([this] { RadioButton1Click(); });
    });
  }
  wire(chkDisplayColours, &QCheckBox::toggled, &TForm1::chkDisplayColoursClick);
  connect(Image1, &ImageView::MouseMove, this,
          [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y) {
            Dispatch([&] { Image1MouseMove(buttons, modifiers, x, y); });
          });
}

void TForm1::FormCreate() { ClearImage(); }

// The window's frame is known only once the window manager has put one around it, and
// then the window moves or grows by it: it is placed again whenever the frame changes
// size, which a user's dragging never does.
void TForm1::KeepOnScreen() {
  const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                       frameGeometry().right() - geometry().right(),
                       frameGeometry().bottom() - geometry().bottom());
  if (placed_ && frame == placed_frame_) return;
  placed_ = true;
  placed_frame_ = frame;
  const QScreen* screen = QGuiApplication::screenAt(kWindowPosition);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QSize outer = kClientSize.grownBy(frame);
  move(screen == nullptr ? kWindowPosition : KeepInside(QRect(kWindowPosition, outer), screen->availableGeometry()));
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepOnScreen();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepOnScreen();
}

void TForm1::Image1MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}

template <class Command>
void TForm1::RereadAfter(Command&& command) {
  bool wrote = false;
  try {
    wrote = command();
  } catch (...) {
    // The command's failure is the one reported.
    try {
      Reread();
    } catch (...) {
    }
    throw;
  }
  if (wrote) Reread();
}

void TForm1::btnSaveAniClick() {
  RereadAfter([this] { return SaveWithDialog(*SaveDialog1, *FileListBox1, FormatOf(FormatId::Ani)); });
}

void TForm1::btnSaveBMPClick() {
  RereadAfter([this] { return SaveWithDialog(*SavePictureDialog1, *FileListBox1, FormatOf(FormatId::Bmp)); });
}

void TForm1::btnSaveAllAniClick() {
  RereadAfter([this] {
    SaveAllListed(this, *FileListBox1, FormatOf(FormatId::Ani));
    return true;
  });
}

void TForm1::btnSaveAllBMPClick() {
  RereadAfter([this] {
    SaveAllListed(this, *FileListBox1, FormatOf(FormatId::Bmp));
    return true;
  });
}

void TForm1::btnExportClick() {
  if (shown_path_.empty()) return;
  ExportPanel panel(this, shown_path_, shown_reading_);
  panel.exec();
  // What the panel wrote shows in the lists.
  Reread();
}

}  // namespace kelvane
