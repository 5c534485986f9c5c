/*
 * While the answerer lives, a timer started in the constructor calls Poll every few milliseconds.
 * Each Poll looks for a visible modal QMessageBox, copies what it shows into a SeenBox, adds it to
 * the list and then presses a button to close it. Other modal widgets are skipped by the
 * qobject_cast.
 */
#include "message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

namespace kelvane::test {

namespace {
// A short interval, so that a box is answered soon after it opens and the test waiting on it does
// not stall.
constexpr int kPollMilliseconds = 5;
}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
  connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
  timer_.start(kPollMilliseconds);
}

void MessageBoxAnswerer::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // There is nothing to do when no modal widget is open, when the modal widget is not a
  // QMessageBox, or when the box is not yet shown.
  if (box == nullptr || !box->isVisible()) return;
  SeenBox seen;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.beneath = box->informativeText();
  // The informative text's format is only readable from the box's internal label, found by its
  // object name; without that label the default AutoText stays.
  if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    seen.beneath_format = label->textFormat();
  }
  seen.details = box->detailedText();
  seen.icon = box->icon();
  for (const QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  seen.width = box->width();
  boxes_.push_back(seen);
  // The answer is the chosen button if the box has it, else OK, else reject(), so that a box
  // always closes and the code waiting on it goes on.
  if (QAbstractButton* button = box->button(answer_)) {
    button->click();
  } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
  } else {
    box->reject();
  }
}

}  // namespace kelvane::test
