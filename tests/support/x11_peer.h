#pragma once

#include <memory>
#include <utility>

struct SDL_Window;

namespace qmtest {

// What the window manager is told of a window and what another client does to it, spoken through
// the display library the video library has already loaded (not linked in: our windows are SDL's).
class X11Peer {
 public:
  explicit X11Peer(SDL_Window* window);
  ~X11Peer();
  X11Peer(const X11Peer&) = delete;
  X11Peer& operator=(const X11Peer&) = delete;

  // False when the window is no X11 one or the library cannot be had.
  bool ok() const;
  // The minimum size its WM_NORMAL_HINTS name; {0, 0} when they name none.
  std::pair<long, long> MinimumSize() const;
  // Resized from outside, as a window manager that heeds no hint would.
  void Resize(int width, int height) const;
  // The pointer moved to window point (x, y) and the wheel turned there by `notches` (> 0 away from
  // the player), as the server tells a client of a mouse.
  void Wheel(int x, int y, int notches) const;

 private:
  struct Library;
  std::unique_ptr<Library> x11_;
};

}  // namespace qmtest
