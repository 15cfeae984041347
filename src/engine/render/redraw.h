#pragma once

#include <cstdint>
#include <utility>

namespace engine {

// The engine's mark that what the window shows is out of date. Whatever changes a picture raises it:
// transforms, widgets and their renderers, canvases and groups, cameras, sprites, particles, the screen
// size, a scene that starts or ends. The window draws and presents only while it is raised, so an idle
// screen costs a frame step and no drawing. Setters raise it only when the value changes, so a screen
// that writes the same value every frame stays idle.
class Redraw {
 public:
  static void Request() {
    pending_ = true;
    ++version_;
  }
  static bool pending() { return pending_; }
  // What is drawn, or in which order, changed (a widget enabled or disabled, a canvas's sorting, a
  // mask, a move in the hierarchy): the canvases' draw list is built again. Raises the mark too.
  static void ListChanged() {
    ++listVersion_;
    Request();
  }
  static unsigned long listVersion() { return listVersion_; }
  // Moves with every mark and is never cleared: work that only a change can invalidate (layout)
  // compares it with the version it last saw.
  static std::uint64_t version() { return version_; }
  // The window drew the frame.
  static void Clear() { pending_ = false; }

  // field = value, raising the mark when that changes it.
  template <class T, class U>
  static void Assign(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    Request();
  }

 private:
  static inline bool pending_ = true;
  static inline unsigned long listVersion_ = 1;
  static inline std::uint64_t version_ = 1;
};

}  // namespace engine
