#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "server_fixture.h"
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
  qmtest::ServerFixture::AwaitReplies(client);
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

// A database torn as a copy made by cp while the server wrote is: pages in its middle that never
// came. The program does not start on it, and says which file is damaged.
TEST(QmServerProgram, RefusesToStartOnADamagedDatabase) {
  qmtest::TempDir dir;
  const std::string db = (dir.Path() / "game.db").string();
  sqlite3* made = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &made), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(made,
                         "PRAGMA page_size=16384; CREATE TABLE filler (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO filler SELECT randomblob(300) FROM n; "
                         "CREATE INDEX filler_x ON filler (x);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(made);
  {
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    const std::string zeros(3 * 16384, '\0');
    file.seekp(5 * 16384);
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    ASSERT_TRUE(file.good());
  }
  const std::string program = std::string(QM_BINARY_DIR) + "/server/qm-server";
  // One that started on it anyway is stopped, so that the test fails rather than hangs.
  FILE* pipe = ::popen(("timeout 60 " + program + " --port 0 --db " + db + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_NE(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("the database " + db + " is damaged"), std::string::npos) << out;
}

}  // namespace
