/*
 * Draws a one-line counter, "kelvane-convert: done/total name", on standard error, and only when
 * standard error is a terminal. Update draws nothing for the first second after construction, then
 * redraws at most every 100 ms. Clear and the destructor erase the drawn line so that other output
 * starts on a clean line.
 */
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "quoting.h"

namespace kelvane {

namespace {

std::size_t TerminalWidth() {
  struct winsize ws {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

}  // namespace

Progress::Progress(std::size_t total) : total_(total), terminal_(::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Clear(); }

void Progress::Update(std::size_t done, const std::string& name) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kDelay || (shown_ && now - last_draw_ < kRedrawInterval)) return;
  last_draw_ = now;
  std::string line = "kelvane-convert: " + std::to_string(done) + "/" + std::to_string(total_) + " " + QuoteName(name);
  // Stay on one terminal line, or the carriage return could not take it back.
  const std::size_t width = TerminalWidth();
  // With an 80-column terminal, a 95-byte line is cut to 79 bytes, so the cursor never wraps onto
  // the next line.
  if (line.size() >= width) line.resize(width - 1);
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace kelvane
