// Start-up of the window against two minimal Qt 6 widget programs: an empty window, and
// the same window with one line of text. Each round starts the three in turn, each from
// just before exec to its first paint event (reported by the preloaded first_paint
// hook), then ends it. The order turns by one each round, so that no program always
// follows the same one (a program that ends slows the next start a little). Prints the
// median of each and the window's ratio to each. Meant for a real X server with a window
// manager, as bench/window/startup.sh runs it:
//   window_startup HOOK.so KELVANE MINIMAL MINIMAL_TEXT FOLDER [ROUNDS]
// Every program is started in FOLDER (its current folder, as a desktop starts it).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

struct Program {
  const char* label;
  std::string path;
  std::vector<double> times;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s HOOK.so KELVANE MINIMAL MINIMAL_TEXT FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string hook = argv[1], folder = argv[5];
  std::array<Program, 3> programs{{
      {"kelvane", argv[2], {}},
      {"minimal Qt 6 window", argv[3], {}},
      {"the same with a line of text", argv[4], {}},
  }};
  const int rounds = argc > 6 ? std::atoi(argv[6]) : kDefaultRounds;
  if (rounds < 1) {
    std::fprintf(stderr, "ROUNDS must be at least 1\n");
    return 2;
  }
  // One start of each first, not counted: it fills the file-system and font caches.
  for (const Program& program : programs) TimeToFirstPaint(hook, program.path, folder);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      Program& program = programs[(std::size_t(round) + i) % programs.size()];
      const double ms = TimeToFirstPaint(hook, program.path, folder);
      if (ms < 0) {
        std::fprintf(stderr, "%s did not paint\n", program.path.c_str());
        return 1;
      }
      program.times.push_back(ms);
    }
  }
  const double ours = Median(programs[0].times);
  std::printf("exec to first paint, median of %d starts each, in turn\n", rounds);
  for (const Program& program : programs) std::printf("  %-30s %7.1f ms\n", program.label, Median(program.times));
  std::printf("  ratio to the minimal window    %7.2f\n", ours / Median(programs[1].times));
  std::printf("  ratio to the one with text     %7.2f\n", ours / Median(programs[2].times));
  return 0;
}
