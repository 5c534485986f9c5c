#include "background_work.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <thread>

#include "application.h"

namespace kelvane {

namespace {

// How often the dialog is brought up to date, and the end of the work looked for.
constexpr int kPollMs = 25;

}  // namespace

void RunWithProgress(QWidget* owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<WorkStatus()>& status) {
  std::atomic<bool> stop = false;
  std::atomic<bool> finished = false;
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      work(stop);
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
    // Wakes the loop at once rather than at its next look.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  QProgressDialog dialog(owner);
  dialog.setWindowTitle(QString::fromUtf8(kApplicationTitle));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  // Shown by the loop below when the time comes, never by the dialog itself.
  dialog.setMinimumDuration(24 * 60 * 60 * 1000);
  dialog.setCancelButtonText(QStringLiteral("Cancel"));
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    stop = true;
    dialog.setLabelText(QStringLiteral("Cancelling: the files being written are finished first..."));
  });
  const auto update = [&] {
    if (stop) return;
    const WorkStatus now = status();
    dialog.setMaximum(now.total > 0 ? now.total : 1);
    dialog.setValue(now.done < now.total ? now.done : now.total);
    dialog.setLabelText(QString::fromUtf8(now.text));
  };

  QTimer poll;
  poll.setInterval(kPollMs);
  QElapsedTimer running;
  running.start();
  bool waiting_input = true;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (finished) {
      loop.quit();
      return;
    }
    if (!dialog.isVisible() && !stop && running.elapsed() >= kProgressDelayMs) {
      update();
      dialog.show();
    }
    if (dialog.isVisible()) {
      update();
      if (waiting_input) loop.quit();
    }
  });
  poll.start();
  // The user's input waits while no dialog blocks the window; then the dialog does.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  waiting_input = false;
  if (!finished) loop.exec();
  poll.stop();
  worker.join();
  dialog.hide();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kelvane
