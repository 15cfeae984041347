/*
 * Starts one Xvfb process on first use and hands its display name, or the reason there is none, to
 * each VirtualDisplay. The child reports the number it picked through a pipe, and the parent waits
 * for that line before it builds the name. The environment guard stands apart: it swaps DISPLAY
 * for a scope and starts no server.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace qmtest {

namespace {

constexpr int kStartTimeoutMs = 10000;

// The program's one server, stopped at exit.
struct Server {
  pid_t pid = -1;
  std::string name;
  std::string why;

  Server() {
    int fds[2];
    if (pipe(fds) != 0) {
      why = "no pipe for Xvfb";
      return;
    }
    pid = fork();
    if (pid < 0) {
      why = "fork failed";
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      // The write end stays open across the exec, so the server inherits it under this same
      // number.
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2048x1536x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // While the parent held its own copy, read could not see end of file after an early death of
    // the child.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The timeout bounds each wait for more bytes, not the whole start.
    while (poll(&p, 1, kStartTimeoutMs) > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      int status = 0;
      bool exited = waitpid(pid, &status, WNOHANG) == pid;
      why = exited && WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb did not start";
      if (!exited) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
      pid = -1;
      return;
    }
    // A report of "42\n" has lost its line end by now and gives ":42".
    name = ":" + number;
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

VirtualDisplay::VirtualDisplay() {
  static Server server;
  name_ = server.name;
  why_ = server.why;
}

ScopedDisplayEnv::ScopedDisplayEnv(const std::string& display) {
  if (const char* old = std::getenv("DISPLAY")) {
    had_ = true;
    old_ = old;
  }
  setenv("DISPLAY", display.c_str(), 1);
}

ScopedDisplayEnv::~ScopedDisplayEnv() {
  if (had_) {
    setenv("DISPLAY", old_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace qmtest
