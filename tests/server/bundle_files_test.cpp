#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage.h"

#include "server_fixture.h"

namespace {

using qmtest::RawConnection;
using qmtest::ServerFixture;
using qmtest::StatusOf;
namespace fs = std::filesystem;

constexpr const char* kAssets = "/nivra/quill_moor/assets/";

// A bundle folder beside a file outside it, and links that lead out.
class BundleFilesTest : public ::testing::Test {
 protected:
  BundleFilesTest()
      : fx(ServerFixture::kKey, [this](qmserver::ServerOptions& o) {
          root = outside.Path() / "ota";
          fs::create_directories(root / "1" / "android");
          std::mt19937 rng(7);
          for (int i = 0; i < 3 << 20; ++i) big += static_cast<char>(rng() & 0xff);
          engine::AtomicWriteFile(root / "1" / "android" / "bg_castle", big);
          engine::AtomicWriteFile(root / "a.bundle", "inside");
          engine::AtomicWriteFile(outside.Path() / "secret.txt", "outside");
          fs::create_symlink(outside.Path() / "secret.txt", root / "leak.bundle");
          fs::create_directory_symlink(outside.Path(), root / "up");
          o.otaPath = root.string();
        }) {}
  void SetUp() override { ASSERT_TRUE(fx.ok); }

  std::string Get(const std::string& target, const std::string& method = "GET") {
    RawConnection c(fx.server->port());
    c.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return c.ReadUntilClosed(std::chrono::milliseconds(3000));
  }
  static std::string BodyOf(const std::string& reply) {
    std::size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
  }

  qmtest::ThreadSafeLogRecorder log;
  qmtest::TempDir outside;
  fs::path root;
  std::string big;
  ServerFixture fx;
};

TEST_F(BundleFilesTest, ServesFilesWholeAndNothingOutsideTheFolder) {
  std::string reply = Get(std::string(kAssets) + "1/android/bg_castle");
  EXPECT_EQ(StatusOf(reply), 200);
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(big.size())), std::string::npos);
  EXPECT_TRUE(BodyOf(reply) == big) << "the file byte for byte";
  std::string head = Get(std::string(kAssets) + "a.bundle", "HEAD");
  EXPECT_EQ(StatusOf(head), 200);
  EXPECT_NE(head.find("Content-Length: 6"), std::string::npos);
  EXPECT_EQ(BodyOf(head), "");

  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"a.bundle%00.png", 400},      {"a.bundle%0a", 400}, {"a.bundle%", 400},     {"..%2fsecret.txt", 404},
      {"%2e%2e/secret.txt", 404},    {"leak.bundle", 404}, {"up/secret.txt", 404}, {"1/android", 404},
      {"1//android/bg_castle", 404}, {"./a.bundle", 404},  {"missing", 404},
  };
  for (const Case& c : cases) {
    for (const std::string method : {"GET", "HEAD"}) {
      std::string refused = Get(std::string(kAssets) + c.path, method);
      EXPECT_EQ(StatusOf(refused), c.status) << method << " " << c.path;
      EXPECT_EQ(refused.find("outside"), std::string::npos) << c.path;
      EXPECT_EQ(refused.find("inside"), std::string::npos) << c.path;
      // A HEAD reply is its head alone, whatever its status.
      if (method == "HEAD") EXPECT_EQ(BodyOf(refused), "") << c.path;
    }
  }
  EXPECT_EQ(BodyOf(Get(std::string(kAssets) + "a.bundle?v=2")), "inside");
  EXPECT_EQ(BodyOf(Get("http://127.0.0.1" + std::string(kAssets) + "a.bundle")), "inside");

  // On a kept connection the next reply starts where the HEAD reply's head ends.
  RawConnection kept(fx.server->port());
  kept.Send("HEAD " + std::string(kAssets) + "missing HTTP/1.1\r\nHost: x\r\n\r\n" + "GET " + std::string(kAssets) +
            "a.bundle HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string both = kept.ReadUntilClosed();
  EXPECT_EQ(StatusOf(both), 404) << both;
  EXPECT_EQ(StatusOf(BodyOf(both)), 200) << both;
  EXPECT_EQ(BodyOf(BodyOf(both)), "inside") << both;
}

// Slow readers of a large bundle cost this process no copy of it: the kernel sends from the file.
TEST_F(BundleFilesTest, SlowReadersOfALargeFileHoldNoCopyOfIt) {
  const std::string request = "GET " + std::string(kAssets) + "1/android/bg_castle HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::size_t before = qmtest::ResidentBytes();
  std::vector<std::unique_ptr<RawConnection>> readers;
  for (int i = 0; i < 40; ++i) {
    readers.push_back(std::make_unique<RawConnection>(fx.server->port(), "127.0.0.6", 4096));
    ASSERT_TRUE(readers.back()->Send(request));
  }
  for (auto& r : readers) ASSERT_TRUE(r->Answered()) << "every reply under way";
  EXPECT_LT(qmtest::ResidentBytes(), before + (40u << 20)) << "40 readers of 3 MiB, not held";
  // One of them reads it all, a piece at a time, on the same kept-alive connection twice.
  for (int round = 0; round < 2; ++round) {
    std::string reply = readers[0]->ReadReply();
    std::size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(StatusOf(reply), 200);
    std::string body = reply.substr(end + 4);
    body += readers[0]->ReadSlowly(big.size() - body.size(), 64 * 1024, std::chrono::milliseconds(1));
    EXPECT_TRUE(body == big) << round;
    if (round == 0) ASSERT_TRUE(readers[0]->Send(request));
  }
}

// Entries of the folder that are not regular files are refused at once, without a worker waiting
// on them (a FIFO opened for reading waits for a writer): the server still answers after twice its
// workers' number of such requests.
TEST_F(BundleFilesTest, EntriesThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(::mkfifo((root / "pipe.bundle").c_str(), 0600), 0);
  // On every way out, before the server stops: a worker that waits on the FIFO is let go (its open
  // finds a writer, its read the end), and the requests still queued for it find no FIFO to wait on,
  // so a server that fails the test still stops.
  struct LetGo {
    fs::path fifo;
    ~LetGo() {
      const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ::unlink(fifo.c_str());
      if (fd >= 0) ::close(fd);
    }
  } letGo{root / "pipe.bundle"};
  fs::create_symlink(root / "pipe.bundle", root / "pipe-link.bundle");
  fs::create_directory(root / "folder.bundle");
  fs::create_symlink("/dev/zero", root / "zero.bundle");
  std::vector<std::string> entries = {"pipe.bundle", "pipe-link.bundle", "folder.bundle", "zero.bundle"};
  // A device of the folder's own, where this process may make one.
  if (::mknod((root / "null.bundle").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) entries.push_back("null.bundle");
  for (const std::string& entry : entries) EXPECT_EQ(StatusOf(Get(std::string(kAssets) + entry)), 404) << entry;
  for (int round = 0; round < 2 * fx.options.threads; ++round)
    ASSERT_EQ(StatusOf(Get(std::string(kAssets) + "pipe.bundle")), 404) << round;
  EXPECT_EQ(BodyOf(Get(std::string(kAssets) + "a.bundle")), "inside");
}

}  // namespace
