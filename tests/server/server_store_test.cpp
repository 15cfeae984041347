#include "server/server_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "small_disk.h"
#include "support/log_recorder.h"
#include "support/order_seed.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using qmserver::ServerStore;

}  // namespace

namespace qmtest {

// The log as the index the connections share tells it: its frames (the header's count, at byte
// 16) and how many of them are copied into the database (at 96), in the machine's byte order, and
// the header's first salt (at 32), which changes each time the log starts over. The log's file
// keeps its length when the log starts over.
struct LogIndex {
  std::uint32_t frames = 0, copied = 0, salt = 0;
};
LogIndex ReadLogIndex(const std::filesystem::path& database) {
  std::array<std::uint32_t, 25> words{};
  std::ifstream index(database.string() + "-shm", std::ios::binary);
  index.read(reinterpret_cast<char*>(words.data()), sizeof words);
  return {words[4], words[24], words[8]};
}
// Waits for the log as it is now to be copied whole; false only past a span that only a hang
// outlasts. A log starts over only once copied whole: another writer's save may start it over at
// once and the next ones fill it again, so that between two looks it is never seen all copied.
bool AwaitLogCopied(const std::filesystem::path& database) {
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const LogIndex first = ReadLogIndex(database);
  for (LogIndex log = first; log.copied != log.frames && log.salt == first.salt; log = ReadLogIndex(database)) {
    if (std::chrono::steady_clock::now() > hang) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qmtest

namespace {

using qmtest::LogIndex;

struct StoreFixture {
  explicit StoreFixture(int users) {
    std::string error;
    ok = store.Open((dir.Path() / "store.db").string(), &error, 4);
    ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (int i = 0; ok && i < users; ++i) {
      std::int64_t id = 0;
      ok = store.CreateUser("code", "device-" + std::to_string(i), "a", 1767225600, unlimited, &id) ==
           ServerStore::Created::Yes;
      ids.push_back(id);
    }
  }
  qmtest::TempDir dir;
  ServerStore store;
  std::vector<std::int64_t> ids;
  bool ok = false;
};

// Writers on many threads share batches: a change that fails (here an order id taken already) is
// undone alone, and every change reported kept is there.
TEST(ServerStore, AFailedChangeInABatchLeavesTheOthers) {
  StoreFixture fx(8);
  ASSERT_TRUE(fx.ok);
  qmserver::OrderRecord taken{"taken", "coins_1", "p", 0.99, "1", 0};
  ASSERT_EQ(fx.store.CreateOrder(fx.ids[0], taken, 1767225600), ServerStore::Ordered::Yes);
  std::atomic<int> kept{0}, refused{0}, counted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        qmserver::OrderRecord o{
            i % 10 == 0 ? "taken" : "o-" + std::to_string(t) + "-" + std::to_string(i), "coins_1", "p", 0.99, "1", 0};
        (fx.store.CreateOrder(fx.ids[static_cast<std::size_t>(t)], o, 1767225600) == ServerStore::Ordered::Yes
             ? kept
             : refused)++;
        if (fx.store.AddCount(fx.ids[static_cast<std::size_t>(t)], "rv") > 0) ++counted;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(refused.load(), 8 * 4);
  EXPECT_EQ(kept.load(), 8 * 36);
  EXPECT_EQ(counted.load(), 8 * 40);
  std::size_t orders = 0;
  for (std::int64_t id : fx.ids) orders += fx.store.Orders(id).size();
  EXPECT_EQ(orders, 1u + 8 * 36);
  EXPECT_EQ(fx.store.AddCount(fx.ids[3], "rv"), 41);
}

// With flushes deferred, a durable change returns owing its commit, a read on its thread finds it,
// and a flush reaches every commit owed and says so.
TEST(ServerStore, DeferredFlushesOweTheCommitUntilItIsOnTheDisk) {
  StoreFixture fx(8);
  ASSERT_TRUE(fx.ok);
  std::atomic<int> told{0};
  fx.store.DeferFlushes([&] { ++told; });
  std::atomic<int> reached{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      const std::int64_t user = fx.ids[static_cast<std::size_t>(t)];
      for (int i = 0; i < 30; ++i) {
        qmserver::OrderRecord o{"o-" + std::to_string(t) + "-" + std::to_string(i), "coins_1", "p", 0.99, "1", 0};
        ASSERT_EQ(fx.store.CreateOrder(user, o, 1767225600), ServerStore::Ordered::Yes);
        EXPECT_EQ(fx.store.Orders(user).size(), static_cast<std::size_t>(i + 1)) << "a call reads what it wrote";
        const ServerStore::Owed owed = fx.store.TakeOwed();
        EXPECT_EQ(fx.store.TakeOwed().commit, 0u) << "taken once";
        ASSERT_NE(owed.commit, 0u);
        EXPECT_TRUE(fx.store.WaitFlushed(owed));
        if (fx.store.FlushedTo() >= owed.commit) ++reached;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(reached.load(), 8 * 30);
  EXPECT_GT(told.load(), 0);
}

// A change that undoes its whole batch (here a trigger's ROLLBACK) fails the changes made before it
// in that batch, whether their writers waited for the batch or, with flushes deferred, went on
// owing it: what a write reports kept is kept, and what it reports failed is not there.
TEST(ServerStore, AChangeThatUndoesItsBatchFailsTheOthersInIt) {
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred flushes" : "flushed by the writers");
    StoreFixture fx(8);
    ASSERT_TRUE(fx.ok);
    ASSERT_TRUE(qmtest::UndoOrdersNamedUndo((fx.dir.Path() / "store.db").string()));
    if (deferred) fx.store.DeferFlushes([] {});
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::string>> kept, failed;
    // Until a batch has failed under another writer's change: eight writers fill a batch together
    // at nearly every turn.
    for (int round = 0; round < 1000 && failed.empty(); ++round) {
      std::vector<std::thread> threads;
      for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t, round] {
          const std::int64_t user = fx.ids[static_cast<std::size_t>(t)];
          for (int i = 0; i < 8; ++i) {
            const std::string id = (i == t ? "undo-" : "o-") + std::to_string(round) + "-" + std::to_string(t) + "-" +
                                   std::to_string(i);
            qmserver::OrderRecord o{id, "coins_1", "p", 0.99, "1", 0};
            const bool made = fx.store.CreateOrder(user, o, 1767225600) == ServerStore::Ordered::Yes;
            const bool durable = fx.store.WaitFlushed(fx.store.TakeOwed());
            if (id.starts_with("undo-")) {
              EXPECT_FALSE(made) << id;
              continue;
            }
            std::lock_guard lock(mutex);
            (made && durable ? kept : failed).emplace_back(user, id);
          }
        });
      }
      for (auto& t : threads) t.join();
    }
    ASSERT_FALSE(failed.empty()) << "no change failed with its batch";
    auto has = [&](std::int64_t user, const std::string& id) {
      for (const auto& o : fx.store.Orders(user)) {
        if (o.orderId == id) return true;
      }
      return false;
    };
    for (const auto& [user, id] : kept) EXPECT_TRUE(has(user, id)) << id << " was reported kept";
    for (const auto& [user, id] : failed) EXPECT_FALSE(has(user, id)) << id << " was reported failed";
  }
}

// A full disk under orders: an order that finds no room fails (it is not a taken id) and is not
// kept, and orders are taken again once there is room.
TEST(ServerStore, OrdersThatFindNoRoomFailAndAreTakenOnceThereIsRoom) {
  StoreFixture fx(1);
  ASSERT_TRUE(fx.ok);
  fx.store.LimitPages(1);  // no page more than the database has now
  const std::string bulky(2000, 'p');
  auto order = [&](int i) { return qmserver::OrderRecord{"o-" + std::to_string(i), "coins_1", bulky, 0.99, "1", 0}; };
  int made = 0;
  ServerStore::Ordered last = ServerStore::Ordered::Yes;
  while (made < 1000 && (last = fx.store.CreateOrder(fx.ids[0], order(made), 1767225600)) == ServerStore::Ordered::Yes)
    ++made;
  ASSERT_EQ(last, ServerStore::Ordered::Failed);
  EXPECT_EQ(fx.store.Orders(fx.ids[0]).size(), static_cast<std::size_t>(made));
  // An id taken is told from a full disk: the same order again is the one that stands, another
  // order with its id is taken.
  EXPECT_EQ(fx.store.CreateOrder(fx.ids[0], order(0), 1767225600), ServerStore::Ordered::Repeated);
  auto other = order(0);
  other.prodId = "coins_2";
  EXPECT_EQ(fx.store.CreateOrder(fx.ids[0], other, 1767225600), ServerStore::Ordered::Taken);
  fx.store.LimitPages(0);
  EXPECT_EQ(fx.store.CreateOrder(fx.ids[0], order(made), 1767225600), ServerStore::Ordered::Yes);
  EXPECT_EQ(fx.store.Orders(fx.ids[0]).size(), static_cast<std::size_t>(made) + 1);
}

// Under a steady stream of saves the log is copied into the database and started over, so it stays
// within its bound, a fraction of what was written through it (unchecked it holds every page written).
TEST(ServerStore, TheLogStaysBoundedUnderSteadyWrites) {
  StoreFixture fx(4);
  ASSERT_TRUE(fx.ok);
  const std::string document = "{\"blob\":\"" + std::string(12 * 1024, 'd') + "\"}";
  ServerStore::Upload upload;
  int saves = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 100; ++i) {
      ++upload.version;
      if (fx.store.SaveGameData(fx.ids[static_cast<std::size_t>(i % 4)], document, upload, 1767225600, {}) ==
          ServerStore::Saved::Yes) {
        ++saves;
      }
      // A log due for its copy is copied before the next save, as an unloaded machine does it.
      const qmtest::LogIndex log = qmtest::ReadLogIndex(fx.dir.Path() / "store.db");
      if (std::int64_t{log.frames - log.copied} * (16384 + 24) >= fx.store.LogBound() / 2)
        ASSERT_TRUE(qmtest::AwaitLogCopied(fx.dir.Path() / "store.db"));
    }
  }
  ASSERT_EQ(saves, 4000);
  const auto written = static_cast<std::uintmax_t>(saves) * document.size();
  const auto length = std::filesystem::file_size(fx.dir.Path() / "store.db-wal");
  EXPECT_LT(length, written / 2);
  // Give or take the commit that started it over.
  EXPECT_LE(static_cast<std::int64_t>(length), fx.store.LogBound() + 2 * (16384 + 24));
}

// The order list reads one user's orders by index, already in order: scanning the table costs every
// player's orders on each call, and a sort costs the user's own.
TEST(ServerStore, TheOrderListReadsByIndexInOrder) {
  StoreFixture fx(2);
  ASSERT_TRUE(fx.ok);
  // Created out of turn, two at each second (their rowid breaks the tie), beside another user's.
  const std::vector<std::pair<std::string, std::int64_t>> made = {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}};
  for (const auto& [id, second] : made) {
    ASSERT_EQ(fx.store.CreateOrder(fx.ids[0], {id, "coins_1", "p", 0.99, "1", 0}, 1767225600 + second),
              ServerStore::Ordered::Yes);
    ASSERT_EQ(fx.store.CreateOrder(fx.ids[1], {"other-" + id, "coins_1", "p", 0.99, "1", 0}, 1767225600),
              ServerStore::Ordered::Yes);
  }
  const std::string plan = fx.store.QueryPlan(ServerStore::kOrdersOfUser);
  EXPECT_NE(plan.find("USING INDEX orders_user"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  std::vector<std::string> ids;
  for (const auto& o : fx.store.Orders(fx.ids[0])) ids.push_back(o.orderId);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "a", "c"}));
}

// A Reading is one read of the database: a save made while it lasts is not seen until it ends,
// and once it has ended the connection it held reads afresh.
TEST(ServerStore, AReadingIsOneSnapshotThatEndsWithIt) {
  StoreFixture fx(1);
  ASSERT_TRUE(fx.ok);
  const std::int64_t user = fx.ids[0];
  auto save = [&](std::int64_t version) {
    // On a thread of its own: no write is made on a thread that holds a Reading.
    std::thread([&] {
      ServerStore::Upload upload;
      upload.version = version;
      EXPECT_EQ(fx.store.SaveGameData(user, "{\"v\":" + std::to_string(version) + "}", upload, 1767225600,
                                      ServerStore::ProgressRule{}),
                ServerStore::Saved::Yes);
    }).join();
  };
  save(1);
  {
    ServerStore::Reading reading(fx.store);
    EXPECT_TRUE(fx.store.CheckAuth(user, "code"));
    EXPECT_EQ(fx.store.GetGameData(user), "{\"v\":1}");
    save(2);
    EXPECT_EQ(fx.store.GetGameData(user), "{\"v\":1}");
  }
  EXPECT_EQ(fx.store.GetGameData(user), "{\"v\":2}");
}

// Every way of writing one mailbox is one payout account to the caps.
TEST(ServerStore, PayAccountKeyIsOneFormForOneMailbox) {
  const std::pair<const char*, const char*> cases[] = {
      {"same@x.com", "same@x.com"},
      {" Same@X.Com\t", "same@x.com"},
      {"same+1@x.com", "same@x.com"},
      {"same+a+b@x.com", "same@x.com"},
      {"same@x.com.", "same@x.com"},
      {"same@x.com..", "same@x.com"},
      {"sa me @ x.com", "same@x.com"},
      {"SAME+Tag@x.COM. ", "same@x.com"},
      {"+tag@x.com", "+tag@x.com"},          // nothing but a tag: left as written
      {"same@sub+x.com", "same@sub+x.com"},  // a '+' of the domain is no tag
      {"a@b@x.com.", "a@b@x.com"},
      {"Not An Address", "notanaddress"},
      {" \t ", ""},
  };
  for (const auto& [account, key] : cases) EXPECT_EQ(qmserver::PayAccountKey(account), key) << account;
}

// A reader outside the server, as an operator's shell or a backup is: the sqlite3 shell in a process
// of its own, which holds a read transaction on the database from Hold to Release.
class OutsideReader {
 public:
  explicit OutsideReader(const std::filesystem::path& database) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string file = database.string();
    char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>(file.c_str()), nullptr};
    if (posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toShell_ = in[1];
    fromShell_ = out[0];
  }
  ~OutsideReader() {
    if (toShell_ >= 0) ::close(toShell_);  // the shell ends at the end of its input
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (fromShell_ >= 0) ::close(fromShell_);
  }
  OutsideReader(const OutsideReader&) = delete;
  OutsideReader& operator=(const OutsideReader&) = delete;

  // Returns once the shell has read the database inside a transaction it keeps open.
  bool Hold() { return Say("BEGIN; SELECT COUNT(*) FROM game_data; SELECT 'held';\n", "held"); }
  bool Release() { return Say("COMMIT; SELECT 'released';\n", "released"); }

 private:
  bool Say(const std::string& statements, const std::string& answer) {
    if (pid_ <= 0 || ::write(toShell_, statements.data(), statements.size()) != static_cast<ssize_t>(statements.size()))
      return false;
    std::string heard;
    pollfd readable{fromShell_, POLLIN, 0};
    while (heard.find(answer) == std::string::npos && ::poll(&readable, 1, 20000) == 1) {
      char bytes[256];
      const ssize_t n = ::read(fromShell_, bytes, sizeof bytes);
      if (n <= 0) return false;
      heard.append(bytes, static_cast<std::size_t>(n));
    }
    return heard.find(answer) != std::string::npos;
  }
  pid_t pid_ = -1;
  int toShell_ = -1;
  int fromShell_ = -1;
};

// A store on a 3 MiB disk that holds only its database, with eight players.
class SmallDiskStore : public ::testing::Test {
 protected:
  void Open(int connections) {
    store.SetRoomProbe([this] { return disk.Room(); });
    std::string error;
    ASSERT_TRUE(store.Open(path.string(), &error, connections)) << error;
    ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (std::size_t i = 0; i < ids.size(); ++i) {
      ASSERT_EQ(store.CreateUser("code", "device-" + std::to_string(i), "a", 1767225600, unlimited, &ids[i]),
                ServerStore::Created::Yes);
    }
  }

  // A player's document of some twelve kilobytes, one page of the database; `i` tells it apart.
  static std::string Document(int i) {
    return "{\"blob\":\"" + std::string(12 * 1024, static_cast<char>('a' + i % 26)) + "\"}";
  }
  ServerStore::Saved Save(int i) {
    ++upload.version;
    return store.SaveGameData(ids[static_cast<std::size_t>(i) % ids.size()], Document(i), upload, 1767225600, {});
  }
  std::uintmax_t LogLength() const {
    std::error_code ec;
    const auto length = std::filesystem::file_size(path.string() + "-wal", ec);
    return ec ? 0 : length;
  }
  LogIndex ReadLogIndex() const { return qmtest::ReadLogIndex(path); }
  // Saves one at a time until the log starts over by itself; `saves` counts them on.
  void SaveUntilTheLogStartsOver(int* saves) {
    for (std::uint32_t last = ReadLogIndex().frames, tries = 0;; ++tries) {
      ASSERT_LT(tries, 200u) << "the log never started over";
      ASSERT_EQ(Save((*saves)++), ServerStore::Saved::Yes);
      const std::uint32_t frames = ReadLogIndex().frames;
      if (frames < last) return;
      last = frames;
    }
  }
  bool AwaitLogCopied() const { return qmtest::AwaitLogCopied(path); }
  // After a save: a log due for its copy (half its bound gathered since the last) is copied before
  // the next, as an unloaded machine does it by itself.
  void AwaitCopyIfDue() {
    const LogIndex log = ReadLogIndex();
    if (std::int64_t{log.frames - log.copied} * kFrame >= store.LogBound() / 2) EXPECT_TRUE(AwaitLogCopied());
  }
  // Once the disk has room again: saves one at a time, each copied when due, until the log has
  // started over with a bound for that room (at most 100).
  void SaveUntilTheBoundIsBack() {
    for (int i = 0; i < 100 && store.LogBound() < (768 << 10); ++i) {
      ASSERT_EQ(Save(i), ServerStore::Saved::Yes);
      AwaitCopyIfDue();
    }
  }
  // Orders fill the disk.
  void FillUp() {
    const std::string bulky(2000, 'p');
    int made = 0;
    while (made < 10000 && store.CreateOrder(ids[0], {"o-" + std::to_string(made), "coins_1", bulky, 0.99, "1", 0},
                                             1767225600) == ServerStore::Ordered::Yes) {
      ++made;
    }
    ASSERT_LT(made, 10000) << "the disk filled up";
    orders = made;
  }
  // The disk fills up; then room is made for `freed` bytes and saves go on until the log has
  // given its room back: the log's bound is then what that room allows.
  void FillTheDisk(std::int64_t freed) {
    ASSERT_NO_FATAL_FAILURE(FillUp());
    disk.Free(freed);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(Save(i), ServerStore::Saved::Yes) << "save " << i;
  }

  qmtest::TempDir dir;
  std::filesystem::path path = dir.Path() / "store.db";
  qmtest::SmallDisk disk{path, 3 << 20};
  ServerStore store;
  std::vector<std::int64_t> ids = std::vector<std::int64_t>(8);
  ServerStore::Upload upload;
  int orders = 0;
  // A frame of the log: a page of a new database (16 KiB) and its header.
  static constexpr std::int64_t kFrame = 16384 + 24;
};

// A small disk that fills up: the writes that find no room fail, and once room is made elsewhere
// the store takes writes again and goes on taking them (the log gives its room back rather than
// growing into what was freed); the log's bound follows the room, down while it is short (never
// under a few commits' pages) and back once there is plenty.
TEST_F(SmallDiskStore, AFullDiskTakesWritesAgainOnceRoomIsFreed) {
  qmtest::LogRecorder log;
  ASSERT_NO_FATAL_FAILURE(Open(4));
  for (int i = 0; i < 8; ++i) ASSERT_EQ(Save(i), ServerStore::Saved::Yes);
  ASSERT_NO_FATAL_FAILURE(FillTheDisk(256 << 10));
  EXPECT_EQ(store.Orders(ids[0]).size(), static_cast<std::size_t>(orders));
  // Half of the room there was, give or take the last commit's pages.
  EXPECT_LE(static_cast<std::int64_t>(LogLength()), disk.Room() + (64 << 10))
      << "the log takes at most half of the room";
  EXPECT_LT(store.LogBound(), 256 << 10) << "the bound follows the room down";
  EXPECT_GE(store.LogBound(), 8 * kFrame) << "however short the room, the log holds a few commits";
  // Saves one at a time, each copied whole by the checkpoints' thread before the next comes: the
  // log starts over by itself at the next commit, and its bound is worked out afresh then too.
  disk.Free(64 << 20);
  ASSERT_NO_FATAL_FAILURE(SaveUntilTheBoundIsBack());
  EXPECT_GE(store.LogBound(), 768 << 10) << "the log's bound is back once there is room";
  int refused = 0;
  for (int i = 0; i < 400; ++i) refused += Save(i) != ServerStore::Saved::Yes;
  EXPECT_EQ(refused, 0) << "of 400 saves";
  EXPECT_FALSE(log.Contains("reader outside the server")) << "with no reader outside";
}

// A disk that filled up and then has plenty of room: the next write waits for the checkpoints'
// thread to copy the log in and cut it to nothing, and the bound is then what the room allows (the
// thread's restart works the bound out afresh; no later commit does it in its place). A loaded
// machine may give the thread a due copy before the room is back, and it then cuts the log while
// the disk is still short: the write does not wait, and the bound follows the room at the log's
// next start.
TEST_F(SmallDiskStore, TheLogGivenItsRoomBackIsBoundByTheRoomThereIsThen) {
  qmtest::LogRecorder log;
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ASSERT_NO_FATAL_FAILURE(FillUp());
  ASSERT_LT(store.LogBound(), 768 << 10);
  disk.Free(64 << 20);
  // Looked at once the room is back: a cut seen here may have come before it.
  if (log.Contains("had run out of room")) {
    ASSERT_NO_FATAL_FAILURE(SaveUntilTheBoundIsBack());
  } else {
    ASSERT_EQ(Save(0), ServerStore::Saved::Yes);
  }
  EXPECT_GE(store.LogBound(), 768 << 10);
}

// Two writers save at once: the checkpoints' thread copies the log once half its bound has
// gathered, woken by a commit, and the log starts over although a change was often under way beside
// the copy (one begun then neither starts over a log copied whole nor leaves it whole). A writer who
// finds the log past three quarters of its bound waits for the copy rather than saving on (a loaded
// machine may give the thread its turn late): a log not copied by then, or copied and not started
// over, would be copied only at its bound.
TEST_F(SmallDiskStore, TheLogIsCopiedOnceHalfItsBoundHasGathered) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  const std::int64_t bound = store.LogBound();
  std::atomic<int> refused{0};
  std::atomic<std::uint32_t> uncopied{0};
  std::vector<std::thread> writers;
  for (std::size_t w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      ServerStore::Upload upload;
      for (int i = 0; i < 150 && uncopied.load() == 0; ++i) {
        ++upload.version;
        refused += store.SaveGameData(ids[w], Document(i), upload, 1767225600, {}) != ServerStore::Saved::Yes;
        const std::uint32_t frames = ReadLogIndex().frames;
        if (frames * kFrame > bound * 3 / 4 && !AwaitLogCopied()) uncopied.store(frames);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(refused.load(), 0) << "of 300 saves";
  EXPECT_EQ(uncopied.load(), 0u) << "frames of a log left uncopied, past three quarters of its bound of "
                                 << bound / kFrame;
}

// A save that starts the log over while the checkpoints' thread is between its copy of the old log
// and taking the copy's count, as a starved machine has it: the count is of a log no longer there,
// and the new log is copied once half its bound has gathered all the same, not only once it has
// outgrown the old one's count or its bound.
TEST_F(SmallDiskStore, ALogStartedOverBesideItsCopyIsCopiedWhenDue) {
  struct Catch {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, caught = false, released = false;
  };
  auto held = std::make_shared<Catch>();
  // However the test ends, the thread is let go before the store closes.
  struct Release {
    std::shared_ptr<Catch> held;
    void operator()() const {
      std::lock_guard lock(held->mutex);
      held->released = true;
      held->changed.notify_all();
    }
    ~Release() { (*this)(); }
  } release{held};
  store.SetCopyReturned([held] {
    std::unique_lock lock(held->mutex);
    if (!std::exchange(held->armed, false)) return;
    held->caught = true;
    held->changed.notify_all();
    held->changed.wait(lock, [&] { return held->released; });
  });
  ASSERT_NO_FATAL_FAILURE(Open(4));
  // From a log just started over, the next copy is the one due at half the bound.
  int saves = 0;
  ASSERT_NO_FATAL_FAILURE(SaveUntilTheLogStartsOver(&saves));
  {
    std::lock_guard lock(held->mutex);
    held->armed = true;
  }
  const std::int64_t due = store.LogBound() / kFrame / 2;
  for (int more = 0; static_cast<std::int64_t>(ReadLogIndex().frames) < due; ++more) {
    ASSERT_LT(more, 200) << "no copy came due";
    ASSERT_EQ(Save(saves++), ServerStore::Saved::Yes);
  }
  {
    std::unique_lock lock(held->mutex);
    ASSERT_TRUE(held->changed.wait_for(lock, std::chrono::seconds(120), [&] { return held->caught; }))
        << "the copy due was never made";
  }
  const LogIndex copied = ReadLogIndex();
  ASSERT_EQ(copied.copied, copied.frames);
  ASSERT_LT(copied.frames, 2 * due);
  // Copied whole, the log starts over at the next commit.
  ASSERT_EQ(Save(0), ServerStore::Saved::Yes);
  ASSERT_LT(ReadLogIndex().frames, copied.frames) << "the log started over";
  release();
  // One save of some thirty pages: past half the bound, but not yet past the old log's count by half.
  ++upload.version;
  const std::string bulky = "{\"blob\":\"" + std::string(30 * 16 * 1024, 'z') + "\"}";
  ASSERT_EQ(store.SaveGameData(ids[1], bulky, upload, 1767225600, {}), ServerStore::Saved::Yes);
  const std::int64_t frames = ReadLogIndex().frames;
  ASSERT_GE(frames, due);
  ASSERT_LT(frames - copied.frames, due);
  ASSERT_LE(frames, store.LogBound() / kFrame) << "not past the bound, where a copy is due anyway";
  EXPECT_TRUE(AwaitLogCopied()) << "a log of " << frames << " frames, half its bound " << due;
}

// One of the server's own readers stops the copy of the log due once half its bound has gathered:
// once it is done the checkpoints' thread copies the rest at its next tick, with no commit to wake
// it, rather than only once another half of the bound has gathered.
TEST_F(SmallDiskStore, ALogAReaderStoppedIsCopiedOnceItIsDone) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  const std::int64_t bound = store.LogBound();
  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;
  struct Untold {
    ServerStore& store;
    ~Untold() { store.SetCopyTried(nullptr); }
  } untold{store};
  // Saves until the log starts over: the reader then reads a log not yet copied (one copied whole
  // is read past, not held), and no copy is due before the saves beside it.
  int saves = 0;
  ASSERT_NO_FATAL_FAILURE(SaveUntilTheLogStartsOver(&saves));
  {
    ServerStore::Reading reading(store);
    ASSERT_TRUE(store.CheckAuth(ids[0], "code"));
    // Half the bound past what the reader reads; no write is made on a thread that holds a Reading.
    const std::uint32_t read = ReadLogIndex().frames;
    store.SetCopyTried([&](bool byReader) {
      std::lock_guard lock(mutex);
      stopped = stopped || byReader;
      changed.notify_all();
    });
    std::thread([&] {
      while ((ReadLogIndex().frames - read) * kFrame <= bound / 2) ASSERT_EQ(Save(saves++), ServerStore::Saved::Yes);
    }).join();
    // The thread has tried the copy due and found the log held: from then on no commit wakes it.
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return stopped; }))
          << "no copy was tried beside the reader";
    }
    const LogIndex held = ReadLogIndex();
    ASSERT_LT(held.copied, held.frames) << "a log held by a reader";
  }
  EXPECT_TRUE(AwaitLogCopied()) << "the log of " << ReadLogIndex().frames << " frames once the reader was done";
}

// One of the server's own reads held open past the log's bound, as one put aside by a starved
// machine is: the store waits for it to end rather than take the log for one a reader outside the
// server holds, so no save beside it is refused (the checkpoints' thread tells when it waits, and
// only then does the read end).
TEST_F(SmallDiskStore, AReadOfTheServersOwnHoldsUpNoWrite) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  std::mutex mutex;
  std::condition_variable changed;
  bool awaited = false, done = false;
  store.SetReadersAwaited([&] {
    std::lock_guard lock(mutex);
    awaited = true;
    changed.notify_all();
  });
  // A save first, so that the read takes its place in a log not yet copied.
  ASSERT_EQ(Save(0), ServerStore::Saved::Yes);
  int refused = 0, saves = 0;
  std::thread writer;
  {
    ServerStore::Reading reading(store);
    ASSERT_TRUE(store.CheckAuth(ids[0], "code"));
    // Far past the log's limit (half the disk's room); no write is made on a thread that holds a Reading.
    writer = std::thread([&] {
      for (; saves < 400 && refused == 0; ++saves) refused += Save(saves) != ServerStore::Saved::Yes;
      std::lock_guard lock(mutex);
      done = true;
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(120), [&] { return awaited || done; }))
        << "the saves beside the read hang";
  }
  writer.join();
  EXPECT_EQ(refused, 0) << "after " << saves << " saves";
  EXPECT_EQ(saves, 400);
  EXPECT_TRUE(awaited);
}

// A reader outside the server (an operator's shell in a read transaction) keeps the log from
// starting over. Writes beside it are not held up: the log grows past its bound meanwhile, up to
// half the disk's room, past which writes are refused (the log must stay short enough for its copy
// to find room); once the reader lets go the log starts over and comes back within its bound.
TEST_F(SmallDiskStore, AnOutsideReaderHoldsTheLogButNoWrite) {
  qmtest::LogRecorder log;
  disk.Free(5 << 20);  // 8 MiB
  ASSERT_NO_FATAL_FAILURE(Open(4));
  for (int i = 0; i < 8; ++i) ASSERT_EQ(Save(i), ServerStore::Saved::Yes);
  const std::int64_t bound = store.LogBound();
  OutsideReader reader(path);
  ASSERT_TRUE(reader.Hold());
  struct Outcome {
    int taken = 0;
    ServerStore::Saved last = ServerStore::Saved::Yes;
    std::uintmax_t longest = 0;
  };
  // On a thread of its own, so that writes held up by the reader fail the test rather than hang it.
  // Held up is a save that does not end, however long the others take on a crowded machine.
  std::atomic<int> ended{0};
  auto saving = std::async(std::launch::async, [&] {
    Outcome o;
    for (int i = 0; i < 5000 && (o.last = Save(i)) == ServerStore::Saved::Yes; ++i) {
      ++o.taken;
      o.longest = std::max(o.longest, LogLength());
      ended.store(o.taken);
    }
    return o;
  });
  for (int seen = -1; saving.wait_for(std::chrono::seconds(120)) != std::future_status::ready; seen = ended.load()) {
    if (ended.load() == seen) {
      reader.Release();
      FAIL() << "the writes beside the reader were held up, after " << seen << " saves";
    }
  }
  const Outcome held = saving.get();
  EXPECT_GT(static_cast<std::int64_t>(held.longest), bound) << "the log grew past its bound while the reader held it";
  EXPECT_EQ(held.last, ServerStore::Saved::Failed) << "after " << held.taken << " saves";
  EXPECT_LE(held.longest, 4u << 20) << "the log's longest, on a disk of 8 MiB";
  EXPECT_TRUE(log.Contains("cannot start over while a reader outside the server holds it"));
  EXPECT_EQ(log.CountContaining("grows while a reader outside the server holds it"), 1) << "told once, at its bound";
  ASSERT_TRUE(reader.Release());
  // The checkpoints' thread tries the held log again at each tick.
  EXPECT_TRUE(log.AwaitLine("started over: the reader outside the server let go"));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Save(i), ServerStore::Saved::Yes) << "save " << i << " after the reader let go";
  EXPECT_LE(static_cast<std::int64_t>(LogLength()), store.LogBound() + 2 * kFrame) << "the log after the reader";
  EXPECT_EQ(log.CountContaining("is back under its limit"), 1);
  EXPECT_EQ(log.CountContaining("started over: the reader outside the server let go"), 1);
}

// A small disk that holds only the database, under a crowd of writers: the log keeps to its bound,
// far under the disk, and copying it into the database always finds room, so every write is
// taken (a log bounded by its pages alone, sixteen kilobytes each, filled the disk by itself).
TEST_F(SmallDiskStore, TheLogFitsASmallDisk) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  std::atomic<int> refused{0};
  std::atomic<std::uintmax_t> longest{0};
  std::vector<std::thread> writers;
  for (std::size_t w = 0; w < ids.size(); ++w) {
    writers.emplace_back([&, w] {
      ServerStore::Upload upload;
      for (int i = 0; i < 300; ++i) {
        ++upload.version;
        const std::string document = "{\"blob\":\"" + std::string(12 * 1024, static_cast<char>('a' + i % 26)) + "\"}";
        refused += store.SaveGameData(ids[w], document, upload, 1767225600, {}) != ServerStore::Saved::Yes;
        store.GetGameData(ids[(w + 1) % ids.size()]);
        std::error_code ec;
        const auto length = std::filesystem::file_size(path.string() + "-wal", ec);
        if (!ec && length > longest.load()) longest.store(length);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(refused.load(), 0) << "of " << 300 * ids.size() << " saves";
  EXPECT_LE(longest.load(), 3u << 19) << "the log's longest";
}
}  // namespace
