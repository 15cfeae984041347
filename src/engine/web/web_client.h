#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_service.h"
#include "engine/object.h"
#include "engine/web/web_request.h"

namespace engine {

// The engine's HTTP client: libcurl's multi interface, driven from the main thread once per frame
// (Poll, at the start of the frame). Nothing runs on another thread; a transfer only moves while
// frames are stepped. TLS peers and host names are always verified; only http and https are spoken,
// redirects included (which a request may refuse to follow).
//
// Lifetime: a completion callback runs at most once, inside Poll, on the main thread. It is dropped
// without a call when the request was aborted, or when the requester's liveness check (if one was
// given) reads false at the moment of delivery, so a screen that is gone is never called back.
// Callbacks may send new requests; those start in this Poll and complete in a later one.
class WebClient final : public EngineService {
 public:
  static WebClient& Get();

  using Completion = std::function<void(WebRequest&)>;
  // Returns whether the requester is still there; checked right before its completion runs.
  using RequesterAlive = std::function<bool()>;

  // Starts the exchange. Even a request that fails at once (a malformed address) completes in the
  // next Poll, never inside Send.
  void Send(std::shared_ptr<WebRequest> request, Completion onComplete = {}, RequesterAlive requesterAlive = {});
  // The usual form: the completion is skipped when the requesting object or component is gone.
  template <class T>
  void Send(std::shared_ptr<WebRequest> request, Ref<T> requester, Completion onComplete) {
    Send(std::move(request), std::move(onComplete), [requester] { return requester.Get() != nullptr; });
  }

  // Ends the transfer now: the request reads Aborted and its callback never runs.
  void Abort(const std::shared_ptr<WebRequest>& request);
  void AbortAll();

  // Moves every transfer on and delivers the completions of those that ended, in the order they
  // ended. The engine calls PollIfBusy at the start of every frame.
  void Poll();
  void PollIfBusy();
  // The client when something has used it (the engine polls and resets only a client that exists).
  static WebClient* IfMade();

  std::size_t InFlight() const;

  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

 private:
  WebClient();
  struct Transfer;
  struct Delivery {
    std::shared_ptr<WebRequest> request;
    Completion onComplete;
    RequesterAlive requesterAlive;
  };
  void Finish(Transfer& t, int curlCode);

  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<Delivery>* delivering_ = nullptr;
  bool polling_ = false;  // a completion that polls again returns at once
};

}  // namespace engine
