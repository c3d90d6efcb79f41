#include "device/sdl/x11_desktop.h"

#include <cstdlib>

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

// The X11 event an SDL_SYSWMEVENT passes on; nullptr for any other event.
const XEvent* desktopEvent(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr ||
      e.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return &e.syswm.msg->msg.x11.event;
}

bool viewable(const Native& n) {
  XWindowAttributes a;
  return XGetWindowAttributes(n.display, n.window, &a) != 0 && a.map_state == IsViewable;
}

// The window's ancestor that is a child of the root: the window itself, or a window
// manager's frame around it.
Window topLevel(const Native& n) {
  Window w = n.window;
  for (int depth = 0; depth < 8; ++depth) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int count = 0;
    if (XQueryTree(n.display, w, &root, &parent, &kids, &count) == 0) return w;
    if (kids != nullptr) XFree(kids);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return w;
}

// No window that can be seen stands above the window.
bool onTop(const Native& n) {
  const Window mine = topLevel(n);
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int count = 0;
  if (XQueryTree(n.display, DefaultRootWindow(n.display), &root, &parent, &kids, &count) == 0) {
    return true;
  }
  bool above = false;
  bool covered = false;
  for (unsigned int i = 0; i < count && !covered; ++i) {
    if (kids[i] == mine) {
      above = true;
      continue;
    }
    XWindowAttributes a;
    covered = above && XGetWindowAttributes(n.display, kids[i], &a) != 0 &&
              a.map_state == IsViewable && a.c_class == InputOutput;
  }
  if (kids != nullptr) XFree(kids);
  return !covered;
}

// SDL lets go of its window's grabs whenever it sees the window lose or gain the focus, so
// while the desktop is held it does not see those events.
void seeFocusEvents(const Native& n, const XWindowAttributes& a, bool see) {
  const long mask = see ? (a.your_event_mask | FocusChangeMask)
                        : (a.your_event_mask & ~static_cast<long>(FocusChangeMask));
  if (mask != a.your_event_mask) XSelectInput(n.display, n.window, mask);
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

bool active() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && SDL_strcmp(driver, "x11") == 0;
}

bool keepFromWindowManager(SDL_Window* window) {
  Native n;
  if (!native(window, n)) return false;
  // A Wayland session gives its X11 clients its own address too.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return false;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = BlackPixel(n.display, DefaultScreen(n.display));
  XChangeWindowAttributes(n.display, n.window, CWOverrideRedirect | CWBackPixel, &a);
  XFlush(n.display);
  return true;
}

unsigned long nextRequest(SDL_Window* window) {
  Native n;
  if (!native(window, n)) return 0;
  return NextRequest(n.display);
}

bool exposure(const SDL_Event& e, unsigned long& serial) {
  const XEvent* xe = desktopEvent(e);
  if (xe == nullptr || xe->type != Expose) return false;
  serial = xe->xexpose.serial;
  return true;
}

bool hold(SDL_Window* window) {
  Native n;
  if (!native(window, n)) return false;
  // Not on the screen yet (or no more): grabs and focus wait until it is.
  XWindowAttributes a;
  if (XGetWindowAttributes(n.display, n.window, &a) == 0 || a.map_state != IsViewable) return true;
  seeFocusEvents(n, a, false);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(n.display, &focus, &revert);
  if (focus != n.window) XSetInputFocus(n.display, n.window, RevertToParent, CurrentTime);
  // Taking a grab this client already holds changes nothing; one another client holds fails
  // until that client lets go, and is tried again on the next call.
  XGrabKeyboard(n.display, n.window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  XGrabPointer(n.display, n.window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, n.window, None, CurrentTime);
  if (!onTop(n)) XRaiseWindow(n.display, n.window);
  XFlush(n.display);
  return true;
}

bool release(SDL_Window* window) {
  Native n;
  if (!native(window, n)) return false;
  XWindowAttributes a;
  if (XGetWindowAttributes(n.display, n.window, &a) != 0) seeFocusEvents(n, a, true);
  XUngrabKeyboard(n.display, CurrentTime);
  XUngrabPointer(n.display, CurrentTime);
  XFlush(n.display);
  return true;
}

bool frameOffset(SDL_Window* window, int& dx, int& dy) {
  dx = dy = 0;
  Native n;
  if (!native(window, n)) return false;
  const Atom extents = XInternAtom(n.display, "_NET_FRAME_EXTENTS", True);
  if (extents != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool said = XGetWindowProperty(n.display, n.window, extents, 0, 4, False, AnyPropertyType,
                                         &type, &format, &count, &after, &data) == Success &&
                      type != None;
    if (data != nullptr) XFree(data);
    if (said) return true;
  }
  const Window frame = topLevel(n);
  if (frame == n.window) return true;
  XWindowAttributes a;
  int x = 0, y = 0;
  Window child = 0;
  if (XGetWindowAttributes(n.display, frame, &a) == 0 ||
      !XTranslateCoordinates(n.display, n.window, DefaultRootWindow(n.display), 0, 0, &x, &y,
                             &child)) {
    return true;
  }
  dx = x - a.x;
  dy = y - a.y;
  return true;
}

PointerChange pointerChange(const SDL_Event& e) {
  const XEvent* event = desktopEvent(e);
  if (event == nullptr) return PointerChange::Nothing;
  const XEvent& xe = *event;
  if (xe.type == MotionNotify) return PointerChange::Moved;
  if (xe.type == EnterNotify || xe.type == LeaveNotify) return PointerChange::Crossed;
  if (xe.type != GenericEvent) return PointerChange::Nothing;
  // SDL takes the pointer through XInput 2 where the server has it.
  static int xinput = -1;
  if (xinput < 0) {
    int event = 0, error = 0;
    if (!XQueryExtension(xe.xcookie.display, "XInputExtension", &xinput, &event, &error))
      xinput = 0;
  }
  constexpr int kXiMotion = 6;
  const bool moved = xinput > 0 && xe.xcookie.extension == xinput && xe.xcookie.evtype == kXiMotion;
  return moved ? PointerChange::Moved : PointerChange::Nothing;
}

bool pointerEvent(const SDL_Event& e, Pointer& out) {
  const XEvent* event = desktopEvent(e);
  if (event == nullptr) return false;
  const XEvent& xe = *event;
  switch (xe.type) {
    case MotionNotify:
      out = {xe.xmotion.x_root, xe.xmotion.y_root, xe.xmotion.x, xe.xmotion.y, true};
      return true;
    case ButtonPress:
    case ButtonRelease:
      out = {xe.xbutton.x_root, xe.xbutton.y_root, xe.xbutton.x, xe.xbutton.y, false};
      return true;
    case EnterNotify:
    case LeaveNotify:
      out = {xe.xcrossing.x_root, xe.xcrossing.y_root, xe.xcrossing.x, xe.xcrossing.y, false};
      return true;
    default:
      return false;
  }
}

#else

bool giveFocus(SDL_Window*) {
  return false;
}

bool active() {
  return false;
}

bool keepFromWindowManager(SDL_Window*) {
  return false;
}

unsigned long nextRequest(SDL_Window*) {
  return 0;
}

bool exposure(const SDL_Event&, unsigned long&) {
  return false;
}

bool hold(SDL_Window*) {
  return false;
}

bool release(SDL_Window*) {
  return false;
}

bool frameOffset(SDL_Window*, int& dx, int& dy) {
  dx = dy = 0;
  return false;
}

bool pointerEvent(const SDL_Event&, Pointer&) {
  return false;
}

PointerChange pointerChange(const SDL_Event&) {
  return PointerChange::Nothing;
}

#endif

}  // namespace device::x11
