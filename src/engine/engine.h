#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_service.h"
#include "engine/object.h"

namespace engine {

class Component;
class GameObject;

class TaskScheduler;

// The stages of a frame, each after the engine's own work of that stage. A frame is:
// FrameStart (native messages, async loads, web completions) -> Input (pointer events) -> Starts ->
// Update -> resumed tasks -> Tweens -> Clips -> LateUpdate -> end-of-frame tasks -> deferred destroys
// -> Layout -> Render (cameras into their textures, then handlers: the window draws after Step).
enum class FramePhase { FrameStart, Input, Tweens, Clips, Layout, Render };

// The frame loop and the scene. One instance for the process; tests Reset() it between cases.
//
// The engine owns the frame: Step runs its subsystems from one list in engine.cpp, Reset clears them
// in one order, and the subsystems' services (engine_service.h) are made with it and destroyed with
// it in reverse order.
class Engine {
 public:
  static Engine& Get();

  // Runs one frame that advances the clocks by deltaSeconds of unscaled time.
  void Step(double deltaSeconds);

  // For game code and tests that need a stage of the frame; the engine's subsystems never hook in
  // here. Handlers run in the order of `order`, then of registration. A handler added during its
  // phase runs from the next frame; one removed during it is not called again.
  using PhaseHandler = std::function<void()>;
  // Reset drops every handler: each belongs to the run that added it.
  int AddPhaseHandler(FramePhase phase, PhaseHandler handler, int order = 0);
  void RemovePhaseHandler(int id);

  // Application life cycle, delivered to every awoken component of an active object.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Application settings the game asks for; the app loop honours them.
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetRunInBackground(bool run) { runInBackground_ = run; }
  bool runInBackground() const { return runInBackground_; }

  // Destroys every object and task, drops every tween, clip, transfer, message and pending load,
  // drops every phase handler and resets the clocks.
  void Reset();
  // Called at the end of every Reset (a new run begins): process-wide state that belongs to a run,
  // such as the "destroyed" mark of singletons, clears itself here.
  void AddResetHandler(std::function<void()> handler);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  int frameCount() const;
  bool inFrame() const { return inFrame_; }
  // Components alive in the scene, and how many of them a frame steps (Start, Update, LateUpdate).
  int componentCount() const { return static_cast<int>(registry_.size()) - registryHoles_; }
  int steppingCount() const;

  TaskScheduler& tasks() { return *tasks_; }

  // A subsystem's own state, for that subsystem's accessors (each knows its service's type).
  template <class T>
  T& service(ServiceId id) {
    return static_cast<T&>(*services_[static_cast<std::size_t>(id)]);
  }
  std::unique_ptr<EngineService>& serviceSlot(ServiceId id) { return services_[static_cast<std::size_t>(id)]; }

 private:
  friend class GameObject;
  friend class Component;
  friend void Destroy(Object* object);
  friend void DestroyImmediate(Object* object);

  Engine();
  ~Engine();
  static Engine* instance_;
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  // Marks what a frame still owes `c` (a Start, Updates, LateUpdates) from its state; called on
  // every change of that state.
  void Restep(const Component* c);
  void RunPhase(FramePhase phase);
  template <class F>
  void Walk(std::uint8_t mark, F&& step);
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void FlushDestroys();
  void CompactRegistry();
  void Broadcast(const std::function<void(Component*)>& fn);

  struct Handler {
    int id;
    FramePhase phase;
    int order;
    PhaseHandler fn;
    bool removed = false;
  };

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> registry_;
  // Per registry slot, what a frame owes that component while it is awake and enabled (kStepStart,
  // kStepUpdate, kStepLate): the walks read these bytes and reach only the components they mark, in
  // registry order, instead of asking every component whether it is active.
  std::vector<std::uint8_t> stepping_;
  static constexpr std::uint8_t kStepStart = 1, kStepUpdate = 2, kStepLate = 4;
  int registryHoles_ = 0;
  int iterating_ = 0;
  std::vector<std::unique_ptr<Handler>> handlers_;
  int nextHandlerId_ = 1;
  bool handlersDirty_ = false;
  std::vector<Ref<Object>> pendingDestroys_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool inFrame_ = false;
  int targetFrameRate_ = 60;
  bool runInBackground_ = true;
  bool exiting_ = false;
  std::vector<std::function<void()>> resetHandlers_;
  std::array<std::unique_ptr<EngineService>, static_cast<std::size_t>(ServiceId::Count)> services_;
  std::unique_ptr<TaskScheduler> tasks_;
};

}  // namespace engine
