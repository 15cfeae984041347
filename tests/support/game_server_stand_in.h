#pragma once

#include <httplib.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/web_client.h"
#include "framework/body_cipher.h"
#include "runtime/game_server_calls.h"
#include "support/loopback_http_server.h"

// For tests of the game's calls to our game server; the test program links the runtime.
namespace qmtest {

// The body a call of the game carries, deciphered from its envelope.
inline GameServerCalls::Json GameServerCallBody(const httplib::Request& req) {
  const auto envelope = GameServerCalls::Json::parse(req.body);
  return GameServerCalls::Json::parse(*Nivra::BodyCipher::DecryptFromBase64(
      envelope["secret"].get<std::string>(), Nivra::BodyCipher::SHIPPED_KEY, Nivra::BodyCipher::SHIPPED_IV));
}

// Sends the game's calls to another server while it lives. At its end the calls still out are
// dropped and the calls go to the shipped address again: declared after the server it routes to,
// it ends first, so no call is left waiting on a server that has gone.
class GameServerRoute {
 public:
  GameServerRoute() = default;
  GameServerRoute(const GameServerRoute&) = delete;
  GameServerRoute& operator=(const GameServerRoute&) = delete;
  ~GameServerRoute() {
    engine::WebClient::Get().AbortAll();
    GameServerCalls::baseUrlForTesting.clear();
  }
  // `host` as "http://127.0.0.1:port".
  void To(const std::string& host) { GameServerCalls::baseUrlForTesting = host + "/api/quillmoor/"; }
};

// A stand-in for our game server on a loopback port, which the game's calls go to once it has
// started: each is recorded (its name and deciphered body) and answered with the reply set for its
// name, else with the one set for all. Routes of its own go on http().server() before Start(). The
// handler runs on the server's threads: the test reads what it recorded through these calls.
class RecordingGameServer {
 public:
  using Json = GameServerCalls::Json;
  struct Call {
    std::string name;
    Json body;
  };

  RecordingGameServer() {
    http_.server().Post(R"(/api/quillmoor/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      Json body = GameServerCallBody(req);
      std::lock_guard lock(mutex_);
      const std::string name = req.matches[1];
      calls_.push_back({name, std::move(body)});
      const auto it = replies_.find(name);
      res.set_content(it == replies_.end() ? reply_ : it->second, "application/json");
    });
  }
  // The server stops before what its handler uses goes, and the calls still out before it.
  ~RecordingGameServer() {
    engine::WebClient::Get().AbortAll();
    http_.Stop();
  }

  LoopbackHttpServer& http() { return http_; }
  void Start() {
    http_.Start();
    route_.To(http_.Url(""));
  }

  void SetReply(std::string text) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(text);
  }
  void SetReply(const std::string& name, std::string text) {
    std::lock_guard lock(mutex_);
    replies_[name] = std::move(text);
  }

  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t Seen() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  std::size_t Seen(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const Call& call : calls_) n += call.name == name;
    return n;
  }

 private:
  GameServerRoute route_;
  LoopbackHttpServer http_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<std::string, std::string> replies_;
  std::string reply_ = R"({"code":0,"data":null})";
};

}  // namespace qmtest
