#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/task.h"

// Loads resources by id in the background, at most one per frame, on a task owned by a component,
// and serves a default until an id has arrived. A failed load is cached as an empty Res (so Res is a
// handle type: pointer, shared_ptr, Ref) and not tried again until Stop.
//
// The loader must stay where it is while started (it is usually a member of its owner); destroying
// it stops its task. Callbacks are std::functions and may capture the owner.
template <class Id, class Res>
class AsyncLoader {
 public:
  using Request = std::shared_ptr<engine::AsyncLoad<Res>>;

  AsyncLoader() = default;
  AsyncLoader(const AsyncLoader&) = delete;
  AsyncLoader& operator=(const AsyncLoader&) = delete;
  ~AsyncLoader() { StopTask(); }

  // Starts the platform's load of one id; may give none.
  void SetLoadingFunc(std::function<Request(const Id&)> func) { loadingFunc = std::move(func); }
  void SetLoadingCallback(std::function<void(const Id&)> callback) { loadingCallback = std::move(callback); }
  // Told on every frame on which the queue is empty.
  void SetLoadingCompleteCallback(std::function<void()> callback) { loadingCompleteCallback = std::move(callback); }
  void SetDefaultRes(Res res) { defaultRes = std::move(res); }

  void Start(engine::Component* mono) {
    StopTask();
    attachedMonoBehaviour = mono;
    if (mono) loadingCoroutine = mono->StartCoroutine(Loading(this, run));
  }

  void Stop() {
    StopTask();
    cachedResources.clear();
    loadingQueue.clear();
    loadingCallback = nullptr;
    loadingFunc = nullptr;
  }

  // The cached resource (an empty one after a failed load); otherwise the default, and the id is
  // queued.
  Res GetResFromCacheOrDefault(const Id& id) {
    auto it = cachedResources.find(id);
    if (it != cachedResources.end()) return it->second;
    TryLoad(id);
    return defaultRes;
  }
  // Duplicates are allowed: the task skips ids that have arrived meanwhile.
  void TryLoad(const Id& id) { loadingQueue.push_back(id); }
  // The callback may Stop the loader (which drops the callback): it runs from a copy.
  void OnLoaded(const Id& id) {
    if (!loadingCallback) return;
    auto callback = loadingCallback;
    callback(id);
  }

  bool IsCached(const Id& id) const { return cachedResources.count(id) != 0; }

 private:
  void StopTask() {
    if (engine::Component* owner = attachedMonoBehaviour.Get()) owner->StopCoroutine(loadingCoroutine);
    loadingCoroutine = {};
    // A task stopped from inside one of its own callbacks runs on to its next wait: it must touch
    // nothing more once it sees a newer run.
    ++run;
  }

  static engine::Task Loading(AsyncLoader* self, unsigned myRun) {
    for (;;) {
      while (!self->loadingQueue.empty()) {
        Id id = self->loadingQueue.front();
        self->loadingQueue.pop_front();
        if (self->cachedResources.count(id) != 0 || !self->loadingFunc) continue;
        auto start = self->loadingFunc;
        Request request = start(id);
        if (self->run != myRun) co_return;
        if (!request) continue;
        co_await engine::NextFrame();
        // The load is taken now, finished here if it still runs: one id a frame.
        if (!request->done && request->finishNow) request->finishNow();
        if (!request->done) engine::Resources::CompletePending();
        Res res{};
        if (request->done) {
          res = request->result;
        } else {
          engine::Log::Warning("AsyncLoader", "a load did not complete; cached as missing");
        }
        self->cachedResources[id] = std::move(res);
        self->OnLoaded(id);
        if (self->run != myRun) co_return;
      }
      if (self->loadingCompleteCallback) {
        auto complete = self->loadingCompleteCallback;
        complete();
        if (self->run != myRun) co_return;
      }
      co_await engine::NextFrame();
    }
  }

  std::map<Id, Res> cachedResources;
  std::deque<Id> loadingQueue;
  std::function<void(const Id&)> loadingCallback;
  std::function<Request(const Id&)> loadingFunc;
  engine::TaskHandle loadingCoroutine;
  Res defaultRes{};
  engine::Ref<engine::Component> attachedMonoBehaviour;
  std::function<void()> loadingCompleteCallback;
  unsigned run = 0;
};
