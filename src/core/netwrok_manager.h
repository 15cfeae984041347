#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/singleton.h"
#include "framework/http_request.h"

// The one door to the game server (its order and word-definition endpoints included): every exchange
// is a Nivra::HttpRequest run as a task of this manager, which lives for the whole run. The body key
// comes from the deployment settings ("httpBodyKey", "httpBodyIv") when the manager wakes.
//
// Callbacks run on the main thread in a later frame, at most once each. They are not tied to the
// caller's lifetime: a caller that may be gone by then captures a weak handle and checks it.
class NetwrokManager : public Singleton<NetwrokManager> {
 public:
  using Method = Nivra::HttpRequest::Method;
  using ResultCallback = Nivra::HttpRequest::ResultCallback;

  std::shared_ptr<Nivra::HttpRequest> SendHttpRequest(const std::string& url, const std::string& param, bool encrypt,
                                                      ResultCallback onResult, Method method = Method::POST,
                                                      int timeout = 30);
  std::shared_ptr<Nivra::HttpRequest> SendHttpRequestWithAuth(const std::string& url, const std::string& param,
                                                              bool encrypt, const std::string& token,
                                                              ResultCallback onResult, Method method = Method::POST,
                                                              int timeout = 30);

  // The one reading of a game-server reply {"code": number, "data": value}: it counts only when the
  // exchange succeeded, the text parses as an object and "code" is the number 0; then its "data"
  // (null when absent). Never throws, whatever the reply holds.
  static std::optional<nlohmann::ordered_json> ReplyData(bool success, const std::string& text);

  // Reads the body key from the deployment settings again (tests that change it).
  static void LoadBodyKey();

  void Awake() override;
};
