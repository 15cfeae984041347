#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

// The built program, started the way a developer does: one command, a port and a data file.
TEST(QmServerProgram, RunsWithOneCommandAndStopsOnSignal) {
  qmtest::TempDir dir;
  std::string program = std::string(QM_BINARY_DIR) + "/server/qm-server";
  std::string db = (dir.Path() / "game.db").string();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::execl(program.c_str(), "qm-server", "--port", "0", "--db", db.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The first line names the address it listens on.
  const std::string marker = "listening on http://127.0.0.1:";
  std::string out;
  char buf[256];
  auto found = [&] {
    auto at = out.find(marker);
    return at != std::string::npos && out.find('/', at + marker.size()) != std::string::npos;
  };
  while (!found()) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_TRUE(found()) << out;
  int port = std::stoi(out.substr(out.find(marker) + marker.size()));
  httplib::Client client("127.0.0.1", port);
  auto res = client.Post("/api/quillmoor/get_current_time", "{\"secret\":\"\"}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_FALSE(res->body.empty());
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipeFds[0]);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Asked for its usage, the program prints it and exits 0 without starting; a bad option is an error.
TEST(QmServerProgram, PrintsItsUsageOnHelp) {
  const std::string program = std::string(QM_BINARY_DIR) + "/server/qm-server";
  auto run = [&](const std::string& args, std::string& out) {
    FILE* pipe = ::popen((program + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const char* flag : {"--help", "-h"}) {
    std::string out;
    EXPECT_EQ(run(flag, out), 0) << flag;
    EXPECT_NE(out.find("usage: qm-server"), std::string::npos) << out;
    EXPECT_NE(out.find("--port P"), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(run("--no-such-option", out), 2);
  EXPECT_TRUE(out.empty()) << out;
}

}  // namespace
