#pragma once
// The main window: the file browser on the left, the zoom selector, the size label, the
// preview and the choice of its colours in the middle, the four command buttons and the
// contact link on the right.

#include <QCheckBox>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <memory>
#include <string>

#include "clickable_label.h"
#include "commands.h"
#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "filter_combo_box.h"
#include "image_view.h"
#include "save_dialog.h"
#include "option_choices.h"
#include "store_loading.h"

namespace kelvane {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  ImageView* Image1 = new ImageView(this);
  DriveComboBox* DriveComboBox1 = new DriveComboBox(this);
  DirectoryListBox* DirectoryListBox1 = new DirectoryListBox(this);
  FileListBox* FileListBox1 = new FileListBox(this);
  FilterComboBox* FilterComboBox1 = new FilterComboBox(this);
  QRadioButton* RadioButton1 = new QRadioButton(this);
  QRadioButton* RadioButton2 = new QRadioButton(this);
  QPushButton* btnSaveAni = new QPushButton(this);
  QPushButton* btnSaveBMP = new QPushButton(this);
  std::unique_ptr<SaveDialog> SavePictureDialog1 = std::make_unique<SaveDialog>(this, BmpPreviewPicture);
  QLabel* Label1 = new QLabel(this);
  std::unique_ptr<SaveDialog> SaveDialog1 = std::make_unique<SaveDialog>(this);
  QLabel* Label2 = new QLabel(this);
  ClickableLabel* Label3 = new ClickableLabel(this);
  QPushButton* btnSaveAllAni = new QPushButton(this);
  QPushButton* btnSaveAllBMP = new QPushButton(this);
  // Opens the export panel for the picture on show (Ctrl+E); disabled until one is.
  QPushButton* btnExport = new QPushButton(this);
  // Checked: the preview shows each pixel as the display shows it, in the RGB565 levels
  // an ANI file holds; cleared, the source's colours. The store is the same either way.
  QCheckBox* chkDisplayColours = new QCheckBox(this);

  void Image1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
  void FileListBox1DblClick();
  void DrawImage();
  void RadioButton1Click();
  void chkDisplayColoursClick();
  void btnSaveBMPClick();
  void FormCreate();
  void btnSaveAniClick();
  void Label3Click();
  void btnSaveAllAniClick();
  void btnSaveAllBMPClick();
  void btnExportClick();

  // Opening from outside: the command line's argument and a file dropped on the window.
  // A folder becomes the directory of the lists; a file's folder does, and the file is
  // selected and loaded as a click would. Throws when path cannot be entered.
  void OpenPath(const std::string& path);
  // Selects name in the file list, first choosing the first filter entry that lists
  // it when the one chosen does not, and loads it as a click would.
  void SelectFile(const std::string& name);
  // F5: the directory list and the file list read their folder again, keeping the
  // selected entries selected where they still exist. Loads nothing.
  void Reread();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetUpWindow();
  void KeepOnScreen();
  void SetUpControls();
  void LinkFileControls();
  void WireEvents();
  // Runs a command that writes files, then reads the lists again (as F5 does) so that
  // they show what it wrote, also when it failed after writing some.
  template <class Command>
  void RereadAfter(Command&& command);

  // The picture on show: its full size and the part the store keeps of it (the extent
  // after its load). The size label tells both when a load cut the picture.
  PictureSize shown_size_;
  PictureSize shown_kept_;
  // Its file, as the file list named it; empty until a picture is loaded.
  std::string shown_path_;
  SourceReading shown_reading_;  // how it was read, where its file does not say it all

  bool placed_ = false;
  QMargins placed_frame_;
};

// The one main window, set at start-up.
extern TForm1* Form1;

}  // namespace kelvane
