/*
 * Queues text messages under a mutex and later hands them to components found by object name. Post
 * only appends; DeliverPending takes the whole queue and runs the receivers on its own thread. The
 * queue is an engine service, reached through State() on each call.
 */
#include "engine/native_messages.h"

#include <mutex>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {
namespace {

struct Message {
  std::string object;
  std::string method;
  std::string argument;
};

struct Queue final : EngineService {
  std::mutex mutex;
  std::vector<Message> messages;
};

Queue& State() { return Engine::Get().service<Queue>(ServiceId::NativeMessages); }

}  // namespace

std::unique_ptr<EngineService> MakeNativeMessagesService() { return std::make_unique<Queue>(); }

void NativeMessages::Post(std::string objectName, std::string method, std::string argument) {
  std::lock_guard lock(State().mutex);
  State().messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void NativeMessages::DeliverPending() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(State().mutex);
    // Receivers run without the lock, so one may Post without deadlock; its message lands in the
    // emptied queue and waits for the next DeliverPending.
    batch.swap(State().messages);
  }
  for (const auto& m : batch) {
    // Looked up for each message, since handling an earlier one may have created or destroyed
    // objects.
    GameObject* target = GameObject::Find(m.object);
    if (!target) {
      Log::Warning("Native", "no object \"" + m.object + "\" for " + m.method);
      continue;
    }
    // Handles, not pointers: a receiver may destroy a sibling receiver (or the object) while it runs.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components()) {
      if (dynamic_cast<INativeMessageReceiver*>(c.get())) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
      Log::Warning("Native", "\"" + m.object + "\" has no receiver for " + m.method);
      continue;
    }
    for (const auto& ref : receivers) {
      Component* c = ref.Get();
      if (!c) continue;
      dynamic_cast<INativeMessageReceiver*>(c)->OnNativeMessage(m.method, m.argument);
    }
  }
}

void NativeMessages::Clear() {
  std::lock_guard lock(State().mutex);
  // Drops only what is still queued; a batch already taken by DeliverPending is still delivered.
  State().messages.clear();
}

std::size_t NativeMessages::PendingCount() {
  std::lock_guard lock(State().mutex);
  return State().messages.size();
}

}  // namespace engine
