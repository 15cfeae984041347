#include "server/game_server.h"

#include <openssl/rand.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>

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

template <class Json>
std::optional<std::int64_t> IntField(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number_integer()) return std::nullopt;
  return it->template get<std::int64_t>();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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
  std::string Respond(const FrontRequest& request, bool* close) {
    std::string out;
    BufferStream io(request, out);
    bool closed = false;
    bool ok = process_request(io, request.lastOnConnection, closed, [&](httplib::Request& req) {
      req.remote_addr = request.peer;
      req.remote_port = request.peerPort;
    });
    *close = closed || !ok || request.lastOnConnection;
    return out;
  }
};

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

GameServer::~GameServer() { Stop(); }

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
  if (!store_.Open(options_.dbPath, error)) return false;
  std::ifstream in(options_.dictionaryPath, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    auto dict = nlohmann::json::parse(text.str(), nullptr, false);
    if (dict.is_object()) {
      for (auto& [word, defs] : dict.items()) {
        if (!defs.is_array()) continue;
        auto& list = dictionary_[Lower(word)];
        for (auto& d : defs) {
          if (d.is_string()) list.push_back(d.get<std::string>());
        }
      }
    } else {
      engine::Log::Warning("Server", "dictionary " + options_.dictionaryPath + " is not a JSON object; no definitions");
    }
  } else {
    engine::Log::Warning("Server", "no dictionary at " + options_.dictionaryPath);
  }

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
  if (curves_.empty()) engine::Log::Warning("Server", "no cash curve under " + options_.tablesPath + "; cash-outs are refused");

  router_ = std::make_unique<Router>();
  router_->set_payload_max_length(options_.maxBodyBytes);
  router_->set_keep_alive_max_count(static_cast<std::size_t>(options_.keepAliveMaxCount));
  router_->set_keep_alive_timeout(std::max(1, options_.keepAliveIdleMs / 1000));
  if (!options_.otaPath.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(options_.otaPath, ec)) {
      router_->set_mount_point("/nivra/quill_moor/assets", options_.otaPath);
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
                                    std::to_string(res.status) + " from " + req.remote_addr);
  });

  FrontLimits limits;
  limits.maxBodyBytes = options_.maxBodyBytes;
  limits.maxHeadBytes = options_.maxHeadBytes;
  limits.maxHeaderLines = options_.maxHeaderLines;
  limits.requestDeadlineMs = options_.requestDeadlineMs;
  limits.keepAliveIdleMs = options_.keepAliveIdleMs;
  limits.keepAliveMaxCount = options_.keepAliveMaxCount;
  limits.maxConnections = options_.maxConnections;
  limits.workers = options_.threads;
  Router* router = router_.get();
  front_ = std::make_unique<HttpFront>(
      limits, [router](const FrontRequest& request, bool* close) { return router->Respond(request, close); },
      [](int status, const std::string& peer, const char* reason) {
        engine::Log::Info("Server", "refused " + std::to_string(status) + " from " + peer + ": " + reason);
      },
      RefusalBody());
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

std::optional<std::string> GameServer::OpenEnvelope(const std::string& body) const {
  if (body.size() > options_.maxBodyBytes || JsonNestingDepth(body) > 1) return std::nullopt;
  auto envelope = nlohmann::json::parse(body, nullptr, false);
  if (!envelope.is_object() || envelope.size() != 1) return std::nullopt;
  auto it = envelope.find("secret");
  if (it == envelope.end() || !it->is_string()) return std::nullopt;
  const std::string& secret = it->get_ref<const std::string&>();
  if (secret.empty()) return std::string();
  return Nivra::BodyCipher::DecryptFromBase64(secret, options_.bodyKey, options_.bodyIv);
}

std::pair<int, std::string> GameServer::Answer(const std::string& endpoint, const std::string& body,
                                              const std::string& peer) {
  Reply reply = Handle(endpoint, body, peer);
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

GameServer::Reply GameServer::Handle(const std::string& endpoint, const std::string& body, const std::string& peer) {
  auto plain = OpenEnvelope(body);
  if (!plain) return Code(ReplyCode::BadEnvelope, 400);
  if (endpoint == "get_current_time") return GetCurrentTime();
  if (plain->empty() || JsonNestingDepth(*plain) > options_.maxJsonDepth) return Code(ReplyCode::BadRequest, 400);
  Json request = Json::parse(*plain, nullptr, false);
  if (!request.is_object()) return Code(ReplyCode::BadRequest, 400);
  if (endpoint == "get_base_game_data") return GetBaseGameData(request);
  if (endpoint == "update_base_game_data") return UpdateBaseGameData(request);
  if (endpoint == "add_rv_count") return AddCount(request, "rv");
  if (endpoint == "add_inter_count") return AddCount(request, "inter");
  if (endpoint == "cash_out") return CashOut(request);
  if (endpoint == "get_cash_out_list") return GetCashOutList(request);
  if (endpoint == "get_word_df") return GetWordDf(request);
  if (endpoint == "get_orders_data") return GetOrdersData(request);
  if (endpoint == "get_order_data") return GetOrderData(request);
  if (endpoint == "mark_order") return MarkOrder(request);
  if (endpoint == "guest_login") return GuestLogin(request, peer);
  if (endpoint == "create_order") return CreateOrder(request);
  return Code(ReplyCode::NotFound, 404);
}

std::optional<std::int64_t> GameServer::UserOf(const Json& body, Reply& failure) {
  auto userId = IntField(body, "userId");
  const std::string* code = TextField(body, "authorCode");
  if (!userId || *userId <= 0 || !code || !store_.CheckAuth(*userId, *code)) {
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

GameServer::Reply GameServer::GetBaseGameData(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  Json data = nullptr;
  if (auto stored = store_.GetGameData(*user)) {
    data = Json::parse(*stored, nullptr, false);
    if (data.is_discarded()) data = nullptr;
  }
  return Data(std::move(data), Json{{"timestamp", Now()}});
}

GameServer::Reply GameServer::UpdateBaseGameData(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  auto it = body.find("base_geme_data");
  if (it == body.end() || !it->is_object()) return Code(ReplyCode::BadRequest);
  std::string document = it->dump();
  if (document.size() > options_.maxDocumentBytes) return Code(ReplyCode::BadRequest);
  if (!store_.SaveGameData(*user, document, Now())) return Code(ReplyCode::ServerError);
  return Data(nullptr);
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
  // The amount must be one the form offers, and the total cashed out may not pass what the saved
  // progress has earned; the client's own idea of its balance counts for nothing here.
  bool offered = false;
  for (int dollars : ProjectConfig::CASH_OUT_OFFER_DOLLARS) offered = offered || *amount == dollars * 100LL;
  if (!offered) return Code(ReplyCode::BadRequest);
  // A repeated submission is stale before it is anything else (AddCashOut checks it again, atomically).
  const auto history = store_.CashOuts(*user);
  if (static_cast<std::int64_t>(history.size()) != *index) return Code(ReplyCode::Conflict);
  std::int64_t cashed = 0;
  for (const auto& r : history) {
    if (r.state != 2) cashed += r.amount;
  }
  if (cashed + *amount > EarnedCent(*user)) return Code(ReplyCode::NotEarned);
  CashOutRecord record{static_cast<int>(*type), *amount, *account, *email, Now(), 0};
  if (!store_.AddCashOut(*user, record, *index)) return Code(ReplyCode::Conflict);
  return Data(CashOutsJson(store_.CashOuts(*user)));
}

std::int64_t GameServer::EarnedCent(std::int64_t userId) {
  auto stored = store_.GetGameData(userId);
  if (!stored) return 0;
  auto saved = Json::parse(*stored, nullptr, false);
  if (!saved.is_object()) return 0;
  auto group = IntField(saved, "groupId");
  auto curve = curves_.find(group ? static_cast<int>(*group) : 0);
  if (curve == curves_.end()) return 0;
  auto record = saved.find("mainStackRecord");
  if (record == saved.end() || !record->is_object()) return 0;
  auto cleared = IntField(*record, "maxClearLevel");
  if (!cleared) return 0;
  const auto& entries = curve->second.entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if ((*it)->Lv() <= *cleared) return (*it)->Total();
  }
  return 0;
}

GameServer::Reply GameServer::GetCashOutList(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  return Data(CashOutsJson(store_.CashOuts(*user)));
}

GameServer::Reply GameServer::GetWordDf(const Json& body) {
  const std::string* word = TextField(body, "word", 64);
  if (!word || word->empty()) return Code(ReplyCode::BadRequest);
  auto it = dictionary_.find(Lower(*word));
  if (it == dictionary_.end()) return Code(ReplyCode::NotFound);
  return Data(Json{{"word", it->first}, {"df", it->second}});
}

GameServer::Json GameServer::OrderJson(const OrderRecord& o) {
  return Json{{"orderId", o.orderId}, {"prodId", o.prodId},       {"platformOrder", o.platformOrder},
              {"prodPrice", o.prodPrice}, {"prodCount", o.prodCount}, {"state", o.state}};
}

// The order endpoints, like every other, answer only the user whose code the request carries.
GameServer::Reply GameServer::GetOrdersData(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  Json list = Json::array();
  for (const auto& o : store_.Orders(*user)) list.push_back(OrderJson(o));
  return Data(std::move(list));
}

GameServer::Reply GameServer::GetOrderData(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  const std::string* orderId = TextField(body, "orderId");
  if (!orderId) return Code(ReplyCode::BadRequest);
  auto order = store_.Order(*user, *orderId);
  if (!order) return Code(ReplyCode::NotFound);
  return Data(OrderJson(*order));
}

GameServer::Reply GameServer::MarkOrder(const Json& body) {
  Reply failure;
  auto user = UserOf(body, failure);
  if (!user) return failure;
  const std::string* orderId = TextField(body, "orderId");
  if (!orderId) return Code(ReplyCode::BadRequest);
  if (!store_.MarkOrder(*user, *orderId)) return Code(ReplyCode::NotFound);
  return Data(nullptr);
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
  ServerStore::GuestLimits limits{options_.guestsPerDevice, options_.guestDeviceWindowSeconds, options_.guestsPerAddress,
                                  options_.guestAddressWindowSeconds};
  std::int64_t created = 0;
  switch (store_.CreateUser(fresh, *device, peer, Now(), limits, &created)) {
    case ServerStore::Created::Yes:
      return Data(Json{{"userId", std::to_string(created)}, {"authorCode", fresh}});
    case ServerStore::Created::Limited:
      engine::Log::Warning("Server", "guest account refused: too many lately from " + peer);
      return Code(ReplyCode::RateLimited, 429);
    case ServerStore::Created::Failed:
      break;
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
  if (!orderId || orderId->empty() || !prodId || !count || price == body.end() || !price->is_number()) {
    return Code(ReplyCode::BadRequest);
  }
  o.orderId = *orderId;
  o.prodId = *prodId;
  o.prodCount = *count;
  o.prodPrice = price->get<double>();
  o.platformOrder = "desktop-" + RandomCode();
  if (!store_.CreateOrder(*user, o, Now())) return Code(ReplyCode::Conflict);
  return Data(OrderJson(o));
}

}  // namespace qmserver
