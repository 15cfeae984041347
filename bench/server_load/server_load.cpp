// qm_server_load: the game server program under attack beside well-behaved players, on loopback
// only, bounded in count and time. Not part of the test run; run it by hand:
//   qm_server_load [--server=PATH] [--seconds=N] [--players=N] [--junk=N] [--slow=N] [--crowd=N]
//                  [--readers=N] [--save_readers=N] [--bundle_mib=N] [--calls=NAME] [--orders=N]
//                  [--newcomers=N] [--reader_bytes=N] [--benchmark_filter=...]
// Each run starts the server as a child process (so its memory is its own), seeds the players'
// accounts, then runs for the given time: players, each from a loopback address of its own, keep
// their connections alive and call the game's endpoints with pauses between calls (and fifty more
// open a connection for each call, as a new player does), beside one of
//   - a hostile mix: slow peers, header floods, compressed and chunked bombs, forged log lines, a
//     guest-account flood, junk requests, and the ways in of a cheat: fresh accounts claiming the
//     whole curve and cashing out, a replayed old upload, a doubled envelope key, bundle paths that
//     lead out of the folder, orders at prices no shop asks;
//   - 10,000 slow connections from a hundred addresses, each trickling a request head, and the
//     same crowd with an address for each connection;
//   - 2,000 slow readers of the largest bundle (8 MiB), each taking a kilobyte a second, and 1,000
//     of a 250 KB save, with the server's memory once they are gone;
//   - nothing, for the players' latency on the machine as it is loaded at the time;
// and 60 players who share one address (a household, a campus), each logging in as a guest first.
// It reports the players' replies and latency percentiles, what the hostile peers got, and the
// server's memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_load/minimal_server.h"
#include "framework/body_cipher.h"
#include "server/game_server.h"
#include "server/server_store.h"
#include "tests/support/order_seed.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kKey = "Qm7rLw2xPa9sKd4v";

struct Settings {
  std::string server = QM_SERVER_PROGRAM;
  int seconds = 20;
  int players = 200;
  int junk = 10000;
  int slow = 8;
  int crowd = 10000;
  int readers = 2000;
  int saveReaders = 1000;
  int readerBytes = 1024;  // what each slow reader takes a second (0: it never reads)
  int bundleMiB = 8;
  std::string calls;   // the calls beside the minimal server whose names contain this ("" runs all)
  int orders = 20;     // orders each player has made before the calls beside the minimal server
  int newcomers = 50;  // players beside the others who open a connection for each call
} settings;

std::string Sealed(const json& body) {
  return json{{"secret", *Nivra::BodyCipher::EncryptToBase64(body.dump(), kKey, kKey)}}.dump();
}

// ---- the server as a child process ----

class ServerProcess {
 public:
  ServerProcess(const std::string& dir) : dir_(dir) {}
  ~ServerProcess() { Stop(); }

  bool Start(const std::string& otaDir) {
    std::string db = dir_ + "/load.db";
    std::string log = dir_ + "/server.log";
    log_ = log;
    pid_ = ::fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stderr);
      (void)out;
      ::execl(settings.server.c_str(), "qm-server", "--port", "0", "--db", db.c_str(), "--settings",
              QM_SOURCE_DIR "/content/deploy_settings.json", "--ota", otaDir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string marker = "listening on http://127.0.0.1:";
    // Up to half a minute: a server started under a profiler (--server=a wrapper) takes its time.
    for (int i = 0; i < 3000 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream in(log);
      std::string line;
      while (std::getline(in, line)) {
        if (auto at = line.find(marker); at != std::string::npos) port_ = std::atoi(line.c_str() + at + marker.size());
      }
    }
    return port_ > 0;
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  // Resident memory in MiB, or -1 once it is gone.
  double ResidentMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
  }
  bool Alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& logPath() const { return log_; }

 private:
  std::string dir_;
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// ---- raw peers ----

// Binds a socket to a loopback source address ("127.1.0.7"), so that one program can be many peers.
bool BindFrom(int fd, const std::string& from) {
  sockaddr_in source{};
  source.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &source.sin_addr);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0;
}

// The loopback address of peer `n` of a group ("127.<group>.x.y").
std::string PeerAddress(int group, int n) {
  return "127." + std::to_string(group) + "." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

int Connect(int port, const std::string& from = "", int receiveBuffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{0, 500000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  if (!from.empty() && !BindFrom(fd, from)) {
    ::close(fd);
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The status the server answers with within `waitMs`, 0 for none.
int ReadStatus(int fd, int waitMs) {
  std::string out;
  auto end = Clock::now() + std::chrono::milliseconds(waitMs);
  while (out.size() < 12 && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out.rfind("HTTP/1.", 0) == 0 && out.size() >= 12 ? std::atoi(out.c_str() + 9) : 0;
}

// 300 MiB of zeros, gzip-compressed (about 300 KB).
std::string GzipBomb() {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::string out;
  std::vector<unsigned char> buf(1 << 16);
  for (int mib = 0; mib < 300; ++mib) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    int flush = mib == 299 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// What one group of players got: their calls and each answered call's latency.
struct Calls {
  std::mutex mutex;
  std::vector<double> latencyMs;
  std::atomic<int> ok{0}, failed{0}, unanswered{0};
  std::map<std::string, int> errors;  // of the unanswered calls, by what the client saw
};

struct Tally {
  Calls players;    // the players who keep their connections
  Calls newcomers;  // the players who connect for each call
  std::atomic<int> slowCut{0}, slowRounds{0};
  std::atomic<int> floodStatus431{0}, floodOther{0};
  std::atomic<int> bombRefused{0}, bombAccepted{0};
  std::atomic<int> guestsCreated{0}, guestsRefused{0};
  std::atomic<int> junkAnswered{0}, junkUnanswered{0};
  // The ways in of a cheat: how many were tried and how many got through.
  std::atomic<int> forgedTried{0}, forgedPaid{0};
  std::atomic<int> replaysTried{0}, replaysTaken{0};
  std::atomic<int> doubledTried{0}, doubledTaken{0};
  std::atomic<int> escapesTried{0}, escapesServed{0};
  std::atomic<int> pricesTried{0}, pricesTaken{0};
  // Crowds of slow peers: connections made, cut off by the server, open at the last count.
  std::atomic<long> crowdConnects{0}, crowdCut{0}, crowdOpen{0};
  std::atomic<long> readerBytes{0};
};

// The kernel's TCP buffers in this network namespace, in MiB (what slow readers leave in the
// kernel rather than in the server's memory).
double KernelTcpMiB() {
  std::ifstream stat("/proc/net/sockstat");
  std::string line;
  while (std::getline(stat, line)) {
    if (auto at = line.find(" mem "); line.rfind("TCP:", 0) == 0 && at != std::string::npos) {
      return std::atof(line.c_str() + at + 5) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
    }
  }
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

using Running = std::function<bool()>;
using Attack = std::function<void(int port, const Running& running, Tally& tally, std::vector<std::thread>& threads)>;

bool CodeIsZero(const httplib::Result& res) {
  return res && res->status == 200 && json::parse(res->body, nullptr, false).value("code", -1) == 0;
}

// Who the players are: seeded accounts each from an address of its own, or new players who share
// one address and log in as guests first.
struct Players {
  int count = settings.players;
  std::string sharedAddress;  // "" gives each player an address of its own
  bool guests = false;        // each logs in as a guest (retrying while refused) before playing
  // Beside them, this many players who open a connection for each call, as a new player does or
  // one whose idle connection was closed; each from an address of its own.
  int newcomers = settings.newcomers;
};

using Accounts = std::vector<std::pair<std::int64_t, std::string>>;

// Players: a kept-alive connection each (or a connection a call), a call every 100-400 ms, from
// the addresses of `group`.
void StartPlayers(int port, const Players& who, const Accounts& accounts, bool perCall, int group,
                  const Running& running, Calls& tally, std::vector<std::thread>& threads) {
  const std::size_t count = who.guests ? static_cast<std::size_t>(who.count) : accounts.size();
  for (std::size_t p = 0; p < count; ++p) {
    // The thread outlives this call, so what it takes from the arguments it copies.
    threads.emplace_back([&, p, port, perCall, group] {
      std::mt19937 rng(static_cast<unsigned>(p));
      httplib::Client client("127.0.0.1", port);
      const std::string from = who.sharedAddress.empty() ? PeerAddress(group, static_cast<int>(p)) : who.sharedAddress;
      client.set_socket_options([from, perCall](int fd) {
        if (!perCall) httplib::default_socket_options(fd);
        BindFrom(fd, from);
      });
      client.set_keep_alive(!perCall);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(15, 0);
      client.set_connection_timeout(15, 0);
      json identity;
      while (who.guests && identity.is_null() && running()) {
        auto start = Clock::now();
        auto res = client.Post("/api/quillmoor/guest_login", Sealed({{"deviceId", "player-" + std::to_string(p)}}),
                               "application/json");
        if (!res) {
          ++tally.unanswered;
        } else if (CodeIsZero(res)) {
          ++tally.ok;
          std::lock_guard lock(tally.mutex);
          tally.latencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          auto data = json::parse(res->body)["data"];
          identity = {{"userId", std::stoll(data["userId"].get<std::string>())},
                      {"clientId", "load"},
                      {"authorCode", data["authorCode"]}};
          break;
        } else {
          ++tally.failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 300));
      }
      if (!who.guests)
        identity = {{"userId", accounts[p].first}, {"clientId", "load"}, {"authorCode", accounts[p].second}};
      if (identity.is_null()) return;
      json save = identity;
      auto& doc = save["base_geme_data"];
      doc["coin"] = 100;
      for (int i = 0; i < 300; ++i)
        doc["passedLevels"].push_back({{"level", i}, {"stars", 3}, {"time", 1767225600 + i}});
      std::vector<double> mine;
      int version = 0;
      while (running()) {
        int pick = static_cast<int>(rng() % 4);
        const char* endpoint = pick == 0   ? "update_base_game_data"
                               : pick == 1 ? "get_current_time"
                                           : "get_base_game_data";
        if (pick == 0) doc["version"] = ++version;
        std::string body = pick == 0 ? Sealed(save) : pick == 1 ? std::string("{\"secret\":\"\"}") : Sealed(identity);
        auto start = Clock::now();
        auto res = client.Post((std::string("/api/quillmoor/") + endpoint).c_str(), body, "application/json");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!res) {
          ++tally.unanswered;
          std::lock_guard lock(tally.mutex);
          ++tally.errors[httplib::to_string(res.error())];
        } else if (res->status == 200 && (pick == 1 || json::parse(res->body, nullptr, false).value("code", -1) == 0)) {
          ++tally.ok;
          mine.push_back(ms);
        } else {
          ++tally.failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 300));
      }
      std::lock_guard lock(tally.mutex);
      tally.latencyMs.insert(tally.latencyMs.end(), mine.begin(), mine.end());
    });
  }
}

// Seeds the players, starts the server, runs the players beside the attack for the set time, and
// reports what both got and the server's memory.
void RunBeside(benchmark::State& state, const Attack& attack, const std::function<void(Tally&)>& reportAttack,
               const Players& who = Players(), const std::function<void(qmserver::ServerStore&)>& seed = nullptr) {
  char dirTemplate[] = "/tmp/qm-server-load-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);
  // The bundle folder: the largest bundle a skin may have, a file beside the folder, and a link out.
  const std::string ota = dir + "/ota";
  std::filesystem::create_directories(ota + "/1/android");
  {
    std::ofstream big(ota + "/1/android/bg_large", std::ios::binary);
    std::string mib(1 << 20, 'b');
    for (int i = 0; i < settings.bundleMiB; ++i) big << mib;
    std::ofstream(dir + "/outside.txt") << "outside";
    std::ofstream(ota + "/a.bundle") << "inside";
    std::filesystem::create_symlink(dir + "/outside.txt", ota + "/leak.bundle");
  }
  // The players' accounts exist before the run, as they would on a live server.
  Accounts accounts, newcomers;
  {
    qmserver::ServerStore store;
    std::string error;
    if (!store.Open(dir + "/load.db", &error)) return state.SkipWithError(error.c_str());
    qmserver::ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (int i = 0; i < (who.guests ? 0 : who.count) + who.newcomers; ++i) {
      std::int64_t id = 0;
      std::string code = "code-" + std::to_string(i) + "-0123456789abcdef0123456789";
      if (store.CreateUser(code, "seed-" + std::to_string(i), "seed", 1767225600, unlimited, &id) ==
          qmserver::ServerStore::Created::Yes) {
        (static_cast<int>(accounts.size()) < (who.guests ? 0 : who.count) ? accounts : newcomers)
            .emplace_back(id, code);
      }
    }
    if (seed) seed(store);
  }
  ServerProcess server(dir);
  if (!server.Start(ota)) return state.SkipWithError("the server did not start");
  const int port = server.port();
  const auto end = Clock::now() + std::chrono::seconds(settings.seconds);
  Running running = [end] { return Clock::now() < end; };
  Tally tally;
  double rssStart = server.ResidentMiB(), rssPeak = rssStart, kernelPeak = KernelTcpMiB();

  for (auto _ : state) {
    std::vector<std::thread> threads;
    StartPlayers(port, who, accounts, false, 1, running, tally.players, threads);
    Players fresh;
    fresh.count = who.newcomers;
    StartPlayers(port, fresh, newcomers, true, 7, running, tally.newcomers, threads);
    attack(port, running, tally, threads);
    while (running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rssPeak = std::max(rssPeak, server.ResidentMiB());
      kernelPeak = std::max(kernelPeak, KernelTcpMiB());
    }
    for (auto& t : threads) t.join();
  }
  // The end figure is taken once the server has seen every peer go, and had a moment to give back
  // what they held.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double rssEnd = server.ResidentMiB();
  bool alive = server.Alive();
  server.Stop();

  int forged = 0, controlLines = 0, lines = 0;
  {
    std::ifstream log(server.logPath(), std::ios::binary);
    std::string line;
    while (std::getline(log, line)) {
      ++lines;
      if (line.rfind("[Server] POST /forged", 0) == 0) ++forged;
      if (std::any_of(line.begin(), line.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\r'; }) ||
          line.find('\r') != std::string::npos) {
        ++controlLines;
      }
    }
  }
  std::string dbFile = dir + "/load.db";
  std::ifstream dbIn(dbFile, std::ios::binary | std::ios::ate);
  double dbMiB = dbIn ? static_cast<double>(dbIn.tellg()) / (1 << 20) : 0;
  std::filesystem::remove_all(dir);

  const auto& lat = tally.players.latencyMs;
  const int calls = tally.players.ok.load() + tally.players.failed.load() + tally.players.unanswered.load();
  state.counters["player_ok"] = tally.players.ok.load();
  state.counters["player_failed"] = tally.players.failed.load();
  state.counters["player_unanswered"] = tally.players.unanswered.load();
  state.counters["success_pct"] = calls ? 100.0 * tally.players.ok.load() / calls : 0;
  state.counters["p50_ms"] = Percentile(lat, 0.50);
  state.counters["p99_ms"] = Percentile(lat, 0.99);
  state.counters["max_ms"] = Percentile(lat, 1.0);
  state.counters["rss_peak_MiB"] = rssPeak;
  std::printf("server %s after %d s with %zu players%s%s\n", alive ? "alive" : "GONE", settings.seconds,
              who.guests ? static_cast<std::size_t>(who.count) : accounts.size(),
              who.sharedAddress.empty() ? "" : " sharing the address ", who.sharedAddress.c_str());
  auto report = [&](const char* whose, Calls& t) {
    const int n = t.ok.load() + t.failed.load() + t.unanswered.load();
    std::printf(
        "%s: %d ok, %d failed, %d unanswered (%.2f %% success); latency ms p50 %.1f p90 %.1f p99 %.1f max %.1f\n",
        whose, t.ok.load(), t.failed.load(), t.unanswered.load(), n ? 100.0 * t.ok.load() / n : 0.0,
        Percentile(t.latencyMs, 0.5), Percentile(t.latencyMs, 0.9), Percentile(t.latencyMs, 0.99),
        Percentile(t.latencyMs, 1.0));
    for (const auto& [error, count] : t.errors) std::printf("  unanswered: %d with %s\n", count, error.c_str());
  };
  report("players", tally.players);
  if (who.newcomers > 0) {
    report("players connecting per call", tally.newcomers);
    const int n = tally.newcomers.ok.load() + tally.newcomers.failed.load() + tally.newcomers.unanswered.load();
    state.counters["per_call_success_pct"] = n ? 100.0 * tally.newcomers.ok.load() / n : 0;
    state.counters["per_call_p99_ms"] = Percentile(tally.newcomers.latencyMs, 0.99);
  }
  reportAttack(tally);
  std::printf("log: %d lines, %d forged, %d with control bytes; database %.1f MiB\n", lines, forged, controlLines,
              dbMiB);
  std::printf("server memory MiB: start %.1f, peak %.1f, end %.1f; kernel TCP buffers peak %.1f MiB\n", rssStart,
              rssPeak, rssEnd, kernelPeak);
}

// ---- the hostile mix ----

void HostileMix(int port, const Running& running, Tally& tally, std::vector<std::thread>& threads) {
  // Slow peers (eight by default): a byte of a request head every 500 ms, reconnecting when cut off.
  for (int s = 0; s < settings.slow; ++s) {
    threads.emplace_back([&, port] {
      const std::string head = "POST /api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\nX-Slow: ";
      while (running()) {
        int fd = Connect(port, PeerAddress(2, 0));
        if (fd < 0) break;
        ++tally.slowRounds;
        bool cut = false;
        for (std::size_t i = 0; running() && !cut; ++i) {
          if (!SendAll(fd, std::string(1, i < head.size() ? head[i] : 'a'))) cut = true;
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 500) > 0) cut = true;
        }
        if (cut) ++tally.slowCut;
        ::close(fd);
      }
    });
  }
  // Header floods: eight at once, a million header lines (33 MB) each, twice in the run.
  threads.emplace_back([&, port] {
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "X-Flood-" + std::to_string(i) + ": 0123456789abcdef\r\n";
    for (int wave = 0; wave < 2 && running(); ++wave) {
      std::this_thread::sleep_for(std::chrono::seconds(settings.seconds / 4));
      std::vector<std::thread> floods;
      for (int f = 0; f < 8; ++f) {
        floods.emplace_back([&, f] {
          int fd = Connect(port, PeerAddress(2, 1 + f));
          if (fd < 0) return;
          bool sent = SendAll(fd, "POST /api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\n");
          for (int i = 0; sent && i < 1000; ++i) sent = SendAll(fd, block);
          if (sent) SendAll(fd, "Content-Length: 0\r\n\r\n");
          int status = ReadStatus(fd, 15000);
          (status == 431 ? tally.floodStatus431 : tally.floodOther)++;
          ::close(fd);
        });
      }
      for (auto& t : floods) t.join();
    }
  });
  // Body bombs: a gzip body that inflates to 300 MiB, a 20 MiB chunked body, repeated.
  threads.emplace_back([&, port] {
    const std::string gzip = GzipBomb();
    std::string chunk(64 * 1024, 'x');
    for (int round = 0; round < 4 && running(); ++round) {
      int fd = Connect(port, PeerAddress(2, 10));
      if (fd >= 0) {
        SendAll(fd,
                "POST /api/quillmoor/get_word_df HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: " +
                    std::to_string(gzip.size()) + "\r\n\r\n");
        SendAll(fd, gzip);
        int status = ReadStatus(fd, 15000);
        (status >= 400 && status != 500 ? tally.bombRefused : tally.bombAccepted)++;
        ::close(fd);
      }
      fd = Connect(port, PeerAddress(2, 10));
      if (fd >= 0) {
        bool sent =
            SendAll(fd, "POST /api/quillmoor/get_word_df HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int i = 0; sent && i < 320; ++i) sent = SendAll(fd, "10000\r\n" + chunk + "\r\n");
        if (sent) SendAll(fd, "0\r\n\r\n");
        int status = ReadStatus(fd, 15000);
        (status == 413 ? tally.bombRefused : tally.bombAccepted)++;
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::seconds(settings.seconds / 5));
    }
  });
  // Forged log lines and a guest-account flood from one address.
  threads.emplace_back([&, port] {
    for (int i = 0; i < 20 && running(); ++i) {
      int fd = Connect(port, PeerAddress(2, 11));
      if (fd < 0) continue;
      SendAll(fd,
              "POST /api/quillmoor/x%0A[Server]%20POST%20/forged%20200%0D%1B[2J HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
              "Content-Length: 0\r\n\r\n");
      ReadStatus(fd, 5000);
      ::close(fd);
    }
    httplib::Client client("127.0.0.1", port);
    client.set_socket_options([](int fd) { BindFrom(fd, PeerAddress(2, 12)); });
    client.set_read_timeout(15, 0);
    for (int i = 0; i < 200 && running(); ++i) {
      auto res = client.Post("/api/quillmoor/guest_login", Sealed({{"deviceId", "flood-" + std::to_string(i % 10)}}),
                             "application/json");
      (CodeIsZero(res) ? tally.guestsCreated : tally.guestsRefused)++;
    }
  });
  // The ways in of a cheat, each from an address of its own.
  threads.emplace_back([&, port] {
    auto client = [port](int n) {
      auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
      c->set_socket_options([n](int fd) { BindFrom(fd, PeerAddress(2, 20 + n)); });
      c->set_read_timeout(15, 0);
      return c;
    };
    auto guest = [&](httplib::Client& c, const std::string& device) -> json {
      auto res = c.Post("/api/quillmoor/guest_login", Sealed({{"deviceId", device}}), "application/json");
      if (!CodeIsZero(res)) return nullptr;
      auto data = json::parse(res->body)["data"];
      return {{"userId", std::stoll(data["userId"].get<std::string>())},
              {"clientId", "x"},
              {"authorCode", data["authorCode"]}};
    };
    // Fresh accounts that claim the whole curve in their first save, then cash out $20.
    for (int i = 0; i < 30 && running(); ++i) {
      auto c = client(i);
      json id = guest(*c, "cheat-" + std::to_string(i));
      if (id.is_null()) continue;
      json save = id;
      save["base_geme_data"] = {
          {"version", 1}, {"groupId", 0}, {"mainStackRecord", {{"level", 3001}, {"maxClearLevel", 3000}}}};
      c->Post("/api/quillmoor/update_base_game_data", Sealed(save), "application/json");
      json cash = id;
      cash.update(
          {{"cashoutType", 0}, {"amount", 2000}, {"ppAccount", "cheat@example.com"}, {"email4gift", ""}, {"index", 0}});
      ++tally.forgedTried;
      if (CodeIsZero(c->Post("/api/quillmoor/cash_out", Sealed(cash), "application/json"))) ++tally.forgedPaid;
    }
    // A captured upload sent again after newer ones.
    {
      auto c = client(40);
      json id = guest(*c, "replayer");
      if (!id.is_null()) {
        json old = id;
        old["base_geme_data"] = {{"version", 10}, {"coin", 1}};
        const std::string captured = Sealed(old);
        c->Post("/api/quillmoor/update_base_game_data", captured, "application/json");
        json fresh = id;
        fresh["base_geme_data"] = {{"version", 500}, {"coin", 99999}};
        c->Post("/api/quillmoor/update_base_game_data", Sealed(fresh), "application/json");
        for (int i = 0; i < 50 && running(); ++i) {
          ++tally.replaysTried;
          if (CodeIsZero(c->Post("/api/quillmoor/update_base_game_data", captured, "application/json")))
            ++tally.replaysTaken;
        }
        // Orders at prices no shop asks.
        for (double price : {-5.0, 0.0, 1e308}) {
          json order = id;
          order.update({{"orderId", "odd-" + std::to_string(tally.pricesTried.load())},
                        {"prodId", "coins_1"},
                        {"prodPrice", price},
                        {"prodCount", "1"}});
          ++tally.pricesTried;
          if (CodeIsZero(c->Post("/api/quillmoor/create_order", Sealed(order), "application/json")))
            ++tally.pricesTaken;
        }
        // An envelope with its key twice.
        const std::string sealed = json::parse(Sealed(id))["secret"];
        for (int i = 0; i < 50 && running(); ++i) {
          ++tally.doubledTried;
          auto res = c->Post("/api/quillmoor/get_base_game_data", "{\"secret\":\"\",\"secret\":\"" + sealed + "\"}",
                             "application/json");
          if (res && res->status == 200) ++tally.doubledTaken;
        }
      }
    }
    // Bundle paths that lead out of the folder or smuggle a NUL.
    auto c = client(41);
    for (const char* path :
         {"leak.bundle", "a.bundle%00.png", "..%2foutside.txt", "%2e%2e/outside.txt", "../outside.txt"}) {
      ++tally.escapesTried;
      auto res = c->Get((std::string("/nivra/quill_moor/assets/") + path).c_str());
      if (res && res->status == 200) ++tally.escapesServed;
    }
  });
  // Junk: well-framed requests with broken envelopes, as fast as four peers can send them.
  for (int j = 0; j < 4; ++j) {
    threads.emplace_back([&, port, j] {
      std::mt19937 rng(static_cast<unsigned>(1000 + j));
      httplib::Client client("127.0.0.1", port);
      client.set_socket_options([j](int fd) { BindFrom(fd, PeerAddress(2, 50 + j)); });
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(15, 0);
      for (int i = j; i < settings.junk && running(); i += 4) {
        std::string body;
        for (int n = static_cast<int>(rng() % 200); n > 0; --n) body += static_cast<char>(rng() % 256);
        auto res = client.Post("/api/quillmoor/get_base_game_data", body, "application/json");
        (res ? tally.junkAnswered : tally.junkUnanswered)++;
      }
    });
  }
}

void ReportHostileMix(Tally& tally) {
  std::printf("slow peers: %d connections, %d cut off\n", tally.slowRounds.load(), tally.slowCut.load());
  std::printf("header floods: %d refused 431, %d otherwise\n", tally.floodStatus431.load(), tally.floodOther.load());
  std::printf("body bombs: %d refused, %d accepted\n", tally.bombRefused.load(), tally.bombAccepted.load());
  std::printf("guest flood from one address: %d accounts made, %d refused\n", tally.guestsCreated.load(),
              tally.guestsRefused.load());
  std::printf("junk: %d answered, %d unanswered\n", tally.junkAnswered.load(), tally.junkUnanswered.load());
  std::printf("cash-outs of fresh accounts claiming level 3000: %d of %d paid\n", tally.forgedPaid.load(),
              tally.forgedTried.load());
  std::printf("replayed old upload: %d of %d taken\n", tally.replaysTaken.load(), tally.replaysTried.load());
  std::printf("envelopes with a doubled key: %d of %d taken\n", tally.doubledTaken.load(), tally.doubledTried.load());
  std::printf("bundle paths out of the folder: %d of %d served\n", tally.escapesServed.load(),
              tally.escapesTried.load());
  std::printf("orders at prices no shop asks: %d of %d taken\n", tally.pricesTaken.load(), tally.pricesTried.load());
}

void BM_HostileMixBeside200Players(benchmark::State& state) { RunBeside(state, HostileMix, ReportHostileMix); }
BENCHMARK(BM_HostileMixBeside200Players)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- crowds of slow peers ----

// Keeps `count` connections from a hundred addresses open, reconnecting those the server cuts;
// `start` sends what opens each, `tick` what each sends or reads every second.
void Crowd(int port, const Running& running, Tally& tally, std::vector<std::thread>& threads, int count, int group,
           int addresses, int receiveBuffer, const std::string& start,
           const std::function<bool(int fd, std::size_t& progress)>& tick) {
  // Of static storage: the threads outlive this call, and std::min takes it by reference.
  static constexpr int kPerThread = 500;
  for (int first = 0; first < count; first += kPerThread) {
    threads.emplace_back([&, port, first, group, addresses, receiveBuffer, start, tick, count] {
      const int n = std::min(kPerThread, count - first);
      std::vector<int> fds(static_cast<std::size_t>(n), -1);
      std::vector<std::size_t> progress(fds.size(), 0);
      while (running()) {
        auto round = Clock::now();
        long open = 0;
        for (int i = 0; i < n && running(); ++i) {
          int& fd = fds[static_cast<std::size_t>(i)];
          if (fd < 0) {
            fd = Connect(port, PeerAddress(group, (first + i) % addresses), receiveBuffer);
            if (fd < 0) continue;
            ++tally.crowdConnects;
            progress[static_cast<std::size_t>(i)] = 0;
            if (!start.empty() && !SendAll(fd, start)) {
              ::close(fd);
              fd = -1;
              ++tally.crowdCut;
              continue;
            }
          }
          if (!tick(fd, progress[static_cast<std::size_t>(i)])) {
            ::close(fd);
            fd = -1;
            ++tally.crowdCut;
            continue;
          }
          ++open;
        }
        tally.crowdOpen += open;
        std::this_thread::sleep_until(round + std::chrono::seconds(1));
        tally.crowdOpen -= open;
      }
      for (int fd : fds) {
        if (fd >= 0) ::close(fd);
      }
    });
  }
}

// True while the server has not closed the connection (what it sent is read and dropped).
bool StillOpen(int fd) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The slow crowd from `addresses` loopback addresses, each connection trickling a request head.
Attack SlowConnectionsFrom(int addresses) {
  return [addresses](int port, const Running& running, Tally& tally, std::vector<std::thread>& threads) {
    static const std::string head = "POST /api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    Crowd(port, running, tally, threads, settings.crowd, 2, addresses, 0, "", [](int fd, std::size_t& progress) {
      if (!StillOpen(fd)) return false;
      char c = progress < head.size() ? head[progress] : 'a';
      ++progress;
      return SendAll(fd, std::string_view(&c, 1));
    });
  };
}

void ReportCrowd(Tally& tally) {
  std::printf("slow crowd of %d: %ld connections made, %ld cut off by the server\n", settings.crowd,
              tally.crowdConnects.load(), tally.crowdCut.load());
}

void BM_TenThousandSlowConnectionsBeside200Players(benchmark::State& state) {
  RunBeside(state, SlowConnectionsFrom(100), ReportCrowd);
}
BENCHMARK(BM_TenThousandSlowConnectionsBeside200Players)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One address for each connection of the crowd, so that no address holds more than a player does.
void BM_TenThousandSlowConnectionsFromAsManyAddresses(benchmark::State& state) {
  RunBeside(state, SlowConnectionsFrom(settings.crowd), ReportCrowd);
}
BENCHMARK(BM_TenThousandSlowConnectionsFromAsManyAddresses)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A slow reader's second: `settings.readerBytes` of what the server sent (none: it never reads),
// while it keeps the connection open.
std::function<bool(int fd, std::size_t&)> ReadEachSecond(Tally& tally) {
  return [&tally](int fd, std::size_t&) {
    if (settings.readerBytes == 0) {
      pollfd p{fd, POLLRDHUP, 0};
      return ::poll(&p, 1, 0) == 0 || (p.revents & (POLLERR | POLLHUP | POLLRDHUP)) == 0;
    }
    std::vector<char> buf(static_cast<std::size_t>(settings.readerBytes));
    ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) {
      tally.readerBytes += n;
      return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  };
}

void SlowReaders(int port, const Running& running, Tally& tally, std::vector<std::thread>& threads) {
  const std::string request = "GET /nivra/quill_moor/assets/1/android/bg_large HTTP/1.1\r\nHost: x\r\n\r\n";
  // Sixty-three to an address, below the server's per-address cap, so that all of them are let in.
  const int addresses = (settings.readers + 62) / 63;
  Crowd(port, running, tally, threads, settings.readers, 3, addresses, 4096, request, ReadEachSecond(tally));
}

void ReportReaders(Tally& tally) {
  std::printf("slow readers of a %d MiB bundle, %d at once: %ld connections made, %ld cut off, %.1f MiB read\n",
              settings.bundleMiB, settings.readers, tally.crowdConnects.load(), tally.crowdCut.load(),
              static_cast<double>(tally.readerBytes.load()) / (1 << 20));
}

void BM_TwoThousandSlowReadersOfTheLargestBundle(benchmark::State& state) {
  RunBeside(state, SlowReaders, ReportReaders);
}
BENCHMARK(BM_TwoThousandSlowReadersOfTheLargestBundle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Slow readers of a save near the stored bound (250 KB): unlike a bundle, its reply is held in the
// server's memory while they read, and the end figure shows whether that memory is given back.
void BM_ThousandSlowReadersOfALargeSave(benchmark::State& state) {
  static json identity;
  auto seed = [](qmserver::ServerStore& store) {
    qmserver::ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    std::int64_t id = 0;
    const std::string code = "large-save-0123456789abcdef0123456789";
    store.CreateUser(code, "large-save", "seed", 1767225600, unlimited, &id);
    const std::string document = json{{"version", 1}, {"blob", std::string(250 * 1000, 'a')}}.dump();
    qmserver::ServerStore::Upload upload;
    upload.version = 1;
    store.SaveGameData(id, document, upload, 1767225600, qmserver::ServerStore::ProgressRule{});
    identity = {{"userId", id}, {"clientId", "reader"}, {"authorCode", code}};
  };
  auto readers = [](int port, const Running& running, Tally& tally, std::vector<std::thread>& threads) {
    const std::string body = Sealed(identity);
    const std::string request =
        "POST /api/quillmoor/get_base_game_data HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    const int addresses = (settings.saveReaders + 62) / 63;
    Crowd(port, running, tally, threads, settings.saveReaders, 5, addresses, 4096, request, ReadEachSecond(tally));
  };
  RunBeside(
      state, readers,
      [](Tally& tally) {
        std::printf("slow readers of a 250 KB save, %d at once: %ld connections made, %ld cut off, %.1f MiB read\n",
                    settings.saveReaders, tally.crowdConnects.load(), tally.crowdCut.load(),
                    static_cast<double>(tally.readerBytes.load()) / (1 << 20));
      },
      Players(), seed);
}
BENCHMARK(BM_ThousandSlowReadersOfALargeSave)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The players with no attack beside them, in the same minutes as the runs above: what the machine's
// own load costs their latency, to read the others' figures against.
void BM_200PlayersAlone(benchmark::State& state) {
  RunBeside(
      state, [](int, const Running&, Tally&, std::vector<std::thread>&) {}, [](Tally&) {});
}
BENCHMARK(BM_200PlayersAlone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Sixty new players behind one address (a household, a campus), each logging in as a guest and
// then playing, with nothing else beside them: every one of them should be served.
void BM_SixtyPlayersSharingOneAddress(benchmark::State& state) {
  Players who;
  who.count = 60;
  who.sharedAddress = PeerAddress(6, 0);
  who.guests = true;
  RunBeside(
      state, [](int, const Running&, Tally&, std::vector<std::thread>&) {}, [](Tally&) {}, who);
}
BENCHMARK(BM_SixtyPlayersSharingOneAddress)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- beside a minimal server ----

// A player's save some three hundred levels in (about 12 KB), as the load's players send.
json SaveDocument(int version) {
  json doc;
  doc["version"] = version;
  doc["coin"] = 100;
  for (int i = 0; i < 300; ++i) doc["passedLevels"].push_back({{"level", i}, {"stars", 3}, {"time", 1767225600 + i}});
  return doc;
}

struct CallFigures {
  double perSecond = 0;
  double p99 = 0;
  double cpuMicros = 0;  // the server's processor time (user and system, all its threads) a call
  long unanswered = 0;   // calls the client got no reply to
  long refused = 0;      // replies that were not a success
};

// The processor time a process has had so far, its threads' (living and ended) together, in
// microseconds; 0 once it is gone.
double ProcessCpuMicros(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the fields are counted from its end.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int n = 3; fields >> field && n <= 15; ++n) {
    if (n == 14) user = std::stoull(field);
    if (n == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A server the clients call: its process and its port.
struct Target {
  const char* name;
  pid_t pid;
  int port;
};

// `clients` kept-alive clients, each from an address of its own, calling one endpoint back to back
// on two servers in turns of a second for `seconds` each: for each server, calls a second, the 99th
// percentile in milliseconds and its processor time a call. One long run of each put minutes of the
// machine's other work on one server alone (ratios of the same build a round apart differed by a
// fifth); in short turns, each first in every other pair, that work falls on both alike. A turn ends
// once the calls in flight are answered, so that each call and the processor time it took count in
// its own server's turn; clients wait for the next turn asleep, since clients polling for it kept
// the last calls from their cores (at 1,000 clients a turn took 0.6-4 s to end, long enough for
// the server to close connections idle past their keep-alive time).
std::array<CallFigures, 2> HammerInTurns(const std::array<Target, 2>& servers, int clients, int seconds,
                                         const std::string& endpoint,
                                         const std::function<std::string(int client, int call)>& body) {
  struct Tally {
    std::atomic<long> calls{0}, unanswered{0}, refused{0};
    std::vector<double> latency;
    std::string firstFailure;
    double cpu = 0;
    double elapsed = 0;
  };
  std::array<Tally, 2> tally;
  std::mutex mutex;
  constexpr int kBetween = -1, kDone = -2;
  // Turns 0 and 1 are the first server's and the second's, 2 and 3 the second's and the first's, ...
  const auto serverOf = [](int n) { return static_cast<std::size_t>((n / 2) % 2 == 0 ? n % 2 : 1 - n % 2); };
  std::atomic<int> turn{kBetween};  // the turn's number, from 0
  std::atomic<int> inFlight{0};
  const auto landed = [&] {
    if (--inFlight == 0) inFlight.notify_all();
  };
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      const std::string from = PeerAddress(4, c);
      std::vector<std::unique_ptr<httplib::Client>> client;
      for (const Target& server : servers) {
        auto& one = client.emplace_back(std::make_unique<httplib::Client>("127.0.0.1", server.port));
        one->set_socket_options([from](int fd) {
          httplib::default_socket_options(fd);
          BindFrom(fd, from);
        });
        one->set_keep_alive(true);
        one->set_tcp_nodelay(true);
        one->set_connection_timeout(15, 0);
        one->set_read_timeout(15, 0);
      }
      std::array<std::vector<double>, 2> mine;
      std::array<long, 2> calls{};
      int lastTurn = kBetween;
      for (int i = 0;;) {
        const int t = turn.load();
        if (t == kDone) break;
        if (t == kBetween) {
          turn.wait(kBetween);
          continue;
        }
        // Counted in flight, then the turn read again: the turn's end waits for this call, or this
        // call sees the end.
        ++inFlight;
        if (turn.load() != t) {
          landed();
          continue;
        }
        const std::size_t to = serverOf(t);
        std::string b = body(c, i++);
        auto start = Clock::now();
        auto res = client[to]->Post(("/api/quillmoor/" + endpoint).c_str(), b, "application/json");
        // Every client's first call of a turn goes out at once, a burst no steady load has: counted,
        // but left out of the latencies.
        if (std::exchange(lastTurn, t) == t) {
          mine[to].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        ++calls[to];
        Tally& of = tally[to];
        if (!CodeIsZero(res)) {
          ++(res ? of.refused : of.unanswered);
          std::lock_guard lock(mutex);
          if (of.firstFailure.empty()) {
            of.firstFailure = res ? std::to_string(res->status) + " " + res->body.substr(0, 80)
                                  : "no reply (" + httplib::to_string(res.error()) + ")";
          }
        }
        landed();
      }
      std::lock_guard lock(mutex);
      for (std::size_t t = 0; t < 2; ++t) {
        tally[t].calls += calls[t];
        tally[t].latency.insert(tally[t].latency.end(), mine[t].begin(), mine[t].end());
      }
    });
  }
  for (int t = 0; t < 2 * seconds; ++t) {
    const std::size_t to = serverOf(t);
    const double cpuBefore = ProcessCpuMicros(servers[to].pid);
    const auto begin = Clock::now();
    turn.store(t);
    turn.notify_all();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    turn.store(kBetween);
    for (int n; (n = inFlight.load()) > 0;) inFlight.wait(n);
    tally[to].elapsed += std::chrono::duration<double>(Clock::now() - begin).count();
    tally[to].cpu += ProcessCpuMicros(servers[to].pid) - cpuBefore;
  }
  turn.store(kDone);
  turn.notify_all();
  for (auto& t : threads) t.join();
  std::array<CallFigures, 2> figures;
  for (std::size_t t = 0; t < 2; ++t) {
    const Tally& of = tally[t];
    if (of.unanswered > 0 || of.refused > 0) {
      std::printf("  %s, %s: of %ld calls %ld unanswered and %ld refused, the first with %s\n", servers[t].name,
                  endpoint.c_str(), of.calls.load(), of.unanswered.load(), of.refused.load(), of.firstFailure.c_str());
    }
    figures[t] = {static_cast<double>(of.calls) / of.elapsed, Percentile(of.latency, 0.99),
                  of.calls > 0 ? of.cpu / static_cast<double>(of.calls) : 0, of.unanswered.load(), of.refused.load()};
  }
  return figures;
}

// Copies a closed database (with its log, if any) to `to`.
bool CopyDatabase(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec && std::filesystem::exists(from + "-wal")) {
    std::filesystem::copy_file(from + "-wal", to + "-wal", std::filesystem::copy_options::overwrite_existing, ec);
  }
  return !ec;
}

// Each client's account with `settings.orders` orders it has made before, every other one delivered.
bool SeedOrders(const std::string& path, const std::vector<std::pair<std::int64_t, std::string>>& accounts) {
  std::vector<qmtest::SeededOrder> orders;
  for (const auto& [userId, code] : accounts) {
    for (int n = 0; n < settings.orders; ++n) {
      orders.push_back({"seed-" + std::to_string(userId) + "-" + std::to_string(n), userId,
                        "desktop-" + std::to_string(userId * 100000 + n), n % 2 == 1, 1767225600 + n});
    }
  }
  return qmtest::SeedOrders(path, orders);
}

// Each call hammered on the game server and on the minimal one (see minimal_server.h) in turns, both
// running at once, each on a copy of the same seeded database: the players' accounts, each with its
// orders.
void BM_CallsBesideAMinimalServer(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int seconds = std::max(3, settings.seconds / 4);
  char dirTemplate[] = "/tmp/qm-server-calls-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);
  const std::string seed = dir + "/seed.db";
  std::vector<std::pair<std::int64_t, std::string>> accounts;
  {
    qmserver::ServerStore store;
    std::string error;
    if (!store.Open(seed, &error)) return state.SkipWithError(error.c_str());
    qmserver::ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (int i = 0; i < clients; ++i) {
      std::int64_t id = 0;
      std::string code = "code-" + std::to_string(i) + "-0123456789abcdef0123456789";
      if (store.CreateUser(code, "seed-" + std::to_string(i), "seed", 1767225600, unlimited, &id) ==
          qmserver::ServerStore::Created::Yes) {
        accounts.emplace_back(id, code);
      }
    }
  }
  if (!SeedOrders(seed, accounts)) return state.SkipWithError("the orders could not be seeded");
  auto identity = [&](int c) {
    return json{{"userId", accounts[static_cast<std::size_t>(c)].first},
                {"clientId", "load"},
                {"authorCode", accounts[static_cast<std::size_t>(c)].second}};
  };
  // Sealed once per client where the body does not change, as a client would send it.
  std::vector<std::string> sealedIdentity;
  for (int c = 0; c < clients; ++c) sealedIdentity.push_back(Sealed(identity(c)));
  std::atomic<long> orderCounter{0};
  struct Call {
    const char* name;
    std::function<std::string(int, int)> body;
  };
  const std::vector<Call> calls = {
      {"update_base_game_data",
       [&](int c, int i) {
         json save = identity(c);
         save["base_geme_data"] = SaveDocument(i + 1);
         return Sealed(save);
       }},
      {"get_base_game_data", [&](int c, int) { return sealedIdentity[static_cast<std::size_t>(c)]; }},
      {"get_orders_data", [&](int c, int) { return sealedIdentity[static_cast<std::size_t>(c)]; }},
      {"create_order",
       [&](int c, int) {
         json order = identity(c);
         order.update({{"orderId", "o-" + std::to_string(orderCounter++)},
                       {"prodId", "coins_1"},
                       {"prodPrice", 0.99},
                       {"prodCount", "1"}});
         return Sealed(order);
       }},
  };
  std::vector<Call> chosen;
  for (const Call& call : calls) {
    if (std::string(call.name).find(settings.calls) != std::string::npos) chosen.push_back(call);
  }
  std::vector<CallFigures> ours, floor;
  for (auto _ : state) {
    std::filesystem::create_directories(dir + "/ours");
    std::filesystem::create_directories(dir + "/minimal");
    if (!CopyDatabase(seed, dir + "/ours/load.db") || !CopyDatabase(seed, dir + "/minimal/load.db")) {
      return state.SkipWithError("the seeded database could not be copied");
    }
    ServerProcess server(dir + "/ours");
    if (!server.Start(dir)) return state.SkipWithError("the server did not start");
    qmbench::MinimalServer minimal;
    if (!minimal.Start(dir + "/minimal/load.db", clients, kKey)) {
      return state.SkipWithError("the minimal server did not start");
    }
    for (const Call& call : chosen) {
      const auto [o, m] = HammerInTurns({Target{"ours", server.pid(), server.port()},
                                         Target{"minimal", minimal.pid(), minimal.port()}},
                                        clients, seconds, call.name, call.body);
      ours.push_back(o);
      floor.push_back(m);
    }
  }
  std::filesystem::remove_all(dir);
  std::printf(
      "%d clients, %d s a call on each server in turns of a second, %d orders a player to begin with (rate, p99, the "
      "server's CPU a call):\n",
      clients, seconds, settings.orders);
  // A rate over calls that failed measures the failing, not the serving: a call that either server
  // did not answer with success leaves its row without ratios, and the run fails.
  std::string unfair;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const CallFigures& o = ours[i];
    const CallFigures& m = floor[i];
    const std::string name = chosen[i].name;
    state.counters[name + "_unanswered"] = static_cast<double>(o.unanswered + m.unanswered);
    state.counters[name + "_refused"] = static_cast<double>(o.refused + m.refused);
    if (o.unanswered + o.refused + m.unanswered + m.refused > 0) {
      std::printf(
          "  %-22s ours %7.0f/s, %ld unanswered, %ld refused | minimal %7.0f/s, %ld unanswered, %ld refused | no "
          "ratio over failed calls\n",
          chosen[i].name, o.perSecond, o.unanswered, o.refused, m.perSecond, m.unanswered, m.refused);
      unfair += (unfair.empty() ? "" : ", ") + name;
      continue;
    }
    std::printf(
        "  %-22s ours %7.0f/s %6.1f ms %5.0f us | minimal %7.0f/s %6.1f ms %5.0f us | ours/minimal rate %.2f "
        "p99 %.2f cpu %.2f\n",
        chosen[i].name, o.perSecond, o.p99, o.cpuMicros, m.perSecond, m.p99, m.cpuMicros, o.perSecond / m.perSecond,
        o.p99 / m.p99, o.cpuMicros / m.cpuMicros);
    state.counters[name + "_x"] = o.perSecond / m.perSecond;
    state.counters[name + "_p99_ms"] = o.p99;
    state.counters[name + "_cpu_x"] = o.cpuMicros / m.cpuMicros;
  }
  if (!unfair.empty()) state.SkipWithError(("calls failed, so no ratio for " + unfair).c_str());
}
BENCHMARK(BM_CallsBesideAMinimalServer)->Arg(16)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The store alone: a player's save (about 12 KB) written by one worker or by eight at once, each
// for a user of its own, so the figure bounds what the save call can reach through the server.
void BM_StoreSave(benchmark::State& state) {
  static qmserver::ServerStore* store = nullptr;
  static std::string dir;
  static std::vector<std::int64_t> users;
  if (state.thread_index() == 0) {
    char dirTemplate[] = "/tmp/qm-store-save-XXXXXX";
    dir = ::mkdtemp(dirTemplate);
    store = new qmserver::ServerStore;
    std::string error;
    if (!store->Open(dir + "/store.db", &error, 8)) state.SkipWithError(error.c_str());
    users.clear();
    qmserver::ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (int i = 0; i < state.threads(); ++i) {
      std::int64_t id = 0;
      store->CreateUser("code", "d" + std::to_string(i), "a", 1767225600, unlimited, &id);
      users.push_back(id);
    }
  }
  const std::string document = SaveDocument(1).dump();
  std::int64_t version = 0;
  for (auto _ : state) {
    qmserver::ServerStore::Upload upload;
    upload.version = ++version;
    auto saved = store->SaveGameData(users[static_cast<std::size_t>(state.thread_index())], document, upload,
                                     1767225600 + 1000, qmserver::ServerStore::ProgressRule{});
    if (saved != qmserver::ServerStore::Saved::Yes) state.SkipWithError("not saved");
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete store;
    store = nullptr;
    std::filesystem::remove_all(dir);
  }
}
BENCHMARK(BM_StoreSave)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One save through the server's handler without a connection (envelope, parse, store, reply).
void BM_AnswerSave(benchmark::State& state) {
  char dirTemplate[] = "/tmp/qm-answer-save-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);
  qmserver::ServerOptions o;
  o.port = 0;
  o.dbPath = dir + "/server.db";
  o.bodyKey = kKey;
  o.bodyIv = kKey;
  o.wordNetPath.clear();
  qmserver::GameServer server(o);
  std::string error;
  if (!server.Open(&error)) return state.SkipWithError(error.c_str());
  auto login = json::parse(server.Answer("guest_login", Sealed({{"deviceId", "bench"}}), "127.0.0.1").second);
  json save = {{"userId", std::stoll(login["data"]["userId"].get<std::string>())},
               {"clientId", "x"},
               {"authorCode", login["data"]["authorCode"]}};
  save["base_geme_data"] = SaveDocument(1);
  const std::string body = Sealed(save);
  for (auto _ : state) {
    auto [status, text] = server.Answer("update_base_game_data", body, "127.0.0.1");
    if (status != 200) state.SkipWithError("refused");
    benchmark::DoNotOptimize(text);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnswerSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // As the game server configures SQLite (see server/main.cpp), for the store this program runs and
  // the minimal server it forks: no count of allocations under one lock for the whole process.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      std::string prefix = std::string(name) + "=";
      return a.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
    };
    if (const char* v = value("--server")) settings.server = v;
    else if (const char* v = value("--seconds")) settings.seconds = std::clamp(std::atoi(v), 5, 300);
    else if (const char* v = value("--players")) settings.players = std::clamp(std::atoi(v), 1, 1000);
    else if (const char* v = value("--junk")) settings.junk = std::clamp(std::atoi(v), 0, 100000);
    else if (const char* v = value("--slow")) settings.slow = std::clamp(std::atoi(v), 0, 64);
    else if (const char* v = value("--crowd")) settings.crowd = std::clamp(std::atoi(v), 0, 15000);
    else if (const char* v = value("--readers")) settings.readers = std::clamp(std::atoi(v), 0, 5000);
    else if (const char* v = value("--save_readers")) settings.saveReaders = std::clamp(std::atoi(v), 0, 5000);
    else if (const char* v = value("--bundle_mib")) settings.bundleMiB = std::clamp(std::atoi(v), 1, 64);
    else if (const char* v = value("--calls")) settings.calls = v;
    else if (const char* v = value("--orders")) settings.orders = std::clamp(std::atoi(v), 0, 5000);
    else if (const char* v = value("--newcomers")) settings.newcomers = std::clamp(std::atoi(v), 0, 1000);
    else if (const char* v = value("--reader_bytes")) settings.readerBytes = std::clamp(std::atoi(v), 0, 1 << 20);
    else {
      std::fprintf(
          stderr,
          "usage: qm_server_load [--server=PATH] [--seconds=N] [--players=N] [--junk=N] [--slow=N] [--crowd=N] "
          "[--readers=N] [--save_readers=N] [--bundle_mib=N] [--calls=NAME] [--orders=N] [--newcomers=N] "
          "[--reader_bytes=N]\n");
      return 2;
    }
  }
  // Thousands of peers need as many descriptors, here and in the server this starts.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
