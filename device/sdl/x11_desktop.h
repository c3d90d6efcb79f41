// What SDL does not offer on an X11 desktop: the input focus given for good, grabs taken
// without waiting, the stacking of windows, and a window no window manager frames. Each call
// does nothing and says false when the window is not an X11 one (another SDL video driver, or
// a build without Xlib).
#pragma once

#include <SDL.h>

namespace device::x11 {

// Gives the keyboard to the window. SDL's own call lets the focus fall to nobody when the
// window it was given to closes, and SDL_RaiseWindow asks a window manager, which may be none.
bool giveFocus(SDL_Window* window);

// Whether SDL's windows are X11 windows: SDL runs its X11 driver and this build speaks Xlib.
bool active();

// Keeps a window that is not shown yet out of the window manager's hands, so that it stands
// exactly where it was put, without a frame or a title bar, as a screen locker's does: a window
// manager that knows no full-screen state would frame the full-screen window otherwise. The
// server clears it to black wherever it is exposed, so nothing of the desktop shows through
// before its first picture.
// Not in a Wayland session (XWayland): there the compositor is the window manager, stacks every
// window itself and knows the full-screen state; Weston's never shows a window that turned
// unmanaged after it was created, and ends when that window asks for the full screen.
bool keepFromWindowManager(SDL_Window* window);

// The number the X server will give the window's next request; 0 when it is not an X11 window.
unsigned long nextRequest(SDL_Window* window);
// For an exposure of the desktop (an SDL_SYSWMEVENT): the number of the last request the
// server had done when it cleared part of a window. False for any other event.
bool exposure(const SDL_Event& e, unsigned long& serial);

// Holds the desktop for the window: the keyboard's focus, both grabs and the top of the stack,
// each taken back where another client has taken it. Called again and again while it lasts;
// cheap when nothing was taken.
bool hold(SDL_Window* window);
// Lets go of what hold took.
bool release(SDL_Window* window);

// How far a window manager's frame puts the window's own top-left from the frame's, where the
// window manager does not say so itself (SDL reckons with the frames of those that do): where
// the program puts a window, such a window manager puts the frame.
bool frameOffset(SDL_Window* window, int& dx, int& dy);

// A pointer event of the desktop as SDL passes it on: an SDL_SYSWMEVENT, which SDL sends just
// before the events it makes of it.
struct Pointer {
  int screenX = 0, screenY = 0;  // on the screen
  int x = 0, y = 0;              // in the window it came to
  bool motion = false;
};
// False for any other event.
bool pointerEvent(const SDL_Event& e, Pointer& out);
// What a desktop event says of the pointer: that it moved, or that it crossed into or out of a
// window, as a window appearing or moving under a still pointer makes it do.
enum class PointerChange { Nothing, Moved, Crossed };
PointerChange pointerChange(const SDL_Event& e);

}  // namespace device::x11
