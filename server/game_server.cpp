#include "server/game_server.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/ascii.h"
#include "engine/log.h"
#include "data/project_config.h"
#include "framework/body_cipher.h"

namespace qmserver {

namespace {

constexpr std::size_t kMaxText = 256;

std::string RandomCode() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

template <class Json>
const std::string* TextField(const Json& body, const char* key, std::size_t maxLen = kMaxText) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return nullptr;
  const std::string& s = it->template get_ref<const std::string&>();
  return s.size() <= maxLen ? &s : nullptr;
}

// Whether a parsed number is an integer that 64 signed bits hold (the parser keeps one past them
// unsigned, which would read back negative).
template <class Json>
bool IsInt64(const Json& value) {
  return value.is_number_integer() &&
         (!value.is_number_unsigned() ||
          value.template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

template <class Json>
std::optional<std::int64_t> IntField(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !IsInt64(*it)) return std::nullopt;
  return it->template get<std::int64_t>();
}

// A body is exactly one JSON value with nothing but blanks after it. The parser takes a NUL for the
// end of its input and would read "{...}\0anything" as the object alone, so a text holding one
// (never valid JSON, in a string or outside) is refused before it is parsed; a callback, when
// given, sees every event as the parser's own does.
template <class Json, class Callback = std::nullptr_t>
Json ParsedBody(std::string_view text, Callback callback = nullptr) {
  if (text.find('\0') != std::string_view::npos) return Json(Json::value_t::discarded);
  return Json::parse(text, callback, false);
}

// The peer of the request a worker is answering, for the library's log line of a request it
// refused before it read the peer's address itself.
thread_local std::string currentPeer;

std::string RefusalBody() {
  return "{\"code\":" + std::to_string(static_cast<int>(ReplyCode::BadRequest)) + ",\"data\":null}";
}

// Holds a whole request the front has read and takes the reply the router writes.
class BufferStream : public httplib::Stream {
 public:
  BufferStream(const FrontRequest& request, std::string& out) : request_(request), out_(out) {}
  bool is_readable() const override { return pos_ < request_.bytes.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    std::size_t n = std::min(size, request_.bytes.size() - pos_);
    std::memcpy(ptr, request_.bytes.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = request_.peer;
    port = request_.peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  const FrontRequest& request_;
  std::string& out_;
  std::size_t pos_ = 0;
};

}  // namespace

// The library's request parsing, routing and reply writing, fed with requests the front has
// already read whole; its own sockets and threads are not used.
class GameServer::Router : public httplib::Server {
 public:
  FrontReply Respond(const FrontRequest& request) {
    // The library refuses a target with a second '?', which a query may well hold (/x?a=b?c). No
    // endpoint reads the query, so the router gets the request line without it.
    const std::size_t lineEnd = request.bytes.find("\r\n");
    const std::size_t query = request.bytes.find('?');
    if (query < lineEnd) {
      FrontRequest plain = request;
      plain.bytes.erase(query, request.bytes.rfind(' ', lineEnd) - query);
      return RespondAsIs(plain);
    }
    return RespondAsIs(request);
  }

 private:
  FrontReply RespondAsIs(const FrontRequest& request) {
    FrontReply reply;
    BufferStream io(request, reply.bytes);
    bool closed = false;
    currentPeer = request.peer;
    bool ok = process_request(io, request.lastOnConnection, closed, [&](httplib::Request& req) {
      req.remote_addr = request.peer;
      req.remote_port = request.peerPort;
    });
    // Whether the peer asked to close is the front's to read (the library reads an HTTP/1.0
    // "keep-alive" in one spelling only, and its reply says the connection stays).
    reply.close = !ok || request.lastOnConnection;
    return reply;
  }
};

namespace {

// A path of the request target with its %XX escapes undone; nullopt for a broken escape or a
// byte no file name of ours holds (NUL and the other controls, the backslash).
std::optional<std::string> DecodedPath(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') return std::nullopt;
    out += c;
  }
  return out;
}

// A reply the front sends as it stands: a status with the JSON refusal body, or a file's head.
FrontReply StatusReply(int status, const char* text, ReplyCode code, bool close) {
  std::string body = "{\"code\":" + std::to_string(static_cast<int>(code)) + ",\"data\":null}";
  FrontReply reply;
  reply.bytes = "HTTP/1.1 " + std::to_string(status) + " " + text +
                "\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) +
                (close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
  reply.close = close;
  return reply;
}

const char* ContentTypeOf(const std::string& path) {
  auto ends = [&](const char* ext) {
    std::size_t n = std::strlen(ext);
    return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
  };
  if (ends(".json")) return "application/json";
  if (ends(".png")) return "image/png";
  if (ends(".txt")) return "text/plain; charset=UTF-8";
  return "application/octet-stream";
}

}  // namespace

std::optional<FrontReply> GameServer::ServeBundleFile(const FrontRequest& request) {
  static constexpr std::string_view kPrefix = "/nivra/quill_moor/assets/";
  std::string_view bytes(request.bytes);
  std::string_view line = bytes.substr(0, bytes.find("\r\n"));
  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return std::nullopt;
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if ((method != "GET" && method != "HEAD") || otaRoot_.empty() || target.substr(0, kPrefix.size()) != kPrefix) {
    return std::nullopt;
  }
  // The front has read whether the peer asked to close.
  const bool close = request.lastOnConnection;
  auto log = [&](int status) {
    engine::Log::Info("Server", EscapeForLog(method) + " " + EscapeForLog(target) + " " + std::to_string(status) +
                                    " from " + request.peer);
  };
  auto relative = DecodedPath(target.substr(kPrefix.size(), target.find('?') == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : target.find('?') - kPrefix.size()));
  if (!relative) {
    log(400);
    return StatusReply(400, "Bad Request", ReplyCode::BadRequest, close);
  }
  bool plain = !relative->empty();
  for (std::size_t at = 0; plain && at <= relative->size();) {
    std::size_t slash = relative->find('/', at);
    std::string_view part =
        std::string_view(*relative).substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    plain = !part.empty() && part != "." && part != "..";
    at = slash == std::string::npos ? relative->size() + 1 : slash + 1;
  }
  // The file as its links resolve must still lie inside the folder.
  char resolved[PATH_MAX];
  const std::string wanted = otaRoot_ + "/" + *relative;
  int fd = -1;
  if (plain && ::realpath(wanted.c_str(), resolved) &&
      std::string_view(resolved).substr(0, otaRoot_.size() + 1) == otaRoot_ + "/") {
    // Without blocking: a FIFO (or a device) opened for reading waits for a writer that never
    // comes, and takes the worker with it. Only a regular file is served (the fstat below).
    fd = ::open(resolved, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  } else if (plain && ::realpath(wanted.c_str(), resolved)) {
    engine::Log::Warning("Server", "refused a bundle path that leads out of the folder: " + EscapeForLog(target));
  }
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    log(404);
    return StatusReply(404, "Not Found", ReplyCode::NotFound, close);
  }
  FrontReply reply;
  reply.bytes = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(ContentTypeOf(*relative)) +
                "\r\nContent-Length: " + std::to_string(info.st_size) + (close ? "\r\nConnection: close" : "") +
                "\r\n\r\n";
  reply.close = close;
  if (method == "GET") {
    reply.fileFd = fd;
    reply.fileBytes = static_cast<std::uint64_t>(info.st_size);
  } else {
    ::close(fd);
  }
  log(200);
  return reply;
}

std::optional<FrontReply> GameServer::AnswerPlainPost(const FrontRequest& request) {
  // The router reads the head a second time, matches the path with a regular expression and looks
  // headers up without regard to case: most of a small call's time on a worker. The request line
  // must be the router's pattern in its own letters, with nothing to decode.
  constexpr std::string_view kMethod = "POST /api/", kVersion = " HTTP/1.1";
  const std::string_view bytes(request.bytes);
  const std::size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return std::nullopt;
  const std::string_view head = bytes.substr(0, headEnd);
  const std::string_view line = head.substr(0, head.find("\r\n"));
  if (line.size() <= kMethod.size() + kVersion.size() || line.substr(0, kMethod.size()) != kMethod ||
      line.substr(line.size() - kVersion.size()) != kVersion) {
    return std::nullopt;
  }
  const std::string_view path = line.substr(5, line.size() - kVersion.size() - 5);  // "/api/..."
  const std::string_view rest = path.substr(5);
  const std::size_t slash = rest.find('/');
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size() ||
      !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(slash), word) ||
      !std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(slash) + 1, rest.end(),
                   [&](char c) { return word(c) || c == '/'; })) {
    return std::nullopt;
  }
  const std::string endpoint(rest.substr(slash + 1));
  // The time is plain text, which the router compresses for a peer that accepts it.
  if (endpoint == "get_current_time") return std::nullopt;
  // Headers that change how the router reads the request or frames its reply.
  for (std::size_t at = line.size() + 2; at < head.size();) {
    std::size_t end = std::min(head.find("\r\n", at), head.size());
    std::string_view header = head.substr(at, end - at);
    at = end + 2;
    std::string_view name = header.substr(0, header.find(':'));
    std::string_view value = engine::AsciiTrim(header.substr(std::min(header.size(), name.size() + 1)));
    if (engine::AsciiEqualsIgnoreCase(name, "connection") || engine::AsciiEqualsIgnoreCase(name, "range") ||
        (engine::AsciiEqualsIgnoreCase(name, "content-type") &&
         engine::AsciiEqualsIgnoreCase(value.substr(0, 10), "multipart/"))) {
      return std::nullopt;
    }
  }
  Reply reply;
  try {
    reply = Handle(endpoint, bytes.substr(headEnd + 4), request.peer);
  } catch (const std::exception&) {
    reply = Code(ReplyCode::ServerError, 500);
  }
  const std::string status = std::to_string(reply.status);
  std::string logged;
  logged.reserve(path.size() + request.peer.size() + 16);
  logged.append("POST ").append(path).append(" ").append(status).append(" from ").append(request.peer);
  engine::Log::Info("Server", logged);
  // The head as the router writes it: its headers in their order, the connection's terms last.
  const bool close = request.lastOnConnection;
  FrontReply out;
  out.close = close;
  std::string& bytesOut = out.bytes;
  bytesOut.reserve(reply.text.size() + 160);
  bytesOut.append("HTTP/1.1 ").append(status).append(" ").append(StatusText(reply.status)).append("\r\n");
  if (close) bytesOut.append("Connection: close\r\n");
  bytesOut.append("Content-Length: ").append(std::to_string(reply.text.size()));
  bytesOut.append("\r\nContent-Type: ").append(reply.contentType).append("\r\n");
  if (!close) {
    bytesOut.append("Keep-Alive: timeout=").append(std::to_string(std::max(1, options_.keepAliveIdleMs / 1000)));
    bytesOut.append(", max=").append(std::to_string(options_.keepAliveMaxCount)).append("\r\n");
  }
  bytesOut.append("\r\n").append(reply.text);
  return out;
}

std::string EscapeForLog(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int JsonNestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
    else if (c == '}' || c == ']') --depth;
  }
  return deepest;
}

GameServer::GameServer(ServerOptions options) : options_(std::move(options)) {}

GameServer::~GameServer() {
  Stop();
  // The store's flushes tell the front, which goes first.
  store_.EndDeferredFlushes();
}

std::int64_t GameServer::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string GameServer::BaseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_) + "/api/quillmoor/";
}

bool GameServer::Open(std::string* error) {
  if (options_.bodyKey.size() != 16 || options_.bodyIv.size() != 16) {
    if (error) *error = "the body key and vector must be 16 characters";
    return false;
  }
  if (options_.fileSync) store_.SetFileSync(options_.fileSync);
  // One connection for each worker, so readers never queue behind one another.
  if (!store_.Open(options_.dbPath, error, options_.threads)) return false;
  dictionary_.Load({options_.dictionaryPath, options_.wordListPath, options_.wordNetPath});

  for (int group = 0; group < 4; ++group) {
    const std::string path = options_.tablesPath + "/" + std::to_string(group) + "/hb_reward.txt";
    std::ifstream table(path, std::ios::binary);
    if (!table) continue;
    std::stringstream text;
    text << table.rdbuf();
    try {
      curves_[group].LoadTable(text.str());
    } catch (const std::exception& e) {
      curves_.erase(group);
      engine::Log::Warning("Server", "cash curve " + path + " is unreadable: " + e.what());
    }
  }
  if (curves_.empty())
    engine::Log::Warning("Server", "no cash curve under " + options_.tablesPath + "; cash-outs are refused");

  router_ = std::make_unique<Router>();
  router_->set_payload_max_length(options_.maxBodyBytes);
  router_->set_keep_alive_max_count(static_cast<std::size_t>(options_.keepAliveMaxCount));
  router_->set_keep_alive_timeout(std::max(1, options_.keepAliveIdleMs / 1000));
  if (!options_.otaPath.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(options_.otaPath, ec)) {
      otaRoot_ = std::filesystem::canonical(options_.otaPath, ec).string();
      if (ec) otaRoot_.clear();
    } else {
      engine::Log::Warning("Server", "no bundle folder at " + options_.otaPath + "; bundles are not served");
    }
  }
  router_->Post(R"(/api/[A-Za-z0-9_]+/([A-Za-z0-9_/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Reply reply = Handle(req.matches[1], req.body, req.remote_addr);
    res.status = reply.status;
    res.set_content(reply.text, reply.contentType.c_str());
  });
  router_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(RefusalBody(), "application/json; charset=UTF-8");
  });
  router_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("{\"code\":" + std::to_string(static_cast<int>(ReplyCode::ServerError)) + ",\"data\":null}",
                    "application/json; charset=UTF-8");
  });
  // One line per request; bodies (player data, codes) never reach the log, and what the peer chose
  // (method, path) is escaped.
  router_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    engine::Log::Info("Server", EscapeForLog(req.method) + " " + EscapeForLog(req.path) + " " +
                                    std::to_string(res.status) + " from " +
                                    (req.remote_addr.empty() ? currentPeer : req.remote_addr));
  });

  FrontLimits limits;
  limits.maxBodyBytes = options_.maxBodyBytes;
  limits.maxHeadBytes = options_.maxHeadBytes;
  limits.maxHeaderLines = options_.maxHeaderLines;
  // The router reads no longer a line: one bound for every path, whichever answers it.
  limits.maxHeaderLineBytes = CPPHTTPLIB_HEADER_MAX_LENGTH;
  limits.requestDeadlineMs = options_.requestDeadlineMs;
  limits.minRequestBytesPerSecond = options_.minRequestBytesPerSecond;
  limits.keepAliveIdleMs = options_.keepAliveIdleMs;
  limits.keepAliveMaxCount = options_.keepAliveMaxCount;
  limits.maxConnections = options_.maxConnections;
  limits.maxConnectionsPerAddress = options_.maxConnectionsPerAddress;
  limits.maxPendingBytes = options_.maxPendingBytes;
  limits.readerPauseMs = options_.readerPauseMs;
  limits.socketSendBuffer = options_.socketSendBuffer;
  limits.maxReplyBytes = replyBytes_;
  limits.workers = options_.threads;
  front_ = std::make_unique<HttpFront>(
      limits,
      [this](const FrontRequest& request) {
        if (auto file = ServeBundleFile(request)) return std::move(*file);
        auto plain = AnswerPlainPost(request);
        FrontReply reply = plain ? std::move(*plain) : router_->Respond(request);
        // A write (a save, an order, a count, a new account) is acknowledged once its batch is
        // committed and on the disk; the worker goes on meanwhile, and the batch and its flush are
        // shared by every connection's writes.
        ServerStore::Owed owed = store_.TakeOwed();
        reply.heldUntil = owed.commit;
        reply.heldFailed = std::move(owed.failed);
        if (reply.heldUntil) reply.failedBytes = StatusReply(200, "OK", ReplyCode::ServerError, reply.close).bytes;
        return reply;
      },
      [](int status, const std::string& peer, const char* reason) {
        engine::Log::Info("Server", (status > 0 ? "refused " + std::to_string(status) : std::string("dropped")) +
                                        " from " + peer + ": " + reason);
      },
      RefusalBody());
  front_->HoldRepliesUntil([this] { return store_.FlushedTo(); }, [this] { return store_.Lost(); });
  if (options_.frontClock) front_->UseClock(options_.frontClock);
  store_.DeferFlushes([front = front_.get()] { front->Wake(); });
  std::string bindError;
  port_ = front_->Bind(options_.host, options_.port, &bindError);
  if (port_ <= 0) {
    if (error) *error = bindError;
    return false;
  }
  return true;
}

void GameServer::Run() {
  if (front_) front_->Run();
}

void GameServer::Start() {
  if (!front_) return;
  thread_ = std::thread([this] { Run(); });
  while (!front_->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GameServer::Stop() {
  if (front_) front_->Stop();
  if (thread_.joinable()) thread_.join();
}

std::optional<std::string_view> PlainSecret(std::string_view body) {
  auto skip = [&] {
    while (!body.empty() &&
           (body.front() == ' ' || body.front() == '\t' || body.front() == '\r' || body.front() == '\n')) {
      body.remove_prefix(1);
    }
  };
  auto take = [&](std::string_view token) {
    skip();
    if (body.substr(0, token.size()) != token) return false;
    body.remove_prefix(token.size());
    return true;
  };
  if (!take("{") || !take("\"secret\"") || !take(":") || !take("\"")) return std::nullopt;
  std::size_t end = body.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view secret = body.substr(0, end);
  if (secret.find('\\') != std::string_view::npos) return std::nullopt;
  body.remove_prefix(end + 1);
  if (!take("}")) return std::nullopt;
  skip();
  return body.empty() ? std::optional<std::string_view>(secret) : std::nullopt;
}

std::optional<std::string> GameServer::OpenEnvelope(std::string_view body) const {
  if (body.size() > options_.maxBodyBytes) return std::nullopt;
  if (auto secret = PlainSecret(body)) {
    if (secret->empty()) return std::string();
    return Nivra::BodyCipher::DecryptFromBase64(*secret, options_.bodyKey, options_.bodyIv);
  }
  if (JsonNestingDepth(body) > 1) return std::nullopt;
  // Keys are counted as they are read: a repeated "secret" would otherwise collapse into one.
  int keys = 0;
  auto envelope = ParsedBody<nlohmann::json>(body, [&keys](int, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if (event == nlohmann::json::parse_event_t::key) ++keys;
    return true;
  });
  if (!envelope.is_object() || envelope.size() != 1 || keys != 1) return std::nullopt;
  auto it = envelope.find("secret");
  if (it == envelope.end() || !it->is_string()) return std::nullopt;
  const std::string& secret = it->get_ref<const std::string&>();
  if (secret.empty()) return std::string();
  return Nivra::BodyCipher::DecryptFromBase64(secret, options_.bodyKey, options_.bodyIv);
}

std::pair<int, std::string> GameServer::Answer(const std::string& endpoint, const std::string& body,
                                               const std::string& peer) {
  Reply reply = Handle(endpoint, body, peer);
  if (!store_.WaitFlushed(store_.TakeOwed())) reply = Code(ReplyCode::ServerError);
  return {reply.status, std::move(reply.text)};
}

GameServer::Reply GameServer::Code(ReplyCode code, int status) {
  Reply r;
  r.status = status;
  r.text = Json{{"code", static_cast<int>(code)}, {"data", nullptr}}.dump();
  return r;
}

GameServer::Reply GameServer::Data(Json data, Json extra) {
  Json out = Json::object();
  out["code"] = 0;
  for (auto& [k, v] : extra.items()) out[k] = v;
  out["data"] = std::move(data);
  Reply r;
  r.text = out.dump();
  return r;
}

GameServer::Reply GameServer::Handle(const std::string& endpoint, std::string_view body, const std::string& peer) {
  auto plain = OpenEnvelope(body);
  if (!plain) return Code(ReplyCode::BadEnvelope, 400);
  if (endpoint == "get_current_time") return GetCurrentTime();
  if (plain->empty()) return Code(ReplyCode::BadRequest, 400);
  if (endpoint == "update_base_game_data") {
    // A save is read once, for the few fields the server judges it by, in one pass that checks the
    // rest of the document as JSON without building it; it is stored as the player's text of it,
    // the very text those fields came from.
    auto upload = ScanUpload(*plain, options_.maxJsonDepth);
    if (!upload) return Code(ReplyCode::BadRequest, 400);
    return UpdateBaseGameData(*upload);
  }
  // A read names only the player: its identity is read as an upload's is, in the one pass that
  // checks the whole text, with no JSON built (building it was about a twentieth of a read's time).
  const bool read = endpoint == "get_base_game_data" || endpoint == "get_orders_data" ||
                    endpoint == "get_cash_out_list";
  if (read) {
    auto who = ScanUpload(*plain, options_.maxJsonDepth);
    if (!who) return Code(ReplyCode::BadRequest, 400);
    if (endpoint == "get_base_game_data") return GetBaseGameData(*who);
    if (endpoint == "get_orders_data") return GetOrdersData(*who);
    return GetCashOutList(*who);
  }
  if (JsonNestingDepth(*plain) > options_.maxJsonDepth) return Code(ReplyCode::BadRequest, 400);
  Json request = ParsedBody<Json>(*plain);
  if (!request.is_object()) return Code(ReplyCode::BadRequest, 400);
  if (endpoint == "add_rv_count") return AddCount(request, "rv");
  if (endpoint == "add_inter_count") return AddCount(request, "inter");
  if (endpoint == "cash_out") return CashOut(request);
  if (endpoint == "get_word_df") return GetWordDf(request);
  if (endpoint == "get_order_data") return GetOrderData(request);
  if (endpoint == "mark_order") return MarkOrder(request);
  if (endpoint == "guest_login") return GuestLogin(request, peer);
  if (endpoint == "create_order") return CreateOrder(request);
  return Code(ReplyCode::NotFound, 404);
}

std::optional<std::int64_t> GameServer::UserOf(const Json& body, Reply& failure) {
  const std::string* code = TextField(body, "authorCode", std::string::npos);
  return UserOf(IntField(body, "userId"), code ? std::optional<std::string_view>(*code) : std::nullopt, failure);
}

std::optional<std::int64_t> GameServer::UserOf(const UploadFields& who, Reply& failure) {
  return UserOf(who.userId, who.authorCode ? std::optional<std::string_view>(*who.authorCode) : std::nullopt,
                failure);
}

std::optional<std::int64_t> GameServer::UserOf(std::optional<std::int64_t> userId, std::optional<std::string_view> code,
                                               Reply& failure) {
  if (!userId || *userId <= 0 || !code || code->size() > kMaxText || !store_.CheckAuth(*userId, *code)) {
    failure = Code(ReplyCode::Unauthorized);
    return std::nullopt;
  }
  return userId;
}

GameServer::Reply GameServer::GetCurrentTime() {
  Reply r;
  r.contentType = "text/plain; charset=UTF-8";
  r.text = std::to_string(Now());
  return r;
}

GameServer::Reply GameServer::GetBaseGameData(const UploadFields& who) {
  // The code's check and the player's data in one read of the database.
  ServerStore::Reading reading(store_);
  Reply failure;
  auto user = UserOf(who, failure);
  if (!user) return failure;
  // The stored document is the server's own dump of an object it parsed, so it is spliced into the
  // reply as it stands instead of being parsed and written out again.
  auto stored = store_.GetGameData(*user);
  const std::string_view data =
      stored && !stored->empty() && stored->front() == '{' ? std::string_view(*stored) : std::string_view("null");
  Reply r;
  r.text = "{\"code\":0,\"timestamp\":" + std::to_string(Now()) + ",\"data\":";
  // Grown once to its size: the closing brace on a buffer just large enough for the document would
  // double it, copying the document once more.
  r.text.reserve(r.text.size() + data.size() + 1);
  r.text += data;
  r.text += '}';
  return r;
}

GameServer::Reply GameServer::UpdateBaseGameData(const UploadFields& fields) {
  Reply failure;
  auto user = UserOf(fields, failure);
  if (!user) return failure;
  if (!fields.documentIsObject) return Code(ReplyCode::BadRequest);
  // The document as the player wrote it; a key written twice (or with escapes) is not one document.
  if (!fields.document) return Code(ReplyCode::BadRequest);
  ServerStore::Upload upload;
  // Each judged field has one form, a plain integer: a level or version written otherwise would be
  // stored as sent while the server judged something else.
  if (fields.version == UploadFields::Version::Other || fields.level == UploadFields::Level::Other) {
    return Code(ReplyCode::BadRequest);
  }
  if (fields.version == UploadFields::Version::Integer) upload.version = fields.versionValue;
  if (fields.clearedLevel) upload.clearedLevel = std::max<std::int64_t>(-1, *fields.clearedLevel);
  if (fields.groupId && *fields.groupId >= INT_MIN && *fields.groupId <= INT_MAX &&
      curves_.count(static_cast<int>(*fields.groupId))) {
    upload.groupId = static_cast<int>(*fields.groupId);
  }
  if (fields.document->size() > options_.maxDocumentBytes) return Code(ReplyCode::BadRequest);
  const std::string_view document = *fields.document;
  std::int64_t allowed = 0;
  const ServerStore::ProgressRule rule{options_.secondsPerLevel, options_.levelAllowance};
  switch (store_.SaveGameData(*user, document, upload, Now(), rule, &allowed)) {
    case ServerStore::Saved::Yes: return Data(nullptr);
    case ServerStore::Saved::Stale:
      engine::Log::Warning("Server", "upload of user " + std::to_string(*user) + " refused: version " +
                                         std::to_string(upload.version) +
                                         " is below the stored one, or equal to it with another document");
      return Code(ReplyCode::StaleSave);
    case ServerStore::Saved::Jump:
      engine::Log::Warning("Server", "upload of user " + std::to_string(*user) + " refused: it claims level " +
                                         std::to_string(upload.clearedLevel) + ", the account's age allows " +
                                         std::to_string(allowed));
      return Code(ReplyCode::ProgressJump);
    case ServerStore::Saved::Failed: break;
  }
  return Code(ReplyCode::ServerError);
}

GameServer::Reply GameServer::AddCount(const Json& body, const std::string& kind) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  std::int64_t count = store_.AddCount(*user, kind);
  if (count < 0) return Code(ReplyCode::ServerError);
  return Data(count);
}

GameServer::Json GameServer::CashOutsJson(const std::vector<CashOutRecord>& records) {
  Json list = Json::array();
  for (const auto& r : records) {
    list.push_back(Json{{"cashoutType", r.cashoutType},
                        {"amount", r.amount},
                        {"ppAccount", r.ppAccount},
                        {"email4gift", r.email4gift},
                        {"time", r.time},
                        {"state", r.state}});
  }
  return list;
}

GameServer::Reply GameServer::CashOut(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  auto type = IntField(body, "cashoutType");
  auto amount = IntField(body, "amount");
  auto index = IntField(body, "index");
  const std::string* account = TextField(body, "ppAccount");
  const std::string* email = TextField(body, "email4gift");
  if (!type || (*type != 0 && *type != 1) || !amount || *amount <= 0 || *amount > 1000000 || !index || *index < 0 ||
      !account || !email) {
    return Code(ReplyCode::BadRequest);
  }
  // Before anything is counted: an address the caps could not read as the one mailbox it is.
  if (!IsPlainPayAccount(*account) || !IsPlainPayAccount(*email)) {
    engine::Log::Warning("Server", "cash-out of user " + std::to_string(*user) +
                                       " refused: its payout account is not a plain address");
    return Code(ReplyCode::BadRequest);
  }
  // The amount must be one the form offers, and the total cashed out may not pass what the saved
  // progress has earned; the client's own idea of its balance counts for nothing here.
  bool offered = false;
  for (int dollars : ProjectConfig::CASH_OUT_OFFER_DOLLARS) offered = offered || *amount == dollars * 100LL;
  if (!offered) return Code(ReplyCode::BadRequest);
  CashOutRecord record{static_cast<int>(*type), *amount, *account, *email, Now(), 0};
  // A submission at a place the history has filled is stale before it is anything else, unless the
  // record there is this one: a retry of a cash-out whose answer was lost, whose amount the history
  // counts already (AddCashOut checks both again, atomically).
  const auto history = store_.CashOuts(*user);
  const auto size = static_cast<std::int64_t>(history.size());
  const bool retry = *index < size && SameCashOut(history[static_cast<std::size_t>(*index)], record);
  if (!retry && size != *index) return Code(ReplyCode::Conflict);
  std::int64_t cashed = 0;
  for (const auto& r : history) {
    if (r.state != 2) cashed += r.amount;
  }
  if (cashed + (retry ? 0 : *amount) > EarnedCent(*user)) {
    engine::Log::Warning("Server", "cash-out of user " + std::to_string(*user) + " refused: not earned");
    return Code(ReplyCode::NotEarned);
  }
  const ServerStore::CashOutCaps caps{options_.cashOutsPerDevice, options_.cashOutsPerPayAccount,
                                      options_.cashOutCapWindowSeconds};
  switch (store_.AddCashOut(*user, record, *index, caps)) {
    case ServerStore::Added::Yes:
    case ServerStore::Added::Repeated: return Data(CashOutsJson(store_.CashOuts(*user)));
    case ServerStore::Added::Stale: return Code(ReplyCode::Conflict);
    case ServerStore::Added::Capped:
      engine::Log::Warning("Server", "cash-out of user " + std::to_string(*user) +
                                         " refused: its device or payout account has had its cash-outs for now");
      return Code(ReplyCode::CashOutCapped);
    case ServerStore::Added::Failed: break;
  }
  return Code(ReplyCode::ServerError);
}

// What the player saves is theirs to write, so it counts for nothing here: only the progress the
// server accepted, upload by upload, within what the account's age allows.
std::int64_t GameServer::EarnedCent(std::int64_t userId) {
  auto progress = store_.SeenProgress(userId);
  if (!progress || progress->clearedLevel < 0) return 0;
  auto curve = curves_.find(progress->groupId);
  if (curve == curves_.end()) return 0;
  const auto& entries = curve->second.entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if ((*it)->Lv() <= progress->clearedLevel) return (*it)->Total();
  }
  return 0;
}

GameServer::Reply GameServer::GetCashOutList(const UploadFields& who) {
  // The code's check and the player's data in one read of the database.
  ServerStore::Reading reading(store_);
  Reply failure;
  auto user = UserOf(who, failure);
  if (!user) return failure;
  return Data(CashOutsJson(store_.CashOuts(*user)));
}

GameServer::Reply GameServer::GetWordDf(const Json& body) {
  const std::string* word = TextField(body, "word", 64);
  if (!word || word->empty()) return Code(ReplyCode::BadRequest);
  const auto* definitions = dictionary_.Find(*word);
  if (!definitions) return Code(ReplyCode::NotFound);
  // The word goes back as it was asked, so the caller finds its own key in the reply.
  return Data(Json{{"word", *word}, {"df", *definitions}});
}

namespace {

// A string as the JSON writer writes it. Printable ASCII without a quote or a backslash it writes
// as it stands, and so does this, without a writer of its own for each value: the ids of a list of
// orders are such text, and setting a writer up cost more than writing them. Anything else is the
// writer's to escape (and to refuse, for bytes that are not UTF-8).
void AppendJsonString(std::string& out, const std::string& text) {
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    out += nlohmann::ordered_json(text).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

// Written as text, each value as the JSON writer writes it: a list of a player's orders built as a
// tree of objects spent most of its time making and freeing the tree.
void GameServer::AppendOrderText(std::string& out, const OrderRecord& o, std::string_view priceText) {
  out += "{\"orderId\":";
  AppendJsonString(out, o.orderId);
  out += ",\"prodId\":";
  AppendJsonString(out, o.prodId);
  out += ",\"platformOrder\":";
  AppendJsonString(out, o.platformOrder);
  out += ",\"prodPrice\":";
  out += priceText;
  out += ",\"prodCount\":";
  AppendJsonString(out, o.prodCount);
  out += ",\"state\":";
  out += std::to_string(o.state);
  out += '}';
}

namespace {

// What the reply's head (status line and headers) takes of the front's bound on a reply.
constexpr std::size_t kReplyHeadRoom = 1024;

}  // namespace

GameServer::Reply GameServer::OrderReply(const OrderRecord& order) {
  Reply r;
  r.text = "{\"code\":0,\"data\":";
  AppendOrderText(r.text, order, PriceTexts().Of(order.prodPrice));
  r.text += '}';
  return r;
}

// The list answers within the front's bound on a reply however many orders the player has made.
// The game delivers the orders of state 0 it finds in it, so they come first, oldest first; it
// reads a delivered one only to let go of its own record of the delivery, which it keeps of its
// latest ones, so those come next, newest first, and the oldest are what a long list leaves out.
GameServer::Reply GameServer::OrderList(std::int64_t userId) {
  static constexpr std::string_view kOpen = "{\"code\":0,\"data\":[", kClose = "]}";
  const std::size_t budget = replyBytes_ - kReplyHeadRoom - kOpen.size() - kClose.size();
  Reply r;
  r.text = kOpen;
  std::size_t listed = 0;
  // The delivered orders' texts as they come, oldest first, each ending at its place in `ends`;
  // only their newest `budget` bytes can be sent, so what is older goes as they pass twice that.
  std::string delivered;
  std::vector<std::size_t> ends;
  bool cut = false;
  PriceTexts prices;
  store_.EachOrder(userId, [&](OrderRecord&& o) {
    if (o.state != 0) {
      AppendOrderText(delivered, o, prices.Of(o.prodPrice));
      ends.push_back(delivered.size());
      if (delivered.size() > 2 * budget) {
        const auto keep = std::lower_bound(ends.begin(), ends.end(), delivered.size() - budget);
        const std::size_t from = *keep;
        delivered.erase(0, from);
        ends.erase(ends.begin(), keep + 1);
        for (std::size_t& end : ends) end -= from;
        cut = true;
      }
      return true;
    }
    const std::size_t before = r.text.size();
    if (listed > 0) r.text += ',';
    AppendOrderText(r.text, o, prices.Of(o.prodPrice));
    if (r.text.size() - kOpen.size() > budget) {
      r.text.resize(before);
      cut = true;
      return false;
    }
    ++listed;
    return true;
  });
  for (std::size_t i = ends.size(); i-- > 0;) {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    if (r.text.size() - kOpen.size() + 1 + ends[i] - from > budget) {
      cut = true;
      break;
    }
    if (listed > 0) r.text += ',';
    r.text.append(delivered, from, ends[i] - from);
    ++listed;
  }
  r.text += kClose;
  if (cut) {
    engine::Log::Info("Server", "the order list of user " + std::to_string(userId) + " holds " +
                                    std::to_string(listed) +
                                    " orders, those to deliver first: the others pass the reply's bound");
  }
  return r;
}

// The order endpoints, like every other, answer only the user whose code the request carries.
GameServer::Reply GameServer::GetOrdersData(const UploadFields& who) {
  // The code's check and the player's data in one read of the database.
  ServerStore::Reading reading(store_);
  Reply failure;
  auto user = UserOf(who, failure);
  if (!user) return failure;
  return OrderList(*user);
}

GameServer::Reply GameServer::GetOrderData(const Json& body) {
  // The code's check and the player's data in one read of the database.
  ServerStore::Reading reading(store_);
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  const std::string* orderId = TextField(body, "orderId");
  if (!orderId) return Code(ReplyCode::BadRequest);
  auto order = store_.Order(*user, *orderId);
  if (!order) return Code(ReplyCode::NotFound);
  return OrderReply(*order);
}

GameServer::Reply GameServer::MarkOrder(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  const std::string* orderId = TextField(body, "orderId");
  if (!orderId) return Code(ReplyCode::BadRequest);
  switch (store_.MarkOrder(*user, *orderId)) {
    case ServerStore::Marked::Yes: return Data(nullptr);
    case ServerStore::Marked::Missing: return Code(ReplyCode::NotFound);
    case ServerStore::Marked::Failed: break;
  }
  return Code(ReplyCode::ServerError);
}

// The desktop stand-in of the account platform: a device that still holds a valid identity gets it
// back; any other gets a new guest account with a fresh authorization code.
GameServer::Reply GameServer::GuestLogin(const Json& body, const std::string& peer) {
  const std::string* device = TextField(body, "deviceId", 128);
  if (!device || device->empty()) return Code(ReplyCode::BadRequest);
  auto userId = IntField(body, "userId");
  const std::string* code = TextField(body, "authorCode");
  if (userId && code && store_.CheckAuth(*userId, *code)) {
    return Data(Json{{"userId", std::to_string(*userId)}, {"authorCode", *code}});
  }
  std::string fresh = RandomCode();
  if (fresh.empty()) return Code(ReplyCode::ServerError);
  ServerStore::GuestLimits limits{options_.guestsPerDevice, options_.guestDeviceWindowSeconds,
                                  options_.guestsPerAddress, options_.guestAddressRefillSeconds};
  std::int64_t created = 0;
  switch (store_.CreateUser(fresh, *device, PeerAddressKey(peer), Now(), limits, &created)) {
    case ServerStore::Created::Yes: return Data(Json{{"userId", std::to_string(created)}, {"authorCode", fresh}});
    case ServerStore::Created::Limited:
      engine::Log::Warning("Server", "guest account refused: too many lately from " + peer);
      return Code(ReplyCode::RateLimited, 429);
    case ServerStore::Created::Failed: break;
  }
  return Code(ReplyCode::ServerError);
}

// The desktop stand-in of the pay platform records a paid order for a logged-in user.
GameServer::Reply GameServer::CreateOrder(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  OrderRecord o;
  const std::string* orderId = TextField(body, "orderId");
  const std::string* prodId = TextField(body, "prodId");
  const std::string* count = TextField(body, "prodCount");
  auto price = body.find("prodPrice");
  // A price is a positive, finite amount a shop could ask.
  constexpr double kMaxPrice = 10000.0;
  if (!orderId || orderId->empty() || !prodId || !count || price == body.end() || !price->is_number() ||
      !std::isfinite(price->get<double>()) || price->get<double>() <= 0.0 || price->get<double>() > kMaxPrice) {
    return Code(ReplyCode::BadRequest);
  }
  o.orderId = *orderId;
  o.prodId = *prodId;
  o.prodCount = *count;
  o.prodPrice = price->get<double>();
  o.platformOrder = "desktop-" + RandomCode();
  OrderRecord stored;
  switch (store_.CreateOrder(*user, o, Now(), &stored)) {
    case ServerStore::Ordered::Yes: return OrderReply(o);
    case ServerStore::Ordered::Repeated: return OrderReply(stored);
    case ServerStore::Ordered::Taken: return Code(ReplyCode::Conflict);
    case ServerStore::Ordered::Failed: break;
  }
  return Code(ReplyCode::ServerError);
}

}  // namespace qmserver
