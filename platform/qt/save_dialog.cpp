#include "save_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "application.h"
#include "file_names.h"

namespace kelvane {

namespace {

// The side of the square in which the preview pane shows a picture; larger pictures
// are scaled down into it, smaller ones are shown at their size.
constexpr int kPreviewSide = 160;

QString FromBytes(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
std::string ToBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

// A filter entry in the form Qt's dialog parses: "caption (patterns)". Masks separate
// their patterns with ";", Qt with spaces; "*.*" means every file in a mask, also one
// without a dot, which Qt spells "*".
QString QtFilter(const FilterEntry& entry) {
  QStringList patterns = FromBytes(entry.mask).split(u';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    pattern = pattern.trimmed();
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  }
  return FromBytes(entry.caption) + QLatin1String(" (") + patterns.join(u' ') + u')';
}

// "*.bmp" gives "bmp": the default extension is kept as a file pattern, the dialog
// wants the bare extension it appends to a name typed without one.
QString BareExtension(const std::string& default_ext) {
  const auto dot = default_ext.rfind('.');
  const std::string ext = dot == std::string::npos ? default_ext : default_ext.substr(dot + 1);
  if (ext.find_first_of("*?") != std::string::npos) return {};
  return FromBytes(ext);
}

// The pane at the side of the picture save dialog: the picture in the file selected
// in the dialog and its size, as the caller's reader gives it. A file the reader
// cannot show shows nothing.
class PicturePreview : public QWidget {
 public:
  PicturePreview(QWidget* parent, SaveDialog::PictureReader read) : QWidget(parent), read_(std::move(read)) {
    setObjectName("picturePreview");
    image_->setObjectName("previewImage");
    size_->setObjectName("previewSize");
    image_->setFixedSize(kPreviewSide, kPreviewSide);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    size_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(size_);
    layout->addWidget(image_);
    layout->addStretch();
  }

  void Show(const QString& path) {
    image_->clear();
    size_->clear();
    if (path.isEmpty()) return;
    QImage picture = read_(ToBytes(path));
    if (picture.isNull()) return;  // not a picture the reader can show: the pane stays empty
    const int width = picture.width();
    const int height = picture.height();
    if (width > kPreviewSide || height > kPreviewSide) {
      picture = picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    image_->setPixmap(QPixmap::fromImage(picture));
    size_->setText(QString::number(width) + QLatin1String(" x ") + QString::number(height));
  }

 private:
  SaveDialog::PictureReader read_;
  QLabel* image_ = new QLabel(this);
  QLabel* size_ = new QLabel(this);
};

}  // namespace

SaveDialog::SaveDialog(QWidget* owner, PictureReader preview) : owner_(owner), preview_(std::move(preview)) {}
SaveDialog::~SaveDialog() = default;

bool SaveDialog::Execute() {
  QFileDialog dialog(owner_);
  // Qt's own dialog everywhere: the same on every desktop, and tests can answer it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Choosing an existing file asks before it is replaced; "No" returns to the dialog.
  // The proposed names come from the picture on show, so without the question one
  // Enter would write a picture's crop over its own source.
  // The filter list shows the captions alone, as they are written.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle(QString::fromUtf8(kApplicationTitle));

  const std::vector<FilterEntry> entries = SplitFilter(Filter);
  QStringList filters;
  for (const FilterEntry& entry : entries) filters << QtFilter(entry);
  dialog.setNameFilters(filters);
  const int index = FilterIndex >= 1 && FilterIndex <= int(filters.size()) ? FilterIndex - 1 : 0;
  if (!filters.empty()) dialog.selectNameFilter(filters[index]);
  dialog.setDefaultSuffix(BareExtension(DefaultExt));

  // A full path from an earlier save opens at its folder; a bare proposed name opens in
  // the folder the caller gives.
  if (FileName.find('/') != std::string::npos) {
    dialog.setDirectory(FromBytes(ExtractFileDir(FileName)));
    dialog.selectFile(FromBytes(ExtractFileName(FileName)));
  } else {
    if (!Directory.empty()) dialog.setDirectory(FromBytes(Directory));
    if (!FileName.empty()) dialog.selectFile(FromBytes(FileName));
  }

  if (preview_) {
    auto* pane = new PicturePreview(&dialog, preview_);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, &PicturePreview::Show);
  }

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;

  FileName = ToBytes(chosen.first());
  const QString selected = dialog.selectedNameFilter();
  for (qsizetype i = 0; i < filters.size(); ++i) {
    if (selected == filters[i] || selected == FromBytes(entries[std::size_t(i)].caption)) {
      FilterIndex = int(i) + 1;
      break;
    }
  }
  return true;
}

}  // namespace kelvane
