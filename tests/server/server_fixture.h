#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

#include "framework/body_cipher.h"
#include "server/game_server.h"
#include "support/temp_dir.h"

namespace qmtest {

// Records log lines written from any thread (the server logs on its own threads) and keeps them off
// the console while it lives.
class ThreadSafeLogRecorder {
 public:
  ThreadSafeLogRecorder() {
    engine::Log::SetConsoleEnabled(false);
    sinkId_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~ThreadSafeLogRecorder() {
    engine::Log::RemoveSink(sinkId_);
    engine::Log::SetConsoleEnabled(true);
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  int sinkId_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A game server on a free loopback port with a fresh database and a fixed clock, plus a plain
// synchronous client that speaks the envelope.
class ServerFixture {
 public:
  static constexpr const char* kKey = "Qm7rLw2xPa9sKd4v";
  static constexpr std::int64_t kNow = 1767225600;

  explicit ServerFixture(std::string key = kKey) {
    qmserver::ServerOptions o;
    o.port = 0;
    o.dbPath = (dir.Path() / "server.db").string();
    o.bodyKey = key;
    o.bodyIv = key;
    o.clock = [] { return kNow; };
    o.keepAliveMaxCount = 1;
    server = std::make_unique<qmserver::GameServer>(o);
    std::string error;
    ok = server->Open(&error);
    if (ok) server->Start();
  }
  ~ServerFixture() { server->Stop(); }

  std::string Path(const std::string& endpoint) const { return "/api/quillmoor/" + endpoint; }

  httplib::Result PostRaw(const std::string& endpoint, const std::string& body) {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(5, 0);
    return c.Post(Path(endpoint).c_str(), body, "application/json; charset=UTF-8");
  }
  // Sends json in the envelope; the reply parsed (null when it is not JSON).
  nlohmann::json Post(const std::string& endpoint, const nlohmann::json& body, const std::string& key = kKey) {
    std::string plain = body.is_null() ? "" : body.dump();
    std::string secret = plain.empty() ? "" : *Nivra::BodyCipher::EncryptToBase64(plain, key, key);
    auto res = PostRaw(endpoint, nlohmann::json{{"secret", secret}}.dump());
    lastStatus = res ? res->status : -1;
    lastText = res ? res->body : "";
    return nlohmann::json::parse(lastText, nullptr, false);
  }

  struct Guest {
    std::int64_t userId;
    std::string authorCode;
  };
  Guest NewGuest(const std::string& device = "device-1") {
    auto reply = Post("guest_login", {{"deviceId", device}});
    return {std::stoll(reply["data"]["userId"].get<std::string>()), reply["data"]["authorCode"].get<std::string>()};
  }
  static nlohmann::json Identity(const Guest& g) {
    return {{"userId", g.userId}, {"clientId", "android_11_kvguest_googleplay_10012_quillmoor"}, {"authorCode", g.authorCode}};
  }

  TempDir dir;
  std::unique_ptr<qmserver::GameServer> server;
  bool ok = false;
  int lastStatus = 0;
  std::string lastText;
};

}  // namespace qmtest
