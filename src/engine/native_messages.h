#pragma once

#include <string>
#include <string_view>

namespace engine {

// Implemented by components that receive native messages (the objects the native side addresses by
// name, such as "AdManager").
class INativeMessageReceiver {
 public:
  virtual ~INativeMessageReceiver() = default;
  virtual void OnNativeMessage(std::string_view method, std::string_view argument) = 0;
};

// Messages from the native side: (object name, method name, one text argument). Posting is safe from
// any thread; delivery happens on the main thread in the FrameStart phase of the next frame, to every
// receiver component of the first active object of that name. A message with no receiver is logged
// and dropped.
class NativeMessages {
 public:
  static void Post(std::string objectName, std::string method, std::string argument);
  static void DeliverPending();
  static void Clear();
  static std::size_t PendingCount();
};

}  // namespace engine
