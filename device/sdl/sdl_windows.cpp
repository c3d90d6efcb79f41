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

}  // namespace

// Windows ----------------------------------------------------------------------------------

SdlDevice::Window* SdlDevice::findWindow(WindowId id) {
  return windows_.find(id);
}

SdlDevice::Window* SdlDevice::windowForSdl(std::uint32_t sdlId) {
  if (screen_ != nullptr) {
    if (SDL_GetWindowID(screen_) != sdlId) return nullptr;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      if (it->desc.kind == WindowKind::Fullscreen && it->desc.visible) return &*it;
    }
    return nullptr;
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
    composeScreen({SDL_Rect{desc.rect.x, desc.rect.y, desc.rect.w, desc.rect.h}});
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
    composeScreen({SDL_Rect{old.rect.x, old.rect.y, old.rect.w, old.rect.h},
                   SDL_Rect{desc.rect.x, desc.rect.y, desc.rect.w, desc.rect.h}});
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
    if (w.desc.visible)
      composeScreen({SDL_Rect{w.desc.rect.x, w.desc.rect.y, w.desc.rect.w, w.desc.rect.h}});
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
  if (screen_ != nullptr && wasVisible) composeScreen({SDL_Rect{r.x, r.y, r.w, r.h}});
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
  const bool wanted = std::any_of(windows_.begin(), windows_.end(), [](const Window& w) {
    return w.desc.kind == WindowKind::Fullscreen && w.desc.visible;
  });
  if (wanted == (screen_ != nullptr)) return false;
  if (wanted) {
    for (Window& w : windows_) closeDesktopWindow(w);
    std::string title;
    for (const Window& w : windows_) {
      if (w.desc.kind == WindowKind::Fullscreen && w.desc.visible) title = w.desc.title;
    }
    // On X11 it is a window over the whole display that no window manager frames or moves,
    // which is full screen already: asking SDL for more would have it wait for a window manager
    // that may not be there. Elsewhere the desktop is asked for full screen from the start.
    SDL_Rect b{};
    SDL_GetDisplayBounds(0, &b);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (!x11::active()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    screen_ = SDL_CreateWindow(cp1252ToUtf8(title).c_str(), b.x, b.y, b.w, b.h, flags);
    if (screen_ == nullptr) {
      std::fprintf(stderr, "grimsaver: cannot open the full-screen window: %s\n", SDL_GetError());
      return false;
    }
    const bool unmanaged = x11::keepFromWindowManager(screen_);
    SDL_ShowWindow(screen_);
    SDL_RaiseWindow(screen_);
    // No window manager gives the keyboard to a window it does not manage.
    if (unmanaged) x11::giveFocus(screen_);
    applyGrab();
    // Only what has pixels already: the rest is the window's black until its first picture.
    std::vector<SDL_Rect> parts;
    for (const Window& w : windows_) {
      if (w.desc.visible && !w.pixels.empty())
        parts.push_back(SDL_Rect{w.desc.rect.x, w.desc.rect.y, w.desc.rect.w, w.desc.rect.h});
    }
    composeScreen(parts);
    return true;
  }
  SDL_DestroyWindow(screen_);
  screen_ = nullptr;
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
    if (x != origin.x + r.x || y != origin.y + r.y) {
      SDL_SetWindowPosition(w.own, origin.x + r.x, origin.y + r.y);
    }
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

void SdlDevice::presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch) {
  Window* win = findWindow(id);
  if (win == nullptr || pixels == nullptr || w <= 0 || h <= 0 || pitch < w) return;
  if (win->w != w || win->h != h) {
    win->w = w;
    win->h = h;
    win->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    store(*win, pixels, w, h, pitch, 0, 0);
    show(*win, {SDL_Rect{0, 0, w, h}});
    return;
  }
  show(*win, store(*win, pixels, w, h, pitch, 0, 0));
}

void SdlDevice::presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch,
                              int x, int y) {
  Window* win = findWindow(id);
  if (win == nullptr || pixels == nullptr || w <= 0 || h <= 0 || pitch < w) return;
  if (win->fitToRect()) {
    store(*win, pixels, w, h, pitch, x, y);
    show(*win, {SDL_Rect{0, 0, win->w, win->h}});
    return;
  }
  show(*win, store(*win, pixels, w, h, pitch, x, y));
}

std::vector<SDL_Rect> SdlDevice::store(Window& win, const std::uint32_t* pixels, int pw, int ph,
                                       int pitch, int x, int y) {
  std::vector<SDL_Rect> parts;
  const int x0 = std::max(0, x);
  const int x1 = std::min(win.w, x + pw);
  const int y0 = std::max(0, y);
  const int y1 = std::min(win.h, y + ph);
  if (x0 >= x1 || y0 >= y1) return parts;
  const int tilesAcross = (win.w + kTileW - 1) / kTileW;
  std::vector<bool> band(static_cast<std::size_t>(tilesAcross));
  auto flushBand = [&](int bandTop) {
    for (int t = 0; t < tilesAcross;) {
      if (!band[static_cast<std::size_t>(t)]) {
        ++t;
        continue;
      }
      int end = t;
      while (end < tilesAcross && band[static_cast<std::size_t>(end)]) ++end;
      SDL_Rect part{t * kTileW, bandTop, (end - t) * kTileW, kTileH};
      SDL_Rect cut{x0, y0, x1 - x0, y1 - y0};
      if (intersect(part, cut, part)) parts.push_back(part);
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
    std::uint32_t* dst = win.pixels.data() + static_cast<std::size_t>(row) * win.w + x0;
    if (std::memcmp(dst, src, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t)) == 0) {
      continue;
    }
    for (int tx = x0 / kTileW * kTileW; tx < x1; tx += kTileW) {
      const int a = std::max(tx, x0);
      const int b = std::min(tx + kTileW, x1);
      const auto n = static_cast<std::size_t>(b - a) * sizeof(std::uint32_t);
      if (std::memcmp(dst + (a - x0), src + (a - x0), n) == 0) continue;
      std::memcpy(dst + (a - x0), src + (a - x0), n);
      band[static_cast<std::size_t>(tx / kTileW)] = true;
    }
  }
  flushBand(bandTop);
  return parts;
}

void SdlDevice::show(Window& w, const std::vector<SDL_Rect>& parts) {
  if (parts.empty()) return;
  if (screen_ != nullptr) {
    if (!w.desc.visible) return;
    std::vector<SDL_Rect> onScreen = parts;
    for (SDL_Rect& p : onScreen) {
      p.x += w.desc.rect.x;
      p.y += w.desc.rect.y;
    }
    composeScreen(onScreen);
    return;
  }
  if (w.own == nullptr) return;
  SDL_Surface* s = SDL_GetWindowSurface(w.own);
  if (s == nullptr) return;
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
  if (!done.empty())
    SDL_UpdateWindowSurfaceRects(w.own, done.data(), static_cast<int>(done.size()));
}

void SdlDevice::composeScreen(const std::vector<SDL_Rect>& parts) {
  if (screen_ == nullptr) return;
  SDL_Surface* s = SDL_GetWindowSurface(screen_);
  if (s == nullptr) return;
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
  std::vector<SDL_Rect> done;
  for (const SDL_Rect& p : parts) {
    SDL_Rect c;
    if (!intersect(p, area, c)) continue;
    // Start at the highest window that covers the whole part; what is below cannot show.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = windows_.size(); i-- > 0;) {
      const Window& w = windows_[i];
      if (!w.desc.visible || w.pixels.empty()) continue;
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
      if (!w.desc.visible || w.pixels.empty()) continue;
      const SDL_Rect shown{w.desc.rect.x, w.desc.rect.y, std::min(w.w, w.desc.rect.w),
                           std::min(w.h, w.desc.rect.h)};
      SDL_Rect part;
      if (!intersect(shown, c, part)) continue;
      for (int row = part.y; row < part.y + part.h; ++row) {
        const std::uint32_t* src =
            w.pixels.data() + static_cast<std::size_t>(row - shown.y) * w.w + (part.x - shown.x);
        std::memcpy(base + static_cast<std::size_t>(row) * pitch + part.x, src,
                    static_cast<std::size_t>(part.w) * sizeof(std::uint32_t));
      }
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
  if (!done.empty()) {
    if (std::any_of(done.begin(), done.end(), [&](const SDL_Rect& c) { return contains(c, area); }))
      wholeShownAt_ = x11::nextRequest(screen_);
    SDL_UpdateWindowSurfaceRects(screen_, done.data(), static_cast<int>(done.size()));
  }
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
