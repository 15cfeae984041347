/*
 * Sends one request to the game server and reports how it ended. DoRequest starts Run, which
 * checks the address, has BuildBody make the plain or encrypted body, hands a WebRequest to the
 * web client and waits on a TimeoutAsyncOperation. Each path that ends Run calls Report, which
 * gives up the callback before calling it, so a second report would do nothing. KEY and IV are
 * static and shared by all requests, so they must be set before an encrypted one starts.
 */
#include "framework/http_request.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/web/web_client.h"
#include "framework/body_cipher.h"

namespace Nivra {

namespace {

constexpr const char* kContentType = "application/json; charset=UTF-8";

}  // namespace

bool IsTrustedServerUrl(const std::string& url) {
  std::string lower = engine::AsciiLower(url);
  if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
  if (lower.rfind("http://", 0) != 0) return false;
  std::string rest = lower.substr(7);
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = host.rfind('@'); at != std::string::npos) return false;  // no credentials in an address
  if (!host.empty() && host.front() == '[') {
    // Keeps the brackets and drops a port: "[::1]:8080" gives "[::1]". Without a closing bracket
    // find gives npos, npos + 1 wraps to 0, and the empty host is refused below.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// ---- TimeoutAsyncOperation ----

std::int64_t TimeoutAsyncOperation::NowTicks() {
  return static_cast<std::int64_t>(engine::Time::WallClock().MonotonicSeconds() * 1e7);
}

TimeoutAsyncOperation::TimeoutAsyncOperation(std::shared_ptr<engine::WebRequest> operation, int timeoutMs)
    : beginTime(NowTicks()), timeoutMS(timeoutMs), AsyncOperation(std::move(operation)) {}

bool TimeoutAsyncOperation::IsDone() {
  // Completion is tested before the clock, so a reply that is already there counts even if the
  // time has just run out.
  if (AsyncOperation && AsyncOperation->isDone()) {
    IsTimeout = false;
    return true;
  }
  // One millisecond is 10000 ticks of 100 ns: a limit of 30000 ms is 300000000 ticks. The cast
  // comes first so that the product is computed in 64 bits.
  if (NowTicks() - beginTime >= static_cast<std::int64_t>(timeoutMS) * 10000) {
    IsTimeout = true;
    return true;
  }
  return false;
}

// ---- HttpRequest ----

std::shared_ptr<HttpRequest> HttpRequest::Create(std::string url, std::string param, bool encrypt,
                                                 ResultCallback onResult, Method method, int timeout) {
  auto r = std::make_shared<HttpRequest>();
  r->onResult = std::move(onResult);
  r->url = std::move(url);
  r->param = std::move(param);
  r->encrypt = encrypt;
  r->method = method;
  r->timeout = timeout;
  return r;
}

bool HttpRequest::AddHeader(const std::string& name, const std::string& value) {
  for (const auto& h : headers) {
    if (h.first == name) return false;
  }
  headers.emplace_back(name, value);
  return true;
}

std::string HttpRequest::AesEncrypt(const std::string& str) {
  if (str.empty()) return {};
  std::string error;
  auto sealed = BodyCipher::EncryptToBase64(str, KEY, IV, &error);
  if (!sealed) {
    engine::Log::Error("Http", "AesEncrypt failed: " + error);
    return {};
  }
  return *sealed;
}

std::string HttpRequest::AesDecrypt(const std::string& str) {
  if (str.empty()) return {};
  std::string error;
  auto plain = BodyCipher::DecryptFromBase64(str, KEY, IV, &error);
  if (!plain) {
    engine::Log::Error("Http", "AesDecrypt failed: " + error);
    return {};
  }
  return *plain;
}

bool HttpRequest::BuildBody(std::optional<std::string>& body) const {
  if (!encrypt) {
    if (param.empty()) body.reset();
    else body = param;
    return true;
  }
  // An encrypted request without a parameter still gets a body, with an empty "secret"; an
  // unencrypted one gets none.
  std::string secret;
  if (!param.empty()) {
    secret = AesEncrypt(param);
    // Padding gives a non-empty text at least one cipher block, so an empty result here can only
    // mean a cipher error.
    if (secret.empty()) return false;
  }
  body = nlohmann::json{{"secret", secret}}.dump();
  return true;
}

void HttpRequest::Report(bool success, const std::string& text) {
  // Moved out first: the callback may drop the last outside reference to this request.
  ResultCallback callback = std::move(onResult);
  onResult = nullptr;
  if (callback) callback(success, text, shared_from_this());
}

// The shared pointer is passed by value into the coroutine, whose frame then keeps the request
// alive across the waits.
engine::Task HttpRequest::DoRequest() { return Run(shared_from_this()); }

engine::Task HttpRequest::Run(std::shared_ptr<HttpRequest> self) {
  if (!IsTrustedServerUrl(self->url)) {
    // Player data and identities travel in these bodies: only over TLS, or to this machine.
    engine::Log::Error("WWW " + self->url + " err: refused, the address must be https");
    // Puts a frame between the refusal and the report, so onResult does not run in the same step
    // as the check.
    co_await engine::NextFrame();
    self->Report(false, "insecure address");
    co_return;
  }
  std::optional<std::string> body;
  if (!self->BuildBody(body)) {
    engine::Log::Error("WWW " + self->url + " err: the body could not be encrypted");
    co_await engine::NextFrame();
    self->Report(false, "encrypt error");
    co_return;
  }
  auto web = std::make_shared<engine::WebRequest>();
  web->url = self->url;
  web->method = self->method == Method::GET ? engine::WebMethod::GET : engine::WebMethod::POST;
  web->body = std::move(body);
  web->timeoutSeconds = self->timeout;
  // A redirect would carry the envelope (and the identity in it) to wherever it points.
  web->followRedirects = false;
  if (web->body) web->AddHeader("Content-Type", kContentType);
  for (const auto& [name, value] : self->headers) web->AddHeader(name, value);
  engine::WebClient::Get().Send(web);

  // The limit is counted from the creation of this object, hence it is made right after the send.
  auto wait = std::make_shared<TimeoutAsyncOperation>(web, self->timeout * 1000);
  co_await engine::WaitFor(wait);

  // The transfer's own limit is the wait's: whichever of the two is seen first, it is one time-out.
  if (wait->IsTimeout || web->timedOut()) {
    engine::Log::Error("WWW " + self->url + " err: timeout");
    self->Report(false, "timeout");
    co_return;
  }
  if (web->result() != engine::WebResult::Success) {
    engine::Log::Error("WWW " + self->url + " err: " + web->error() + " " + std::to_string(web->responseCode()));
    self->Report(false, web->error());
    co_return;
  }
  // A transfer can succeed and still bring a 3xx reply, because redirects are not followed; its
  // text must not pass as the server's answer.
  if (web->responseCode() >= 300) {
    engine::Log::Error("WWW " + self->url + " err: redirect not followed " + std::to_string(web->responseCode()));
    self->Report(false, "redirect refused");
    co_return;
  }
  // The reply text goes out as received: it is not put through AesDecrypt here.
  self->Report(true, web->text());
}

}  // namespace Nivra
