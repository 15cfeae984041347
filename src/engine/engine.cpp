#include "engine/engine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/native_messages.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/task.h"
#include "engine/time.h"

namespace engine {

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

Engine::Engine() = default;

Engine::~Engine() {
  // Process exit with a live scene: free it without callbacks, which could reach services that are
  // already gone.
  exiting_ = true;
  roots_.clear();
}

void Engine::AddResetHandler(std::function<void()> handler) { resetHandlers_.push_back(std::move(handler)); }

int Engine::frameCount() const { return Time::frameCount(); }

void Engine::RegisterComponent(Component* c) {
  c->registryIndex_ = static_cast<int>(registry_.size());
  registry_.push_back(c);
}

void Engine::UnregisterComponent(Component* c) {
  if (c->registryIndex_ < 0 || exiting_) return;
  if (c->registryIndex_ < static_cast<int>(registry_.size()) && registry_[c->registryIndex_] == c) {
    registry_[c->registryIndex_] = nullptr;
    ++registryHoles_;
  }
  c->registryIndex_ = -1;
}

void Engine::CompactRegistry() {
  if (iterating_ > 0 || registryHoles_ == 0) return;
  size_t keep = 0;
  for (size_t i = 0; i < registry_.size(); ++i) {
    if (Component* c = registry_[i]) {
      c->registryIndex_ = static_cast<int>(keep);
      registry_[keep++] = c;
    }
  }
  registry_.resize(keep);
  registryHoles_ = 0;
}

int Engine::AddPhaseHandler(FramePhase phase, PhaseHandler handler, int order, HandlerLifetime lifetime) {
  int id = nextHandlerId_++;
  handlers_.push_back(std::make_unique<Handler>(Handler{id, phase, order, std::move(handler), false, lifetime}));
  handlersDirty_ = true;
  return id;
}

void Engine::RemovePhaseHandler(int id) {
  for (auto& h : handlers_) {
    if (h->id == id) h->removed = true;
  }
}

void Engine::RunPhase(FramePhase phase) {
  if (handlersDirty_) {
    std::stable_sort(handlers_.begin(), handlers_.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    handlersDirty_ = false;
  }
  // Handlers added while this runs are appended and marked dirty: they wait for the next phase run.
  size_t n = handlers_.size();
  for (size_t i = 0; i < n; ++i) {
    Handler* h = handlers_[i].get();
    if (h->phase != phase || h->removed) continue;
    h->fn();
  }
  std::erase_if(handlers_, [](const auto& h) { return h->removed; });
}

void Engine::Step(double deltaSeconds) {
  if (!builtInsRegistered_) {
    AddPhaseHandler(FramePhase::FrameStart, [] { NativeMessages::DeliverPending(); }, -1000,
                    HandlerLifetime::Process);
    AddPhaseHandler(FramePhase::FrameStart, [] { Resources::CompletePending(); }, -900, HandlerLifetime::Process);
    builtInsRegistered_ = true;
  }
  inFrame_ = true;
  Time::BeginFrame(deltaSeconds);
  RunPhase(FramePhase::FrameStart);
  RunPhase(FramePhase::Input);

  ++iterating_;
  size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c && !c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
  }
  --iterating_;

  TaskScheduler::Get().ResumeReady();
  RunPhase(FramePhase::Tweens);
  RunPhase(FramePhase::Clips);

  ++iterating_;
  n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
  }
  --iterating_;

  TaskScheduler::Get().ResumeEndOfFrame();
  FlushDestroys();
  CompactRegistry();
  RunPhase(FramePhase::Layout);
  RunPhase(FramePhase::Render);
  inFrame_ = false;
}

void Engine::FlushDestroys() {
  // OnDestroy may ask for more destroys; they are honoured in the same flush.
  for (int round = 0; round < 64 && !pendingDestroys_.empty(); ++round) {
    std::vector<Ref<Object>> batch;
    batch.swap(pendingDestroys_);
    for (auto& ref : batch) {
      if (Object* o = ref.Get()) DestroyImmediate(o);
    }
  }
}

void Engine::Broadcast(const std::function<void(Component*)>& fn) {
  ++iterating_;
  size_t n = registry_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = registry_[i];
    if (c && c->awoken_ && !c->destroying_ && c->gameObject()->activeInHierarchy()) fn(c);
  }
  --iterating_;
  CompactRegistry();
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
  if (paused) Preferences::Save();
}

void Engine::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  Broadcast([](Component* c) { c->OnApplicationQuit(); });
  Preferences::Save();
}

void Engine::Reset() {
  // Tear the scene down root by root; a root's OnDestroy may create or destroy others.
  for (int round = 0; round < 64 && !roots_.empty(); ++round) {
    std::vector<Ref<GameObject>> roots;
    for (auto& r : roots_) roots.emplace_back(r.get());
    for (auto& r : roots) {
      if (GameObject* o = r.Get()) DestroyImmediate(o);
    }
  }
  pendingDestroys_.clear();
  TaskScheduler::Get().Clear();
  std::erase_if(handlers_, [](const auto& h) { return h->lifetime == HandlerLifetime::Run; });
  NativeMessages::Clear();
  Resources::ClearPending();
  registry_.clear();
  registryHoles_ = 0;
  paused_ = false;
  quitRequested_ = false;
  inFrame_ = false;
  targetFrameRate_ = 60;
  runInBackground_ = true;
  Time::Reset();
  Time::SetTimeScale(1.0);
  for (auto& handler : resetHandlers_) handler();
}

}  // namespace engine
