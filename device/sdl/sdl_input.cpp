// Keyboard and pointer: the cursor, the grab, and SDL's events in the program's terms.
#include <algorithm>
#include <cstdint>

#include "device/cp1252.h"
#include "device/sdl/keys.h"
#include "device/sdl/sdl_device.h"
#include "device/sdl/x11_desktop.h"

namespace device {

namespace {

constexpr std::uint32_t kForever = 0xFFFFFFFFu;
// How often a held desktop is checked for what other clients took from it: each check asks the
// display server several questions and waits for each answer.
constexpr std::uint64_t kHoldEveryMs = 250;

// Whether SDL made a motion of the desktop's event it has just passed on: what it makes of
// one event of the desktop stands in its queue before the next one.
bool motionFollows() {
  SDL_Event next[8];
  const int n = SDL_PeepEvents(next, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < n; ++i) {
    if (next[i].type == SDL_MOUSEMOTION) return true;
    if (next[i].type == SDL_SYSWMEVENT) return false;
  }
  return false;
}

}  // namespace

// Pointer and keyboard -------------------------------------------------------------------------

void SdlDevice::showCursor(bool visible) {
  cursorVisible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDevice::setInputGrab(bool grab) {
  grab_ = grab;
  applyGrab();
}

// The grab is a state the device holds, not a single request: while it is set, what another
// client takes (the focus, a grab, the top of the stack) is taken back, at the latest on the
// next check (in waitEvent).
void SdlDevice::applyGrab() {
  if (screen_ == nullptr) return;
  nextHoldMs_ = nowMs() + kHoldEveryMs;
  if (grab_ ? x11::hold(screen_) : x11::release(screen_)) return;
  const SDL_bool on = grab_ ? SDL_TRUE : SDL_FALSE;
  // Wayland lets no client take the keyboard or the top of the stack: SDL's keyboard grab
  // there is a plea the compositor may refuse or put to the user, and a raise asks to be
  // activated. What it does offer is keeping the pointer in the window.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && SDL_strcmp(driver, "wayland") == 0) {
    SDL_SetWindowMouseGrab(screen_, on);
    return;
  }
  // Elsewhere SDL's own grab is what there is.
  SDL_SetWindowKeyboardGrab(screen_, on);
  SDL_SetWindowMouseGrab(screen_, on);
  if (grab_) SDL_RaiseWindow(screen_);
}

// Events ---------------------------------------------------------------------------------------

std::optional<Event> SdlDevice::waitEvent(std::uint32_t timeoutMs) {
  noticeAudioFailure();
  if (!children_.empty()) reapChildren();
  if (fullscreenPending_ && screen_ != nullptr) {
    fullscreenPending_ = false;
    SDL_SetWindowFullscreen(screen_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    applyGrab();
  }
  const std::uint64_t start = nowMs();
  const std::uint64_t deadline = timeoutMs == kForever ? UINT64_MAX : start + timeoutMs;
  for (;;) {
    if (auto e = pending_.pop([this](WindowId id) { return findWindow(id) != nullptr; })) {
      return e;
    }
    const std::uint64_t now = nowMs();
    if (grab_ && screen_ != nullptr && now >= nextHoldMs_) {
      nextHoldMs_ = now + kHoldEveryMs;
      x11::hold(screen_);
    }
    std::uint64_t limitAt = UINT64_MAX;
    if (timeLimit_ && !timeLimitFired_) {
      limitAt = startMs_ + *timeLimit_;
      if (now >= limitAt) {
        timeLimitFired_ = true;
        pending_.closeAll(windows_);
        continue;
      }
    }
    SDL_Event ev;
    if (SDL_PollEvent(&ev) == 1) {
      translate(ev);
      continue;
    }
    if (now >= deadline) return std::nullopt;
    std::uint64_t wait = std::min({deadline - now, limitAt - now, std::uint64_t{60000}});
    if (grab_ && screen_ != nullptr)
      wait = std::min(wait, nextHoldMs_ - std::min(now, nextHoldMs_));
    if (SDL_WaitEventTimeout(&ev, static_cast<int>(wait)) == 1) translate(ev);
  }
}

void SdlDevice::pushMouse(EventKind kind, std::uint32_t sdlWindow, int x, int y, int button) {
  Event e;
  e.kind = kind;
  e.button = button;
  SDL_Rect origin{};
  SDL_GetDisplayBounds(0, &origin);
  // Where the pointer is on the screen does not change when a window moves under it; the
  // desktop's own event says where that is.
  std::optional<Point> onScreen;
  if (desktopPointer_) {
    onScreen = Point{desktopPointer_->screenX, desktopPointer_->screenY};
    // SDL gives a button the place of the last motion in the window, which may have moved
    // since.
    if (kind != EventKind::MouseMove) {
      x = desktopPointer_->x;
      y = desktopPointer_->y;
    }
  }
  desktopPointer_.reset();
  if (screen_ != nullptr) {
    // The screen is one window, which a compositor may still be moving into place: its own
    // coordinates would make that look like a moving mouse.
    const Point at = screenWindowAt();
    e.x = (onScreen ? onScreen->x : at.x + x) - origin.x;
    e.y = (onScreen ? onScreen->y : at.y + y) - origin.y;
    pending_.push_back(e);
    return;
  }
  // The desktop may have put the window anywhere: the event is for that window, at its point.
  const Window* w = windowForSdl(sdlWindow);
  if (w == nullptr) return;
  e.window = w->id;
  e.local = Point{x, y};
  if (onScreen) {
    e.x = onScreen->x - origin.x;
    e.y = onScreen->y - origin.y;
  } else {
    e.x = w->desc.rect.x + w->frame.x + x;
    e.y = w->desc.rect.y + w->frame.y + y;
  }
  pending_.push_back(e);
}

Point SdlDevice::screenWindowAt() {
  const std::uint32_t id = SDL_GetWindowID(screen_);
  if (screenAt_.id != id) {
    screenAt_.id = id;
    SDL_GetWindowPosition(screen_, &screenAt_.at.x, &screenAt_.at.y);
  }
  return screenAt_.at;
}

void SdlDevice::placedByDesktop(std::uint32_t sdlWindow, int x, int y) {
  // The screen mode's window is the screen, wherever a compositor has it; the pointer's place
  // on the screen is its place in the window plus where the window was at that event.
  if (screen_ != nullptr) {
    if (sdlWindow == SDL_GetWindowID(screen_)) screenAt_ = {sdlWindow, {x, y}};
    return;
  }
  Window* w = windowForSdl(sdlWindow);
  if (w == nullptr || w->own == nullptr) return;
  SDL_Rect origin{};
  SDL_GetDisplayBounds(0, &origin);
  // The program's place of a window is where a window manager puts it, its frame included.
  x11::frameOffset(w->own, w->frame.x, w->frame.y);
  const Point at{x - w->frame.x - origin.x, y - w->frame.y - origin.y};
  if (at.x == w->desc.rect.x && at.y == w->desc.rect.y) return;
  w->desc.rect.x = at.x;
  w->desc.rect.y = at.y;
  Event e;
  e.kind = EventKind::Moved;
  e.window = w->id;
  e.x = at.x;
  e.y = at.y;
  pending_.push_back(e);
}

void SdlDevice::translate(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      pending_.closeAll(windows_);
      break;
    case SDL_SYSWMEVENT: {
      // A move of the desktop's stands until SDL makes a motion of it (XInput 2 may say so
      // twice, and SDL may pass other events on in between).
      if (const auto change = x11::pointerChange(ev); change != x11::PointerChange::Nothing)
        desktopMoved_ = change == x11::PointerChange::Moved;
      if (noteExposure(ev)) break;
      desktopPointer_.reset();
      x11::Pointer p;
      if (!x11::pointerEvent(ev, p)) break;
      desktopPointer_ = p;
      // SDL makes no motion of one that leaves the pointer where it was in its window: the
      // window moved as far (the user is moving it).
      if (p.motion && screen_ == nullptr && !motionFollows()) {
        if (SDL_Window* under = SDL_GetMouseFocus())
          pushMouse(EventKind::MouseMove, SDL_GetWindowID(under), p.x, p.y, 1);
      }
      break;
    }
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // While the desktop is held no other client may close the saver: that takes the
          // password (signals and the time limit still close it from outside).
          if (grab_ && screen_ != nullptr && ev.window.windowID == SDL_GetWindowID(screen_)) break;
          if (const Window* w = windowForSdl(ev.window.windowID)) {
            Event e;
            e.kind = EventKind::Close;
            e.window = w->id;
            pending_.push_back(e);
          }
          break;
        case SDL_WINDOWEVENT_MOVED:
          placedByDesktop(ev.window.windowID, ev.window.data1, ev.window.data2);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          if (host_ != nullptr) host_->repaint();
          if (screen_ != nullptr) {
            if (ev.window.event != SDL_WINDOWEVENT_EXPOSED || !exposureCovered()) redrawAll();
          } else if (Window* w = windowForSdl(ev.window.windowID)) {
            show(*w, {SDL_Rect{0, 0, std::max(1, w->desc.rect.w), std::max(1, w->desc.rect.h)}});
          }
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Windows order: the key, then the character it types (the run time hands the character
      // to the window that had the key).
      const int vk = virtualKeyFor(ev.key.keysym.sym, ev.key.keysym.scancode);
      if (vk != 0) pending_.key(ev.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp, vk);
      SDL_Event next;
      if (ev.type == SDL_KEYDOWN &&
          SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
          next.type == SDL_TEXTINPUT &&
          SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        pending_.chars(utf8ToCp1252(next.text.text));
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Text without a key of its own (an input method's).
      pending_.chars(utf8ToCp1252(ev.text.text));
      break;
    case SDL_MOUSEMOTION: {
      const bool moved = desktopMoved_;
      desktopMoved_ = false;
      // The screen appearing or being moved into place under a still pointer is no move of
      // the mouse: on X11 the saver hears only the desktop's own motions (SDL makes one of a
      // crossing, and of a window that changed under the pointer).
      if (screen_ != nullptr && x11::active() && !moved) break;
      pushMouse(EventKind::MouseMove, ev.motion.windowID, ev.motion.x, ev.motion.y, 1);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = 0;
      if (ev.button.button == SDL_BUTTON_LEFT) button = 1;
      if (ev.button.button == SDL_BUTTON_RIGHT) button = 2;
      if (ev.button.button == SDL_BUTTON_MIDDLE) button = 4;
      if (button == 0) break;
      pushMouse(ev.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp,
                ev.button.windowID, ev.button.x, ev.button.y, button);
      break;
    }
    default:
      break;
  }
}

}  // namespace device
