#pragma once
// Long work off the window's thread: the window goes on repainting while it runs, and
// a progress dialog shows how far it is and stops it on request.

#include <atomic>
#include <functional>
#include <string>

class QWidget;

namespace kelvane {

// How far the work is, as the dialog shows it.
struct WorkStatus {
  int done = 0;
  int total = 0;
  std::string text;  // what is being done
};

// Runs work on a thread of its own and returns once it has ended, rethrowing what it
// threw. Meanwhile the event loop runs. After a moment (kProgressDelayMs) a progress
// dialog modal to owner shows status, asked for from time to time on the window's
// thread; its Cancel button (and Escape, or closing it) sets the flag work is given,
// which work looks at to stop early. Until the dialog shows, the user's input waits, so
// that no other command starts meanwhile.
void RunWithProgress(QWidget* owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<WorkStatus()>& status);

constexpr int kProgressDelayMs = 300;

}  // namespace kelvane
