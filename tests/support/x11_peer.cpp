/*
 * Reads a window's size hints and sends it resizes and mouse events through Xlib functions looked
 * up at run time. The constructor binds the functions and takes the display and window from SDL;
 * the operations check ok() first and do nothing without them. The connection is SDL's own, so it
 * is not closed here.
 */
#include "support/x11_peer.h"

#include "engine/lazy_library.h"

// The display library's headers last: their macros (None, Bool, Status) clash with ours.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qmtest {

struct X11Peer::Library {
  engine::LazyLibrary library{"X11", {"libX11.so.6", "libX11.so"}};
  // Types taken from the Xlib declarations keep the pointers true to the headers without linking
  // the library.
  decltype(&XGetWMNormalHints) getHints = nullptr;
  decltype(&XAllocSizeHints) allocHints = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XResizeWindow) resize = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSendEvent) send = nullptr;
  Display* display = nullptr;
  ::Window window = 0;
};

X11Peer::X11Peer(SDL_Window* window) : x11_(std::make_unique<Library>()) {
  x11_->library.Bind(x11_->getHints, "XGetWMNormalHints");
  x11_->library.Bind(x11_->allocHints, "XAllocSizeHints");
  x11_->library.Bind(x11_->free, "XFree");
  x11_->library.Bind(x11_->resize, "XResizeWindow");
  x11_->library.Bind(x11_->sync, "XSync");
  x11_->library.Bind(x11_->send, "XSendEvent");
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with, so it is set
  // before the query.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    x11_->display = info.info.x11.display;
    x11_->window = info.info.x11.window;
  }
}

X11Peer::~X11Peer() = default;

bool X11Peer::ok() const { return x11_->library.ok() && x11_->display != nullptr; }

std::pair<long, long> X11Peer::MinimumSize() const {
  if (!ok()) return {0, 0};
  XSizeHints* hints = x11_->allocHints();
  long supplied = 0;
  std::pair<long, long> min{0, 0};
  // The minimum fields mean something only when PMinSize is set.
  if (hints && x11_->getHints(x11_->display, x11_->window, hints, &supplied) && (hints->flags & PMinSize)) {
    min = {hints->min_width, hints->min_height};
  }
  if (hints) x11_->free(hints);
  return min;
}

void X11Peer::Resize(int width, int height) const {
  if (!ok()) return;
  x11_->resize(x11_->display, x11_->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync waits until the server has handled the request; False keeps the queued events for their
  // reader.
  x11_->sync(x11_->display, False);
}

void X11Peer::Wheel(int x, int y, int notches) const {
  if (!ok()) return;
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.display = x11_->display;
  motion.xmotion.window = x11_->window;
  motion.xmotion.x = x;
  motion.xmotion.y = y;
  motion.xmotion.same_screen = True;
  x11_->send(x11_->display, x11_->window, True, PointerMotionMask, &motion);
  // The core protocol's wheel is buttons 4 (away) and 5 (towards), one press and release a notch.
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = x11_->display;
    press.xbutton.window = x11_->window;
    // For notches of -2 the loop sends two press and release pairs of Button5.
    press.xbutton.button = notches > 0 ? Button4 : Button5;
    press.xbutton.x = x;
    press.xbutton.y = y;
    press.xbutton.same_screen = True;
    x11_->send(x11_->display, x11_->window, True, ButtonPressMask, &press);
    press.xbutton.type = ButtonRelease;
    x11_->send(x11_->display, x11_->window, True, ButtonReleaseMask, &press);
  }
  x11_->sync(x11_->display, False);
}

}  // namespace qmtest
