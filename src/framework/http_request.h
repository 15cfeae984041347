#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/task.h"
#include "engine/web/web_request.h"

namespace Nivra {

// The wait object of one request: done when the web request completed or when its time is up,
// measured on the engine's monotonic clock (a change of the device's date cannot end or stretch it).
class TimeoutAsyncOperation {
 public:
  TimeoutAsyncOperation(std::shared_ptr<engine::WebRequest> operation, int timeoutMS);

  // Monotonic time at creation, in ticks of 100 ns.
  std::int64_t beginTime = 0;
  int timeoutMS = 0;
  std::shared_ptr<engine::WebRequest> AsyncOperation;
  bool IsTimeout = false;

  bool IsDone();
  void Reset() {}

  static std::int64_t NowTicks();
};

// One HTTP exchange with the game server: the caller's JSON body, optionally wrapped in the encrypted
// envelope {"secret": Base64(AES-128-CBC(body))}, sent with a time-out; the outcome goes to onResult
// as (success, reply text or error text, this request). Bodies are never logged. Redirects are not
// followed: a redirect reply is a failure.
//
// Lifetime: the request is kept alive by its running task (DoRequest) until onResult has run, then
// only by whoever holds the shared pointer. onResult runs at most once, on the main thread, and never
// after the task's owner (NetwrokManager) is gone.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  enum class Method { GET = 0, POST = 1 };
  using ResultCallback =
      std::function<void(bool success, const std::string& text, const std::shared_ptr<HttpRequest>& request)>;

  ResultCallback onResult;
  std::string url;
  std::string param;
  bool encrypt = false;
  Method method = Method::POST;
  int timeout = 30;
  std::vector<std::pair<std::string, std::string>> headers;

  // The body key and initialisation vector (16 characters each); set from the deployment settings
  // by NetwrokManager. Anything else makes every encrypted request fail.
  static inline std::string KEY;
  static inline std::string IV;

  static std::shared_ptr<HttpRequest> Create(std::string url, std::string param, bool encrypt, ResultCallback onResult,
                                             Method method, int timeout);

  // False (nothing added) when the name is already there.
  bool AddHeader(const std::string& name, const std::string& value);

  // The cooperative task of the exchange; start it on the owning component.
  engine::Task DoRequest();

  // Base64 of the encrypted UTF-8 bytes; empty for an empty str or on a cipher error (logged).
  static std::string AesEncrypt(const std::string& str);
  static std::string AesDecrypt(const std::string& str);

  static const char* MethodName(Method m) { return m == Method::GET ? "GET" : "POST"; }

  // The body that goes on the wire for this request; false when the envelope cannot be built.
  bool BuildBody(std::optional<std::string>& body) const;

 private:
  static engine::Task Run(std::shared_ptr<HttpRequest> self);
  void Report(bool success, const std::string& text);
};

// Whether a game-server address may carry player data: https anywhere, plain http only to this machine.
bool IsTrustedServerUrl(const std::string& url);

}  // namespace Nivra
