#include "device/sdl/x11_desktop.h"

#ifdef GRIM_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace device::x11 {

#ifdef GRIM_HAVE_X11

namespace {

struct Native {
  Display* display = nullptr;
  Window window = 0;
};

// The X11 display and window behind an SDL window, if it is one.
bool native(SDL_Window* w, Native& out) {
  if (w == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return out.display != nullptr && out.window != 0;
}

bool viewable(const Native& n) {
  XWindowAttributes a;
  return XGetWindowAttributes(n.display, n.window, &a) != 0 && a.map_state == IsViewable;
}

}  // namespace

bool giveFocus(SDL_Window* window) {
  Native n;
  if (!native(window, n)) return false;
  XRaiseWindow(n.display, n.window);
  // The focus may only go to a window that is on the screen; one that closes later hands it
  // back to the desktop rather than to nobody.
  if (viewable(n)) XSetInputFocus(n.display, n.window, RevertToParent, CurrentTime);
  XFlush(n.display);
  return true;
}

#else

bool giveFocus(SDL_Window*) {
  return false;
}

#endif

}  // namespace device::x11
