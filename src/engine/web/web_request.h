#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class WebMethod { GET = 0, POST = 1 };

// How an exchange ended.
enum class WebResult {
  InProgress,
  Success,          // transport fine and HTTP status below 400
  ConnectionError,  // no answer: refused, DNS, TLS, timeout, the connection dropped
  ProtocolError,    // the server answered with an HTTP status of 400 or more
  DataError,        // the reply arrived but could not be stored (download target)
  Aborted,
};

// One HTTP exchange: what to send (filled in before WebClient::Send) and, once isDone(), what came
// back. Shared between the caller and the client; the caller may poll isDone() once per frame or take
// the completion callback. The outcome is written on the main thread only, inside WebClient::Poll.
class WebRequest {
 public:
  // ---- what to send ----
  std::string url;
  WebMethod method = WebMethod::GET;
  // nullopt sends no body at all; a POST without one goes with Content-Length 0.
  std::optional<std::string> body;
  // Sent in this order, after the client's own; a later entry with the same name is sent too.
  std::vector<std::pair<std::string, std::string>> headers;
  // Whole transfer limit; 0 waits as long as the server keeps the connection.
  int timeoutSeconds = 0;
  // Non-empty: on success the reply body replaces this file (atomically) instead of staying in memory.
  std::filesystem::path downloadPath;
  // False: a redirect is not followed; its own status and body are the reply.
  bool followRedirects = true;
  // A reply body larger than this many bytes ends the exchange as a DataError, without keeping
  // more than this in memory; 0: no cap.
  std::size_t maxBytes = 0;

  void AddHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }

  // ---- outcome ----
  bool isDone() const { return result_ != WebResult::InProgress; }
  WebResult result() const { return result_; }
  // The final HTTP status; 0 when the server never answered.
  long responseCode() const { return responseCode_; }
  // Empty on success; the transport's message, or "HTTP/1.1 500 Internal Server Error" for a status.
  const std::string& error() const { return error_; }
  // The exchange ended at its own time limit (timeoutSeconds), a ConnectionError.
  bool timedOut() const { return timedOut_; }
  // The reply body decoded to UTF-8 by the charset of its Content-Type (UTF-8 when none is named).
  const std::string& text() const { return text_; }
  // The reply body as received.
  const std::string& bytes() const { return bytes_; }
  // A reply header by case-insensitive name; the last one wins. Empty when absent.
  std::string GetResponseHeader(std::string_view name) const;

 private:
  friend class WebClient;
  WebResult result_ = WebResult::InProgress;
  long responseCode_ = 0;
  bool timedOut_ = false;
  std::string error_;
  std::string text_;
  std::string bytes_;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
};

// The charset parameter of a Content-Type value, lower-cased; empty when none is named.
std::string CharsetOfContentType(std::string_view contentType);

// bytes in the named charset as UTF-8. UTF-8 (and no charset) passes through unchanged; an unknown
// charset or undecodable bytes also pass through unchanged and *ok (when given) reads false.
std::string DecodeToUtf8(std::string_view bytes, std::string_view charset, bool* ok = nullptr);

}  // namespace engine
