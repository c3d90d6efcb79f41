// Asks the X server what a screenshot cannot show, and acts as another client of the desktop
// would. Usage: x11_probe COMMAND [ARGS]
//   cursor           "hidden" when the pointer's current image is fully transparent, else "shown"
//   wm               "yes" when a window manager has taken the root window, else "no"
//   grabs            "keyboard" and "pointer" each as "held" (by some client) or "free"
//   top TITLE        "yes" when the mapped top-level window highest in the stack is the one
//                    named TITLE (or its frame), else the name of the one on top
//   steal SECONDS    maps a window of its own, gives it the focus and tries to grab keyboard
//                    and pointer, holding what it got for SECONDS; prints what it got
//   map SECONDS      maps a window above everything and keeps it mapped for SECONDS
//   close TITLE      sends the window named TITLE a window manager's close request
//   geometry WINDOW  WxH+X+Y of a window (named by its title or its decimal id) on the screen,
//                    its frame left out
//   place SECONDS [TITLE=X,Y]...
//                    for SECONDS, places each window that a window manager may place as it
//                    maps, as a desktop that places windows itself does: the one named TITLE at
//                    (X, Y), any other a third of the screen right and down from where it asked
//                    to be, wrapped to stay on the screen with its frame; prints "placed TITLE X Y"
//                    for each
//   move TITLE X Y   moves the window named TITLE to (X, Y), as a compositor moves one
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// A request about a window that has just gone is no reason to stop.
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

int cursor(Display* dpy) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(dpy, &event, &error)) {
    std::fprintf(stderr, "x11_probe: no XFIXES\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(dpy);
  if (image == nullptr) return 2;
  bool visible = false;
  const unsigned long n = static_cast<unsigned long>(image->width) * image->height;
  for (unsigned long i = 0; i < n; ++i) {
    if ((image->pixels[i] >> 24) != 0) visible = true;
  }
  std::puts(visible ? "shown" : "hidden");
  XFree(image);
  return 0;
}

int wm(Display* dpy) {
  // The window manager is the one client that redirects the root window's children. Asked,
  // not tried: trying would hold the redirect for a moment and keep a starting one out.
  XWindowAttributes a;
  if (XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a) == 0) return 2;
  std::puts((a.all_event_masks & SubstructureRedirectMask) != 0 ? "yes" : "no");
  return 0;
}

std::string nameOf(Display* dpy, Window w) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(dpy, w, &name) != 0 && name != nullptr) {
    out = name;
    XFree(name);
  }
  return out;
}

// The first window at or below w (frames looked through) whose name passes the test.
template <class Test>
Window search(Display* dpy, Window w, const Test& test, int depth = 0) {
  if (test(nameOf(dpy, w))) return w;
  if (depth > 3) return 0;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, w, &root, &parent, &kids, &n) == 0) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && found == 0; ++i) found = search(dpy, kids[i], test, depth + 1);
  if (kids != nullptr) XFree(kids);
  return found;
}

// The top-level window with that name.
Window find(Display* dpy, Window w, const std::string& title) {
  return search(dpy, w, [&](const std::string& name) { return name == title; });
}

// The window with a name at or below w (a client inside a window manager's frame).
Window named(Display* dpy, Window w) {
  return search(dpy, w, [](const std::string& name) { return !name.empty(); });
}

std::string describe(Display* dpy, Window w) {
  const Window n = named(dpy, w);
  return n != 0 ? nameOf(dpy, n) : std::string();
}

int top(Display* dpy, const std::string& title) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n) == 0) return 2;
  int code = 1;
  for (unsigned int i = n; i-- > 0;) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) == 0 || a.map_state != IsViewable ||
        a.c_class == InputOnly) {
      continue;
    }
    if (find(dpy, kids[i], title) != 0) {
      std::puts("yes");
      code = 0;
    } else {
      std::printf("\"%s\"\n", describe(dpy, kids[i]).c_str());
    }
    break;
  }
  if (kids != nullptr) XFree(kids);
  return code;
}

// Tries the grabs on the root window, which is always viewable, and lets go at once.
int grabs(Display* dpy) {
  const Window root = DefaultRootWindow(dpy);
  const int k = XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (k == GrabSuccess) XUngrabKeyboard(dpy, CurrentTime);
  const int p = XGrabPointer(dpy, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                             None, CurrentTime);
  if (p == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  XSync(dpy, False);
  std::printf("keyboard %s pointer %s\n", k == GrabSuccess ? "free" : "held",
              p == GrabSuccess ? "free" : "held");
  return 0;
}

Window mapOwn(Display* dpy, const char* title) {
  const int screen = DefaultScreen(dpy);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = 0xFF00FF;
  const Window w =
      XCreateWindow(dpy, RootWindow(dpy, screen), 40, 40, 200, 120, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XStoreName(dpy, w, title);
  XMapRaised(dpy, w);
  XSync(dpy, False);
  return w;
}

int steal(Display* dpy, int seconds) {
  XSetErrorHandler(ignoreError);
  const Window w = mapOwn(dpy, "x11_probe thief");
  XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
  XSync(dpy, False);
  // Whoever holds the grabs loses them only by letting go; try again for a while, as a client
  // that wants them would.
  int k = AlreadyGrabbed, p = AlreadyGrabbed;
  for (int i = 0; i < 20 && (k != GrabSuccess || p != GrabSuccess); ++i) {
    if (k != GrabSuccess)
      k = XGrabKeyboard(dpy, w, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (p != GrabSuccess)
      p = XGrabPointer(dpy, w, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                       CurrentTime);
    XSync(dpy, False);
    usleep(50000);
  }
  std::printf("keyboard %s pointer %s\n", k == GrabSuccess ? "taken" : "refused",
              p == GrabSuccess ? "taken" : "refused");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(seconds));
  return 0;
}

int map(Display* dpy, int seconds) {
  mapOwn(dpy, "x11_probe window");
  std::puts("mapped");
  std::fflush(stdout);
  sleep(static_cast<unsigned>(seconds));
  return 0;
}

int close(Display* dpy, const std::string& title) {
  const Window w = find(dpy, DefaultRootWindow(dpy), title);
  if (w == 0) {
    std::fprintf(stderr, "x11_probe: no window \"%s\"\n", title.c_str());
    return 1;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &e);
  XSync(dpy, False);
  std::puts("sent");
  return 0;
}

int geometry(Display* dpy, const std::string& which) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(which.c_str(), &end, 10);
  const Window w = (!which.empty() && *end == '\0') ? static_cast<Window>(id)
                                                    : find(dpy, DefaultRootWindow(dpy), which);
  XWindowAttributes a;
  if (w == 0 || XGetWindowAttributes(dpy, w, &a) == 0) {
    std::fprintf(stderr, "x11_probe: no window \"%s\"\n", which.c_str());
    return 1;
  }
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  std::printf("%dx%d+%d+%d\n", a.width, a.height, x, y);
  return 0;
}

int place(Display* dpy, int seconds, std::map<std::string, std::pair<int, int>> spots) {
  XSetErrorHandler(ignoreError);
  const Window rootWindow = DefaultRootWindow(dpy);
  const int sw = DisplayWidth(dpy, DefaultScreen(dpy));
  const int sh = DisplayHeight(dpy, DefaultScreen(dpy));
  XSelectInput(dpy, rootWindow, SubstructureNotifyMask);
  XSync(dpy, False);
  std::puts("ready");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (XPending(dpy) == 0) {
      pollfd p{ConnectionNumber(dpy), POLLIN, 0};
      poll(&p, 1, 50);
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type != MapNotify || e.xmap.event != rootWindow || e.xmap.override_redirect) continue;
    const Window client = named(dpy, e.xmap.window);
    if (client == 0) continue;
    const std::string name = nameOf(dpy, client);
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, client, &a) == 0) continue;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, client, rootWindow, 0, 0, &x, &y, &child);
    auto spot = spots.find(name);
    if (spot != spots.end()) {
      x = spot->second.first;
      y = spot->second.second;
    } else {
      // Room left for a window manager's frame.
      x = (x + sw / 3) % std::max(1, sw - a.width - 40);
      y = (y + sh / 3) % std::max(1, sh - a.height - 40);
    }
    // Asked of the window itself: a window manager hears it as a request and moves its frame.
    XMoveWindow(dpy, client, x, y);
    XSync(dpy, False);
    std::printf("placed %s %d %d\n", name.c_str(), x, y);
    std::fflush(stdout);
  }
  return 0;
}

int move(Display* dpy, const std::string& title, int x, int y) {
  const Window w = find(dpy, DefaultRootWindow(dpy), title);
  if (w == 0) {
    std::fprintf(stderr, "x11_probe: no window \"%s\"\n", title.c_str());
    return 1;
  }
  XMoveWindow(dpy, w, x, y);
  XSync(dpy, False);
  std::puts("moved");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc >= 2 ? argv[1] : "";
  const std::string arg = argc >= 3 ? argv[2] : "";
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return 2;
  }
  int code = 2;
  if (cmd == "cursor" && argc == 2) {
    code = cursor(dpy);
  } else if (cmd == "wm" && argc == 2) {
    code = wm(dpy);
  } else if (cmd == "grabs" && argc == 2) {
    code = grabs(dpy);
  } else if (cmd == "top" && argc == 3) {
    code = top(dpy, arg);
  } else if (cmd == "steal" && argc == 3) {
    code = steal(dpy, std::atoi(arg.c_str()));
  } else if (cmd == "map" && argc == 3) {
    code = map(dpy, std::atoi(arg.c_str()));
  } else if (cmd == "close" && argc == 3) {
    code = close(dpy, arg);
  } else if (cmd == "geometry" && argc == 3) {
    code = geometry(dpy, arg);
  } else if (cmd == "place" && argc >= 3) {
    std::map<std::string, std::pair<int, int>> spots;
    for (int i = 3; i < argc; ++i) {
      const std::string spec = argv[i];
      const auto eq = spec.rfind('='), comma = spec.rfind(',');
      if (eq == std::string::npos || comma == std::string::npos || comma < eq) continue;
      spots[spec.substr(0, eq)] = {std::atoi(spec.substr(eq + 1).c_str()),
                                   std::atoi(spec.substr(comma + 1).c_str())};
    }
    code = place(dpy, std::atoi(arg.c_str()), spots);
  } else if (cmd == "move" && argc == 5) {
    code = move(dpy, arg, std::atoi(argv[3]), std::atoi(argv[4]));
  } else {
    std::fprintf(stderr,
                 "usage: x11_probe cursor|wm|grabs|top T|steal S|map S|close T|geometry W|"
                 "place S [T=X,Y]...|move T X Y\n");
  }
  XCloseDisplay(dpy);
  return code;
}
