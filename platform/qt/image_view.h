#pragma once
// The image control: shows a surface at its top-left corner, pixel for pixel. It has no
// surface until the first call of Canvas(), and shows nothing (the window's background)
// until then.

#include <QImage>
#include <QWidget>

namespace kelvane {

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
