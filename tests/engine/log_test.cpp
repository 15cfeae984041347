#include "engine/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// What reaches stderr while `write` runs, stderr being a file for the while (given to `write`).
std::string ConsoleOf(const std::function<void(int file)>& write) {
  char path[] = "/tmp/qm-log-test-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  ::unlink(path);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  write(fd);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(got.size()))) > 0;) {
    got.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return got;
}

// Lines written at once from many threads reach the console whole, one to a line, short ones and
// ones longer than a pipe takes in one piece alike, whether the console is a pipe or a file, and
// whether they are written each at once or gathered.
TEST(Log, LinesFromManyThreadsReachTheConsoleWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  // A line's text: its thread and number, then that many of its thread's letter (every 50th long).
  auto text = [](int thread, int n) {
    const std::size_t length = n % 50 == 0 ? 3 * PIPE_BUF : static_cast<std::size_t>(20 + n % 200);
    return std::to_string(thread) + ":" + std::to_string(n) + ":" +
           std::string(length, static_cast<char>('a' + thread));
  };
  for (const auto& [pipe, gathered] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    engine::Log::GatherConsole(gathered);
    int fds[2] = {-1, -1};
    char path[] = "/tmp/qm-log-test-XXXXXX";
    if (pipe) {
      ASSERT_EQ(::pipe(fds), 0);
    } else {
      fds[1] = ::mkstemp(path);
      ASSERT_GE(fds[1], 0);
      fds[0] = ::open(path, O_RDONLY);
      ::unlink(path);
    }
    std::string got;
    // A pipe is read as it fills, or the writers would wait for ever.
    std::thread reader;
    if (pipe) {
      reader = std::thread([&] {
        char buf[65536];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
      });
    }
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int n = 0; n < kLines; ++n) engine::Log::Info(text(t, n));
      });
    }
    for (auto& w : writers) w.join();
    engine::Log::GatherConsole(false);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(fds[1]);
    if (pipe) {
      reader.join();
    } else {
      char buf[65536];
      for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    std::map<std::string, int> seen;
    for (std::size_t at = 0; at < got.size();) {
      const std::size_t end = got.find('\n', at);
      ASSERT_NE(end, std::string::npos) << (pipe ? "pipe" : "file") << ": the last line is cut";
      ++seen[got.substr(at, end - at)];
      at = end + 1;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines)) << (pipe ? "pipe" : "file");
    for (int t = 0; t < kThreads; ++t) {
      for (int n = 0; n < kLines; ++n) {
        ASSERT_EQ(seen["info: " + text(t, n)], 1) << (pipe ? "pipe" : "file") << " thread " << t << " line " << n;
      }
    }
  }
}

// Gathered lines keep their order with the warnings written at once: what came before a warning
// is in the console before it, what came after it only after, and nothing waits for an explicit
// flush for long (the gathered lines are written within a moment of their coming).
TEST(Log, GatheredLinesKeepTheirPlaceBesideWarnings) {
  const std::string got = ConsoleOf([](int) {
    engine::Log::GatherConsole(true);
    engine::Log::Info("one");
    engine::Log::Debug("below the filter");
    engine::Log::Info("two");
    engine::Log::Warning("three");
    engine::Log::Info("four");
    engine::Log::Error("five");
    engine::Log::Info("six");
    engine::Log::GatherConsole(false);
  });
  EXPECT_EQ(got, "info: one\ninfo: two\nwarning: three\ninfo: four\nerror: five\ninfo: six\n");
  // Left gathering, a line is written by the log's own writer, without a flush.
  const std::string left = ConsoleOf([](int file) {
    engine::Log::GatherConsole(true);
    engine::Log::Info("left to the writer");
    char byte = 0;
    while (::pread(file, &byte, 1, 0) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine::Log::GatherConsole(false);
  });
  EXPECT_EQ(left, "info: left to the writer\n");
}

}  // namespace
