// Long runs of the game's auto-play that do not belong in the test suite: each starts the game (a
// Debug build) headless as a child process on a data folder of its own and reads the save the way
// the game does.
//
//   qm-playcheck autoplay GAME [LEVELS]   clears LEVELS levels (50) from an empty data folder, then
//                                         ends the game by SIGTERM: exit 0 and the saved record
//                                         at LEVELS + 1 or beyond
//   qm-playcheck crash GAME [KILLS] [SEED] kills the game by SIGKILL KILLS times (200) at random
//                                         moments of auto-play, on one data folder: the save is
//                                         always readable and no clear older than a second is lost
//   qm-playcheck soak GAME [FRAMES]       FRAMES frames (20000) of auto-play: resident memory
//                                         after the first level against the rest of the run
//   qm-playcheck ledger GAME [KILLS] [SEED] kills the game by SIGKILL KILLS times (300) at random
//                                         moments of auto-play (clears, hints, videos, purchases
//                                         through the desktop store and this build's qm-server,
//                                         started on loopback for the run; every third kill falls
//                                         in a purchase), on one data folder:
//                                         after each kill the save holds everything the game's
//                                         ledger lines called granted before it (0 lost), no level's
//                                         first clear and no order is granted twice (0 doubled), and
//                                         a last run that is not killed delivers every order the
//                                         server holds as paid
//
// Exit 0 when the check holds, 1 when it does not, 2 on bad arguments.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_util_ex.h"
#include "data/puzzle_record.h"
#include "data/statistics.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "runtime/game_runtime.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Logged by the dialog stack as each level-clear screen opens, after the clear is recorded.
constexpr const char* kClearLine = "PushDialog: Main_Stack_Settlement_Dialog";
constexpr const char* kAutoPlayOnLine = "auto-play on";
// Logged by scene routing before it shows the clear screen a kill kept from the player: that screen
// is no new clear.
constexpr const char* kOwedClearLine = "showing the clear screen of level";
constexpr const char* kFramesLine = "headless run ended after ";

// The frame count of the game's last log line on a headless run's end; -1 before it.
long FramesRun(const std::string& line) {
  const std::size_t at = line.find(kFramesLine);
  return at == std::string::npos ? -1 : std::atol(line.c_str() + at + std::char_traits<char>::length(kFramesLine));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct SavedProgress {
  int maxClear = 0;
  int maxLevel = 0;
};

// What the game would read at its next start: nothing when no save exists yet; `readable` false
// when one exists and neither it nor its backup reads.
struct SaveState {
  bool exists = false;
  bool readable = false;
  SavedProgress progress;
};

SaveState ReadSave(const fs::path& dir) {
  const fs::path file = dir / GameRuntime::USER_DATA_FILE_NAME;
  SaveState s;
  std::error_code ec;
  s.exists = fs::exists(file, ec) || fs::exists(FileUtilEx::BackupPath(file), ec);
  if (!s.exists) return s;
  const std::optional<Nivra::Json> json = FileUtilEx::ReadJSON(file, true);
  if (!json) return s;
  UserData data;
  if (!data.FromJSON(&*json)) return s;
  s.readable = true;
  if (const PuzzleRecord* r = data.GetPuzzleRecord(PuzzleType::MainStack)) {
    s.progress = {r->MaxClearLevel(), r->MaxLevel()};
  }
  return s;
}

// The game as a child process with its log on a pipe, read line by line as it comes.
class Game {
 public:
  // `assets` replaces the game's own assets folder when given.
  Game(const std::string& exe, const fs::path& data, long frames, const fs::path& assets = {}) {
    std::vector<std::string> args{exe,           "--headless", "--autoplay",          "--data",
                                  data.string(), "--frames",   std::to_string(frames)};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets.string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a check that is itself stopped takes its game along
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      execv(exe.c_str(), argv.data());
      std::perror("exec");
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    started_ = Clock::now();
  }
  ~Game() {
    if (running()) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (fd_ >= 0) close(fd_);
  }

  bool ok() const { return pid_ > 0; }
  bool running() const { return pid_ > 0 && !status_; }
  pid_t pid() const { return pid_; }

  // Reads what the game has logged, waiting at most `ms`; calls `line` for each whole line with the
  // moment it was read.
  template <class F>
  void Pump(int ms, F line) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
      std::size_t at;
      while ((at = pending_.find('\n')) != std::string::npos) {
        line(pending_.substr(0, at), Clock::now());
        pending_.erase(0, at + 1);
      }
    }
  }
  // The exit status once the child has ended (waitpid's), polled without blocking unless `block`.
  std::optional<int> Wait(bool block = true) {
    if (status_ || pid_ <= 0) return status_;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) status_ = status;
    return status_;
  }
  void Signal(int sig) const {
    if (running()) kill(pid_, sig);
  }
  Clock::time_point started() const { return started_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pending_;
  std::optional<int> status_;
  Clock::time_point started_;
};

long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    in.ignore(1 << 20, '\n');
  }
  return -1;
}

fs::path FreshFolder(const char* what) {
  fs::path dir = fs::temp_directory_path() / ("qm-playcheck-" + std::string(what) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

int AutoPlay(const std::string& exe, int levels) {
  const fs::path dir = FreshFolder("autoplay");
  Game game(exe, dir, 100'000'000);
  if (!game.ok()) return 1;
  int clears = 0;
  SaveState save;
  auto lastRead = Clock::now();
  const double limit = 3600.0;
  while (game.running() && Seconds(Clock::now() - game.started()) < limit) {
    game.Pump(100, [&](const std::string& line, Clock::time_point) {
      if (line.find(kClearLine) != std::string::npos) ++clears;
      if (line.rfind("error:", 0) == 0) std::fprintf(stderr, "game: %s\n", line.c_str());
    });
    if (Seconds(Clock::now() - lastRead) >= 0.5) {
      lastRead = Clock::now();
      save = ReadSave(dir);
      // The next level is recorded as it opens, after the level-clear screen.
      if (save.readable && save.progress.maxClear >= levels && save.progress.maxLevel > levels) break;
    }
    game.Wait(false);
  }
  const double wall = Seconds(Clock::now() - game.started());
  game.Signal(SIGTERM);
  const std::optional<int> status = game.Wait();
  long frames = -1;
  game.Pump(100, [&](const std::string& line, Clock::time_point) { frames = std::max(frames, FramesRun(line)); });
  save = ReadSave(dir);
  std::printf(
      "autoplay: %d level-clear screens in %.1f s, %ld frames (%.0f a level); game %s; saved Stack record: "
      "cleared %d, next level %d\n",
      clears, wall, frames, clears > 0 && frames > 0 ? static_cast<double>(frames) / clears : 0.0,
      status ? Describe(*status).c_str() : "still running", save.progress.maxClear, save.progress.maxLevel);
  const bool ok = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && save.readable &&
                  save.progress.maxClear >= levels && save.progress.maxLevel >= levels + 1;
  std::printf("autoplay: %s\n", ok ? "PASS" : "FAIL");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}

int Crash(const std::string& exe, int kills, unsigned seed) {
  const fs::path dir = FreshFolder("crash");
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> moment(0.0, 4.0);
  int unreadable = 0, lostOld = 0, lostRecent = 0, backwards = 0, killedInPlay = 0, replays = 0;
  int previous = 0;
  double worstLag = 0.0;
  for (int i = 0; i < kills; ++i) {
    const SaveState before = ReadSave(dir);
    const int start = before.progress.maxClear;
    Game game(exe, dir, 100'000'000);
    if (!game.ok()) return 1;
    std::optional<Clock::time_point> playing;
    std::vector<Clock::time_point> clearsAt;
    bool owed = false;
    const double after = moment(rng);
    // Killed at a random moment of auto-play, or at the latest 30 s in (start-up stuck).
    while (game.running()) {
      game.Pump(5, [&](const std::string& line, Clock::time_point at) {
        if (!playing && line.find(kAutoPlayOnLine) != std::string::npos) playing = at;
        if (line.find(kOwedClearLine) != std::string::npos) owed = true;
        if (line.find(kClearLine) != std::string::npos && !std::exchange(owed, false)) clearsAt.push_back(at);
      });
      const auto now = Clock::now();
      if ((playing && Seconds(now - *playing) >= after) || Seconds(now - game.started()) > 30.0) break;
      game.Wait(false);
    }
    const auto killedAt = Clock::now();
    killedInPlay += playing ? 1 : 0;
    game.Signal(SIGKILL);
    game.Wait();
    // The next level is unlocked and saved with the pass; a save where it is not (one written by an
    // older build) makes the hall offer the cleared level again, and that replay's clear is no new one.
    if (before.progress.maxClear > 0 && before.progress.maxLevel <= before.progress.maxClear && !clearsAt.empty()) {
      clearsAt.erase(clearsAt.begin());
      ++replays;
    }
    const SaveState saved = ReadSave(dir);
    if (saved.exists && !saved.readable) {
      ++unreadable;
      std::printf("crash %d: the save does not read\n", i + 1);
      continue;
    }
    int old = 0;
    for (auto at : clearsAt) old += Seconds(killedAt - at) > 1.0 ? 1 : 0;
    const int got = saved.progress.maxClear;
    if (got < start + old) {
      ++lostOld;
      std::printf("crash %d: saved %d, but %d clears older than a second (from %d)\n", i + 1, got, old, start);
    }
    if (got < start + static_cast<int>(clearsAt.size())) {
      ++lostRecent;
      for (auto it = clearsAt.rbegin(); it != clearsAt.rend(); ++it) {
        if (got >= start + static_cast<int>(clearsAt.rend() - it)) break;
        worstLag = std::max(worstLag, Seconds(killedAt - *it));
      }
    }
    if (got < previous) ++backwards;
    previous = std::max(previous, got);
  }
  const SaveState end = ReadSave(dir);
  std::printf(
      "crash: %d kills (%d during auto-play), seed %u; unreadable saves %d; clears older than 1 s lost %d; "
      "kills that lost a clear of the last second %d (oldest lost clear %.2f s before its kill); progress "
      "went back %d times; starts that replayed the last cleared level %d; final record cleared %d\n",
      kills, killedInPlay, seed, unreadable, lostOld, lostRecent, worstLag, backwards, replays, end.progress.maxClear);
  const bool ok = unreadable == 0 && lostOld == 0 && backwards == 0;
  std::printf("crash: %s\n", ok ? "PASS" : "FAIL");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}

// A grant line of the game's ledger: "[Ledger] granted <what>: coins C energy E videos V cleared L",
// the player's running totals right after the grant.
struct Totals {
  long coins = 0;
  long energy = 0;
  long videos = 0;
  long cleared = 0;
};
constexpr const char* kLedgerLine = "[Ledger] granted ";
// Logged by the purchase service as a payment goes to the store.
constexpr const char* kPayLine = "[PayManager] start pay";

std::optional<std::pair<std::string, Totals>> ParseLedger(const std::string& line) {
  const std::size_t at = line.find(kLedgerLine);
  if (at == std::string::npos) return std::nullopt;
  const std::string rest = line.substr(at + std::char_traits<char>::length(kLedgerLine));
  const std::size_t colon = rest.find(':');
  if (colon == std::string::npos) return std::nullopt;
  Totals t;
  if (std::sscanf(rest.c_str() + colon, ": coins %ld energy %ld videos %ld cleared %ld", &t.coins, &t.energy, &t.videos,
                  &t.cleared) != 4) {
    return std::nullopt;
  }
  return std::make_pair(rest.substr(0, colon), t);
}

// The player data as the game would read it at its next start; null when there is no readable save.
std::unique_ptr<UserData> LoadSave(const fs::path& dir) {
  const std::optional<Nivra::Json> json = FileUtilEx::ReadJSON(dir / GameRuntime::USER_DATA_FILE_NAME, true);
  if (!json) return nullptr;
  auto data = std::make_unique<UserData>();
  if (!data->FromJSON(&*json)) return nullptr;
  return data;
}

// The same totals as the save holds them.
Totals SavedTotals(UserData& data) {
  const Statistics& s = data.GetStatistics();
  const PuzzleRecord* r = data.GetPuzzleRecord(PuzzleType::MainStack);
  return Totals{s.total_produced_coin, s.total_produced_energy, s.total_rewarded_ad_count, r ? r->MaxClearLevel() : 0};
}

// A free loopback port: bound, read and let go for the server to bind a moment later.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// This build's qm-server on a free loopback port with a fresh database in `dir` (its log beside
// it), as scripts/play starts it; ended by SIGTERM with the run.
class Server {
 public:
  explicit Server(const fs::path& dir) : db_(dir / "qm-server.db") {
    port_ = FreePort();
    if (port_ <= 0) return;
    std::vector<std::string> args{QM_PLAYCHECK_SERVER,   "--host", "127.0.0.1", "--port",
                                  std::to_string(port_), "--db",   db_.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (dir / "qm-server.log").string();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 100 && pid_ > 0 && !Listening(port_); ++i) usleep(100'000);
    up_ = pid_ > 0 && Listening(port_);
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool up() const { return up_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The orders the server holds (the run has one player) by id: 0 paid and not delivered, 1 delivered.
  std::map<std::string, int> Orders() const {
    std::map<std::string, int> orders;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT order_id, state FROM orders", -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW) {
          orders[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
        }
      }
      sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return orders;
  }

 private:
  fs::path db_;
  pid_t pid_ = -1;
  int port_ = -1;
  bool up_ = false;
};

// The game's assets with its deployment pointed at `origin`: links to every entry of this build's
// assets folder but deploy_settings.json, a copy with the server origins changed.
std::optional<fs::path> AssetsFor(const fs::path& dir, const std::string& origin) {
  const fs::path from = QM_PLAYCHECK_ASSETS_DIR;
  const fs::path to = dir / "assets";
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (entry.path().filename() != "deploy_settings.json")
      fs::create_symlink(entry.path(), to / entry.path().filename(), ec);
    if (ec) return std::nullopt;
  }
  std::ifstream in(from / "deploy_settings.json");
  nlohmann::ordered_json settings = nlohmann::ordered_json::parse(in, nullptr, false);
  if (!settings.is_object()) return std::nullopt;
  for (const char* key : {"gameServerOrigin", "loginServerOrigin", "adboxServerOrigin", "otaServerOrigin"}) {
    settings[key] = origin;
  }
  std::ofstream(to / "deploy_settings.json") << settings.dump(2);
  return to;
}

int Ledger(const std::string& exe, int kills, unsigned seed) {
  const fs::path dir = FreshFolder("ledger");
  const fs::path side = FreshFolder("ledger-server");
  Server server(side);
  const std::optional<fs::path> assets = server.up() ? AssetsFor(side, server.Origin()) : std::nullopt;
  if (!assets) {
    std::printf("ledger: the game server did not start (see %s)\n", (side / "qm-server.log").c_str());
    return 1;
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> moment(0.0, 4.0);
  std::map<std::string, int> granted;  // grants checked, by kind
  std::set<long> firstClears;
  std::map<std::string, int> orderGrants;  // ledger lines of each order
  // Orders the server held as paid at a kill with neither a ledger line nor a record in the save:
  // the next starts owe them.
  std::set<std::string> owed;
  int checked = 0, lost = 0, doubled = 0, unreadable = 0, killedInPlay = 0, killedPaying = 0, lostOrders = 0,
      redelivered = 0;
  int run = 0;
  // One run of the game; killed by SIGKILL at a random moment of auto-play, or (`settle`) ended by
  // SIGTERM once every order open on the server at its start is delivered.
  auto play = [&](bool settle) -> bool {
    ++run;
    Game game(exe, dir, 100'000'000, *assets);
    if (!game.ok()) return false;
    std::optional<Clock::time_point> playing;
    std::optional<Totals> shown;
    std::set<std::string> open;
    for (const auto& [id, state] : server.Orders()) {
      if (state == 0) open.insert(id);
    }
    // Every third kill lands within the purchase that starts next (at most 15 s in), the others at a
    // random moment of auto-play.
    const bool inPurchase = run % 3 == 0;
    const double after = inPurchase ? std::uniform_real_distribution<double>(0.0, 0.3)(rng) : moment(rng);
    std::optional<Clock::time_point> paying;
    auto read = [&](const std::string& line, Clock::time_point at) {
      if (!playing && line.find(kAutoPlayOnLine) != std::string::npos) playing = at;
      if (!paying && line.find(kPayLine) != std::string::npos) paying = at;
      auto entry = ParseLedger(line);
      if (!entry) return;
      ++checked;
      const std::string kind = entry->first.substr(0, entry->first.find(' '));
      ++granted[kind];
      if (kind == "clear") {
        const long level = std::atol(entry->first.c_str() + kind.size());
        if (!firstClears.insert(level).second) {
          ++doubled;
          std::printf("run %d: level %ld granted its first clear again\n", run, level);
        }
      } else if (kind == "order") {
        const std::string id = entry->first.substr(kind.size() + 1);
        if (++orderGrants[id] > 1) {
          ++doubled;
          std::printf("run %d: order %s granted again\n", run, id.c_str());
        }
        redelivered += owed.erase(id) > 0 ? 1 : 0;
      }
      shown = entry->second;
    };
    auto lastPoll = Clock::now();
    while (game.running()) {
      game.Pump(5, read);
      const auto now = Clock::now();
      if (settle) {
        if (Seconds(now - lastPoll) >= 0.5) {
          lastPoll = now;
          const auto orders = server.Orders();
          std::erase_if(open, [&](const std::string& id) { return orders.contains(id) && orders.at(id) == 1; });
          if (open.empty() && playing) break;
        }
        if (Seconds(now - game.started()) > 120.0) break;
      } else if (inPurchase
                     ? (paying && Seconds(now - *paying) >= after) || (playing && Seconds(now - *playing) >= 15.0)
                     : playing && Seconds(now - *playing) >= after) {
        break;
      } else if (Seconds(now - game.started()) > 30.0) {
        break;
      }
      game.Wait(false);
    }
    killedInPlay += !settle && playing ? 1 : 0;
    killedPaying += !settle && paying ? 1 : 0;
    game.Signal(settle ? SIGTERM : SIGKILL);
    game.Wait();
    game.Pump(0, read);  // what was written before the end and not read yet
    const std::unique_ptr<UserData> save = LoadSave(dir);
    if (!save) {
      if (shown) ++unreadable;
      return true;
    }
    const Totals saved = SavedTotals(*save);
    if (shown && (saved.coins < shown->coins || saved.energy < shown->energy || saved.videos < shown->videos ||
                  saved.cleared < shown->cleared)) {
      ++lost;
      std::printf("run %d: shown coins %ld energy %ld videos %ld cleared %ld, saved %ld %ld %ld %ld\n", run,
                  shown->coins, shown->energy, shown->videos, shown->cleared, saved.coins, saved.energy, saved.videos,
                  saved.cleared);
    }
    // A delivered order is in the save, or the server has it delivered: it is told only once the
    // save with the order is on disk, and the record goes from the save only after that.
    const std::map<std::string, int> orders = server.Orders();
    for (const auto& [id, n] : orderGrants) {
      const auto it = orders.find(id);
      if (save->HasShippedOrder(id) || (it != orders.end() && it->second == 1)) continue;
      ++lostOrders;
      std::printf("run %d: order %s was shown delivered but is neither in the save nor delivered on the server\n", run,
                  id.c_str());
    }
    for (const auto& [id, state] : orders) {
      if (state == 0 && !save->HasShippedOrder(id) && !orderGrants.contains(id)) owed.insert(id);
    }
    if (settle) {
      for (const std::string& id : open) {
        ++lostOrders;
        std::printf("order %s stayed undelivered through the last run\n", id.c_str());
      }
    }
    return true;
  };
  for (int i = 0; i < kills; ++i) {
    if (!play(false)) return 1;
  }
  if (!play(true)) return 1;
  std::string kinds;
  for (const auto& [kind, n] : granted) kinds += " " + kind + " " + std::to_string(n);
  const std::map<std::string, int> orders = server.Orders();
  int delivered = 0, unlogged = 0;
  for (const auto& [id, state] : orders) {
    delivered += state == 1 ? 1 : 0;
    // A kill between the delivery's save and its ledger line: the next start only marks it again.
    unlogged += state == 1 && !orderGrants.contains(id) ? 1 : 0;
  }
  const std::unique_ptr<UserData> endSave = LoadSave(dir);
  const std::optional<Totals> end = endSave ? std::optional<Totals>(SavedTotals(*endSave)) : std::nullopt;
  std::printf(
      "ledger: %d kills (%d during auto-play, %d after a purchase started) and a last run, seed %u; grants "
      "checked %d (%s ); kills that lost a grant %d; grants made twice (first clears, orders) %d; unreadable "
      "saves %d; final save cleared %ld, coins received %ld, videos %ld\n",
      kills, killedInPlay, killedPaying, seed, checked, kinds.empty() ? " none" : kinds.c_str(), lost, doubled,
      unreadable, end ? end->cleared : 0, end ? end->coins : 0, end ? end->videos : 0);
  std::printf(
      "ledger: purchases: %zu orders paid on the server, %d delivered (%d of them delivered after a restart "
      "from the server's open orders, %d saved before a kill took their ledger line), %zu still open at the "
      "end, purchases lost %d\n",
      orders.size(), delivered, redelivered, unlogged, orders.size() - static_cast<std::size_t>(delivered), lostOrders);
  const bool ok = lost == 0 && doubled == 0 && unreadable == 0 && lostOrders == 0 && checked > 0;
  std::printf("ledger: %s\n", ok ? "PASS" : "FAIL");
  fs::remove_all(dir);
  fs::remove_all(side);
  return ok ? 0 : 1;
}

int Soak(const std::string& exe, long frames) {
  const fs::path dir = FreshFolder("soak");
  Game game(exe, dir, frames);
  if (!game.ok()) return 1;
  int clears = 0;
  long atFirstClear = -1, peakAfter = 0, last = 0;
  std::vector<long> samples;
  auto lastSample = Clock::now();
  while (game.running()) {
    game.Pump(20, [&](const std::string& line, Clock::time_point) {
      if (line.find(kClearLine) != std::string::npos) ++clears;
    });
    if (Seconds(Clock::now() - lastSample) >= 0.1) {
      lastSample = Clock::now();
      const long rss = ResidentKiB(game.pid());
      if (rss > 0) {
        last = rss;
        if (clears >= 1) {
          if (atFirstClear < 0) atFirstClear = rss;
          peakAfter = std::max(peakAfter, rss);
          samples.push_back(rss);
        }
      }
    }
    game.Wait(false);
  }
  const std::optional<int> status = game.Wait();
  const double wall = Seconds(Clock::now() - game.started());
  // The second half against the first: flat memory shows no steady climb between them.
  long firstHalf = 0, secondHalf = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    long& half = i < samples.size() / 2 ? firstHalf : secondHalf;
    half = std::max(half, samples[i]);
  }
  std::printf(
      "soak: %ld frames in %.1f s, %d level-clear screens, game %s; resident memory after the first level %ld KiB, "
      "peak of the first half %ld KiB, of the second half %ld KiB, peak %ld KiB, last sample %ld KiB\n",
      frames, wall, clears, status ? Describe(*status).c_str() : "?", atFirstClear, firstHalf, secondHalf, peakAfter,
      last);
  // Flat: the second half's peak within 5 % (and 8 MiB) of the first half's.
  const bool flat = atFirstClear > 0 && secondHalf <= firstHalf + std::max(8192L, firstHalf / 20);
  const bool ok = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && flat;
  std::printf("soak: %s\n", ok ? "PASS" : "FAIL");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s autoplay|crash|soak|ledger GAME [N] [SEED]\n", argv[0]);
    return 2;
  }
  engine::Log::SetConsoleEnabled(false);
  const std::string what = argv[1];
  const std::string exe = argv[2];
  auto number = [&](int i, long fallback) { return argc > i ? std::atol(argv[i]) : fallback; };
  if (what == "autoplay") return AutoPlay(exe, static_cast<int>(number(3, 50)));
  if (what == "crash") return Crash(exe, static_cast<int>(number(3, 200)), static_cast<unsigned>(number(4, 35)));
  if (what == "soak") return Soak(exe, number(3, 20000));
  if (what == "ledger") return Ledger(exe, static_cast<int>(number(3, 300)), static_cast<unsigned>(number(4, 44)));
  std::fprintf(stderr, "%s: unknown check %s\n", argv[0], what.c_str());
  return 2;
}
