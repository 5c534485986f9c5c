#pragma once
// A picture shown at a whole zoom, each pixel a square of zoom x zoom screen pixels,
// transparent parts over a grey checkerboard, in a frame that scrolls when it is larger
// than the room it has.

#include <QImage>
#include <QScrollArea>

namespace kelvane {

class ZoomView : public QScrollArea {
  Q_OBJECT
 public:
  explicit ZoomView(QWidget* parent = nullptr);

  // picture: straight (not premultiplied) alpha.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  // What the view paints for the picture, at its zoom, checkerboard included.
  QImage Shown() const;

 private:
  void Resize();

  QImage picture_;
  int zoom_ = 1;
};

}  // namespace kelvane
