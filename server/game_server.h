#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "server/http_front.h"
#include "server/server_options.h"
#include "data/tables/table_hb_reward.h"
#include "server/server_store.h"
#include "server/upload_scan.h"
#include "server/word_dictionary.h"

namespace qmserver {

// Reply codes in the "code" of every JSON reply; 0 only on success.
enum class ReplyCode : int {
  Ok = 0,
  BadRequest = 1,    // a missing or mistyped field
  Unauthorized = 2,  // unknown user or wrong authorization code
  NotFound = 3,
  Conflict = 4,  // a stale cash-out index, an order id taken already
  ServerError = 5,
  BadEnvelope = 6,     // not {"secret": ...}, not Base64, wrong key, or not a JSON object inside
  RateLimited = 7,     // too many new accounts from one device or address lately
  NotEarned = 8,       // a cash-out beyond what the progress the server has seen has earned on the curve
  StaleSave = 9,       // an upload whose change counter is below the stored one (a replay or an old copy)
  ProgressJump = 10,   // an upload claiming more levels than the account's age allows
  CashOutCapped = 11,  // the device id or the payout account has had its cash-outs for now
};

// The game server: every request is a POST to /api/<project>/<endpoint> whose body is the encrypted
// envelope {"secret": Base64(AES-128-CBC(JSON))}. Replies are plain {"code", "data"} JSON (the time
// endpoint answers with the bare number). Requests that carry an authorization code are checked
// against the user's; every query is scoped to the user of the request.
class GameServer {
 public:
  explicit GameServer(ServerOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Opens the database and the dictionary and binds the port; false (and *error) on failure.
  bool Open(std::string* error);
  // Serves until Stop (blocking). Start runs it on a thread of its own instead.
  void Run();
  void Start();
  void Stop();
  int port() const { return port_; }
  std::string BaseUrl() const;  // "http://host:port/api/quillmoor/"

  // The decrypted body text of an envelope, or nullopt for anything else (tests use it too).
  std::optional<std::string> OpenEnvelope(std::string_view body) const;
  // The status and text the server answers to a body posted to an endpoint, without a connection
  // (the fuzz harness drives every endpoint through it).
  std::pair<int, std::string> Answer(const std::string& endpoint, const std::string& body, const std::string& peer);
  // An order as the order calls write it, each value as the JSON writer writes it (the load bench's
  // floor writes its lists so too); `priceText`: its price so written (see PriceTexts).
  static void AppendOrderText(std::string& out, const OrderRecord& order, std::string_view priceText);

 private:
  struct Reply {
    int status = 200;
    std::string contentType = "application/json; charset=UTF-8";
    std::string text;
  };
  using Json = nlohmann::ordered_json;

  class Router;

  Reply Handle(const std::string& endpoint, std::string_view body, const std::string& peer);
  // A GET or HEAD of a file under the bundle folder, answered straight from the file; nullopt for
  // any other request.
  std::optional<FrontReply> ServeBundleFile(const FrontRequest& request);
  // A POST to an endpoint in its plainest form, answered as the router would answer it; nullopt
  // for any other request, which the router takes.
  std::optional<FrontReply> AnswerPlainPost(const FrontRequest& request);
  static Reply Code(ReplyCode code, int status = 200);
  static Reply Data(Json data, Json extra = Json::object());
  std::int64_t Now() const;

  // Identity: userId (a number) and its authorization code.
  std::optional<std::int64_t> UserOf(const Json& body, Reply& failure);
  std::optional<std::int64_t> UserOf(const UploadFields& who, Reply& failure);
  std::optional<std::int64_t> UserOf(std::optional<std::int64_t> userId, std::optional<std::string_view> code,
                                     Reply& failure);

  Reply GetCurrentTime();
  Reply GetBaseGameData(const UploadFields& who);
  Reply UpdateBaseGameData(const UploadFields& upload);
  Reply AddCount(const Json& body, const std::string& kind);
  Reply CashOut(const Json& body);
  Reply GetCashOutList(const UploadFields& who);
  Reply GetWordDf(const Json& body);
  Reply GetOrdersData(const UploadFields& who);
  Reply GetOrderData(const Json& body);
  Reply MarkOrder(const Json& body);
  Reply GuestLogin(const Json& body, const std::string& peer);
  Reply CreateOrder(const Json& body);

  // Cents the curve pays for the progress the server has accepted from the user's uploads.
  std::int64_t EarnedCent(std::int64_t userId);

  static Json CashOutsJson(const std::vector<CashOutRecord>& records);
  // {"code": 0, "data": the order}.
  static Reply OrderReply(const OrderRecord& order);
  // {"code": 0, "data": the user's orders}, as many as a reply holds: those to deliver first.
  Reply OrderList(std::int64_t userId);

  ServerOptions options_;
  // The front's bound on a reply held whole; the largest is a stored document in its JSON wrapping.
  std::size_t replyBytes_ = std::max<std::size_t>(FrontLimits{}.maxReplyBytes, 2 * options_.maxDocumentBytes + 4096);
  ServerStore store_;
  WordDictionary dictionary_;
  std::string otaRoot_;  // the bundle folder with its links resolved; "" serves none
  // The cash curve of each A/B group, read once at Open.
  std::map<int, TableHbReward> curves_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<HttpFront> front_;
  std::thread thread_;
  int port_ = 0;
};

// A player's orders are mostly of a few prices: each is written once, as the JSON writer writes it.
class PriceTexts {
 public:
  const std::string& Of(double price) {
    if (const auto bits = std::bit_cast<std::uint64_t>(price); text_.empty() || bits != bits_) {
      bits_ = bits;
      text_ = nlohmann::ordered_json(price).dump();
    }
    return text_;
  }

 private:
  std::uint64_t bits_ = 0;
  std::string text_;
};

// The secret of an envelope written plainly, {"secret":"..."} with nothing escaped in the value, read
// without a JSON parser (a player's save makes it tens of kilobytes); nullopt for any other text,
// which then takes the parser's way.
std::optional<std::string_view> PlainSecret(std::string_view body);

// The deepest nesting of arrays and objects in a JSON text (strings skipped); checked before parsing
// so a hostile body cannot drive the parser's recursion.
int JsonNestingDepth(std::string_view text);

// Text safe for one log line: printable ASCII stays, every other byte (line breaks, controls, bytes
// of other encodings) and the backslash are written as \xHH, so a request cannot forge log lines.
std::string EscapeForLog(std::string_view text);

}  // namespace qmserver
