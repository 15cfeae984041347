#include "server/http_front.h"

#include "engine/ascii.h"
#include "server/http_syntax.h"
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <linux/sock_diag.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace qmserver {

namespace {

constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::uint64_t kSharedId = ~std::uint64_t{0};  // the shared set, in a worker's own
// What a connection is watched for, once, for as long as it is open: the kernel tells of news only,
// and a call on its way through then needs no system call to be watched again. Urgent data and the
// peer's end of stream are news too: a read stops short at either with more behind it (the rest,
// or the end), see Conn::readAll.
constexpr std::uint32_t kConnWatch = EPOLLIN | EPOLLOUT | EPOLLPRI | EPOLLRDHUP | EPOLLET;
constexpr std::size_t kReadChunk = 16 * 1024;
// Bytes one connection may have read at a time, so that a fast sender cannot hold a worker.
constexpr std::size_t kReadPerTurn = 256 * 1024;
constexpr std::size_t kMaxChunkLine = 1024;
// After a refusal or the last reply the peer's remaining bytes are read and dropped for a while, so
// that closing does not reset the connection before the peer has read the reply.
constexpr int kLingerMs = 2000;
constexpr std::size_t kLingerBytes = 8u << 20;
constexpr int kTickMs = 50;
// A worker this long away from its wait (at a turn, or sweeping) has the events waiting for it taken
// by the others: an idle worker looks that often, and every millisecond while one is held.
constexpr int kStuckMs = 5;
constexpr int kStuckLookMs = 1;
// The most of a file one connection sends at a time.
constexpr std::size_t kFilePerTurn = 1u << 20;
constexpr int kAcceptsPerTurn = 64;  // connections one worker accepts at a time
// Turns between two looks at the CPU a connection's packets come in on: a peer seldom moves, and a
// look is a system call.
constexpr int kTurnsAHomeLook = 8;
// A reply held in memory lets go of what its reader has taken once that is this much and half of it.
constexpr std::size_t kCompactAfter = 64 * 1024;
// How often a reader with bytes of a reply to take is looked at, and the reply a worker sent whole
// from which on the kernel's share of it is looked at too.
constexpr int kReaderCheckMs = 1000;
constexpr std::size_t kLookAtReplyFrom = 16 * 1024;
constexpr int kRoomReportMs = 1000;

// What the kernel holds for the peer until it takes it (sent or not), in the kernel's own memory
// (a reader with a small window is sent small segments, each costing more than its bytes).
int UnsentBytes(int fd) {
  std::uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &length) != 0 || length <= SK_MEMINFO_WMEM_QUEUED * sizeof info[0]) {
    return 0;
  }
  return static_cast<int>(info[SK_MEMINFO_WMEM_QUEUED]);
}

// What the peer sent that the server has yet to read.
int UnreadBytes(int fd) {
  int unread = 0;
  return ::ioctl(fd, FIONREAD, &unread) == 0 ? unread : 0;
}

// A reply to a HEAD: its head as a GET would have it, without the content, which would otherwise
// stand where the peer reads the next reply.
void WithoutContent(FrontReply& reply) {
  for (std::string* bytes : {&reply.bytes, &reply.failedBytes}) {
    const std::size_t end = bytes->find("\r\n\r\n");
    if (end != std::string::npos) bytes->resize(end + 4);
  }
  if (reply.fileFd >= 0) ::close(reply.fileFd);
  reply.fileFd = -1;
  reply.fileBytes = 0;
}

// The headers that frame a request or that the front checks; the rest go on as they came.
enum class Header { Other, ContentLength, TransferEncoding, ContentEncoding, Connection, Expect, Host };

Header HeaderOf(std::string_view name) {
  const auto is = [name](std::string_view known) { return engine::AsciiEqualsIgnoreCase(name, known); };
  switch (name.size()) {
    case 4: return is("host") ? Header::Host : Header::Other;
    case 6: return is("expect") ? Header::Expect : Header::Other;
    case 10: return is("connection") ? Header::Connection : Header::Other;
    case 14: return is("content-length") ? Header::ContentLength : Header::Other;
    case 16: return is("content-encoding") ? Header::ContentEncoding : Header::Other;
    case 17: return is("transfer-encoding") ? Header::TransferEncoding : Header::Other;
    default: return Header::Other;
  }
}

}  // namespace

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

struct HttpFront::Conn {
  enum class State { Idle, Head, Body, Busy, Writing, Linger };
  // Held by whoever reads, answers or closes the connection (see the lock order in the header).
  std::mutex mutex;
  std::uint64_t id = 0;
  int fd = -1;
  Worker* home = nullptr;  // whose event set watches it
  std::string peer;
  int peerPort = 0;
  State state = State::Idle;
  Clock::time_point deadline;
  bool closed = false;
  bool peerDone = false;       // the peer sent its end of stream
  int served = 0;              // whole requests taken
  Clock::time_point lastDone;  // accepted, or the last reply sent whole
  std::atomic<DropFor> dropFor{DropFor::None};  // to be closed with a reset by its holder (see Drop)

  std::string in;  // read and not yet taken
  std::size_t scan = 0;
  // The lines of the head so far, where they stand in `in` (which only grows until the head is whole).
  struct Span {
    std::size_t from = 0;
    std::size_t size = 0;
  };
  std::vector<Span> lines;
  std::string_view Line(const Span& line) const { return std::string_view(in).substr(line.from, line.size); }
  std::string head;
  bool chunked = false;
  std::size_t contentLength = 0;
  std::string body;
  enum class Chunk { Size, Data, DataEnd, Trailer } chunk = Chunk::Size;
  std::size_t chunkLeft = 0;
  std::size_t trailerLines = 0;
  bool headRequest = false;  // the request being read or answered is a HEAD: its replies carry no content
  bool closeAsked = false;   // it asked to end the connection (Connection: close, or HTTP/1.0 by default)
  FrontRequest request;      // read whole, for Answer
  bool requestReady = false;
  // The limits hear of a request and of its reply only once either has to wait for its peer: one
  // read whole and answered at once tells them it was answered and nothing else (see FileRequest).
  bool requestFiled = false;
  // The limits were told that its request is being answered (a reply waiting for the disk or for its
  // reader): one answered at once they hear of only once it is (PeerLimits::Answered).
  bool busyTold = false;
  Clock::time_point requestStart;
  Clock::time_point readAt;     // what is being read was there to read by then
  std::size_t requestSeen = 0;  // what of the request had come when it was last filed, or so far

  std::string out;
  std::size_t outPos = 0;
  int fileFd = -1;
  std::uint64_t fileOffset = 0;
  std::uint64_t fileLeft = 0;
  std::uint64_t replyBytes = 0;  // the reply being sent, its file too
  bool replyFiled = false;
  Clock::time_point replyStart;
  Clock::time_point tookAt;     // its reader last took bytes of the reply (told the limits by AwaitReader)
  Clock::time_point tookTold;
  std::size_t heldTold = 0;     // what the limits were last told the reply holds
  int unsentSeen = 0;     // what the kernel held for the peer at the last look (0: none seen)
  // What the connection waits for (see Watch). The kernel tells only of news (kConnWatch), so what
  // may be there already is remembered: bytes to read while its last read did not find it empty,
  // room to send while its last send was not refused. A fresh watch tells of those again (Release).
  std::uint32_t want = 0;
  bool readAll = true;
  bool sendRefused = false;
  // Its peer sent urgent data, or ended its side: only a read that finds it empty took all there was.
  bool urgent = false;
  bool peerShut = false;
  // Events that came while another held it, for its holder to serve as it lets go (see LetGo).
  std::atomic<std::uint32_t> missed{0};
  int turnsSinceHomeLook = 0;
  bool closeAfterWrite = false;
  std::size_t lingered = 0;
};

HttpFront::HttpFront(FrontLimits limits, Responder responder, RefusalLog refusals, std::string refusalBody)
    : limits_(limits),
      peers_(limits_),
      responder_(std::move(responder)),
      refusals_(std::move(refusals)),
      refusalBody_(std::move(refusalBody)) {}

HttpFront::~HttpFront() {
  for (auto& [id, c] : conns_) {
    if (c->fd >= 0) ::close(c->fd);
    if (c->fileFd >= 0) ::close(c->fileFd);
  }
  for (Held& h : held_) {
    if (h.reply.fileFd >= 0) ::close(h.reply.fileFd);
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  if (epollFd_ >= 0) ::close(epollFd_);
  for (const auto& w : workers_) ::close(w->events);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int HttpFront::Bind(const std::string& host, int port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + std::strerror(errno);
    return -1;
  };
  if (listenFd_ >= 0 || !workers_.empty()) {
    if (error) *error = "already bound";
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    if (error) *error = "cannot resolve " + host;
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return fail("cannot listen on " + host + ":" + service);
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The process's CPUs (its first thread's: the one Bind runs on may be kept to fewer).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> cpus;
  if (sched_getaffinity(getpid(), sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    }
  }
  bool sets = epollFd_ >= 0 && wakeFd_ >= 0;
  for (int i = 0; sets && i < std::max(1, limits_.workers); ++i) {
    auto w = std::make_unique<Worker>();
    w->events = epoll_create1(EPOLL_CLOEXEC);
    w->cpu.store(cpus.empty() ? -1 : cpus[static_cast<std::size_t>(i) % cpus.size()]);
    epoll_event shared{};
    shared.events = EPOLLIN;
    shared.data.u64 = kSharedId;
    sets = w->events >= 0 && epoll_ctl(w->events, EPOLL_CTL_ADD, epollFd_, &shared) == 0;
    if (w->events >= 0) workers_.push_back(std::move(w));
  }
  if (!sets) {
    const int why = errno;
    ::close(fd);
    for (const auto& w : workers_) ::close(w->events);
    workers_.clear();
    if (epollFd_ >= 0) ::close(epollFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    epollFd_ = wakeFd_ = -1;
    errno = why;
    return fail("cannot set up the event loop");
  }
  listenFd_ = fd;
  // Each watched once at a time, as the connections are, so that one worker takes each turn.
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = kListenId;
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
  ev.data.u64 = kWakeId;
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
  // Leave descriptors for the database and the log beside the connections.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // A server holds a descriptor per connection: take what the system allows this process.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    limits_.maxConnections = std::max(8, std::min<int>(limits_.maxConnections, static_cast<int>(files.rlim_cur) - 64));
    peers_.LowerMaxConnections(limits_.maxConnections);
  }
  return boundPort;
}

void HttpFront::Stop() {
  stopping_.store(true);
  Wake();
}

void HttpFront::Wake() {
  if (wakeFd_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
  }
}

void HttpFront::Watch(Conn& c, std::uint32_t events) { c.want = events; }

HttpFront::ConnPtr HttpFront::Find(std::uint64_t id) {
  std::shared_lock lock(connsMutex_);
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : it->second;
}

void HttpFront::Release(Conn& c) {
  Dropped(c);
  Answer(c);
  // A request still coming waits for its peer: from now on the limits judge its progress.
  if (!c.closed && (c.state == Conn::State::Head || c.state == Conn::State::Body)) FileRequest(c);
  if (c.closed || c.want == 0) return;
  epoll_event ev{};
  ev.events = kConnWatch;
  ev.data.u64 = c.id;
  Worker* home = c.home;
  if (++c.turnsSinceHomeLook >= kTurnsAHomeLook) {
    c.turnsSinceHomeLook = 0;
    home = &HomeFor(c);
  }
  if (home != c.home) {
    // Its new set tells at once of what there is to read or room to send; what the old one still
    // had for it, another worker's turn serves or leaves to this one (see LetGo).
    epoll_ctl(c.home->events, EPOLL_CTL_DEL, c.fd, nullptr);
    --c.home->conns;
    c.home = home;
    ++home->conns;
    if (epoll_ctl(home->events, EPOLL_CTL_ADD, c.fd, &ev) != 0) Close(c);
    return;
  }
  // Bytes left unread (a read cut short, or come while it was busy) or room to send not yet used
  // bring no news: a fresh watch tells of them again, through the set, so that it waits its turn.
  if (((c.want & EPOLLIN) && !c.readAll) || ((c.want & EPOLLOUT) && !c.sendRefused)) {
    epoll_ctl(home->events, EPOLL_CTL_MOD, c.fd, &ev);
  }
}

void HttpFront::LetGo(const ConnPtr& c, std::unique_lock<std::mutex>& lock) {
  do {
    if (const std::uint32_t what = c->missed.exchange(0); what != 0 && !c->closed) ServeEvents(*c, what);
    Release(*c);
    const Conn::State state = c->state;
    const bool closed = c->closed;
    lock.unlock();
    // Closed: what it held is freed, and what comes for it goes unserved.
    if (closed) {
      c->missed.store(0);
      return;
    }
    // Asked to go while this worker held it (Drop found it held): closed now that it is let go of.
    if (c->dropFor.load() != DropFor::None) {
      lock.lock();
      Dropped(*c);
      lock.unlock();
    }
    // What requests and replies hold grows only while one waits for its peer.
    if (state == Conn::State::Head || state == Conn::State::Body || state == Conn::State::Writing) {
      DropSlowestReaders();
    }
    // An event that came after the look above, while it was still held, was left to this holder.
  } while (c->missed.load() != 0 && lock.try_lock());
}

void HttpFront::ServeMissed(const ConnPtr& c) {
  if (c->missed.load() == 0) return;
  std::unique_lock lock(c->mutex, std::try_to_lock);
  if (lock.owns_lock()) LetGo(c, lock);
}

void HttpFront::Drop(std::uint64_t id, DropFor why, std::vector<ConnPtr>* later) {
  const ConnPtr c = Find(id);
  if (!c) return;
  c->dropFor.store(why);
  std::unique_lock lock(c->mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  Dropped(*c);
  lock.unlock();
  if (later) later->push_back(c);
  else ServeMissed(c);
}

void HttpFront::Dropped(Conn& c) {
  const DropFor why = c.dropFor.load();
  if (c.closed || why == DropFor::None) return;
  if (why == DropFor::Room) {
    // The limits keep a request being answered, but one read whole is told them only once it is
    // answered: picked meanwhile, it is answered all the same, and its connection goes once the
    // reply has (in order when the kernel holds nothing of it for the peer).
    if (c.requestReady || c.state == Conn::State::Busy) return;
    if (c.state == Conn::State::Idle && UnsentBytes(c.fd) == 0) return Close(c);
  }
  if (why == DropFor::Bound) {
    std::lock_guard lock(mutex_);
    (c.state == Conn::State::Head || c.state == Conn::State::Body ? slowSenders_ : slowReaders_).Add(c.peer);
  }
  Close(c, true);
}

void HttpFront::Close(Conn& c, bool drop) {
  if (c.closed) return;
  c.closed = true;
  epoll_ctl(c.home->events, EPOLL_CTL_DEL, c.fd, nullptr);
  --c.home->conns;
  if (drop) {
    // Reset rather than closed in order: the kernel frees what the peer has not read at once instead
    // of trickling it on to a peer that was dropped for being slow, and keeps no closing state.
    linger abort{1, 0};
    setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(c.fd);
  c.fd = -1;
  if (c.fileFd >= 0) ::close(c.fileFd);
  c.fileFd = -1;
  std::string().swap(c.out);
  c.outPos = 0;
  c.unsentSeen = 0;
  c.requestReady = false;
  peers_.Closed(c.id);
  std::lock_guard lock(connsMutex_);
  conns_.erase(c.id);
}

void HttpFront::Run() {
  if (listenFd_ < 0) return;
  running_.store(true);
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < workers_.size(); ++i) others.emplace_back([this, i] { Serve(*workers_[i], true); });
  // This thread is kept on the first worker's CPU only while it serves, and only if it can be let go.
  cpu_set_t was;
  const bool restore = pthread_getaffinity_np(pthread_self(), sizeof was, &was) == 0;
  Serve(*workers_[0], restore);
  if (restore) pthread_setaffinity_np(pthread_self(), sizeof was, &was);
  for (std::thread& t : others) t.join();
  std::vector<ConnPtr> open;
  {
    std::shared_lock lock(connsMutex_);
    for (auto& [id, c] : conns_) open.push_back(c);
  }
  for (const ConnPtr& c : open) {
    std::lock_guard lock(c->mutex);
    Close(*c);
  }
  // Replies still held for the disk have nowhere to go.
  std::lock_guard lock(mutex_);
  for (Held& h : held_) {
    if (h.reply.fileFd >= 0) ::close(h.reply.fileFd);
  }
  held_.clear();
  ::close(listenFd_);
  listenFd_ = -1;
  running_.store(false);
}

void HttpFront::Serve(Worker& self, bool keepOnCpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  if (self.cpu.load() >= 0) CPU_SET(self.cpu.load(), &one);
  // A worker left to run anywhere is given connections as any other CPU's.
  if (!keepOnCpu || self.cpu.load() < 0 || pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0) {
    self.cpu.store(-1);
  }
  // One event a wait: what waits behind it stays in the set, where another worker can take it
  // should this turn be long.
  epoll_event event{};
  int timeout = kStuckMs;
  const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(kTickMs)).count();
  const std::int64_t lookEvery =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(kStuckLookMs)).count();
  std::int64_t looked = 0;
  while (!stopping_.load()) {
    // The others read these marks only to judge whether a worker is held up: no fence is needed.
    self.busySince.store(0, std::memory_order_release);
    const int n = epoll_wait(self.events, &event, 1, timeout);
    const std::int64_t woke = std::chrono::steady_clock::now().time_since_epoch().count();
    self.busySince.store(woke, std::memory_order_release);
    if (n < 0 && errno != EINTR) break;  // still busy to the others, who serve its set from now on
    if (n == 1) Turn(event.data.u64, event.events);
    // While its own events keep it busy, a worker looks at the others' once a millisecond: a look
    // reads what every worker writes at each of its turns.
    if (n != 1 || woke - looked >= lookEvery) {
      looked = woke;
      bool stuck = false;
      timeout = TakeFromStuck(self, &stuck) ? 0 : stuck ? kStuckLookMs : kStuckMs;
    }
    const std::int64_t now = clock_ ? Now().time_since_epoch().count() : woke;
    if (now - lastSweep_.load() >= tick) {
      std::unique_lock sweeping(sweepMutex_, std::try_to_lock);
      if (sweeping.owns_lock()) {
        lastSweep_.store(now);
        Sweep();
      }
    }
  }
}

bool HttpFront::TakeFromStuck(const Worker& self, bool* stuck) {
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::int64_t longest =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(kStuckMs)).count();
  bool took = false;
  for (const auto& w : workers_) {
    const std::int64_t since = w->busySince.load();
    if (w.get() == &self || since == 0 || now - since < longest) continue;
    *stuck = true;
    // An event goes to one taker; one for a connection its worker holds is left to that worker.
    epoll_event event{};
    if (epoll_wait(w->events, &event, 1, 0) == 1) {
      Turn(event.data.u64, event.events);
      took = true;
    }
  }
  return took;
}

void HttpFront::Turn(std::uint64_t id, std::uint32_t what) {
  if (id != kSharedId) return OnEvent(id, what);
  // Every worker wakes to the shared set; the one that takes its event has the turn.
  epoll_event event{};
  const bool taken = epoll_wait(epollFd_, &event, 1, 0) == 1;
  if (taken && event.data.u64 == kListenId) {
    // Out of descriptors: the listening socket is left unwatched a moment (see Sweep) instead of
    // firing again at once.
    std::vector<ConnPtr> accepted;
    if (Accept(&accepted)) {
      acceptPausedUntil_.store((Now() + std::chrono::milliseconds(100)).time_since_epoch().count());
    } else {
      Rearm(listenFd_, kListenId);
    }
    // Served once the listening socket is watched again: the request one brought may take long.
    for (const ConnPtr& c : accepted) ServeMissed(c);
  } else if (taken && event.data.u64 == kWakeId) {
    // Left set when stopping, so that the next worker wakes to it too.
    if (!stopping_.load()) {
      std::uint64_t count;
      while (::read(wakeFd_, &count, sizeof count) > 0) {
      }
    }
    Rearm(wakeFd_, kWakeId);
    DeliverHeld();
  }
}

HttpFront::Worker& HttpFront::HomeFor(const Conn& c) {
  int cpu = -1;
  socklen_t len = sizeof cpu;
  if (getsockopt(c.fd, SOL_SOCKET, SO_INCOMING_CPU, &cpu, &len) != 0) cpu = -1;
  Worker* near = nullptr;  // of the workers kept on that CPU, the one with fewest connections
  Worker* least = workers_.front().get();
  int all = 0;
  for (const auto& w : workers_) {
    const int conns = w->conns.load();
    if (cpu >= 0 && w->cpu.load() == cpu && (!near || conns < near->conns.load())) near = w.get();
    if (conns < least->conns.load()) least = w.get();
    all += conns;
  }
  // A CPU none of the workers is kept on still has a worker of its own.
  if (!near && cpu >= 0) near = workers_[static_cast<std::size_t>(cpu) % workers_.size()].get();
  const int share = 2 * all / static_cast<int>(workers_.size()) + 4;
  const auto fits = [&](const Worker* w) { return w && w->conns.load() + (w == c.home ? 0 : 1) <= share; };
  // Where several workers share the CPU, the connection stays with the one it has.
  if (near && c.home && c.home->cpu.load() == near->cpu.load() && fits(c.home)) return *c.home;
  if (fits(near)) return *near;
  if (fits(c.home)) return *c.home;
  return *least;
}

void HttpFront::Rearm(int fd, std::uint64_t id) {
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = id;
  epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &ev);
}

void HttpFront::OnEvent(std::uint64_t id, std::uint32_t what) {
  const ConnPtr found = Find(id);
  if (!found) return;
  // Held by another (its worker at a turn, a sweep, a reply sent for the disk): its holder serves
  // the event as it lets go, and no worker waits here behind another's turn.
  found->missed.fetch_or(what);
  ServeMissed(found);
}

void HttpFront::ServeEvents(Conn& c, std::uint32_t what) {
  if (what & EPOLLPRI) c.urgent = true;
  if (what & EPOLLRDHUP) c.peerShut = true;
  if (what & (EPOLLIN | EPOLLPRI | EPOLLRDHUP)) c.readAll = false;
  if (what & EPOLLOUT) c.sendRefused = false;
  // By what may be there, not by what this report tells: a fresh watch (Release) reports both ways,
  // and a connection that acted only on the way reported would be watched again, and again.
  if (!c.sendRefused) OnWritable(c);
  if (!c.closed && !c.readAll) OnReadable(c);
  if (!c.closed && (what & (EPOLLERR | EPOLLHUP)) && !(what & EPOLLIN)) Close(c);
}

bool HttpFront::Accept(std::vector<ConnPtr>* accepted) {
  // A bounded number at a time, so that a flood of connections cannot hold up the worker.
  for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return errno == EMFILE || errno == ENFILE;
    char host[INET6_ADDRSTRLEN] = "";
    int peerPort = 0;
    if (addr.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
      peerPort = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
      peerPort = ntohs(a->sin6_port);
    }
    std::string peer = host;
    const std::uint64_t id = ++nextId_;
    const auto now = Now();
    const PeerLimits::Admission admission = peers_.Admit(id, PeerAddressKey(peer), now);
    if (!admission.admitted) {
      ::close(fd);
      continue;
    }
    if (admission.makeRoom != 0) Drop(admission.makeRoom, DropFor::Room, accepted);
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Every reply, a file or one held here, goes at its reader's pace: the kernel's share of each is
    // bounded, or a crowd that asks and never reads fills the system's TCP memory (the kernel's own
    // buffer grows with what it is given) and every connection slows down with them.
    if (limits_.socketSendBuffer > 0) {
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits_.socketSendBuffer, sizeof limits_.socketSendBuffer);
    }
    auto c = std::make_shared<Conn>();
    // Its first event may fire on another worker as soon as it is watched: left to this one.
    std::lock_guard hold(c->mutex);
    c->id = id;
    c->fd = fd;
    c->peer = std::move(peer);
    c->peerPort = peerPort;
    c->lastDone = now;
    c->deadline = now + std::chrono::milliseconds(limits_.keepAliveIdleMs);
    c->want = EPOLLIN;
    c->home = &HomeFor(*c);
    ++c->home->conns;
    {
      std::lock_guard lock(connsMutex_);
      conns_.emplace(id, c);
    }
    epoll_event ev{};
    ev.events = kConnWatch;
    ev.data.u64 = id;
    if (epoll_ctl(c->home->events, EPOLL_CTL_ADD, fd, &ev) != 0) Close(*c);
    accepted->push_back(c);
  }
  return false;
}

void HttpFront::OnReadable(Conn& c) {
  char buf[kReadChunk];
  if (c.state == Conn::State::Linger) {
    for (;;) {
      ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.lingered += static_cast<std::size_t>(n);
        if (c.lingered > kLingerBytes) return Close(c);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        c.readAll = true;
        return;
      }
      return Close(c);
    }
  }
  // Taken before the bytes are: a request begins when it was there to read, so that of two the one
  // that came first is the older whoever's worker got to it first.
  c.readAt = Now();
  std::size_t taken = 0;
  while (!c.closed && taken < kReadPerTurn &&
         (c.state == Conn::State::Idle || c.state == Conn::State::Head || c.state == Conn::State::Body)) {
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      // Short of the room given, the read took all there was (what comes after it is news).
      c.readAll = !c.urgent && !c.peerShut && static_cast<std::size_t>(n) < sizeof buf;
      taken += static_cast<std::size_t>(n);
      c.in.append(buf, static_cast<std::size_t>(n));
      if (c.state == Conn::State::Head || c.state == Conn::State::Body) {
        if (c.requestFiled) c.deadline = peers_.RequestBytes(c.id, static_cast<std::size_t>(n), Now());
        else c.requestSeen += static_cast<std::size_t>(n);
      }
      Advance(c);
      // Nothing more was there: a request cut in two (a head, its body a moment later) is not
      // asked again only to hear so, as what comes next is news.
      if (c.readAll) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      c.readAll = true;
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of stream (or a reset): a request already whole is still answered.
    c.peerDone = true;
    c.readAll = true;
    if (c.state != Conn::State::Busy && c.state != Conn::State::Writing) Close(c);
    else Watch(c, 0);
    return;
  }
  if (c.closed) return;
  if (c.state == Conn::State::Head || c.state == Conn::State::Body) FileRequest(c);
  // What the request holds so far counts as replies waiting do (see maxPendingBytes).
  Account(c);
}

void HttpFront::FileRequest(Conn& c) {
  if (c.requestFiled) return;
  c.requestFiled = true;
  c.deadline = peers_.BeginRequest(c.id, c.requestSeen, c.requestStart);
}

void HttpFront::Advance(Conn& c) {
  using State = Conn::State;
  for (;;) {
    if (c.closed) return;
    if (c.state == State::Idle) {
      if (c.in.empty()) return;
      c.state = State::Head;
      c.headRequest = false;
      c.requestFiled = false;
      c.requestStart = c.readAt;
      c.requestSeen = c.in.size();
      c.scan = 0;
      c.lines.clear();
    }
    if (c.state == State::Head) {
      for (;;) {
        std::size_t nl = c.in.find('\n', c.scan);
        if (nl == std::string::npos) {
          if (c.in.size() > limits_.maxHeadBytes) return Refuse(c, 431, "request head too large");
          if (!c.lines.empty() && c.in.size() - c.scan > limits_.maxHeaderLineBytes) {
            return Refuse(c, 431, "header line too long");
          }
          return;
        }
        if (nl + 1 > limits_.maxHeadBytes) return Refuse(c, 431, "request head too large");
        if (!c.lines.empty() && nl + 1 - c.scan > limits_.maxHeaderLineBytes) {
          return Refuse(c, 431, "header line too long");
        }
        // Every line of the head ends in CRLF and holds no other CR: a peer or a proxy that ends
        // lines otherwise would read another head from the same bytes.
        if (nl == c.scan || c.in[nl - 1] != '\r') return Refuse(c, 400, "bare LF in the request head");
        const Conn::Span line{c.scan, nl - 1 - c.scan};
        if (c.Line(line).find('\r') != std::string_view::npos) return Refuse(c, 400, "bare CR in the request head");
        c.scan = nl + 1;
        if (line.size > 0) {
          if (c.lines.size() >= limits_.maxHeaderLines + 1) return Refuse(c, 431, "too many header lines");
          c.lines.push_back(line);
          continue;
        }
        if (c.lines.empty()) {  // blank lines before a request are skipped
          c.in.erase(0, c.scan);
          c.scan = 0;
          continue;
        }
        break;
      }
      // The head is whole: check the request line and the framing, and keep every header but the
      // framing ones.
      http::RequestLine request;
      if (const char* fault = http::RequestLineFault(c.Line(c.lines[0]), &request)) return Refuse(c, 400, fault);
      c.headRequest = request.method == "HEAD";
      // A target in absolute form is served as its origin form; its authority supersedes the Host
      // header, which must still be there (one of it) as in any request.
      bool absolute = false;
      std::string origin, authority;
      if (const char* fault = http::FromAbsoluteForm(request.target, &absolute, &origin, &authority)) {
        return Refuse(c, 400, fault);
      }
      const bool http10 = request.http10;
      bool hasLength = false;
      bool expectContinue = false;
      bool keepAlive = false;
      c.closeAsked = false;
      int hosts = 0;
      c.chunked = false;
      c.contentLength = 0;
      // The head as it goes on is at most the head as it came, and a request line in origin form.
      c.head.reserve(c.scan + (absolute ? origin.size() + authority.size() + 32 : 0));
      if (absolute) {
        c.head.append(request.method).append(" ").append(origin).append(http10 ? " HTTP/1.0" : " HTTP/1.1");
        c.head.append("\r\nHost: ").append(authority);
      } else {
        c.head.assign(c.Line(c.lines[0]));
      }
      for (std::size_t i = 1; i < c.lines.size(); ++i) {
        const std::string_view line = c.Line(c.lines[i]);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !http::IsToken(line.substr(0, colon))) {
          return Refuse(c, 400, "malformed header line");
        }
        if (!http::IsFieldValue(line.substr(colon + 1))) {
          return Refuse(c, 400, "control byte in a header value");
        }
        const Header header = HeaderOf(line.substr(0, colon));
        // Only the values the front reads are copied, in lower case.
        const std::string value = header == Header::Other || header == Header::Host
                                      ? std::string()
                                      : http::LowerTrimmed(line.substr(colon + 1));
        switch (header) {
          case Header::ContentLength: {
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), http::IsDigit)) {
              return Refuse(c, 400, "bad Content-Length");
            }
            std::size_t length = std::stoull(value);
            if (hasLength && length != c.contentLength) return Refuse(c, 400, "conflicting Content-Length");
            hasLength = true;
            c.contentLength = length;
            continue;
          }
          case Header::TransferEncoding:
            if (value != "chunked" || c.chunked) return Refuse(c, 415, "unsupported transfer coding");
            c.chunked = true;
            continue;
          case Header::ContentEncoding:
            // A compressed body is refused before any of it is read: inflating one is how a small
            // request grows into hundreds of megabytes.
            if (value != "identity") return Refuse(c, 415, "compressed body");
            continue;
          case Header::Host:
            ++hosts;
            if (absolute) continue;
            break;
          case Header::Connection:
            c.closeAsked = c.closeAsked || http::ListNames(value, "close");
            keepAlive = keepAlive || http::ListNames(value, "keep-alive");
            break;
          case Header::Expect:
            if (value != "100-continue") return Refuse(c, 417, "unknown expectation");
            expectContinue = true;
            continue;
          case Header::Other: break;
        }
        c.head += "\r\n";
        c.head += line;
      }
      c.lines.clear();
      c.in.erase(0, c.scan);
      c.scan = 0;
      // HTTP/1.0 closes after each reply unless the peer asks to keep the connection.
      if (http10 && !keepAlive) c.closeAsked = true;
      // One authority: without it, or with two, which host a request is for is a guess.
      if (hosts > 1 || (hosts == 0 && !http10))
        return Refuse(c, 400, hosts > 1 ? "two Host headers" : "no Host header");
      if (hasLength && c.chunked) return Refuse(c, 400, "both Content-Length and chunked");
      if (c.contentLength > limits_.maxBodyBytes) return Refuse(c, 413, "body too large");
      c.body.clear();
      c.chunk = Conn::Chunk::Size;
      c.trailerLines = 0;
      c.state = State::Body;
      if (expectContinue && (c.chunked || c.contentLength > 0) && c.in.empty()) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] auto sent = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
      }
    }
    if (c.state == State::Body) {
      if (!c.chunked) {
        if (c.in.size() < c.contentLength) return;
        c.body.assign(c.in, 0, c.contentLength);
        c.in.erase(0, c.contentLength);
        return Dispatch(c);
      }
      for (;;) {
        if (c.chunk == Conn::Chunk::Size || c.chunk == Conn::Chunk::Trailer) {
          std::size_t nl = c.in.find('\n');
          if (nl == std::string::npos) {
            if (c.chunk == Conn::Chunk::Size && c.in.size() > kMaxChunkLine) return Refuse(c, 400, "bad chunk size");
            if (c.in.size() > limits_.maxHeaderLineBytes) return Refuse(c, 431, "trailer line too long");
            return;
          }
          if (c.chunk == Conn::Chunk::Trailer && nl + 1 > limits_.maxHeaderLineBytes) {
            return Refuse(c, 431, "trailer line too long");
          }
          if (nl == 0 || c.in[nl - 1] != '\r') return Refuse(c, 400, "bare LF in the chunked body");
          std::string line = c.in.substr(0, nl - 1);
          c.in.erase(0, nl + 1);
          if (line.find('\r') != std::string::npos) return Refuse(c, 400, "bare CR in the chunked body");
          if (c.chunk == Conn::Chunk::Trailer) {
            if (line.empty()) return Dispatch(c);
            if (!http::IsFieldLine(line)) return Refuse(c, 400, "malformed trailer line");
            if (++c.trailerLines > limits_.maxHeaderLines) return Refuse(c, 431, "too many trailer lines");
            continue;
          }
          // The size in hex digits alone, then nothing or well-formed extensions, no blanks anywhere.
          std::string_view digits(line);
          digits = digits.substr(0, digits.find(';'));
          if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), http::IsHexDigit) ||
              !http::IsChunkExtensions(std::string_view(line).substr(digits.size()))) {
            return Refuse(c, 400, "bad chunk size");
          }
          std::size_t size = std::stoul(std::string(digits), nullptr, 16);
          if (size > limits_.maxBodyBytes - c.body.size()) return Refuse(c, 413, "body too large");
          if (size == 0) {
            c.chunk = Conn::Chunk::Trailer;
          } else {
            c.chunkLeft = size;
            c.chunk = Conn::Chunk::Data;
          }
          continue;
        }
        if (c.chunk == Conn::Chunk::Data) {
          std::size_t take = std::min(c.chunkLeft, c.in.size());
          c.body.append(c.in, 0, take);
          c.in.erase(0, take);
          c.chunkLeft -= take;
          if (c.chunkLeft > 0) return;
          c.chunk = Conn::Chunk::DataEnd;
        }
        // DataEnd: the CRLF after a chunk's data.
        if (c.in.empty()) return;
        if (c.in[0] != '\r' || (c.in.size() >= 2 && c.in[1] != '\n')) return Refuse(c, 400, "bad chunk end");
        if (c.in.size() < 2) return;
        c.in.erase(0, 2);
        c.chunk = Conn::Chunk::Size;
      }
    }
    return;  // Busy, Writing or Linger: nothing to parse now
  }
}

void HttpFront::Dispatch(Conn& c) {
  FrontRequest& request = c.request;
  // The head's buffer grows into the request's: reserved first, the move would hand the head
  // the reserved one, which the connection would then hold between requests.
  request.bytes = std::move(c.head);
  request.bytes.reserve(request.bytes.size() + c.body.size() + 48);
  std::string().swap(c.head);
  request.bytes.append("\r\nContent-Length: ").append(std::to_string(c.body.size())).append("\r\n\r\n");
  request.bytes += c.body;
  std::string().swap(c.body);
  // A connection between requests holds no buffer: a crowd of players waiting between calls would
  // otherwise count against the bound on what waits, and be dropped for it.
  if (c.in.empty()) std::string().swap(c.in);
  else if (c.in.capacity() > 2 * kReadChunk && c.in.size() < kReadChunk) c.in.shrink_to_fit();
  request.peer = c.peer;
  request.peerPort = c.peerPort;
  // A request that ends its connection is its last whatever the reply: nothing read behind it is taken.
  request.lastOnConnection = ++c.served >= limits_.keepAliveMaxCount || c.peerDone || c.closeAsked;
  c.requestReady = true;
  c.state = Conn::State::Busy;
  c.busyTold = false;
  Watch(c, 0);
}

void HttpFront::TellBusy(Conn& c) {
  if (c.busyTold) return;
  c.busyTold = true;
  peers_.Enter(c.id, PeerLimits::Phase::Busy, Now());
}

void HttpFront::Answer(Conn& c) {
  // A reply sent whole may find the next request already read (pipelined): it is answered in turn.
  while (c.requestReady && !c.closed) {
    c.requestReady = false;
    FrontReply reply;
    try {
      reply = responder_(c.request);
    } catch (...) {
      reply = FrontReply();
    }
    // What the request held goes with its answer, as its buffers did when it was read whole.
    std::string().swap(c.request.bytes);
    if (c.request.lastOnConnection) reply.close = true;
    if (c.headRequest) WithoutContent(reply);
    if (holdMark_ && reply.heldUntil != 0) {
      const std::uint64_t mark = holdMark_();
      // Read after the mark: a lost reply goes as a failure even when the mark has passed it.
      if (IsLost(LostNow(), reply)) {
        reply.bytes = std::move(reply.failedBytes);
      } else if (reply.heldUntil > mark) {
        TellBusy(c);
        const std::uint64_t until = reply.heldUntil;
        const auto failed = reply.heldFailed;
        {
          std::lock_guard lock(mutex_);
          held_.push_back({c.id, std::move(reply)});
        }
        // The flush may have come between the look at the mark and the filing, its wake-up finding
        // nothing to send.
        if (holdMark_() >= until || IsLost(LostNow(), until, failed.get())) Wake();
        return;
      }
    }
    Deliver(c, std::move(reply));
  }
}

HttpFront::LostSpan HttpFront::LostNow() const { return lostMark_ ? lostMark_() : LostSpan{0, 0}; }

void HttpFront::DeliverHeld() {
  std::vector<Held> due;
  LostSpan lost;
  {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    const std::uint64_t mark = holdMark_();
    lost = LostNow();
    auto waiting = std::partition(held_.begin(), held_.end(), [mark, lost](const Held& h) {
      return h.reply.heldUntil > mark && !IsLost(lost, h.reply);
    });
    due.assign(std::make_move_iterator(waiting), std::make_move_iterator(held_.end()));
    held_.erase(waiting, held_.end());
  }
  for (Held& h : due) {
    // Never the acknowledgement (without a failure reply of its own, the front's 500).
    if (IsLost(lost, h.reply)) h.reply.bytes = std::move(h.reply.failedBytes);
    if (const ConnPtr c = Find(h.id)) {
      std::unique_lock lock(c->mutex);
      if (!c->closed) {
        Deliver(*c, std::move(h.reply));
        LetGo(c, lock);
        continue;
      }
    }
    if (h.reply.fileFd >= 0) ::close(h.reply.fileFd);
  }
  DropSlowestReaders();
}

void HttpFront::Deliver(Conn& c, FrontReply reply) {
  if (reply.bytes.empty() || reply.bytes.size() > limits_.maxReplyBytes) {
    if (reply.fileFd >= 0) ::close(reply.fileFd);
    return Refuse(c, 500, reply.bytes.empty() ? "no reply" : "reply too large");
  }
  if (c.peerDone) reply.close = true;
  StartReply(c, std::move(reply));
}

void HttpFront::DropSlowestReaders() {
  for (std::uint64_t id : peers_.OverBound(Now())) Drop(id, DropFor::Bound);
}

void HttpFront::Account(Conn& c) {
  // As allocated: a buffer's room past its bytes is memory all the same.
  const auto allocated = [](const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() : std::size_t{0};
  };
  std::size_t held = allocated(c.in) + allocated(c.head) + allocated(c.body) + allocated(c.out) +
                     static_cast<std::size_t>(std::max(0, c.unsentSeen));
  if (held == c.heldTold) return;
  c.heldTold = held;
  peers_.Holds(c.id, held);
}

void HttpFront::AwaitReader(Conn& c) {
  if (!c.replyFiled) {
    // Told when it began, as the limits rank a reply by its exchange (its deadline is the reply's).
    if (!c.requestFiled) peers_.BeginRequest(c.id, c.requestSeen, c.requestStart);
    c.requestFiled = true;
    TellBusy(c);
    c.replyFiled = true;
    peers_.Enter(c.id, PeerLimits::Phase::Reply, c.replyStart);
  }
  if (c.tookAt > c.tookTold) {
    c.tookTold = c.tookAt;
    peers_.Took(c.id, c.tookAt);
  }
  Account(c);
  Watch(c, EPOLLOUT);
}

void HttpFront::StartReply(Conn& c, FrontReply reply) {
  c.out = std::move(reply.bytes);
  c.outPos = 0;
  c.replyBytes = c.out.size() + (reply.fileFd >= 0 ? reply.fileBytes : 0);
  if (c.fileFd >= 0) ::close(c.fileFd);
  c.fileFd = reply.fileFd;
  c.fileOffset = reply.fileOffset;
  c.fileLeft = reply.fileFd >= 0 ? reply.fileBytes : 0;
  c.closeAfterWrite = reply.close;
  c.unsentSeen = 0;
  c.state = Conn::State::Writing;
  c.replyFiled = false;
  c.replyStart = Now();
  c.tookAt = c.replyStart;
  c.tookTold = c.replyStart;
  c.deadline = c.replyStart + std::chrono::milliseconds(kReaderCheckMs);
  OnWritable(c);
}

void HttpFront::OnWritable(Conn& c) {
  if (c.state != Conn::State::Writing) return;
  // A reader that keeps taking bytes keeps its connection; one that stops is looked at (CheckReader).
  auto progressed = [&] {
    c.tookAt = Now();
    c.deadline = c.tookAt + std::chrono::milliseconds(kReaderCheckMs);
  };
  while (c.outPos < c.out.size()) {
    ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
    if (n > 0) {
      c.outPos += static_cast<std::size_t>(n);
      progressed();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      c.sendRefused = true;
      // What the reader has taken is let go as it goes: a crowd of slow readers then holds what it
      // has yet to read (bounded in all), not every reply whole.
      if (c.outPos >= kCompactAfter && 2 * c.outPos >= c.out.size()) {
        c.out = c.out.substr(c.outPos);
        c.outPos = 0;
      }
      return AwaitReader(c);
    }
    if (n < 0 && errno == EINTR) continue;
    return Close(c);
  }
  std::string().swap(c.out);
  c.outPos = 0;
  Account(c);
  std::size_t sentThisTurn = 0;
  while (c.fileLeft > 0) {
    if (sentThisTurn >= kFilePerTurn) return AwaitReader(c);
    auto offset = static_cast<off_t>(c.fileOffset);
    ssize_t n = ::sendfile(c.fd, c.fileFd, &offset,
                           static_cast<std::size_t>(std::min<std::uint64_t>(c.fileLeft, kFilePerTurn)));
    if (n > 0) {
      c.fileOffset += static_cast<std::uint64_t>(n);
      c.fileLeft -= static_cast<std::uint64_t>(n);
      sentThisTurn += static_cast<std::size_t>(n);
      progressed();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      c.sendRefused = true;
      return AwaitReader(c);
    }
    if (n < 0 && errno == EINTR) continue;
    return Close(c);  // the file shrank or the peer went away
  }
  if (c.fileFd >= 0) {
    ::close(c.fileFd);
    c.fileFd = -1;
  }
  if (c.closeAfterWrite || c.peerDone) {
    if (c.peerDone) return Close(c);
    // Lingering before the peer can see the end: a peer that reconnects at once finds this one first
    // in line to make room, not a connection still at work.
    c.state = Conn::State::Linger;
    const auto now = Now();
    peers_.Enter(c.id, PeerLimits::Phase::Linger, now);
    ::shutdown(c.fd, SHUT_WR);
    std::string().swap(c.in);
    c.lingered = 0;
    c.deadline = now + std::chrono::milliseconds(kLingerMs);
    return Watch(c, EPOLLIN);
  }
  c.state = Conn::State::Idle;
  c.lastDone = c.tookAt;  // its last bytes went just now
  if (std::exchange(c.busyTold, false)) peers_.Enter(c.id, PeerLimits::Phase::Waiting, c.lastDone);
  else peers_.Answered(c.id, c.lastDone);
  c.deadline = c.lastDone + std::chrono::milliseconds(limits_.keepAliveIdleMs);
  // The kernel may hold much of a large reply for a reader that does not read: looked at soon.
  if (c.replyBytes >= kLookAtReplyFrom) {
    c.deadline = std::min(c.deadline, c.lastDone + std::chrono::milliseconds(kReaderCheckMs));
  }
  Watch(c, EPOLLIN);
  c.readAt = c.lastDone;  // a request the peer sent behind the last one begins now
  Advance(c);
  if (!c.closed) Account(c);
}

void HttpFront::Refuse(Conn& c, int status, const char* reason) {
  if (refusals_) refusals_(status, c.peer, reason);
  // A head refused before it was whole (too large, not in time) may still be a HEAD's: its
  // request line, or as much of it as has come, says so.
  if (c.state == Conn::State::Head && !c.headRequest) {
    c.headRequest = (c.lines.empty() ? std::string_view(c.in) : c.Line(c.lines.front())).starts_with("HEAD ");
  }
  FrontReply reply;
  reply.bytes =
      "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
      "\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: " + std::to_string(refusalBody_.size()) +
      "\r\nConnection: close\r\n\r\n" + refusalBody_;
  reply.close = true;
  if (c.headRequest) WithoutContent(reply);
  std::string().swap(c.in);
  std::string().swap(c.body);
  c.lines.clear();
  StartReply(c, std::move(reply));
}

void HttpFront::Sweep() {
  std::vector<ConnPtr> open;
  {
    std::shared_lock lock(connsMutex_);
    open.reserve(conns_.size());
    for (auto& [id, c] : conns_) open.push_back(c);
  }
  const auto now = Now();
  if (const std::int64_t paused = acceptPausedUntil_.load(); paused != 0 && now.time_since_epoch().count() >= paused) {
    acceptPausedUntil_.store(0);
    Rearm(listenFd_, kListenId);
  }
  for (const ConnPtr& p : open) {
    // One a worker has in hand is not late: it is being read or answered.
    std::unique_lock lock(p->mutex, std::try_to_lock);
    Conn& c = *p;
    if (!lock.owns_lock()) continue;
    if (c.closed || c.state == Conn::State::Busy || now < c.deadline) {
      lock.unlock();
      ServeMissed(p);
      continue;
    }
    if (c.state == Conn::State::Head || c.state == Conn::State::Body) {
      // What came and waits unread was sent in time: the delay in reading it is the server's (a busy
      // machine's), so it is read before the request is judged.
      if (UnreadBytes(c.fd) == 0) Refuse(c, 408, "request not whole in time");
    } else {
      CheckReader(c, now);
    }
    LetGo(p, lock);
  }
  DropSlowestReaders();
  DeliverHeld();
  // One line a second for each cause however large the crowd that keeps coming.
  if (now - roomReported_ >= std::chrono::milliseconds(kRoomReportMs)) {
    roomReported_ = now;
    std::pair<int, std::string> senders, readers;
    {
      std::lock_guard lock(mutex_);
      senders = slowSenders_.Take();
      readers = slowReaders_.Take();
    }
    const auto report = [this](const std::pair<int, std::string>& closed, const char* what) {
      if (closed.first == 0 || !refusals_) return;
      const std::string reason = std::string(what) + " (" + std::to_string(closed.first) +
                                 (closed.first == 1 ? " connection" : " connections") + " this second)";
      refusals_(0, closed.second, reason.c_str());
    };
    report(peers_.RoomMade(), "server full: closed to make room, having done least");
    report(senders, "slowest sender dropped: requests and replies waiting past the bound");
    report(readers, "slowest reader dropped: requests and replies waiting past the bound");
  }
}

void HttpFront::CheckReader(Conn& c, Clock::time_point now) {
  const int unsent = UnsentBytes(c.fd);
  // What the reader took shows only against an earlier look: the first one sets the mark.
  const bool judged = c.unsentSeen > 0;
  if (unsent < c.unsentSeen) peers_.Took(c.id, now);
  c.unsentSeen = unsent;
  Account(c);
  if (unsent == 0 && c.state != Conn::State::Writing) {
    // All of it taken: an idle connection waits out its time for the next request; a lingering
    // one has had its time. A request already there came before the connection was closed: the
    // delay in reading it is the server's (a busy machine's), and closing on it would reset it.
    const auto idleUntil = c.lastDone + std::chrono::milliseconds(limits_.keepAliveIdleMs);
    if (c.state == Conn::State::Idle && (now < idleUntil || UnreadBytes(c.fd) > 0)) {
      c.deadline = std::max(idleUntil, now);
      return;
    }
    return Close(c);
  }
  // One that has stopped is reset, so that the kernel lets go of what it holds for it now. Not on
  // the first look: the time before it is the server's (a busy machine makes it late), and a reader
  // taking its reply meanwhile would be reset for it.
  if (judged && peers_.ReaderStopped(c.id, now)) return Close(c, true);
  c.deadline = now + std::chrono::milliseconds(kReaderCheckMs);
}

}  // namespace qmserver

