// Windows and the screen: a desktop window per form in the settings run, one full-screen window
// composed from every form in the saver run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device/cp1252.h"
#include "device/sdl/sdl_device.h"
#include "device/sdl/x11_desktop.h"

namespace device {

namespace {

constexpr std::uint32_t kDesktop = 0x008080;
// Changes are found and sent to the display in tiles of this size.
constexpr int kTileW = 64;
constexpr int kTileH = 32;

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Surfaces whose pixels are 0x00RRGGBB words take our pixels as they are.
bool sameLayout(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_RGB888 ||
         s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// The parts of a that lie outside b: at most four.
std::vector<SDL_Rect> outside(const SDL_Rect& a, const SDL_Rect& b) {
  if (SDL_RectEmpty(&a)) return {};
  SDL_Rect in;
  if (!intersect(a, b, in)) return {a};
  std::vector<SDL_Rect> out;
  if (in.y > a.y) out.push_back({a.x, a.y, a.w, in.y - a.y});
  if (in.y + in.h < a.y + a.h) out.push_back({a.x, in.y + in.h, a.w, a.y + a.h - in.y - in.h});
  if (in.x > a.x) out.push_back({a.x, in.y, in.x - a.x, in.h});
  if (in.x + in.w < a.x + a.w) out.push_back({in.x + in.w, in.y, a.x + a.w - in.x - in.w, in.h});
  return out;
}

SDL_Rect toSdl(const Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

// Windows ----------------------------------------------------------------------------------

SdlDevice::Window* SdlDevice::findWindow(WindowId id) {
  return windows_.find(id);
}

SdlDevice::Window* SdlDevice::windowForSdl(std::uint32_t sdlId) {
  if (screen_ != nullptr) {
    return SDL_GetWindowID(screen_) == sdlId ? screenWindow() : nullptr;
  }
  for (Window& w : windows_) {
    if (w.own != nullptr && SDL_GetWindowID(w.own) == sdlId) return &w;
  }
  return nullptr;
}

WindowId SdlDevice::createWindow(const WindowDesc& desc) {
  const WindowId id = windows_.add(desc, *registry_).id;
  const bool modeChanged = syncMode();
  if (screen_ == nullptr) {
    syncDesktopWindow(*findWindow(id));
    if (desc.visible) focusActive();
  } else if (desc.visible && !modeChanged) {
    composeScreen({toSdl(desc.rect)});
  }
  return id;
}

void SdlDevice::updateWindow(WindowId id, const WindowDesc& desc) {
  Window* w = findWindow(id);
  if (w == nullptr) return;
  const WindowDesc old = windows_.describe(*w, desc, *registry_);
  const bool modeChanged = syncMode();
  w = findWindow(id);
  if (screen_ == nullptr) {
    syncDesktopWindow(*w);
    if (old.visible != desc.visible) focusActive();
    return;
  }
  if (modeChanged) return;
  const bool moved = old.rect.x != desc.rect.x || old.rect.y != desc.rect.y ||
                     old.rect.w != desc.rect.w || old.rect.h != desc.rect.h;
  if (moved || old.visible != desc.visible) {
    composeScreen({toSdl(old.rect), toSdl(desc.rect)});
  }
  if (desc.kind == WindowKind::Fullscreen && desc.title != old.title) {
    SDL_SetWindowTitle(screen_, cp1252ToUtf8(desc.title).c_str());
  }
}

void SdlDevice::raiseWindow(WindowId id) {
  // On the screen a window that is on top already shows as it is.
  const bool onTop = !windows_.empty() && windows_.back().id == id;
  if (screen_ != nullptr && onTop) return;
  Window* top = windows_.raise(id);
  if (top == nullptr) return;
  Window& w = *top;
  if (screen_ != nullptr) {
    if (w.desc.visible) composeScreen({toSdl(w.desc.rect)});
  } else if (w.own != nullptr) {
    focusActive();
  }
}

void SdlDevice::destroyWindow(WindowId id) {
  std::optional<Window> gone = windows_.remove(id, *registry_);
  if (!gone) return;
  const Rect r = gone->desc.rect;
  const bool wasVisible = gone->desc.visible;
  closeDesktopWindow(*gone);
  syncMode();
  if (screen_ != nullptr && wasVisible) composeScreen({toSdl(r)});
  if (screen_ == nullptr && wasVisible) focusActive();
}

void SdlDevice::focusActive() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->own == nullptr || !it->desc.visible) continue;
    // Asked of a window manager, if there is one; given by hand, since there may be none, or
    // one that moves the focus only as the pointer moves.
    SDL_RaiseWindow(it->own);
    if (!x11::giveFocus(it->own)) SDL_SetWindowInputFocus(it->own);
    return;
  }
}

bool SdlDevice::syncMode() {
  const Window* shown = screenWindow();
  if ((shown != nullptr) == (screen_ != nullptr)) return false;
  if (shown != nullptr) {
    for (Window& w : windows_) closeDesktopWindow(w);
    // On X11 it is a window over the whole display that no window manager frames or moves,
    // which is full screen already: asking SDL for more would have it wait for a window manager
    // that may not be there. Elsewhere the desktop is asked for full screen from the start.
    SDL_Rect b{};
    SDL_GetDisplayBounds(0, &b);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (!x11::active()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    screen_ = SDL_CreateWindow(cp1252ToUtf8(shown->desc.title).c_str(), b.x, b.y, b.w, b.h, flags);
    if (screen_ == nullptr) {
      std::fprintf(stderr, "grimsaver: cannot open the full-screen window: %s\n", SDL_GetError());
      return false;
    }
    const bool unmanaged = x11::keepFromWindowManager(screen_);
    // An X11 window the desktop manages after all (XWayland's compositor does) asks once it
    // is up: Weston places a window that asks before it is shown as an ordinary one.
    fullscreenPending_ = x11::active() && !unmanaged;
    SDL_ShowWindow(screen_);
    SDL_RaiseWindow(screen_);
    // No window manager gives the keyboard to a window it does not manage.
    if (unmanaged) x11::giveFocus(screen_);
    applyGrab();
    // Only what has pixels already, and the desktop around a full-screen window smaller than the
    // screen: the rest is the window's black until its first picture.
    std::vector<SDL_Rect> parts =
        outside(b.w > 0 ? SDL_Rect{0, 0, b.w, b.h} : SDL_Rect{}, toSdl(shown->desc.rect));
    for (const Window& w : windows_) {
      if (w.desc.visible && !w.pixels.empty()) parts.push_back(toSdl(w.desc.rect));
    }
    composeScreen(parts);
    return true;
  }
  // The screen held the pixels of the window it showed.
  for (Window& w : windows_) {
    if (!w.direct) continue;
    w.direct = false;
    w.forgot = true;
    w.kept = {};
    w.pixels.clear();
    w.w = w.h = 0;
  }
  SDL_DestroyWindow(screen_);
  screen_ = nullptr;
  surface_ = nullptr;
  exposedAt_ = wholeShownAt_ = 0;
  for (Window& w : windows_) syncDesktopWindow(w);
  focusActive();
  return true;
}

void SdlDevice::syncDesktopWindow(Window& w) {
  if (w.desc.kind == WindowKind::Fullscreen) return;
  const Rect& r = w.desc.rect;
  SDL_Rect origin{};
  SDL_GetDisplayBounds(0, &origin);
  if (!w.desc.visible) {
    if (w.own != nullptr) SDL_HideWindow(w.own);
    return;
  }
  const std::string title = cp1252ToUtf8(w.desc.title);
  if (w.own == nullptr) {
    w.own = SDL_CreateWindow(title.c_str(), origin.x + r.x, origin.y + r.y, std::max(1, r.w),
                             std::max(1, r.h), SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (w.own == nullptr) return;
    w.asked = {r.x, r.y};
    // A window opened over another belongs to it, as a dialog to its owner.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      if (&*it != &w && it->own != nullptr && it->desc.visible) {
        SDL_SetWindowModalFor(w.own, it->own);
        break;
      }
    }
    SDL_ShowWindow(w.own);
    SDL_RaiseWindow(w.own);
  } else {
    int x = 0, y = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(w.own, &x, &y);
    SDL_GetWindowSize(w.own, &cw, &ch);
    // Moved only where the program moves it: a place the desktop chose stays.
    if ((r.x != w.asked.x || r.y != w.asked.y) && (x != origin.x + r.x || y != origin.y + r.y)) {
      SDL_SetWindowPosition(w.own, origin.x + r.x, origin.y + r.y);
    }
    w.asked = {r.x, r.y};
    if (cw != std::max(1, r.w) || ch != std::max(1, r.h)) {
      SDL_SetWindowSize(w.own, std::max(1, r.w), std::max(1, r.h));
    }
    if (title != SDL_GetWindowTitle(w.own)) SDL_SetWindowTitle(w.own, title.c_str());
    if ((SDL_GetWindowFlags(w.own) & SDL_WINDOW_SHOWN) == 0) SDL_ShowWindow(w.own);
  }
  show(w, {SDL_Rect{0, 0, std::max(1, r.w), std::max(1, r.h)}});
}

void SdlDevice::closeDesktopWindow(Window& w) {
  if (w.own == nullptr) return;
  SDL_DestroyWindow(w.own);
  w.own = nullptr;
}

// Pixels -------------------------------------------------------------------------------------

namespace {

// Copies what differs of w x h pixels (pitch in pixels) placed at (x, y) of a target, within the
// target's area, into the target (tpitch in pixels); the changed parts, in tiles of the target.
std::vector<SDL_Rect> copyChanged(std::uint32_t* target, int tpitch, const std::uint32_t* pixels,
                                  int pitch, int x, int y, const SDL_Rect& area) {
  std::vector<SDL_Rect> parts;
  const int x0 = area.x, x1 = area.x + area.w, y0 = area.y, y1 = area.y + area.h;
  if (x0 >= x1 || y0 >= y1) return parts;
  const int firstTile = x0 / kTileW;
  const int tiles = (x1 - 1) / kTileW - firstTile + 1;
  std::vector<bool> band(static_cast<std::size_t>(tiles));
  auto flushBand = [&](int bandTop) {
    for (int t = 0; t < tiles;) {
      if (!band[static_cast<std::size_t>(t)]) {
        ++t;
        continue;
      }
      int end = t;
      while (end < tiles && band[static_cast<std::size_t>(end)]) ++end;
      SDL_Rect part{(firstTile + t) * kTileW, bandTop, (end - t) * kTileW, kTileH};
      if (intersect(part, area, part)) parts.push_back(part);
      std::fill(band.begin() + t, band.begin() + end, false);
      t = end;
    }
  };
  int bandTop = y0 / kTileH * kTileH;
  for (int row = y0; row < y1; ++row) {
    if (row >= bandTop + kTileH) {
      flushBand(bandTop);
      bandTop = row / kTileH * kTileH;
    }
    const std::uint32_t* src = pixels + static_cast<std::size_t>(row - y) * pitch + (x0 - x);
    std::uint32_t* dst = target + static_cast<std::size_t>(row) * tpitch + x0;
    if (std::memcmp(dst, src, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t)) == 0) {
      continue;
    }
    for (int tx = firstTile * kTileW; tx < x1; tx += kTileW) {
      const int a = std::max(tx, x0);
      const int b = std::min(tx + kTileW, x1);
      const auto n = static_cast<std::size_t>(b - a) * sizeof(std::uint32_t);
      if (std::memcmp(dst + (a - x0), src + (a - x0), n) == 0) continue;
      std::memcpy(dst + (a - x0), src + (a - x0), n);
      band[static_cast<std::size_t>(tx / kTileW - firstTile)] = true;
    }
  }
  flushBand(bandTop);
  return parts;
}

void copyRows(std::uint32_t* dst, int dpitch, const std::uint32_t* src, int spitch, int w, int h) {
  for (int row = 0; row < h; ++row) {
    std::memcpy(dst + static_cast<std::size_t>(row) * dpitch,
                src + static_cast<std::size_t>(row) * spitch,
                static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}

}  // namespace

void SdlDevice::presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch) {
  Window* win = findWindow(id);
  if (win == nullptr || pixels == nullptr || w <= 0 || h <= 0 || pitch < w || win->direct) return;
  const SDL_Rect all{0, 0, w, h};
  if (win->w != w || win->h != h) {
    win->w = w;
    win->h = h;
    win->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    copyChanged(win->pixels.data(), w, pixels, pitch, 0, 0, all);
    show(*win, {all});
    return;
  }
  show(*win, copyChanged(win->pixels.data(), w, pixels, pitch, 0, 0, all));
}

Presented SdlDevice::presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h,
                                   int pitch, int x, int y, std::span<const Rect> parts) {
  Window* win = findWindow(id);
  if (win == nullptr) return Presented::Not;
  if (pixels == nullptr || w <= 0 || h <= 0 || pitch < w) return Presented::Shown;
  if (screen_ != nullptr && win == screenWindow())
    return presentOnScreen(*win, pixels, w, h, pitch, x, y, parts);
  return show(*win, keep(*win, pixels, w, h, pitch, x, y, parts)) ? Presented::Shown
                                                                  : Presented::Not;
}

std::vector<SDL_Rect> SdlDevice::keep(Window& win, const std::uint32_t* pixels, int w, int h,
                                      int pitch, int x, int y, std::span<const Rect> parts) {
  const bool fresh = win.fitToRect();
  const SDL_Rect picture{x, y, w, h};
  const SDL_Rect window{0, 0, win.w, win.h};
  std::vector<SDL_Rect> changed;
  for (const Rect& p : parts) {
    SDL_Rect c;
    if (!intersect(toSdl(p), picture, c) || !intersect(c, window, c)) continue;
    std::vector<SDL_Rect> more = copyChanged(win.pixels.data(), win.w, pixels, pitch, x, y, c);
    changed.insert(changed.end(), more.begin(), more.end());
  }
  if (fresh) changed.assign(1, window);
  return changed;
}

Presented SdlDevice::presentOnScreen(Window& win, const std::uint32_t* pixels, int w, int h,
                                     int pitch, int x, int y, std::span<const Rect> parts) {
  std::vector<SDL_Rect> done;
  SDL_Surface* s = readyScreen(done, &win);
  if (s == nullptr) return Presented::Not;
  if (!win.direct) {
    // Its pixels are its own: kept, then composed with the windows around it.
    std::vector<SDL_Rect> changed = keep(win, pixels, w, h, pitch, x, y, parts);
    for (SDL_Rect& t : changed) {
      t.x += win.desc.rect.x;
      t.y += win.desc.rect.y;
    }
    compose(s, changed, done);
  } else {
    presentDirect(win, s, pixels, w, h, pitch, x, y, parts, done);
  }
  const bool forgot = win.forgot;
  win.forgot = false;
  if (!send(done)) return Presented::Not;
  return forgot ? Presented::Forgot : Presented::Shown;
}

void SdlDevice::presentDirect(Window& win, SDL_Surface* s, const std::uint32_t* pixels, int w,
                              int h, int pitch, int x, int y, std::span<const Rect> parts,
                              std::vector<SDL_Rect>& done) {
  // The screen holds its pixels, but where other windows stand over it: those it keeps.
  const SDL_Rect picture{x, y, w, h};
  const SDL_Rect screen{0, 0, s->w, s->h};
  const SDL_Rect kept = toSdl(win.kept);
  auto* surface = static_cast<std::uint32_t*>(s->pixels);
  const int spitch = s->pitch / 4;
  std::vector<SDL_Rect> under;
  for (const Rect& p : parts) {
    SDL_Rect c;
    if (!intersect(toSdl(p), picture, c) || !intersect(c, screen, c)) continue;
    SDL_Rect k;
    if (intersect(c, kept, k)) {
      copyRows(win.pixels.data() + static_cast<std::size_t>(k.y - kept.y) * kept.w + (k.x - kept.x),
               kept.w, pixels + static_cast<std::size_t>(k.y - y) * pitch + (k.x - x), pitch, k.w,
               k.h);
      under.push_back(k);
    }
    for (const SDL_Rect& o : outside(c, kept)) {
      for (const SDL_Rect& t : copyChanged(surface, spitch, pixels, pitch, x, y, o))
        done.push_back(t);
    }
  }
  compose(s, under, done);
}

SdlDevice::Window* SdlDevice::screenWindow() {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->desc.kind == WindowKind::Fullscreen && it->desc.visible) return &*it;
  }
  return nullptr;
}

SDL_Surface* SdlDevice::readyScreen(std::vector<SDL_Rect>& done, const Window* presenting) {
  SDL_Surface* s = SDL_GetWindowSurface(screen_);
  if (s == nullptr) {
    noSurface(SDL_GetError());
    return nullptr;
  }
  bool renewed = false;
  if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) {
    // A new surface holds nothing of what the old one showed.
    renewed = surface_ != nullptr;
    surface_ = s;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    if (renewed) forgetScreen();
  }
  if (Window* f = screenWindow()) rekeep(*f, s, f == presenting, done);
  if (renewed) compose(s, {SDL_Rect{0, 0, s->w, s->h}}, done);
  return s;
}

void SdlDevice::rekeep(Window& f, SDL_Surface* s, bool presenting, std::vector<SDL_Rect>& done) {
  const Rect& r = f.desc.rect;
  // Until its first picture the window shows nothing, as on every device: what is below it
  // shows through.
  const bool direct = sameLayout(s) && r.x == 0 && r.y == 0 && r.w == s->w && r.h == s->h &&
                      (f.direct || presenting || !f.pixels.empty());
  Rect want{0, 0, r.w, r.h};
  if (direct) {
    // Where other windows stand over it, in its own pixels.
    SDL_Rect box{0, 0, 0, 0};
    bool above = false;
    for (const Window& w : windows_) {
      if (&w == &f) {
        above = true;
        continue;
      }
      if (!above || !w.desc.visible) continue;
      const SDL_Rect wr = toSdl(w.desc.rect);
      SDL_UnionRect(&box, &wr, &box);
    }
    SDL_Rect cut{0, 0, 0, 0};
    const SDL_Rect screen{0, 0, s->w, s->h};
    if (!SDL_RectEmpty(&box)) intersect(box, screen, cut);
    want = {cut.x, cut.y, cut.w, cut.h};
  }
  if (direct == f.direct && (!direct || (want.x == f.kept.x && want.y == f.kept.y &&
                                         want.w == f.kept.w && want.h == f.kept.h)))
    return;
  if (!direct && !f.direct) return;
  auto* surface = static_cast<std::uint32_t*>(s->pixels);
  const int spitch = s->pitch / 4;
  // The window's pixel as it stands: kept, on the screen, or never shown (black).
  const Rect oldKept = f.direct ? f.kept : Rect{0, 0, f.w, f.h};
  const std::vector<std::uint32_t> old = std::move(f.pixels);
  f.pixels.clear();
  auto pixelAt = [&](int x, int y) -> std::uint32_t {
    if (oldKept.contains(x, y) && !old.empty())
      return old[static_cast<std::size_t>(y - oldKept.y) * oldKept.w + (x - oldKept.x)];
    if (f.direct && x < s->w && y < s->h) return surface[static_cast<std::size_t>(y) * spitch + x];
    return 0;
  };
  std::vector<std::uint32_t> store(static_cast<std::size_t>(want.w) * want.h);
  for (int y = 0; y < want.h; ++y)
    for (int x = 0; x < want.w; ++x)
      store[static_cast<std::size_t>(y) * want.w + x] = pixelAt(want.x + x, want.y + y);
  if (!direct) {
    // Its own pixels again, whole, composed as any other window's.
    f.pixels = std::move(store);
    f.w = r.w;
    f.h = r.h;
    f.direct = false;
    f.kept = {};
    done.push_back(toSdl(r));
    return;
  }
  // What no other window covers shows the window itself: all of the screen when the screen
  // took over its pixels just now, else what the windows over it have left.
  const SDL_Rect gone = f.direct ? toSdl(oldKept) : SDL_Rect{0, 0, s->w, s->h};
  for (const SDL_Rect& o : outside(gone, toSdl(want))) {
    for (int y = o.y; y < o.y + o.h; ++y) {
      std::uint32_t* row = surface + static_cast<std::size_t>(y) * spitch;
      if (!f.direct && old.empty()) {
        std::fill_n(row + o.x, o.w, 0u);
      } else if (!f.direct) {
        std::memcpy(row + o.x, old.data() + static_cast<std::size_t>(y) * oldKept.w + o.x,
                    static_cast<std::size_t>(o.w) * sizeof(std::uint32_t));
      } else {
        for (int x = o.x; x < o.x + o.w; ++x) row[x] = pixelAt(x, y);
      }
    }
    done.push_back(o);
  }
  f.pixels = std::move(store);
  f.w = r.w;
  f.h = r.h;
  f.kept = want;
  f.direct = true;
}

void SdlDevice::forgetScreen() {
  for (Window& w : windows_) {
    if (!w.direct) continue;
    // What it kept is still good; the rest was on the screen.
    w.forgot = true;
  }
}

void SdlDevice::noSurface(const char* why) {
  if (surfaceFailSaid_) return;
  surfaceFailSaid_ = true;
  std::fprintf(stderr, "grimsaver: the window's pixels cannot be shown: %s\n", why);
}

bool SdlDevice::show(Window& w, const std::vector<SDL_Rect>& parts) {
  if (screen_ != nullptr) {
    if (!w.desc.visible) return true;
    std::vector<SDL_Rect> done;
    SDL_Surface* s = readyScreen(done);
    if (s == nullptr) return false;
    std::vector<SDL_Rect> onScreen = parts;
    for (SDL_Rect& p : onScreen) {
      p.x += w.desc.rect.x;
      p.y += w.desc.rect.y;
    }
    // Under a window that covers the whole screen nothing of it shows.
    const Window* f = screenWindow();
    const bool hidden = f != nullptr && f->direct && f != &w &&
                        std::find_if(windows_.begin(), windows_.end(), [&](const Window& x) {
                          return &x == &w || &x == f;
                        })->id == w.id;
    if (!hidden) compose(s, onScreen, done);
    return send(done);
  }
  if (w.own == nullptr) return true;
  if (parts.empty()) return true;
  SDL_Surface* s = SDL_GetWindowSurface(w.own);
  if (s == nullptr) {
    noSurface(SDL_GetError());
    return false;
  }
  const SDL_Rect area{0, 0, s->w, s->h};
  std::vector<SDL_Rect> done;
  for (const SDL_Rect& p : parts) {
    SDL_Rect c;
    if (!intersect(p, area, c)) continue;
    // What was never presented is black.
    SDL_FillRect(s, &c, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Rect have{0, 0, w.w, w.h};
    SDL_Rect src;
    if (!w.pixels.empty() && intersect(c, have, src)) {
      SDL_ConvertPixels(src.w, src.h, SDL_PIXELFORMAT_RGB888,
                        w.pixels.data() + static_cast<std::size_t>(src.y) * w.w + src.x, w.w * 4,
                        s->format->format,
                        static_cast<std::uint8_t*>(s->pixels) + src.y * s->pitch +
                            src.x * s->format->BytesPerPixel,
                        s->pitch);
    }
    done.push_back(c);
  }
  if (done.empty()) return true;
  if (SDL_UpdateWindowSurfaceRects(w.own, done.data(), static_cast<int>(done.size())) != 0) {
    noSurface(SDL_GetError());
    return false;
  }
  return true;
}

void SdlDevice::composeScreen(const std::vector<SDL_Rect>& parts) {
  if (screen_ == nullptr) return;
  std::vector<SDL_Rect> done;
  SDL_Surface* s = readyScreen(done);
  if (s == nullptr) return;
  compose(s, parts, done);
  send(done);
}

void SdlDevice::compose(SDL_Surface* s, const std::vector<SDL_Rect>& parts,
                        std::vector<SDL_Rect>& done) {
  const bool direct = sameLayout(s);
  std::uint32_t* base = nullptr;
  int pitch = 0;
  if (direct) {
    base = static_cast<std::uint32_t*>(s->pixels);
    pitch = s->pitch / 4;
  } else {
    stage_.resize(static_cast<std::size_t>(s->w) * s->h);
    base = stage_.data();
    pitch = s->w;
  }
  const SDL_Rect area{0, 0, s->w, s->h};
  for (const SDL_Rect& p : parts) {
    SDL_Rect c;
    if (!intersect(p, area, c)) continue;
    // Start at the highest window that covers the whole part; what is below cannot show. The
    // screen's own window, where the screen holds its pixels, covers all of it, and only what
    // stands over it is drawn again.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = windows_.size(); i-- > 0;) {
      const Window& w = windows_[i];
      if (!w.desc.visible) continue;
      if (w.direct) {
        SDL_Rect k;
        const SDL_Rect kept = toSdl(w.kept);
        if (intersect(c, kept, k)) {
          copyRows(
              base + static_cast<std::size_t>(k.y) * pitch + k.x, pitch,
              w.pixels.data() + static_cast<std::size_t>(k.y - kept.y) * kept.w + (k.x - kept.x),
              kept.w, k.w, k.h);
        }
        first = i + 1;
        covered = true;
        break;
      }
      if (w.pixels.empty()) continue;
      const SDL_Rect shown{w.desc.rect.x, w.desc.rect.y, std::min(w.w, w.desc.rect.w),
                           std::min(w.h, w.desc.rect.h)};
      if (contains(shown, c)) {
        first = i;
        covered = true;
        break;
      }
    }
    if (!covered) {
      for (int row = c.y; row < c.y + c.h; ++row) {
        std::fill_n(base + static_cast<std::size_t>(row) * pitch + c.x, c.w, kDesktop);
      }
    }
    for (std::size_t i = first; i < windows_.size(); ++i) {
      const Window& w = windows_[i];
      if (!w.desc.visible || w.pixels.empty() || w.direct) continue;
      const SDL_Rect shown{w.desc.rect.x, w.desc.rect.y, std::min(w.w, w.desc.rect.w),
                           std::min(w.h, w.desc.rect.h)};
      SDL_Rect part;
      if (!intersect(shown, c, part)) continue;
      copyRows(
          base + static_cast<std::size_t>(part.y) * pitch + part.x, pitch,
          w.pixels.data() + static_cast<std::size_t>(part.y - shown.y) * w.w + (part.x - shown.x),
          w.w, part.w, part.h);
    }
    if (!direct) {
      SDL_ConvertPixels(
          c.w, c.h, SDL_PIXELFORMAT_RGB888, base + static_cast<std::size_t>(c.y) * pitch + c.x,
          pitch * 4, s->format->format,
          static_cast<std::uint8_t*>(s->pixels) + c.y * s->pitch + c.x * s->format->BytesPerPixel,
          s->pitch);
    }
    done.push_back(c);
  }
}

bool SdlDevice::send(const std::vector<SDL_Rect>& done) {
  if (done.empty()) return true;
  const SDL_Rect area{0, 0, surfaceW_, surfaceH_};
  const bool whole =
      std::any_of(done.begin(), done.end(), [&](const SDL_Rect& c) { return contains(c, area); });
  if (whole) wholeShownAt_ = x11::nextRequest(screen_);
  // Everything at once, when the whole is among the parts.
  const SDL_Rect* rects = whole ? &area : done.data();
  if (SDL_UpdateWindowSurfaceRects(screen_, rects, whole ? 1 : static_cast<int>(done.size())) !=
      0) {
    noSurface(SDL_GetError());
    return false;
  }
  return true;
}

bool SdlDevice::noteExposure(const SDL_Event& e) {
  unsigned long serial = 0;
  if (!x11::exposure(e, serial)) return false;
  exposedAt_ = std::max(exposedAt_, serial);
  return true;
}

bool SdlDevice::exposureCovered() const {
  // The server numbers requests in order and cleared the window after the request of the
  // exposure: a whole picture sent after that is on the screen. The numbers wrap only after
  // billions of requests.
  return exposedAt_ != 0 && wholeShownAt_ > exposedAt_;
}

void SdlDevice::redrawAll() {
  if (screen_ != nullptr) {
    SDL_Surface* s = SDL_GetWindowSurface(screen_);
    if (s != nullptr) composeScreen({SDL_Rect{0, 0, s->w, s->h}});
    return;
  }
  for (Window& w : windows_) {
    if (w.own != nullptr)
      show(w, {SDL_Rect{0, 0, std::max(1, w.desc.rect.w), std::max(1, w.desc.rect.h)}});
  }
}

}  // namespace device
