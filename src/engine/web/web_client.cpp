/*
 * Runs HTTP exchanges over one curl multi handle without blocking the frame. Send resets the
 * request's outcome, sets up an easy handle and queues a Transfer, even when the start failed.
 * Poll lets curl move data, which reaches the Transfer through OnBody and OnHeader, then has
 * Finish write the outcome into the request. Ended transfers leave the queue before their
 * callbacks run, so a callback may call Send or Abort. The queue and the list being delivered are
 * shared state, and Abort looks in both.
 */
#include "engine/web/web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace engine {

namespace {

// Header lines of every response (a redirect or a "100 Continue" included); each new status line
// starts the record over, so what is kept belongs to the final response.
struct HeaderCapture {
  // Becomes the request's error text when the status is 400 or more.
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The reply body as it arrives, up to the request's cap (0: none).
struct BodyCapture {
  std::string received;
  std::size_t maxBytes = 0;
  bool overCap = false;
};

}  // namespace

// One queued exchange. It lives behind a unique_ptr because curl holds pointers to the object
// itself and to its body, reply, response and errorBuffer; these must not move when the queue
// grows or shrinks.
struct WebClient::Transfer {
  std::shared_ptr<WebRequest> request;
  Completion onComplete;
  RequesterAlive requesterAlive;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;  // our own copy: curl reads it during the transfer
  HeaderCapture response;
  BodyCapture reply;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Set when the request could not even be started; delivered by the next Poll.
  std::string startError;
  // Set by Finish, so that Poll does not finish the same transfer twice.
  bool finished = false;
};

namespace {

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<BodyCapture*>(user);
  const std::size_t n = size * count;
  // What is stored never exceeds the cap, so the subtraction cannot wrap. With a cap of 100 and 90
  // bytes held, a chunk of 20 is refused whole because only 10 fit.
  if (t->maxBytes > 0 && n > t->maxBytes - t->received.size()) {
    t->overCap = true;
    return 0;  // ends the transfer with a write error
  }
  t->received.append(data, n);
  return n;
}

std::string TrimLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void GlobalInit() {
  // A function-local static runs its initialiser once per process, however many clients are
  // constructed.
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Called by curl once per header line. "Content-Type:  text/html" is kept as the pair
// "Content-Type" and "text/html"; a line that is neither a status line nor has a colon, such as
// the blank one ending the headers, is passed over.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* capture = static_cast<HeaderCapture*>(user);
  std::string line = TrimLine(std::string(data, size * count));
  if (line.rfind("HTTP/", 0) == 0) {
    capture->statusLine = line;
    capture->headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    std::size_t start = value.find_first_not_of(" \t");
    capture->headers.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : value.substr(start));
  }
  // The untrimmed size has to be returned, since curl takes any other count as a failure and ends
  // the transfer.
  return size * count;
}

}  // namespace

// Made on first use: a run that sends nothing never starts the transfer library.
WebClient& WebClient::Get() {
  // Held by reference, so the new client is stored in the engine's own slot and later calls find
  // it there.
  std::unique_ptr<EngineService>& slot = Engine::Get().serviceSlot(ServiceId::Web);
  if (!slot) slot.reset(new WebClient());
  return static_cast<WebClient&>(*slot);
}

WebClient* WebClient::IfMade() { return static_cast<WebClient*>(Engine::Get().serviceSlot(ServiceId::Web).get()); }

WebClient::WebClient() {
  GlobalInit();
  multi_ = curl_multi_init();
}

WebClient::~WebClient() {
  // Easy handles have to leave the multi handle and be cleaned up before the multi handle itself
  // goes.
  AbortAll();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void WebClient::PollIfBusy() {
  // A request that failed to start is in the queue as well, so its error still gets delivered.
  if (!transfers_.empty()) Poll();
}

std::size_t WebClient::InFlight() const { return transfers_.size(); }

void WebClient::Send(std::shared_ptr<WebRequest> request, Completion onComplete, RequesterAlive requesterAlive) {
  if (!request) return;
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->onComplete = std::move(onComplete);
  t->requesterAlive = std::move(requesterAlive);
  // Clearing the earlier outcome lets a request object that has finished be sent again without
  // showing old results.
  request->result_ = WebResult::InProgress;
  request->responseCode_ = 0;
  request->timedOut_ = false;
  request->error_.clear();
  request->text_.clear();
  request->bytes_.clear();
  request->responseHeaders_.clear();

  for (const auto& [name, value] : request->headers) {
    // A line break in a header would let outside text write headers of its own.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
      t->startError = "invalid request header";
    }
  }
  // A rejected header leaves the handle null, so nothing is set up with curl and only the error is
  // queued.
  CURL* easy = t->startError.empty() ? curl_easy_init() : nullptr;
  if (!easy && t->startError.empty()) t->startError = "could not create the transfer";
  if (easy) {
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    // Keeps curl from using signals for its timeouts, which could disturb the rest of the process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request->followRedirects ? 1L : 0L);
    // A ninth redirect makes curl fail the transfer, which Finish reports as a ConnectionError.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "quillmoor");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->reply);
    t->reply.maxBytes = request->maxBytes;
    if (request->maxBytes > 0) {
      // Refused before the first byte when the server announces a larger body.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBytes));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t->response);
    // Lets Poll get from curl's completion message back to this Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (request->timeoutSeconds > 0) {
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutSeconds) * 1000L);
    }
    if (request->method == WebMethod::POST || request->body) {
      // curl does not copy POSTFIELDS, so the bytes must stay in the Transfer until the handle is
      // cleaned up. The explicit size lets the body contain zero bytes.
      t->body = request->body.value_or("");
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
      // A GET with a body uses curl's POST path to send it; only the method name is put back here.
      if (request->method == WebMethod::GET) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    }
    // No "Expect: 100-continue" round trip, and the caller's headers in the caller's order.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    for (const auto& [name, value] : request->headers) {
      // "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
      t->startError = "could not start the transfer";
    }
  }
  // Queued even after a failed start, so the completion comes from Poll and not from inside Send.
  transfers_.push_back(std::move(t));
}

// Turns the end of a transfer into the request's outcome without calling anyone. The checks go
// from the earliest failure to the latest: start, size cap, transport, HTTP status, then storing
// the body.
void WebClient::Finish(Transfer& t, int curlCode) {
  WebRequest& r = *t.request;
  t.finished = true;
  if (!t.startError.empty()) {
    r.result_ = WebResult::ConnectionError;
    r.error_ = t.startError;
    return;
  }
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.responseCode_ = status;
  r.responseHeaders_ = std::move(t.response.headers);
  // Tested before the general curl error, because stopping in OnBody reaches here as a mere write
  // error. The second test covers a size the server announced.
  if (t.reply.overCap || curlCode == CURLE_FILESIZE_EXCEEDED) {
    r.result_ = WebResult::DataError;
    r.error_ = "reply larger than " + std::to_string(t.reply.maxBytes) + " bytes";
    return;
  }
  if (curlCode != CURLE_OK) {
    r.result_ = WebResult::ConnectionError;
    r.timedOut_ = curlCode == CURLE_OPERATION_TIMEDOUT;
    // curl may leave the buffer empty, in which case the generic text for the code is used.
    r.error_ = t.errorBuffer[0] ? std::string(t.errorBuffer)
                                : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    return;
  }
  std::string charset = CharsetOfContentType(r.GetResponseHeader("Content-Type"));
  // Comes before the download branch, so an error page ends up in memory and does not replace the
  // target file.
  if (status >= 400) {
    r.result_ = WebResult::ProtocolError;
    r.error_ = t.response.statusLine.empty() ? "HTTP " + std::to_string(status) : t.response.statusLine;
    r.bytes_ = std::move(t.reply.received);
    r.text_ = DecodeToUtf8(r.bytes_, charset);
    return;
  }
  if (!r.downloadPath.empty()) {
    std::string why;
    if (!AtomicWriteFile(r.downloadPath, t.reply.received, FileAccess::OwnerOnly, &why)) {
      r.result_ = WebResult::DataError;
      r.error_ = "could not write the download: " + why;
      return;
    }
    r.result_ = WebResult::Success;
    return;
  }
  r.bytes_ = std::move(t.reply.received);
  bool decoded = true;
  r.text_ = DecodeToUtf8(r.bytes_, charset, &decoded);
  // Still a Success: text() then holds the same bytes as bytes().
  if (!decoded) Log::Warning("Web", "reply charset \"" + charset + "\" could not be decoded; kept as received");
  r.result_ = WebResult::Success;
}

void WebClient::Poll() {
  if (polling_) return;
  polling_ = true;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  std::vector<Transfer*> done;
  // Failed starts have no curl message to announce them, so they are collected here, ahead of the
  // transfers curl reports. Finish ignores the code passed, as startError is set.
  for (auto& t : transfers_) {
    if (!t->startError.empty() && !t->finished) {
      Finish(*t, CURLE_OK);
      done.push_back(t.get());
    }
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (!t || t->finished) continue;
    // The result is read now, because the message is no longer valid once its handle is removed
    // below.
    Finish(*t, msg->data.result);
    done.push_back(t);
  }

  // Take the finished transfers out before calling anyone, so a callback may send or abort freely.
  std::vector<Delivery> deliveries;
  for (Transfer* t : done) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [t](const auto& p) { return p.get() == t; });
    if (it == transfers_.end()) continue;
    // The delivery shares ownership of the request, keeping it alive through its callback after
    // the Transfer is erased.
    deliveries.push_back({t->request, std::move(t->onComplete), std::move(t->requesterAlive)});
    if (t->easy) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
    }
    curl_slist_free_all(t->headerList);
    transfers_.erase(it);
  }

  // From here until the loop ends, Abort can reach completions that are no longer in the queue.
  delivering_ = &deliveries;
  for (std::size_t i = 0; i < deliveries.size(); ++i) {
    // Moved out first: an earlier callback may have aborted this one (clearing its slot).
    Completion fn = std::move(deliveries[i].onComplete);
    if (!fn) continue;
    // Asked per delivery and not once up front, since an earlier callback may have destroyed this
    // requester.
    if (deliveries[i].requesterAlive && !deliveries[i].requesterAlive()) continue;
    fn(*deliveries[i].request);
  }
  delivering_ = nullptr;
  polling_ = false;
}

// Looks for the request in the queue first, then among the completions Poll is delivering. A
// request found in neither is left as it is.
void WebClient::Abort(const std::shared_ptr<WebRequest>& request) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->request == request; });
  if (it == transfers_.end()) {
    // Finished in this Poll but not yet delivered: its callback is dropped.
    if (delivering_) {
      for (auto& d : *delivering_) {
        if (d.request == request) d.onComplete = nullptr;
      }
    }
    return;
  }
  Transfer& t = **it;
  if (t.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
  }
  curl_slist_free_all(t.headerList);
  t.request->result_ = WebResult::Aborted;
  t.request->error_ = "aborted";
  // Erased last: AbortAll passes a reference to the Transfer's own request pointer, which is
  // destroyed here.
  transfers_.erase(it);
}

void WebClient::AbortAll() {
  while (!transfers_.empty()) Abort(transfers_.front()->request);
}

}  // namespace engine
