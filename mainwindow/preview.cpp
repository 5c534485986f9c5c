// The preview: the picture store drawn into Image1 at zoom x 1 or x 2, in the source's
// colours or the display's, and its size.

#include <QImage>

#include <algorithm>
#include <string>

#include "form1.h"
#include "picture_store.h"
#include "remembered.h"
#include "rgb565_rows.h"

namespace kelvane {

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// A colour as the display shows it: the RGB565 word an ANI file holds of it, read back
// as the window reads an ANI file's words.
TColor DisplayColour(TColor c) { return ColorOfWord(WordOfColor(c)); }

}  // namespace

void TForm1::DrawImage() {
  // A picture whose load kept only its top-left part: "Size : 400 x 300 (255 x 255 kept)".
  const PictureSize extent{ImageWidth, ImageHeight};
  std::string size = "Size : " + SizeText(ImageWidth, ImageHeight);
  if (extent == shown_kept_ && shown_size_ != shown_kept_) {
    size = "Size : " + SizeText(shown_size_.width, shown_size_.height) + " (" + SizeText(ImageWidth, ImageHeight) +
           " kept)";
  }
  Label1->setText(QString::fromStdString(size));
  Label1->adjustSize();

  QImage& canvas = Image1->Canvas();
  canvas.fill(palette().color(QPalette::Button));
  const int zoom = RadioButton1->isChecked() ? 1 : 2;
  const bool display = chkDisplayColours->isChecked();
  // Cells that would land beyond the surface's edge are not drawn.
  const int columns = std::min(int(ImageWidth), (canvas.width() + zoom - 1) / zoom);
  const int rows = std::min(int(ImageHeight), (canvas.height() + zoom - 1) / zoom);
  for (int y = 0; y < rows; ++y) {
    for (int dy = 0; dy < zoom && y * zoom + dy < canvas.height(); ++dy) {
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y * zoom + dy));
      for (int x = 0; x < columns; ++x) {
        const TColor cell = ImageBuf[x][y];
        const QRgb colour = ToQRgb(display ? DisplayColour(cell) : cell);
        for (int dx = 0; dx < zoom && x * zoom + dx < canvas.width(); ++dx) line[x * zoom + dx] = colour;
      }
    }
  }
  Image1->update();
}

void TForm1::RadioButton1Click() { DrawImage(); }

// Before the first load there is nothing to draw again: the choice is only kept.
void TForm1::chkDisplayColoursClick() {
  RememberDisplayColours(chkDisplayColours->isChecked());
  if (!Image1->Surface().isNull()) DrawImage();
}

}  // namespace kelvane
