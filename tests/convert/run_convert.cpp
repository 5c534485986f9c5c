/*
 * Runs the converter as a child process, with standard input from /dev/null and standard output
 * and error on two pipes, and collects what it printed. The child applies the limits' rlimits and
 * SIGXFSZ setting before execv. The parent closes its write ends, then ReadBoth drains both pipes
 * until end of file, killing the child at the deadline or signalling it after a number of lines.
 * Only then does waitpid collect how the child ended.
 */
#include "run_convert.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace kelvane::test {

namespace {

using Clock = std::chrono::steady_clock;

// Collects both streams until the child closes them; sends the limits' signal on the
// way, and SIGKILL when the time is up.
void ReadBoth(pid_t pid, int out_fd, int err_fd, const RunLimits& limits, RunResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  bool signalled = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.timeout_seconds);
  while (open_fds > 0) {
    // Milliseconds left until the deadline; this also bounds each poll, so a silent child cannot
    // hold the loop past its timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // At the deadline the child is sent SIGKILL and the open pipes are closed; RunConvert's
    // waitpid still reaps it.
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      for (pollfd& p : fds) {
        if (p.fd >= 0) ::close(p.fd);
      }
      return;
    }
    if (::poll(fds, 2, int(left)) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      // Each ready stream is read once per pass; a read of 0 (end of file) or an error closes that
      // stream.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, std::size_t(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
    // The newlines are counted again after each pass, and the signal is sent at most once; the
    // delay runs while neither pipe is read.
    if (limits.kill_signal != 0 && !signalled &&
        std::count(result.out.begin(), result.out.end(), '\n') >= limits.kill_after_lines) {
      if (limits.kill_delay_us > 0) ::usleep(useconds_t(limits.kill_delay_us));
      ::kill(pid, limits.kill_signal);
      signalled = true;
    }
  }
}

}  // namespace

std::string KelvaneConvertPath() { return KELVANE_CONVERT; }

RunResult RunConvert(const std::string& cwd, const std::vector<std::string>& args, const RunLimits& limits) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // After this the program holds the pipes only as descriptors 1 and 2.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], null_in}) ::close(fd);
    if (limits.max_file_bytes > 0) {
      const rlimit limit{limits.max_file_bytes, limits.max_file_bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.max_address_space > 0) {
      const rlimit limit{limits.max_address_space, limits.max_address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::signal(SIGXFSZ, limits.ignore_file_size_signal ? SIG_IGN : SIG_DFL);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Exit status 126 means the folder could not be entered; 127 below means execv failed.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    std::string program = KELVANE_CONVERT;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult result;
  ReadBoth(pid, out_pipe[0], err_pipe[0], limits, result);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // status stays -1 and signal stays 0 when neither macro holds.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace kelvane::test
