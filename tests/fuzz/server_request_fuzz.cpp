// A request to the game server: the envelope and the body of every endpoint. Input: one byte picks
// the endpoint, one flag byte, then the body. By default the body is the plain JSON the client would
// seal: the harness seals it in the envelope and, when it is an object and the flag asks, signs it
// as a known guest so the fuzzer reaches past the identity check. With the raw flag the body is
// posted as it stands. A signed upload that is taken must be stored as the document judged.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/body_cipher.h"
#include "fuzz_support.h"
#include "server/game_server.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEndpoints[] = {
    "get_current_time", "get_base_game_data", "update_base_game_data", "add_rv_count",    "add_inter_count",
    "cash_out",         "get_cash_out_list",  "get_word_df",           "get_orders_data", "get_order_data",
    "mark_order",       "guest_login",        "create_order",          "no_such_endpoint"};
constexpr std::size_t kEndpointCount = sizeof(kEndpoints) / sizeof(kEndpoints[0]);
constexpr std::string_view kKey = Nivra::BodyCipher::SHIPPED_KEY;
// A fresh database now and then keeps a long run's memory and file flat.
constexpr int kRequestsPerServer = 4000;

enum Flags : std::uint8_t { kRaw = 1, kSign = 2 };

std::string Seal(const std::string& plain) {
  const std::string secret = plain.empty() ? "" : Nivra::BodyCipher::EncryptToBase64(plain, kKey, kKey).value_or("");
  return nlohmann::json{{"secret", secret}}.dump();
}

struct Server {
  fs::path dir;
  std::unique_ptr<qmserver::GameServer> server;
  std::int64_t userId = 0;
  std::string authorCode;
  std::int64_t version = 0;  // of the last upload taken
  int served = 0;

  Server() {
    dir = qmfuzz::ScratchFolder("server");
    qmserver::ServerOptions o;
    o.port = 0;
    o.dbPath = (dir / "server.db").string();
    o.bodyKey = std::string(kKey);
    o.bodyIv = std::string(kKey);
    o.threads = 1;
    o.clock = [] { return std::int64_t{1767225600}; };
    server = std::make_unique<qmserver::GameServer>(o);
    std::string error;
    if (!server->Open(&error)) qmfuzz::Fail("the server does not open: " + error);
    auto [status, text] = server->Answer("guest_login", Seal(R"({"deviceId":"fuzz-device"})"), "127.0.0.1");
    auto reply = nlohmann::json::parse(text, nullptr, false);
    if (status != 200 || !reply.is_object() || !reply["data"].is_object()) qmfuzz::Fail("no guest account: " + text);
    userId = std::stoll(reply["data"]["userId"].get<std::string>());
    authorCode = reply["data"]["authorCode"].get<std::string>();
  }
  ~Server() {
    server.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  static std::unique_ptr<Server> host;
  if (!host || host->served >= kRequestsPerServer) {
    host.reset();
    host = std::make_unique<Server>();
  }
  ++host->served;
  if (size < 2) return 0;
  const char* endpoint = kEndpoints[data[0] % kEndpointCount];
  const std::uint8_t flags = data[1];
  std::string body(qmfuzz::Text(data + 2, size - 2));

  const bool upload = std::string_view(endpoint) == "update_base_game_data";
  nlohmann::json judged;  // the document a signed upload carries, as the parser reads the request
  if (!(flags & kRaw)) {
    if (flags & kSign) {
      auto json = nlohmann::json::parse(body, nullptr, false);
      if (json.is_object()) {
        // The identity is added at the end of the text as it stands (the last of a repeated key
        // counts), so that repeated and escaped keys reach the server as the fuzzer wrote them.
        const std::size_t close = body.find_last_of('}');
        body.insert(close, std::string(json.empty() ? "" : ",") + "\"userId\":" + std::to_string(host->userId) +
                               ",\"authorCode\":\"" + host->authorCode + "\"");
        if (upload && json.contains("base_geme_data")) judged = json["base_geme_data"];
      }
    }
    body = Seal(body);
  }
  auto [status, text] = host->server->Answer(endpoint, body, "127.0.0.1");
  if (status >= 500) qmfuzz::Fail("server error " + std::to_string(status) + ": " + text);
  // Every reply but the time's is a JSON object with a numeric code.
  nlohmann::json reply;
  if (std::string_view(endpoint) != "get_current_time" || status != 200) {
    reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object() || !reply["code"].is_number_integer()) qmfuzz::Fail("reply is not a coded object: " + text);
  }
  // An upload taken is stored as the document it was judged by, and its counter never goes back.
  if (upload && !judged.is_null() && reply["code"] == 0) {
    const std::string identity = nlohmann::json{{"userId", host->userId}, {"authorCode", host->authorCode}}.dump();
    auto [readStatus, readText] = host->server->Answer("get_base_game_data", Seal(identity), "127.0.0.1");
    auto stored = nlohmann::json::parse(readText, nullptr, false);
    if (!stored.is_object() || stored["data"] != judged) {
      qmfuzz::Fail("the stored document is not the one judged: " + readText);
    }
    const auto version = judged.value("version", nlohmann::json(0));
    if (version.is_number_integer()) {
      const std::int64_t value = version.get<std::int64_t>();
      if (value < host->version) qmfuzz::Fail("the stored counter went back to " + std::to_string(value));
      host->version = value;
    }
  }
  return 0;
}
