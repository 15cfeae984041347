#include "engine/engine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/native_messages.h"
#include "engine/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/redraw.h"
#include "engine/render/render_texture.h"
#include "engine/resources.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/web/web_client.h"

namespace engine {

Engine* Engine::instance_ = nullptr;

Engine& Engine::Get() {
  if (instance_) return *instance_;  // also while the engine is being made
  static Engine engine;
  return engine;
}

namespace {

using ServiceMaker = std::unique_ptr<EngineService> (*)();

// The services, in the order they are made; they are destroyed in reverse. Each may use those above
// it. The tween and clip lists stay outside on purpose: a tween's callbacks may hold objects that
// die late in static teardown. The log stays outside too: it must work before the engine is made
// and while it is torn down.
constexpr std::pair<ServiceId, ServiceMaker> kServices[] = {
    {ServiceId::Storage, MakeStorageService},
    {ServiceId::Preferences, MakePreferencesService},
    {ServiceId::Random, MakeRandomService},
    {ServiceId::Time, MakeTimeService},
    {ServiceId::NativeMessages, MakeNativeMessagesService},
    {ServiceId::Resources, MakeResourcesService},
    {ServiceId::Graphics, MakeGraphicsService},
    {ServiceId::Screen, MakeScreenService},
    {ServiceId::Input, MakeInputService},
    {ServiceId::Layers, MakeLayersService},
    {ServiceId::Fonts, MakeFontsService},
    {ServiceId::FontFamilies, MakeFontFamiliesService},
    {ServiceId::Atlases, MakeAtlasesService},
    {ServiceId::ColorBindings, MakeColorBindingsService},
    {ServiceId::RenderTextures, MakeRenderTexturesService},
    {ServiceId::Cameras, MakeCamerasService},
    {ServiceId::UISystem, MakeUISystemService},
    {ServiceId::Layout, MakeLayoutService},
    {ServiceId::EventSystem, MakeEventSystemService},
    {ServiceId::Audio, MakeAudioService},
    {ServiceId::Web, nullptr},  // made on first use (WebClient::Get)
    {ServiceId::Urls, MakeUrlsService},
};
static_assert(std::size(kServices) == static_cast<std::size_t>(ServiceId::Count), "every service is listed");

}  // namespace

Engine::Engine() {
  instance_ = this;
  for (const auto& [id, make] : kServices) {
    if (make) serviceSlot(id) = make();
  }
  tasks_ = std::make_unique<TaskScheduler>();
  Screen::SetSizeListener(UISystem::RefreshRootCanvases);
}

Engine::~Engine() {
  // Process exit with a live scene: free it without callbacks, which could reach services that are
  // already gone; then the tasks, then the services in reverse order.
  exiting_ = true;
  roots_.clear();
  tasks_->Clear();
  tasks_.reset();
  for (auto it = std::rbegin(kServices); it != std::rend(kServices); ++it) serviceSlot(it->first).reset();
}

void Engine::AddResetHandler(std::function<void()> handler) { resetHandlers_.push_back(std::move(handler)); }

int Engine::frameCount() const { return Time::frameCount(); }

void Engine::RegisterComponent(Component* c) {
  c->registryIndex_ = static_cast<int>(registry_.size());
  registry_.push_back(c);
  stepping_.push_back(0);
  Restep(c);
}

void Engine::Restep(const Component* c) {
  if (c->registryIndex_ < 0 || c->registryIndex_ >= static_cast<int>(stepping_.size())) return;
  std::uint8_t owed = 0;
  if (c->awoken_ && c->enableNotified_ && !c->destroying_) {
    if (!c->started_) {
      owed = kStepStart;
    } else {
      owed = static_cast<std::uint8_t>((c->needsUpdate_ ? kStepUpdate : 0) | (c->needsLateUpdate_ ? kStepLate : 0));
    }
  }
  stepping_[static_cast<std::size_t>(c->registryIndex_)] = owed;
}

int Engine::steppingCount() const {
  return static_cast<int>(std::count_if(stepping_.begin(), stepping_.end(), [](std::uint8_t s) { return s != 0; }));
}

void Engine::UnregisterComponent(Component* c) {
  if (c->registryIndex_ < 0 || exiting_) return;
  if (c->registryIndex_ < static_cast<int>(registry_.size()) && registry_[c->registryIndex_] == c) {
    registry_[c->registryIndex_] = nullptr;
    stepping_[static_cast<std::size_t>(c->registryIndex_)] = 0;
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
      stepping_[keep] = stepping_[i];
      registry_[keep++] = c;
    }
  }
  registry_.resize(keep);
  stepping_.resize(keep);
  registryHoles_ = 0;
}

int Engine::AddPhaseHandler(FramePhase phase, PhaseHandler handler, int order) {
  int id = nextHandlerId_++;
  handlers_.push_back(std::make_unique<Handler>(Handler{id, phase, order, std::move(handler), false}));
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

// The frame, in order. Everything the engine runs in a frame is called from here.
void Engine::Step(double deltaSeconds) {
  inFrame_ = true;
  Time::BeginFrame(deltaSeconds);
  const double dt = Time::deltaTime(), unscaledDt = Time::unscaledDeltaTime();

  NativeMessages::DeliverPending();  // what arrived from outside since the last frame
  Resources::CompletePending();
  if (WebClient* web = WebClient::IfMade()) web->PollIfBusy();
  RunPhase(FramePhase::FrameStart);

  EventSystem::Get().Process();  // pointer and key events, delivered to the canvases
  RunPhase(FramePhase::Input);

  RunStarts();
  RunUpdates();
  tasks_->ResumeReady();
  TweenManager::Step(static_cast<float>(dt), static_cast<float>(unscaledDt));
  RunPhase(FramePhase::Tweens);
  Animation::StepAll(dt, unscaledDt);
  RunPhase(FramePhase::Clips);
  RunLateUpdates();
  tasks_->ResumeEndOfFrame();
  FlushDestroys();
  CompactRegistry();

  LayoutRebuilder::RebuildDirty();
  RunPhase(FramePhase::Layout);
  Camera::RenderTargets();
  RunPhase(FramePhase::Render);
  inFrame_ = false;
}

// The walks visit the slots marked for them, in registry order, and still check each component
// they reach: a mark is set for every component that may be due, and read as the walk gets to it, so
// a component switched off, on or destroyed by an earlier one in the same walk is treated as it is.
template <class F>
void Engine::Walk(std::uint8_t mark, F&& step) {
  ++iterating_;
  const size_t n = registry_.size();  // components added meanwhile wait for the next frame
  size_t i = 0;
  while (i < n) {
    // Eight slots at a time where none is marked: most components are owed nothing.
    if (i + 8 <= n) {
      std::uint64_t word = 0;
      std::memcpy(&word, stepping_.data() + i, sizeof word);
      if ((word & (0x0101010101010101ull * mark)) == 0) {
        i += 8;
        continue;
      }
    }
    if (stepping_[i] & mark) {
      if (Component* c = registry_[i]) step(c);
    }
    ++i;
  }
  --iterating_;
}

void Engine::RunStarts() {
  Walk(kStepStart, [this](Component* c) {
    if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      Restep(c);
      c->Start();
    }
  });
}

void Engine::RunUpdates() {
  Walk(kStepUpdate, [](Component* c) {
    if (c->needsUpdate_ && c->started_ && c->isActiveAndEnabled()) c->Update();
  });
}

void Engine::RunLateUpdates() {
  Walk(kStepLate, [](Component* c) {
    if (c->needsLateUpdate_ && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
  });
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

// One reset, in order: the scene first (its OnDestroy may still use every subsystem), then what the
// scene left running, then the clocks, then the game's own reset handlers.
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
  tasks_->Clear();
  TweenManager::Clear();
  Animation::ClearAll();
  if (WebClient* web = WebClient::IfMade()) web->AbortAll();  // nothing may complete into the next run
  NativeMessages::Clear();
  Resources::ClearPending();
  RenderTexture::ClearPool();
  EventSystem::Get().Reset();
  LayoutRebuilder::Clear();
  handlers_.clear();
  registry_.clear();
  stepping_.clear();
  registryHoles_ = 0;
  paused_ = false;
  quitRequested_ = false;
  inFrame_ = false;
  targetFrameRate_ = 60;
  runInBackground_ = true;
  Time::Reset();
  Time::SetTimeScale(1.0);
  Redraw::Request();  // the next run starts from a fresh picture
  for (auto& handler : resetHandlers_) handler();
}

}  // namespace engine
