/*
 * Renders the picture, zoomed, over a checkerboard into an image, and shows that image in a label
 * inside the scroll area. Each change of picture or zoom rebuilds the image and resizes the label,
 * so the scroll range follows its size.
 */
#include "zoom_view.h"

#include <QLabel>
#include <QPainter>

namespace kelvane {

namespace {

// The side of a checkerboard square, in screen pixels.
constexpr int kCheckSide = 8;

}  // namespace

ZoomView::ZoomView(QWidget* parent) : QScrollArea(parent) {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWidget(label);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
}

void ZoomView::SetPicture(const QImage& picture) {
  picture_ = picture;
  Resize();
}

void ZoomView::SetZoom(int zoom) {
  // A zoom of 0 or below becomes 1.
  zoom_ = std::max(1, zoom);
  Resize();
}

QImage ZoomView::Shown() const {
  if (picture_.isNull()) return {};
  QImage shown(picture_.width() * zoom_, picture_.height() * zoom_, QImage::Format_RGB32);
  QPainter painter(&shown);
  for (int y = 0; y < shown.height(); y += kCheckSide) {
    for (int x = 0; x < shown.width(); x += kCheckSide) {
      // Squares alternate by the sum of their column and row. At x=8, y=0 the sum is 1, so the
      // square is dark; at x=8, y=8 the sum is 2, so it is light.
      const bool dark = ((x / kCheckSide) + (y / kCheckSide)) % 2 != 0;
      painter.fillRect(x, y, kCheckSide, kCheckSide, dark ? QColor(0x99, 0x99, 0x99) : QColor(0xCC, 0xCC, 0xCC));
    }
  }
  // Nearest-neighbour scaling: at zoom 3 each pixel becomes a sharp 3x3 block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, shown.width(), shown.height()), picture_);
  return shown;
}

void ZoomView::Resize() {
  auto* label = static_cast<QLabel*>(widget());
  const QImage shown = Shown();
  label->setPixmap(shown.isNull() ? QPixmap() : QPixmap::fromImage(shown));
  // With no picture the label shrinks to 0x0, leaving nothing to scroll.
  label->resize(shown.isNull() ? QSize(0, 0) : shown.size());
}

}  // namespace kelvane
