#pragma once
// The image control: shows a surface at its top-left corner, pixel for pixel. It has no
// surface until the first call of Canvas(), and shows nothing (the window's background)
// until then.

#include <QImage>
#include <QWidget>

#include "color.h"

namespace kelvane {

// A colour value (0x00BBGGRR) as a pixel of a QImage.
inline QRgb ToQRgb(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

class ImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageView(QWidget* parent = nullptr);

  // The surface to draw on, created at the control's size on first use. Call update()
  // once drawing is done.
  QImage& Canvas();
  // The surface as it is; a null image before the first Canvas().
  const QImage& Surface() const { return surface_; }

 signals:
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage surface_;
};

}  // namespace kelvane
