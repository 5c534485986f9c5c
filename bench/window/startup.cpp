// Start-up of the window against a minimal Qt 6 widget program: each is started in turn,
// ROUNDS times, and timed from just before exec to its first paint event (reported by
// the preloaded first_paint hook); then it is ended. Prints the median of each and their
// ratio. Meant for a real X server with a window manager, as bench/window/startup.sh
// runs it:
//   window_startup HOOK.so KELVANE MINIMAL FOLDER [ROUNDS]
// KELVANE is started in FOLDER (its current folder, as a desktop starts it).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRounds = 21;

std::int64_t Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds from exec to the first paint of program started in folder; < 0 on failure.
double TimeToFirstPaint(const std::string& hook, const std::string& program, const std::string& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const std::int64_t start = Now();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::close(fds[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("LD_PRELOAD", hook.c_str(), 1);
    ::setenv("KELVANE_FIRST_PAINT_FD", std::to_string(fds[1]).c_str(), 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string stamp;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) stamp.append(buffer, std::size_t(n));
  ::close(fds[0]);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (stamp.empty()) return -1;
  return double(std::strtoll(stamp.c_str(), nullptr, 10) - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s HOOK.so KELVANE MINIMAL FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string hook = argv[1], kelvane = argv[2], minimal = argv[3], folder = argv[4];
  const int rounds = argc > 5 ? std::atoi(argv[5]) : kDefaultRounds;
  std::vector<double> ours, theirs;
  // One start of each first, not counted: it fills the file-system and font caches.
  TimeToFirstPaint(hook, minimal, folder);
  TimeToFirstPaint(hook, kelvane, folder);
  for (int i = 0; i < rounds; ++i) {
    const double minimal_ms = TimeToFirstPaint(hook, minimal, folder);
    const double kelvane_ms = TimeToFirstPaint(hook, kelvane, folder);
    if (minimal_ms < 0 || kelvane_ms < 0) {
      std::fprintf(stderr, "a program did not paint\n");
      return 1;
    }
    theirs.push_back(minimal_ms);
    ours.push_back(kelvane_ms);
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("exec to first paint, median of %d starts each, in turn\n", rounds);
  std::printf("  minimal Qt 6 window  %7.1f ms\n", b);
  std::printf("  kelvane              %7.1f ms\n", a);
  std::printf("  ratio                %7.2f\n", a / b);
  return 0;
}
