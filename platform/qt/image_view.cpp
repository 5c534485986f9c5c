/*
 * Paints an off-screen RGB32 surface unscaled and turns each pointer move into a signal with its
 * buttons, modifiers and position.
 */
#include "image_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvane {

// Tracking reports moves even with no button held.
ImageView::ImageView(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

QImage& ImageView::Canvas() {
  if (surface_.isNull()) surface_ = QImage(size(), QImage::Format_RGB32);
  return surface_;
}

void ImageView::paintEvent(QPaintEvent*) {
  if (surface_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, surface_);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit MouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y());
}

}  // namespace kelvane
