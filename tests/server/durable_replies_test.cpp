// What the server acknowledges is on the disk: a flush that fails turns the replies waiting for it
// into errors, the store takes no write until it has recovered, and a restart finds everything it
// acknowledged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage.h"
#include "server_fixture.h"

namespace {

using nlohmann::json;
using qmtest::ServerFixture;

constexpr int kServerError = static_cast<int>(qmserver::ReplyCode::ServerError);

// A disk whose flushes fail (EIO) while `failing` is set; the first failing flush can be held until
// the test lets it go, so that other writes come in while it is under way. A failing flush can
// also lose what the log took since its last good flush, as a disk that never got those pages:
// they read back as zeros.
class FailingDisk {
 public:
  int Sync(int fd) {
    std::unique_lock lock(mutex_);
    const std::string path = PathOf(fd);
    if (!failing_) {
      const int rc = ::fdatasync(fd);
      struct stat info {};
      if (rc == 0 && ::fstat(fd, &info) == 0) flushedSize_[path] = info.st_size;
      return rc;
    }
    if (hold_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !hold_; });
    }
    if (drop_ && path.size() > 4 && path.compare(path.size() - 4, 4, "-wal") == 0) Drop(path);
    errno = EIO;
    return -1;
  }
  void Fail(bool failing, bool holdFirst = false, bool drop = false) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
    hold_ = holdFirst;
    held_ = false;
    drop_ = drop;
  }
  bool WaitHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120), [this] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

 private:
  static std::string PathOf(int fd) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
  }
  void Drop(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return;
    const off_t from = flushedSize_[path];
    if (info.st_size > from) {
      const std::string zeros(static_cast<std::size_t>(info.st_size - from), '\0');
      [[maybe_unused]] auto n = ::pwrite(fd, zeros.data(), zeros.size(), from);
    }
    ::close(fd);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool failing_ = false;
  bool hold_ = false;
  bool held_ = false;
  bool drop_ = false;
  std::map<std::string, off_t> flushedSize_;  // each file's size at its last good flush
};

json Order(const ServerFixture::Guest& g, const std::string& id) {
  json order = ServerFixture::Identity(g);
  order.update({{"orderId", id}, {"prodId", "coins_1"}, {"prodPrice", 0.99}, {"prodCount", "1"}});
  return order;
}

std::set<std::string> OrderIds(ServerFixture& fx, const ServerFixture::Guest& g) {
  std::set<std::string> ids;
  auto reply = fx.Post("get_orders_data", ServerFixture::Identity(g));
  for (const auto& o : reply["data"]) ids.insert(o["orderId"].get<std::string>());
  return ids;
}

// The code of a request sent on a connection of its own, as separate players send theirs; -2 for
// a reply that is not one.
int PostAlone(ServerFixture& fx, const std::string& endpoint, const json& body) {
  httplib::Client c("127.0.0.1", fx.server->port());
  ServerFixture::AwaitReplies(c);
  auto res = c.Post(fx.Path(endpoint).c_str(), ServerFixture::Envelope(body), "application/json");
  auto reply = res ? json::parse(res->body, nullptr, false) : json();
  return reply.is_object() && reply["code"].is_number_integer() ? reply["code"].get<int>() : -2;
}

// Clients on threads of their own, joined on every way out of a test, the held flush let go first:
// a failed assertion then ends the test with its message, where a thread left joinable would abort
// the program and one waiting on a held flush would hang it.
class ClientThreads {
 public:
  explicit ClientThreads(FailingDisk& disk) : disk_(disk) {}
  ClientThreads(const ClientThreads&) = delete;
  ClientThreads& operator=(const ClientThreads&) = delete;
  ~ClientThreads() { JoinAll(); }

  void Start(std::function<void()> client) { threads_.emplace_back(std::move(client)); }
  void JoinAll() {
    disk_.Release();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 private:
  FailingDisk& disk_;
  std::vector<std::thread> threads_;
};

// A server whose flushes go through a failing disk.
class DurableReplies : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fx.ok); }
  qmtest::ThreadSafeLogRecorder log;
  FailingDisk disk;
  ServerFixture fx{ServerFixture::kKey,
                   [this](qmserver::ServerOptions& o) { o.fileSync = [this](int fd) { return disk.Sync(fd); }; }};
};

TEST_F(DurableReplies, AFailedFlushIsAnsweredAsAnErrorAndNothingAcknowledgedIsLost) {
  const auto g = fx.NewGuest("device-a");
  std::set<std::string> acknowledged;
  for (const char* id : {"before-1", "before-2"}) {
    ASSERT_EQ(fx.Post("create_order", Order(g, id))["code"], 0);
    acknowledged.insert(id);
  }

  // One order's flush fails while it is under way; the orders and the new account that come
  // meanwhile wait for the next flush, and every one of them hears of the failure.
  disk.Fail(true, true);
  std::vector<int> codes(6, -1);
  ClientThreads clients(disk);
  auto post = [&](std::size_t slot, const std::string& endpoint, const json& body) {
    clients.Start([this, &codes, slot, endpoint, body] { codes[slot] = PostAlone(fx, endpoint, body); });
  };
  post(0, "create_order", Order(g, "leads-the-flush"));
  ASSERT_TRUE(disk.WaitHeld());
  for (std::size_t i = 1; i < 5; ++i) post(i, "create_order", Order(g, "held-" + std::to_string(i)));
  // Their changes are committed (readers see them) before the flush they wait for fails.
  // Polled until they are there; the span only bounds a hang.
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (OrderIds(fx, g).size() < 7 && std::chrono::steady_clock::now() < hang)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(OrderIds(fx, g).size(), 7u);
  post(5, "guest_login", json{{"deviceId", "device-b"}});
  clients.JoinAll();
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], kServerError) << "reply " << i;
  EXPECT_TRUE(log.Contains("could not be flushed to the disk"));

  // While the disk still fails, no write is taken, durable or not.
  disk.Fail(true);
  EXPECT_EQ(fx.Post("create_order", Order(g, "while-failing"))["code"], kServerError);
  EXPECT_EQ(fx.Post("guest_login", {{"deviceId", "device-c"}})["code"], kServerError);
  EXPECT_EQ(fx.Post("add_rv_count", ServerFixture::Identity(g))["code"], kServerError);
  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {{"version", 1}};
  EXPECT_EQ(fx.Post("update_base_game_data", save)["code"], kServerError);

  // Once the disk is well the store recovers and takes writes again.
  disk.Fail(false);
  ASSERT_EQ(fx.Post("create_order", Order(g, "after-1"))["code"], 0);
  acknowledged.insert("after-1");
  EXPECT_TRUE(log.Contains("reopened and its log recovered"));
  const auto later = fx.NewGuest("device-d");
  ASSERT_EQ(fx.Post("create_order", Order(later, "after-2"))["code"], 0);
  EXPECT_EQ(fx.Post("add_rv_count", ServerFixture::Identity(g))["code"], 0);

  fx.Restart();
  ASSERT_TRUE(fx.ok);
  auto kept = OrderIds(fx, g);
  for (const auto& id : acknowledged) EXPECT_TRUE(kept.count(id)) << id;
  EXPECT_EQ(OrderIds(fx, later), std::set<std::string>{"after-2"});

  // A server stopped before it could recover leaves the log to the next start, which finds
  // everything acknowledged too.
  disk.Fail(true);
  EXPECT_EQ(fx.Post("create_order", Order(g, "before-the-stop"))["code"], kServerError);
  fx.Restart();
  ASSERT_TRUE(fx.ok);
  disk.Fail(false);
  kept = OrderIds(fx, g);
  for (const auto& id : acknowledged) EXPECT_TRUE(kept.count(id)) << id;
  EXPECT_EQ(fx.Post("create_order", Order(g, "after-the-stop"))["code"], 0);
}

// Every write is acknowledged only once it is on the disk: with the flush failing, none is answered
// 0, whether the write leads its own flush or comes while another's is under way; each case finds
// the store recovered first and leaves it broken.
TEST_F(DurableReplies, NoWriteIsAcknowledgedWhileTheFlushFails) {
  const auto g = fx.NewGuest("device-a");
  int version = 0;
  auto save = [&] {
    json body = ServerFixture::Identity(g);
    body["base_geme_data"] = {{"version", ++version}};
    return body;
  };
  struct Case {
    const char* endpoint;
    std::function<json()> body;
  };
  int orders = 0;
  const Case writes[] = {
      {"update_base_game_data", save},
      {"add_rv_count", [&] { return ServerFixture::Identity(g); }},
      {"add_inter_count", [&] { return ServerFixture::Identity(g); }},
      {"guest_login",
       [&] {
         return json{{"deviceId", "device-" + std::to_string(++orders)}};
       }},
      {"create_order", [&] { return Order(g, "o-" + std::to_string(++orders)); }},
      {"mark_order",
       [&] {
         const std::string id = "to-mark-" + std::to_string(++orders);
         EXPECT_EQ(fx.Post("create_order", Order(g, id))["code"], 0);
         json mark = ServerFixture::Identity(g);
         mark["orderId"] = id;
         return mark;
       }},
      {"cash_out",
       [&] {
         // A player of its own, far enough in for the smallest cash-out the form offers.
         const auto earner = fx.NewGuest("earner-" + std::to_string(++orders));
         fx.now += 20 * 800;
         json progress = ServerFixture::Identity(earner);
         progress["base_geme_data"] = {{"version", 1}, {"groupId", 0}, {"mainStackRecord", {{"maxClearLevel", 800}}}};
         EXPECT_EQ(fx.Post("update_base_game_data", progress)["code"], 0);
         json cash = ServerFixture::Identity(earner);
         cash.update({{"cashoutType", 0},
                      {"amount", 2000},
                      {"ppAccount", "p" + std::to_string(orders) + "@example.com"},
                      {"email4gift", ""},
                      {"index", 0}});
         return cash;
       }},
  };
  // The store takes writes again once the disk is well, and the case's request is made then.
  auto recovered = [&](const Case& write) {
    disk.Fail(false);
    EXPECT_EQ(fx.Post("update_base_game_data", save())["code"], 0) << write.endpoint;
    return write.body();
  };
  for (const Case& write : writes) {
    const json body = recovered(write);
    disk.Fail(true);
    EXPECT_EQ(fx.Post(write.endpoint, body)["code"], kServerError) << write.endpoint << " leading its own flush";
  }
  // While an order's flush is held, the write is committed and its worker goes on, its reply held
  // for that flush (the worker's log line says it has answered).
  for (const Case& write : writes) {
    const json body = recovered(write);
    disk.Fail(true, true);
    int code = -1;
    ClientThreads clients(disk);
    clients.Start([&] { fx.Post("create_order", Order(g, "lead-" + std::to_string(++orders))); });
    ASSERT_TRUE(disk.WaitHeld());
    const std::string answered = "POST " + fx.Path(write.endpoint) + " 200";
    const int before = log.CountContaining(answered);
    clients.Start([&] { code = PostAlone(fx, write.endpoint, body); });
    EXPECT_TRUE(log.AwaitLines(answered, before + 1)) << write.endpoint;
    clients.JoinAll();
    EXPECT_EQ(code, kServerError) << write.endpoint << " beside a flush under way";
  }
}

// A request that comes while the reply before it waits for another's flush is answered once that
// reply has gone: its bytes came while the connection was busy, and are looked for then.
TEST_F(DurableReplies, ARequestSentWhileTheReplyBeforeItWaitsForTheDiskIsAnswered) {
  const auto g = fx.NewGuest("device-a");
  disk.Fail(true, true);
  ClientThreads clients(disk);
  clients.Start([&] { fx.Post("create_order", Order(g, "leads-the-flush")); });
  ASSERT_TRUE(disk.WaitHeld());
  const std::string answered = "POST " + fx.Path("create_order") + " 200";
  const int before = log.CountContaining(answered);
  qmtest::RawConnection c(fx.server->port());
  ASSERT_TRUE(c.Send(fx.SealedRequest("create_order", Order(g, "held"))));
  // Its worker has answered; the reply waits for the next flush, and the next request comes meanwhile.
  ASSERT_TRUE(log.AwaitLines(answered, before + 1));
  ASSERT_TRUE(c.Send(fx.SealedRequest("get_orders_data", ServerFixture::Identity(g), "Connection: close\r\n")));
  ASSERT_TRUE(qmtest::PollUntil([&] { return qmtest::UnreadByServer(fx.server->port(), c) > 0; }, [] {}, 120.0));
  clients.JoinAll();
  const std::string replies = c.ReadUntilClosed(std::chrono::seconds(60));
  EXPECT_EQ(qmtest::StatusOf(replies), 200) << replies;
  const std::size_t second = replies.find("HTTP/1.1", 1);
  ASSERT_NE(second, std::string::npos) << "the request behind the held reply went unread: " << replies;
  EXPECT_EQ(qmtest::StatusOf(replies.substr(second)), 200) << replies;
}

// A write answered 5 because its flush failed may still be in the store once it has recovered (the
// log file kept it). A retry that the server can tell for one (an order's id, a cash-out's index, a
// save's version, an order marked) finds it there, adds nothing and is answered as the write would
// have been; a different request at the same place is still refused.
TEST_F(DurableReplies, ARetryOfAWriteAnsweredAsFailedAddsNothing) {
  const auto g = fx.NewGuest("device-a");
  // Far enough in for the smallest cash-out the form offers.
  fx.now += 20 * 800;
  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {{"version", 1}, {"groupId", 0}, {"mainStackRecord", {{"maxClearLevel", 800}}}};
  ASSERT_EQ(fx.Post("update_base_game_data", save)["code"], 0);
  save["base_geme_data"]["version"] = 2;
  ASSERT_EQ(fx.Post("create_order", Order(g, "to-mark"))["code"], 0);
  json mark = ServerFixture::Identity(g);
  mark["orderId"] = "to-mark";
  json cash = ServerFixture::Identity(g);
  cash.update({{"cashoutType", 0}, {"amount", 2000}, {"ppAccount", "p@example.com"}, {"email4gift", ""}, {"index", 0}});
  json order = ServerFixture::Identity(g);
  order["orderId"] = "retried";
  struct Case {
    const char* endpoint;
    json body;
    std::function<void(const json& reply)> check;
  };
  const Case writes[] = {
      {"create_order", Order(g, "retried"),
       [&](const json& reply) {
         EXPECT_EQ(reply["data"], fx.Post("get_order_data", order)["data"]);
         EXPECT_EQ(OrderIds(fx, g), (std::set<std::string>{"to-mark", "retried"}));
       }},
      {"cash_out", cash,
       [&](const json& reply) {
         EXPECT_EQ(reply["data"].size(), 1u) << reply;
         EXPECT_EQ(reply["data"], fx.Post("get_cash_out_list", ServerFixture::Identity(g))["data"]);
       }},
      {"update_base_game_data", save,
       [&](const json&) {
         EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(g))["data"]["version"], 2);
       }},
      {"mark_order", mark, [&](const json&) { EXPECT_EQ(fx.Post("get_order_data", mark)["data"]["state"], 1); }},
  };
  for (const Case& write : writes) {
    disk.Fail(true);
    EXPECT_EQ(fx.Post(write.endpoint, write.body)["code"], kServerError) << write.endpoint;
    disk.Fail(false);
    const json reply = fx.Post(write.endpoint, write.body);
    EXPECT_EQ(reply["code"], 0) << write.endpoint << " retried: " << fx.lastText;
    write.check(reply);
  }
  EXPECT_TRUE(log.Contains("reopened and its log recovered"));
  json otherCash = cash;
  otherCash["ppAccount"] = "q@example.com";
  EXPECT_EQ(fx.Post("cash_out", otherCash)["code"], static_cast<int>(qmserver::ReplyCode::Conflict));
  json otherOrder = Order(g, "retried");
  otherOrder["prodId"] = "coins_2";
  EXPECT_EQ(fx.Post("create_order", otherOrder)["code"], static_cast<int>(qmserver::ReplyCode::Conflict));
  // A retry that comes while the flush of the write it repeats is under way waits for that flush
  // and hears of its failure: what it found may be what the disk loses.
  const auto earner = fx.NewGuest("device-b");
  fx.now += 20 * 800;
  json progress = ServerFixture::Identity(earner);
  progress["base_geme_data"] = save["base_geme_data"];
  ASSERT_EQ(fx.Post("update_base_game_data", progress)["code"], 0);
  json heldCash = ServerFixture::Identity(earner);
  heldCash.update(
      {{"cashoutType", 0}, {"amount", 2000}, {"ppAccount", "r@example.com"}, {"email4gift", ""}, {"index", 0}});
  for (const auto& [endpoint, body] : {std::pair<std::string, json>{"create_order", Order(g, "held")},
                                       {"cash_out", heldCash}}) {
    // The store recovered (a new account is a write) before the flush that is held.
    disk.Fail(false);
    fx.NewGuest("device-" + endpoint);
    disk.Fail(true, true);
    int first = -1, retried = -1;
    std::thread lead([&, endpoint = endpoint, body = body] { first = PostAlone(fx, endpoint, body); });
    const bool held = disk.WaitHeld();
    const std::string answered = "POST " + fx.Path(endpoint) + " 200";
    const int before = log.CountContaining(answered);
    std::thread retry([&, endpoint = endpoint, body = body] { retried = PostAlone(fx, endpoint, body); });
    EXPECT_TRUE(held && log.AwaitLines(answered, before + 1)) << endpoint << " retried: its worker has answered";
    disk.Release();
    lead.join();
    retry.join();
    ASSERT_TRUE(held) << endpoint;
    EXPECT_EQ(first, kServerError) << endpoint;
    EXPECT_EQ(retried, kServerError) << endpoint << " retried beside the flush under way";
  }
  disk.Fail(false);

  // What was retried is what a restart finds.
  fx.Restart();
  ASSERT_TRUE(fx.ok);
  EXPECT_EQ(fx.Post("get_cash_out_list", ServerFixture::Identity(g))["data"].size(), 1u);
  const auto kept = OrderIds(fx, g);
  EXPECT_TRUE(kept.count("to-mark") && kept.count("retried")) << kept.size();
}

// A recovery after a failed flush reads the log afresh from the file, which ends at the last whole
// commit the disk got: the view of the log the old connections shared still counts the pages the
// disk lost, and copying the log into the database by that view on closing them would write those
// lost pages over good ones.
TEST_F(DurableReplies, ARecoveryKeepsWhatTheDiskGotOverPagesItLost) {
  const auto g = fx.NewGuest("device-a");
  for (const char* id : {"kept-1", "kept-2"}) ASSERT_EQ(fx.Post("create_order", Order(g, id))["code"], 0);
  // A reader of the database keeps the log from starting over, so the lost order's pages lie past
  // what the last good flush covered.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fx.options.dbPath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM orders;", nullptr, nullptr, nullptr), SQLITE_OK);
  disk.Fail(true, false, true);
  EXPECT_EQ(fx.Post("create_order", Order(g, "lost"))["code"], kServerError);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  disk.Fail(false);
  ASSERT_EQ(fx.Post("create_order", Order(g, "after"))["code"], 0);
  EXPECT_TRUE(log.Contains("reopened and its log recovered"));
  const std::set<std::string> acknowledged = {"kept-1", "kept-2", "after"};
  auto kept = OrderIds(fx, g);
  for (const auto& id : acknowledged) EXPECT_TRUE(kept.count(id)) << id;
  fx.Restart();
  ASSERT_TRUE(fx.ok);
  kept = OrderIds(fx, g);
  for (const auto& id : acknowledged) EXPECT_TRUE(kept.count(id)) << id << " after a restart";
  sqlite3* check = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fx.options.dbPath.c_str(), &check, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string verdict;
  sqlite3_exec(
      check, "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  sqlite3_close(check);
  EXPECT_EQ(verdict, "ok");
}

// A write's worker goes on before its batch is committed: when a later change of the batch undoes
// the whole of it (here a trigger's ROLLBACK), the writes made before it in the batch are answered
// as errors, and every order answered kept is there.
TEST_F(DurableReplies, AWriteWhoseBatchFailsAfterItIsAnsweredAsAnError) {
  ASSERT_TRUE(qmtest::UndoOrdersNamedUndo(fx.options.dbPath));
  std::vector<ServerFixture::Guest> guests;
  for (int t = 0; t < 8; ++t) guests.push_back(fx.NewGuest("device-" + std::to_string(t)));
  std::mutex mutex;
  std::map<int, std::vector<std::string>> answered;  // the orders by their reply's code
  // Until an order has failed under another's: eight players fill a batch together at nearly every
  // turn.
  for (int round = 0; round < 1000 && answered[kServerError].empty(); ++round) {
    ClientThreads clients(disk);
    for (int t = 0; t < 8; ++t) {
      clients.Start([&, t, round] {
        for (int i = 0; i < 4; ++i) {
          const std::string id = (i == t % 4 ? "undo-" : "o-") + std::to_string(round) + "-" + std::to_string(t) +
                                 "-" + std::to_string(i);
          const int code = PostAlone(fx, "create_order", Order(guests[static_cast<std::size_t>(t)], id));
          if (id.starts_with("undo-")) {
            EXPECT_NE(code, 0) << id;
            continue;
          }
          std::lock_guard lock(mutex);
          answered[code].push_back(std::to_string(t) + " " + id);
        }
      });
    }
  }
  EXPECT_FALSE(answered[kServerError].empty()) << "no order failed with its batch";
  EXPECT_EQ(answered.size(), 2u) << "only kept or failed";
  std::vector<std::set<std::string>> stored;
  for (const auto& g : guests) stored.push_back(OrderIds(fx, g));
  for (const auto& [code, orders] : answered) {
    for (const std::string& order : orders) {
      const auto space = order.find(' ');
      const std::string id = order.substr(space + 1);
      EXPECT_EQ(stored[std::stoul(order.substr(0, space))].count(id), code == 0 ? 1u : 0u) << id << " answered " << code;
    }
  }
}

// The database file deleted or replaced under the running server (a careless clean-up, a restore by
// `cp` and `mv`): its writes would go to a file no path names, lost at the next start. It is told in
// the log within a second, without a write to find it, and no write is acknowledged after; a file
// that is put back takes writes again.
TEST(DatabaseMoved, NoWriteIsAcknowledgedOnceThePathNamesAnotherFile) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& db)> move;
    std::function<void(const fs::path& db)> putBack;  // none: the file is gone
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& db) { fs::remove(db); }, nullptr},
      {"replaced by a copy",
       [](const fs::path& db) {
         fs::copy_file(db, db.string() + ".copy");
         fs::rename(db.string() + ".copy", db);
       },
       nullptr},
      {"moved away and back", [](const fs::path& db) { fs::rename(db, db.string() + ".away"); },
       [](const fs::path& db) { fs::rename(db.string() + ".away", db); }},
  };
  for (const Case& c : cases) {
    qmtest::ThreadSafeLogRecorder log;
    ServerFixture fx;
    ASSERT_TRUE(fx.ok);
    const auto g = fx.NewGuest("device-a");
    ASSERT_EQ(fx.Post("create_order", Order(g, "before"))["code"], 0) << c.name;
    c.move(fx.options.dbPath);
    EXPECT_TRUE(log.AwaitLine("is no longer the file the server opened")) << c.name;
    EXPECT_EQ(fx.Post("create_order", Order(g, "after"))["code"], kServerError) << c.name;
    EXPECT_EQ(fx.Post("guest_login", json{{"deviceId", "device-b"}})["code"], kServerError) << c.name;
    json save = ServerFixture::Identity(g);
    save["base_geme_data"] = {{"version", 1}};
    EXPECT_EQ(fx.Post("update_base_game_data", save)["code"], kServerError) << c.name;
    if (!c.putBack) continue;
    c.putBack(fx.options.dbPath);
    EXPECT_EQ(fx.Post("create_order", Order(g, "back"))["code"], 0) << c.name;
    fx.Restart();
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(OrderIds(fx, g), (std::set<std::string>{"before", "back"})) << c.name;
  }
}

// The orders of a user in the files the database's paths name, as a crash leaves them: a file
// deleted while open is gone then, whatever the server's connections read through it.
std::set<std::string> OrdersACrashLeaves(const std::filesystem::path& db, std::int64_t userId,
                                         const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = folder / "crashed.db";
  fs::copy_file(db, copy);
  if (fs::exists(db.string() + "-wal")) fs::copy_file(db.string() + "-wal", copy.string() + "-wal");
  std::set<std::string> ids;
  sqlite3* reader = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    const std::string sql = "SELECT order_id FROM orders WHERE user_id = " + std::to_string(userId);
    sqlite3_exec(
        reader, sql.c_str(),
        [](void* out, int, char** values, char**) {
          static_cast<std::set<std::string>*>(out)->insert(values[0] ? values[0] : "");
          return 0;
        },
        &ids, nullptr);
  }
  sqlite3_close(reader);
  return ids;
}

// The database's log taken from under the running server, after two orders were acknowledged:
// what a crash leaves must hold every order acknowledged before and after.
class DatabaseLogMoved : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx.ok);
    g = fx.NewGuest("device-a");
    for (const char* id : {"before-1", "before-2"}) ASSERT_EQ(Order(id), 0);
  }
  // The order's reply code; an acknowledged one is looked for in the end.
  int Order(const char* id) {
    const int code = fx.Post("create_order", ::Order(g, id))["code"];
    if (code == 0) acknowledged.insert(id);
    return code;
  }
  void ExpectAcknowledgedKept() {
    const auto kept = OrdersACrashLeaves(fx.options.dbPath, g.userId, fx.dir.Path());
    for (const auto& id : acknowledged) EXPECT_TRUE(kept.count(id)) << id;
  }

  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx;
  ServerFixture::Guest g{};
  const std::string wal = fx.options.dbPath + "-wal";
  std::set<std::string> acknowledged;
};

// Deleted: the connections go on reading and writing the file they have open, which a crash takes
// with it. It is told, no write is acknowledged into it, what it held since its last copy goes into
// the database, and the log is made afresh.
TEST_F(DatabaseLogMoved, ADeletedLogIsCopiedInAndMadeAfresh) {
  std::filesystem::remove(wal);
  // A write straight after may be the one whose flush finds the log gone: refused, or taken once the
  // log is afresh.
  const int first = Order("straight-after");
  EXPECT_TRUE(first == 0 || first == kServerError) << first;
  EXPECT_TRUE(log.AwaitLine("-wal is no longer the file the server opened"));
  EXPECT_TRUE(log.AwaitLine("was reopened and its log recovered"));
  ASSERT_EQ(Order("after"), 0);
  EXPECT_TRUE(std::filesystem::exists(wal));
  ExpectAcknowledgedKept();
}

// Another file put where the log was (an operator's copy moved over it): what the open log held goes
// into the database, but the file is never taken for the log, so writes are refused and the file is
// left as it is until it is moved away; then the log is made afresh and writes are taken again.
TEST_F(DatabaseLogMoved, AForeignFileAtTheLogsPathHoldsWritesOffUntilItIsMoved) {
  const std::string foreign(64 << 10, 'x');
  ASSERT_TRUE(engine::AtomicWriteFile(wal, foreign));
  EXPECT_TRUE(log.AwaitLine("another file stands at " + wal));
  for (const char* id : {"beside-1", "beside-2"}) EXPECT_EQ(Order(id), kServerError) << id;
  EXPECT_EQ(engine::ReadFile(wal), foreign) << "the file at the log's path was written to";
  std::filesystem::remove(wal);
  EXPECT_TRUE(log.AwaitLine("was reopened and its log recovered"));
  ASSERT_EQ(Order("after"), 0);
  ExpectAcknowledgedKept();
}

}  // namespace
