// qm_server_load: the game server program under a hostile mix beside well-behaved players, on
// loopback only, bounded in count and time. Not part of the test run; run it by hand:
//   qm_server_load [--server=PATH] [--seconds=N] [--players=N] [--junk=N] [--slow=N]
// It starts the server as a child process (so its memory is its own), seeds the players' accounts,
// then runs for the given time: players that keep their connections alive and call the game's
// endpoints with pauses between calls, beside slow peers, header floods, compressed and chunked
// bombs, forged log lines, a guest-account flood and junk requests. It reports the players'
// replies and latency percentiles, what the hostile peers got, and the server's memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/body_cipher.h"
#include "server/server_store.h"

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
} settings;

std::string Sealed(const json& body) {
  return json{{"secret", *Nivra::BodyCipher::EncryptToBase64(body.dump(), kKey, kKey)}}.dump();
}

// ---- the server as a child process ----

class ServerProcess {
 public:
  ServerProcess(const std::string& dir) : dir_(dir) {}
  ~ServerProcess() { Stop(); }

  bool Start() {
    std::string db = dir_ + "/load.db";
    std::string log = dir_ + "/server.log";
    log_ = log;
    pid_ = ::fork();
    if (pid_ == 0) {
      FILE* out = std::freopen(log.c_str(), "w", stderr);
      (void)out;
      ::execl(settings.server.c_str(), "qm-server", "--port", "0", "--db", db.c_str(), "--settings",
              QM_SOURCE_DIR "/content/deploy_settings.json", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string marker = "listening on http://127.0.0.1:";
    for (int i = 0; i < 500 && port_ == 0; ++i) {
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
  const std::string& logPath() const { return log_; }

 private:
  std::string dir_;
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// ---- raw peers ----

int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

struct Tally {
  std::mutex mutex;
  std::vector<double> latencyMs;
  std::atomic<int> ok{0}, failed{0}, unanswered{0};
  std::atomic<int> slowCut{0}, slowRounds{0};
  std::atomic<int> floodStatus431{0}, floodOther{0};
  std::atomic<int> bombRefused{0}, bombAccepted{0};
  std::atomic<int> guestsCreated{0}, guestsRefused{0};
  std::atomic<int> junkAnswered{0}, junkUnanswered{0};
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_HostileMixBeside200Players(benchmark::State& state) {
  char dirTemplate[] = "/tmp/qm-server-load-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);
  // The players' accounts exist before the run, as they would on a live server.
  std::vector<std::pair<std::int64_t, std::string>> accounts;
  {
    qmserver::ServerStore store;
    std::string error;
    if (!store.Open(dir + "/load.db", &error)) return state.SkipWithError(error.c_str());
    qmserver::ServerStore::GuestLimits unlimited{1 << 30, 1, 1 << 30, 1};
    for (int i = 0; i < settings.players; ++i) {
      std::int64_t id = 0;
      std::string code = "code-" + std::to_string(i) + "-0123456789abcdef0123456789";
      if (store.CreateUser(code, "seed-" + std::to_string(i), "seed", 1767225600, unlimited, &id) ==
          qmserver::ServerStore::Created::Yes) {
        accounts.emplace_back(id, code);
      }
    }
  }
  ServerProcess server(dir);
  if (!server.Start()) return state.SkipWithError("the server did not start");
  const int port = server.port();
  const auto end = Clock::now() + std::chrono::seconds(settings.seconds);
  auto running = [&] { return Clock::now() < end; };
  Tally tally;
  double rssStart = server.ResidentMiB(), rssPeak = rssStart;

  for (auto _ : state) {
    std::vector<std::thread> threads;
    // Players: a kept-alive connection each, a call every 100-400 ms.
    for (std::size_t p = 0; p < accounts.size(); ++p) {
      threads.emplace_back([&, p] {
        std::mt19937 rng(static_cast<unsigned>(p));
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(15, 0);
        client.set_connection_timeout(15, 0);
        json identity = {{"userId", accounts[p].first}, {"clientId", "load"}, {"authorCode", accounts[p].second}};
        json save = identity;
        auto& doc = save["base_geme_data"];
        doc["coin"] = 100;
        for (int i = 0; i < 300; ++i) doc["passedLevels"].push_back({{"level", i}, {"stars", 3}, {"time", 1767225600 + i}});
        std::vector<double> mine;
        while (running()) {
          int pick = static_cast<int>(rng() % 4);
          const char* endpoint = pick == 0 ? "update_base_game_data" : pick == 1 ? "get_current_time" : "get_base_game_data";
          std::string body = pick == 0 ? Sealed(save) : pick == 1 ? std::string("{\"secret\":\"\"}") : Sealed(identity);
          auto start = Clock::now();
          auto res = client.Post((std::string("/api/quillmoor/") + endpoint).c_str(), body, "application/json");
          double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          if (!res) {
            ++tally.unanswered;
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
    // Slow peers (eight by default): a byte of a request head every 500 ms, reconnecting when cut off.
    for (int s = 0; s < settings.slow; ++s) {
      threads.emplace_back([&] {
        const std::string head = "POST /api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        while (running()) {
          int fd = Connect(port);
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
    threads.emplace_back([&] {
      std::string block;
      for (int i = 0; i < 1000; ++i) block += "X-Flood-" + std::to_string(i) + ": 0123456789abcdef\r\n";
      for (int wave = 0; wave < 2 && running(); ++wave) {
        std::this_thread::sleep_for(std::chrono::seconds(settings.seconds / 4));
        std::vector<std::thread> floods;
        for (int f = 0; f < 8; ++f) {
          floods.emplace_back([&] {
            int fd = Connect(port);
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
    threads.emplace_back([&] {
      const std::string gzip = GzipBomb();
      std::string chunk(64 * 1024, 'x');
      for (int round = 0; round < 4 && running(); ++round) {
        int fd = Connect(port);
        if (fd >= 0) {
          SendAll(fd, "POST /api/quillmoor/get_word_df HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: " +
                          std::to_string(gzip.size()) + "\r\n\r\n");
          SendAll(fd, gzip);
          int status = ReadStatus(fd, 15000);
          (status >= 400 && status != 500 ? tally.bombRefused : tally.bombAccepted)++;
          ::close(fd);
        }
        fd = Connect(port);
        if (fd >= 0) {
          bool sent = SendAll(fd, "POST /api/quillmoor/get_word_df HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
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
    threads.emplace_back([&] {
      for (int i = 0; i < 20 && running(); ++i) {
        int fd = Connect(port);
        if (fd < 0) continue;
        SendAll(fd, "POST /api/quillmoor/x%0A[Server]%20POST%20/forged%20200%0D%1B[2J HTTP/1.1\r\nConnection: close\r\n"
                    "Content-Length: 0\r\n\r\n");
        ReadStatus(fd, 5000);
        ::close(fd);
      }
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(15, 0);
      for (int i = 0; i < 200 && running(); ++i) {
        auto res = client.Post("/api/quillmoor/guest_login", Sealed({{"deviceId", "flood-" + std::to_string(i % 10)}}),
                               "application/json");
        bool made = res && res->status == 200 && json::parse(res->body, nullptr, false).value("code", -1) == 0;
        (made ? tally.guestsCreated : tally.guestsRefused)++;
      }
    });
    // Junk: well-framed requests with broken envelopes, as fast as four peers can send them.
    for (int j = 0; j < 4; ++j) {
      threads.emplace_back([&, j] {
        std::mt19937 rng(static_cast<unsigned>(1000 + j));
        httplib::Client client("127.0.0.1", port);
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
    while (running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rssPeak = std::max(rssPeak, server.ResidentMiB());
    }
    for (auto& t : threads) t.join();
  }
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
      if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\r'; }) ||
          line.find('\r') != std::string::npos) {
        ++controlLines;
      }
    }
  }
  std::string dbFile = dir + "/load.db";
  std::ifstream dbIn(dbFile, std::ios::binary | std::ios::ate);
  double dbMiB = dbIn ? static_cast<double>(dbIn.tellg()) / (1 << 20) : 0;
  std::filesystem::remove_all(dir);

  const auto& lat = tally.latencyMs;
  state.counters["player_ok"] = tally.ok.load();
  state.counters["player_failed"] = tally.failed.load();
  state.counters["player_unanswered"] = tally.unanswered.load();
  state.counters["p50_ms"] = Percentile(lat, 0.50);
  state.counters["p90_ms"] = Percentile(lat, 0.90);
  state.counters["p99_ms"] = Percentile(lat, 0.99);
  state.counters["max_ms"] = Percentile(lat, 1.0);
  state.counters["rss_start_MiB"] = rssStart;
  state.counters["rss_peak_MiB"] = rssPeak;
  state.counters["rss_end_MiB"] = rssEnd;
  std::printf("server %s after %d s with %zu players\n", alive ? "alive" : "GONE", settings.seconds, accounts.size());
  std::printf("players: %d ok, %d failed, %d unanswered; latency ms p50 %.1f p90 %.1f p99 %.1f max %.1f\n", tally.ok.load(),
              tally.failed.load(), tally.unanswered.load(), Percentile(lat, 0.5), Percentile(lat, 0.9),
              Percentile(lat, 0.99), Percentile(lat, 1.0));
  std::printf("slow peers: %d connections, %d cut off\n", tally.slowRounds.load(), tally.slowCut.load());
  std::printf("header floods: %d refused 431, %d otherwise\n", tally.floodStatus431.load(), tally.floodOther.load());
  std::printf("body bombs: %d refused, %d accepted\n", tally.bombRefused.load(), tally.bombAccepted.load());
  std::printf("guest flood: %d accounts made, %d refused; database %.1f MiB\n", tally.guestsCreated.load(),
              tally.guestsRefused.load(), dbMiB);
  std::printf("junk: %d answered, %d unanswered\n", tally.junkAnswered.load(), tally.junkUnanswered.load());
  std::printf("log: %d lines, %d forged, %d with control bytes\n", lines, forged, controlLines);
  std::printf("server memory MiB: start %.1f, peak %.1f, end %.1f\n", rssStart, rssPeak, rssEnd);
}
BENCHMARK(BM_HostileMixBeside200Players)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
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
    else {
      std::fprintf(stderr, "usage: qm_server_load [--server=PATH] [--seconds=N] [--players=N] [--junk=N] [--slow=N]\n");
      return 2;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
