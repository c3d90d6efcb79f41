#include "kit/ddraw/ddraw.h"

#include <algorithm>
#include <new>

#include "kit/ddraw/blit.h"
#include "kit/injected_fault.h"
#include "runtime/runtime.h"

namespace kit::ddraw {

// Shared by the DirectDraw objects of one run and every surface they make.
struct DisplayState {
  DisplayPort* port = nullptr;
  std::unique_ptr<DisplayPort> ownPort;  // the run time's screen, when made from the run time
  device::Tracer* tracer = nullptr;
  std::uint32_t copies = 0;    // copies to the primary surface tried
  std::uint32_t presents = 0;  // ... and those that reached the screen
  std::uint64_t losses = 0;    // each loss makes every surface made before it lost
  std::vector<std::uint32_t> scratch;
  // The last whole copy to the screen: which surface, from where, to where.
  const MhDirectDrawSurface* shownSource = nullptr;
  device::Rect shownAt;
  std::int64_t shownFromX = 0, shownFromY = 0;
};

namespace {

constexpr std::int32_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
constexpr std::int32_t kBltFlagsTaken = DDBLT_WAIT | DDBLT_ASYNC | DDBLT_KEYSRC;

// A failure the run injects, thrown as the kit throws its own. A lost surface takes every
// surface made so far with it, as a display whose memory was taken away does.
[[noreturn]] void failInjected(DisplayState& display, std::int32_t code) {
  if (code == DDERR_SURFACELOST) ++display.losses;
  throw kit::injectedError(code, errorName(code));
}

// The failure the run injects into this call, if any.
void failIfInjected(DisplayState* display, std::string_view call) {
  device::FaultPlan* plan =
      display != nullptr && display->port != nullptr ? display->port->faults() : nullptr;
  if (plan == nullptr) return;
  if (const std::int32_t code = plan->take(call); code != 0) failInjected(*display, code);
}

std::int32_t injectedPrimaryFault(const DisplayState& display, std::uint32_t n) {
  device::FaultPlan* plan = display.port->faults();
  return plan != nullptr ? plan->primaryCopy(n) : 0;
}

bool allZero(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  return a == 0 && b == 0 && c == 0 && d == 0;
}

// The picture drawn stretched over the whole of a pixel buffer.
void drawPicture(const rt::Picture& pic, std::uint32_t* pixels, int width, int height) {
  if (pic.width <= 0 || pic.height <= 0 ||
      pic.pixels.size() != static_cast<std::size_t>(pic.width) * pic.height)
    return;
  const blit::Axis ax = blit::mapAxis(0, width, 0, pic.width, 0, width, pic.width);
  const blit::Axis ay = blit::mapAxis(0, height, 0, pic.height, 0, height, pic.height);
  blit::copy(ax, ay, {pic.pixels.data(), pic.width}, {pixels, width}, nullptr);
}

}  // namespace

// --- MhDirectDrawClipper ---

void MhDirectDrawClipper::SetHWnd(std::int32_t dwFlags, std::int32_t hWnd) {
  failIfInjected(display_.get(), "SetHWnd");
  if (dwFlags != 0) fail(DDERR_INVALIDPARAMS);
  hWnd_ = hWnd;
}

// --- MhDirectDrawSurface ---

MhDirectDrawSurface::MhDirectDrawSurface(Key, std::shared_ptr<DisplayState> display,
                                         std::string name, bool primary, int width, int height,
                                         std::vector<std::uint32_t> pixels)
    : display_(std::move(display)),
      name_(std::move(name)),
      primary_(primary),
      width_(width),
      height_(height),
      validSince_(display_->losses) {
  const auto size = static_cast<std::size_t>(width) * height;
  if (primary_) return;
  if (pixels.size() == size)
    pixels_ = std::move(pixels);
  else
    pixels_.assign(size, 0);
}

void MhDirectDrawSurface::markChanged(const device::Rect& r) {
  if (allChanged_ || r.w <= 0 || r.h <= 0) return;
  // A few rectangles a frame; beyond that one box around them all is cheaper to keep.
  constexpr std::size_t kMaxRects = 32;
  if (changed_.size() < kMaxRects) {
    changed_.push_back(r);
    return;
  }
  int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  for (const device::Rect& c : changed_) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x + c.w);
    y1 = std::max(y1, c.y + c.h);
  }
  changed_.assign(1, device::Rect{x0, y0, x1 - x0, y1 - y0});
}

bool MhDirectDrawSurface::isLost() const {
  return validSince_ < display_->losses;
}

// One Blt's rectangles in 64 bits, destination then source.
struct MhDirectDrawSurface::BltRects {
  std::int64_t dx, dy, dw, dh;
  std::int64_t sx, sy, sw, sh;
  bool wholeDest = false;  // the destination was given as all zeros
  bool empty() const { return dw == 0 || dh == 0 || sw == 0 || sh == 0; }
};

// The part of the screen a copy may draw on, [x0, x1) x [y0, y1).
struct MhDirectDrawSurface::ScreenClip {
  std::int64_t x0, y0, x1, y1;
};

std::int32_t MhDirectDrawSurface::Blt(std::int32_t destLeft, std::int32_t destTop,
                                      std::int32_t destWidth, std::int32_t destHeight,
                                      const std::shared_ptr<MhDirectDrawSurface>& source,
                                      std::int32_t sourceLeft, std::int32_t sourceTop,
                                      std::int32_t sourceWidth, std::int32_t sourceHeight,
                                      std::int32_t dwFlags, const MhDDBLTFX* /*lpDDBltFx*/) {
  DisplayState& display = *display_;
  BltRects rects{destLeft,   destTop,   destWidth,   destHeight,
                 sourceLeft, sourceTop, sourceWidth, sourceHeight};
  traceBlt(display, rects, source.get(), dwFlags);
  // Traced first: the trace shows every copy asked for, one that fails included.
  failIfInjected(display_.get(), "Blt");
  checkBlt(rects, source.get(), dwFlags);
  rects = wholeSurfaces(rects, *source);
  const bool keyed = (dwFlags & DDBLT_KEYSRC) != 0;
  if (!primary_)
    copyToOffscreen(rects, *source, keyed);
  else
    copyToScreen(display, rects, *source);
  return DD_OK;
}

void MhDirectDrawSurface::traceBlt(DisplayState& display, const BltRects& r,
                                   const MhDirectDrawSurface* source, std::int32_t dwFlags) const {
  if (display.tracer == nullptr || !display.tracer->bltEnabled()) return;
  display.tracer->event("blt", {{"dst", name_},
                                {"dx", std::to_string(r.dx)},
                                {"dy", std::to_string(r.dy)},
                                {"dw", std::to_string(r.dw)},
                                {"dh", std::to_string(r.dh)},
                                {"src", source != nullptr ? source->name_ : std::string()},
                                {"sx", std::to_string(r.sx)},
                                {"sy", std::to_string(r.sy)},
                                {"sw", std::to_string(r.sw)},
                                {"sh", std::to_string(r.sh)},
                                {"flags", std::to_string(dwFlags)}});
}

void MhDirectDrawSurface::checkBlt(const BltRects& r, const MhDirectDrawSurface* source,
                                   std::int32_t dwFlags) const {
  // Colour fills, raster operations and effects are not offered; the screen cannot be read
  // back, and a keyed copy to it would need what lies under it.
  if ((dwFlags & ~kBltFlagsTaken) != 0) fail(DDERR_UNSUPPORTED);
  if (source == nullptr) fail(DDERR_INVALIDPARAMS);
  if (source->primary_) fail(DDERR_UNSUPPORTED);
  const bool keyed = (dwFlags & DDBLT_KEYSRC) != 0;
  if (keyed && primary_) fail(DDERR_UNSUPPORTED);
  if (keyed && !source->hasSrcKey_) fail(DDERR_INVALIDPARAMS);
  if (r.dw < 0 || r.dh < 0 || r.sw < 0 || r.sh < 0) fail(DDERR_INVALIDRECT);
  if (isLost() || source->isLost()) fail(DDERR_SURFACELOST);
}

MhDirectDrawSurface::BltRects MhDirectDrawSurface::wholeSurfaces(
    BltRects r, const MhDirectDrawSurface& source) {
  if (allZero(r.sx, r.sy, r.sw, r.sh)) {
    r.sw = source.width_;
    r.sh = source.height_;
  }
  // The whole destination is the surface's or the screen's size: the copy decides.
  r.wholeDest = allZero(r.dx, r.dy, r.dw, r.dh);
  return r;
}

void MhDirectDrawSurface::keepPicture() {
  if (!showsPicture_) return;
  kept_ = std::make_shared<const rt::Picture>(rt::Picture{name_, width_, height_, pixels_});
  showsPicture_ = false;
}

void MhDirectDrawSurface::copyToOffscreen(BltRects r, const MhDirectDrawSurface& source,
                                          bool keyed) {
  if (r.wholeDest) {
    r.dw = width_;
    r.dh = height_;
  }
  if (r.empty()) return;
  try {
    keepPicture();
  } catch (const std::bad_alloc&) {
    fail(DDERR_OUTOFMEMORY);
  }
  const blit::Axis ax = blit::mapAxis(r.dx, r.dw, r.sx, r.sw, 0, width_, source.width_);
  const blit::Axis ay = blit::mapAxis(r.dy, r.dh, r.sy, r.sh, 0, height_, source.height_);
  const std::uint32_t* key = keyed ? &source.srcKey_ : nullptr;
  if (&source == this) {
    // A copy within one surface reads from a snapshot, so overlapping rectangles work.
    const std::vector<std::uint32_t> snapshot = pixels_;
    blit::copy(ax, ay, {snapshot.data(), width_}, {pixels_.data(), width_}, key);
  } else {
    blit::copy(ax, ay, {source.pixels_.data(), source.width_}, {pixels_.data(), width_}, key);
  }
  markChanged({static_cast<int>(ax.first), static_cast<int>(ay.first), static_cast<int>(ax.count),
               static_cast<int>(ay.count)});
}

void MhDirectDrawSurface::copyToScreen(DisplayState& display, BltRects r,
                                       MhDirectDrawSurface& source) {
  countScreenCopy(display);
  const std::optional<ScreenClip> clip = placeOnScreen(display, r);
  if (!clip || r.empty()) return;
  const blit::Axis ax = blit::mapAxis(r.dx, r.dw, r.sx, r.sw, clip->x0, clip->x1, source.width_);
  const blit::Axis ay = blit::mapAxis(r.dy, r.dh, r.sy, r.sh, clip->y0, clip->y1, source.height_);
  if (ax.count <= 0 || ay.count <= 0) return;
  const bool shown = !ax.stretched && !ay.stretched ? presentStraight(display, source, ax, ay)
                                                    : presentStretched(display, source, ax, ay);
  // What did not reach the screen is not a present.
  if (!shown) return;
  ++display.presents;
  if (display.tracer != nullptr && display.tracer->enabled())
    display.tracer->event("present", {{"n", std::to_string(display.presents)}});
}

void MhDirectDrawSurface::countScreenCopy(DisplayState& display) {
  const std::uint32_t n = ++display.copies;
  if (const std::int32_t fault = injectedPrimaryFault(display, n); fault != 0)
    failInjected(display, fault);
}

std::optional<MhDirectDrawSurface::ScreenClip> MhDirectDrawSurface::placeOnScreen(
    DisplayState& display, BltRects& r) const {
  const device::Size screen = display.port->screenSize();
  ScreenClip clip{0, 0, screen.w, screen.h};
  // The destination is in the clip window's client coordinates, the whole of it the screen.
  if (r.wholeDest) {
    r.dw = screen.w;
    r.dh = screen.h;
  } else if (clipWindow_ != 0) {
    const std::optional<device::Rect> client = display.port->clientRect(clipWindow_);
    if (!client) return std::nullopt;
    r.dx += client->x;
    r.dy += client->y;
  }
  // The clipper cuts the copy to its window.
  if (clipper_ && clipper_->hWnd() != 0) {
    const std::optional<device::Rect> client = display.port->clientRect(clipper_->hWnd());
    if (!client) return std::nullopt;
    clip.x0 = std::max<std::int64_t>(clip.x0, client->x);
    clip.y0 = std::max<std::int64_t>(clip.y0, client->y);
    clip.x1 = std::min<std::int64_t>(clip.x1, std::int64_t{client->x} + client->w);
    clip.y1 = std::min<std::int64_t>(clip.y1, std::int64_t{client->y} + client->h);
  }
  return clip;
}

bool MhDirectDrawSurface::presentStraight(DisplayState& display, MhDirectDrawSurface& source,
                                          const blit::Axis& ax, const blit::Axis& ay) {
  // The screen takes its rows straight from the source: the one copy of this Blt. When it
  // already shows this surface, placed as now, only what changed since has to go.
  const device::Rect rect{static_cast<int>(ax.first), static_cast<int>(ay.first),
                          static_cast<int>(ax.count), static_cast<int>(ay.count)};
  const std::int64_t fromX = ax.first + ax.offset, fromY = ay.first + ay.offset;
  const bool same = display.shownSource == &source && !source.allChanged_ &&
                    display.shownAt.x == rect.x && display.shownAt.y == rect.y &&
                    display.shownAt.w == rect.w && display.shownAt.h == rect.h &&
                    display.shownFromX == fromX && display.shownFromY == fromY;
  const std::uint32_t* origin =
      source.pixels_.data() + fromY * static_cast<std::int64_t>(source.width_) + fromX;
  device::Presented result = device::Presented::Not;
  if (same) {
    result = presentChanges(display, source, rect, fromX, fromY);
    // The screen lost the rest of the picture: all of it again.
    if (result == device::Presented::Forgot)
      result = display.port->presentParts(origin, source.width_, rect, {&rect, 1});
  } else {
    result = display.port->presentParts(origin, source.width_, rect, {&rect, 1});
  }
  if (result == device::Presented::Not) {
    // The changes stay to be sent, and the next copy sends the whole.
    display.shownSource = nullptr;
    return false;
  }
  display.shownSource = &source;
  display.shownAt = rect;
  display.shownFromX = fromX;
  display.shownFromY = fromY;
  source.changed_.clear();
  source.allChanged_ = false;
  return true;
}

device::Presented MhDirectDrawSurface::presentChanges(DisplayState& display,
                                                      const MhDirectDrawSurface& source,
                                                      const device::Rect& rect, std::int64_t fromX,
                                                      std::int64_t fromY) {
  std::vector<device::Rect> parts;
  for (const device::Rect& c : source.changed_) {
    const std::int64_t x0 = std::max<std::int64_t>(c.x, fromX);
    const std::int64_t y0 = std::max<std::int64_t>(c.y, fromY);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{c.x} + c.w, fromX + rect.w);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{c.y} + c.h, fromY + rect.h);
    if (x0 >= x1 || y0 >= y1) continue;
    parts.push_back({static_cast<int>(rect.x + (x0 - fromX)),
                     static_cast<int>(rect.y + (y0 - fromY)), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0)});
  }
  // Also when nothing changed: the screen says whether it is there.
  const std::uint32_t* origin =
      source.pixels_.data() + fromY * static_cast<std::int64_t>(source.width_) + fromX;
  return display.port->presentParts(origin, source.width_, rect, parts);
}

bool MhDirectDrawSurface::presentStretched(DisplayState& display, const MhDirectDrawSurface& source,
                                           const blit::Axis& ax, const blit::Axis& ay) {
  const int w = static_cast<int>(ax.count);
  const int h = static_cast<int>(ay.count);
  display.shownSource = nullptr;
  display.scratch.resize(static_cast<std::size_t>(w) * h);
  blit::copy(ax, ay, {source.pixels_.data(), source.width_},
             {display.scratch.data(), w, ax.first, ay.first}, nullptr);
  const device::Rect rect{static_cast<int>(ax.first), static_cast<int>(ay.first), w, h};
  return display.port->presentParts(display.scratch.data(), w, rect, {&rect, 1}) !=
         device::Presented::Not;
}

void MhDirectDrawSurface::BltFromPicture(const rt::Picture& pic) {
  failIfInjected(display_.get(), "BltFromPicture");
  // The screen has no memory of its own here, and a lost surface gives no device context.
  if (primary_ || isLost()) return;
  try {
    keepPicture();
  } catch (const std::bad_alloc&) {
    fail(DDERR_OUTOFMEMORY);
  }
  drawPicture(pic, pixels_.data(), width_, height_);
  allChanged_ = true;
  changed_.clear();
}

void MhDirectDrawSurface::SetColorKey(std::int32_t dwFlags, const MhDDCOLORKEY& lpDDColorKey) {
  failIfInjected(display_.get(), "SetColorKey");
  if ((dwFlags & (DDCKEY_SRCBLT | DDCKEY_DESTBLT | DDCKEY_SRCOVERLAY | DDCKEY_DESTOVERLAY)) == 0)
    fail(DDERR_INVALIDPARAMS);
  if ((dwFlags & DDCKEY_SRCBLT) != 0) {
    hasSrcKey_ = true;
    srcKey_ = static_cast<std::uint32_t>(lpDDColorKey.dwColorSpaceLowValue) & 0xffffff;
  }
}

void MhDirectDrawSurface::SetClipper(std::shared_ptr<MhDirectDrawClipper> lpDDClipper) {
  failIfInjected(display_.get(), "SetClipper");
  clipper_ = std::move(lpDDClipper);
}

void MhDirectDrawSurface::Restore() {
  failIfInjected(display_.get(), "Restore");
  if (isLost()) {
    validSince_ = display_->losses;
    // Memory that still shows the picture is what drawing it again would give.
    if (!showsPicture_) std::fill(pixels_.begin(), pixels_.end(), 0);
  }
  if (kept_) drawPicture(*kept_, pixels_.data(), width_, height_);
  allChanged_ = true;
  changed_.clear();
}

// --- MhDirectDraw ---

MhDirectDraw::MhDirectDraw(std::shared_ptr<DisplayState> display) : display_(std::move(display)) {}

void MhDirectDraw::SetCooperativeLevel(std::int32_t hWnd, std::int32_t dwFlags) {
  failIfInjected(display_.get(), "SetCooperativeLevel");
  const bool normal = (dwFlags & DDSCL_NORMAL) != 0;
  const bool exclusive = (dwFlags & DDSCL_EXCLUSIVE) != 0;
  if (normal == exclusive) fail(DDERR_INVALIDPARAMS);
  if (exclusive && ((dwFlags & DDSCL_FULLSCREEN) == 0 || hWnd == 0)) fail(DDERR_INVALIDPARAMS);
  cooperative_ = true;
}

std::shared_ptr<MhDirectDrawSurface> MhDirectDraw::makeOffscreen(
    std::string name, std::int32_t width, std::int32_t height, std::vector<std::uint32_t> pixels) {
  if (width <= 0 || height <= 0) fail(DDERR_INVALIDPARAMS);
  if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels)
    fail(DDERR_OUTOFMEMORY);
  if (name.empty()) name = "offscreen#" + std::to_string(++offscreenCount_);
  try {
    return std::make_shared<MhDirectDrawSurface>(MhDirectDrawSurface::Key{}, display_,
                                                 std::move(name), false, width, height,
                                                 std::move(pixels));
  } catch (const std::bad_alloc&) {
    fail(DDERR_OUTOFMEMORY);
  }
}

std::shared_ptr<MhDirectDrawSurface> MhDirectDraw::CreateSurface(
    const MhDDSURFACEDESC& lpDDSurfaceDesc) {
  failIfInjected(display_.get(), "CreateSurface");
  if (!cooperative_) fail(DDERR_NOCOOPERATIVELEVELSET);
  const std::int32_t flags = lpDDSurfaceDesc.dwFlags;
  const std::int32_t caps = (flags & DDSD_CAPS) != 0 ? lpDDSurfaceDesc.ddsCaps.dwCaps : 0;
  constexpr std::int32_t kMemory = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;

  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
    if ((caps & ~(DDSCAPS_PRIMARYSURFACE | kMemory)) != 0) fail(DDERR_INVALIDCAPS);
    if ((flags & (DDSD_WIDTH | DDSD_HEIGHT)) != 0) fail(DDERR_INVALIDPARAMS);
    if (!primary_.expired()) fail(DDERR_PRIMARYSURFACEALREADYEXISTS);
    const device::Size screen = display_->port->screenSize();
    auto surface = std::make_shared<MhDirectDrawSurface>(MhDirectDrawSurface::Key{}, display_,
                                                         "primary", true, screen.w, screen.h);
    primary_ = surface;
    return surface;
  }
  if ((caps & ~(DDSCAPS_OFFSCREENPLAIN | kMemory)) != 0) fail(DDERR_INVALIDCAPS);
  if ((flags & DDSD_WIDTH) == 0 || (flags & DDSD_HEIGHT) == 0) fail(DDERR_INVALIDPARAMS);
  return makeOffscreen({}, lpDDSurfaceDesc.dwWidth, lpDDSurfaceDesc.dwHeight);
}

std::shared_ptr<MhDirectDrawSurface> MhDirectDraw::CreateSurfaceFromPicture(
    const rt::Picture& pic) {
  rt::Picture own;
  try {
    own = pic;
  } catch (const std::bad_alloc&) {
    fail(DDERR_OUTOFMEMORY);
  }
  return CreateSurfaceFromPicture(std::move(own));
}

std::shared_ptr<MhDirectDrawSurface> MhDirectDraw::CreateSurfaceFromPicture(rt::Picture&& pic) {
  failIfInjected(display_.get(), "CreateSurfaceFromPicture");
  if (!cooperative_) fail(DDERR_NOCOOPERATIVELEVELSET);
  if (pic.pixels.size() != static_cast<std::size_t>(std::max(pic.width, 0)) *
                               static_cast<std::size_t>(std::max(pic.height, 0)))
    fail(DDERR_INVALIDPARAMS);
  // The surface has the picture's size, so the picture drawn over it is its pixels as they are.
  auto surface = makeOffscreen(pic.name, pic.width, pic.height, std::move(pic.pixels));
  surface->showsPicture_ = true;
  return surface;
}

std::shared_ptr<MhDirectDrawClipper> MhDirectDraw::CreateClipper(std::int32_t dwFlags) {
  failIfInjected(display_.get(), "CreateClipper");
  if (dwFlags != 0) fail(DDERR_INVALIDPARAMS);
  auto clipper = std::make_shared<MhDirectDrawClipper>();
  clipper->display_ = display_;
  return clipper;
}

MhDDSURFACEDESC MhDirectDraw::GetDisplayMode() {
  failIfInjected(display_.get(), "GetDisplayMode");
  const device::Size screen = display_->port->screenSize();
  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc.dwWidth = screen.w;
  desc.dwHeight = screen.h;
  return desc;
}

// --- MhDirectDrawGlobal ---

MhDirectDrawGlobal::MhDirectDrawGlobal(DisplayPort* port, device::Tracer* tracer)
    : display_(std::make_shared<DisplayState>()) {
  display_->port = port;
  display_->tracer = tracer;
}

MhDirectDrawGlobal::MhDirectDrawGlobal(rt::Runtime& rt) : MhDirectDrawGlobal(nullptr, &rt.trace()) {
  display_->ownPort = std::make_unique<rt::FormDisplayPort>(rt);
  display_->port = display_->ownPort.get();
}

std::shared_ptr<MhDirectDraw> MhDirectDrawGlobal::DirectDrawCreate(const std::string& lpGUID) {
  failIfInjected(display_.get(), "DirectDrawCreate");
  if (!lpGUID.empty()) fail(DDERR_INVALIDDIRECTDRAWGUID);
  if (display_->port == nullptr) fail(DDERR_NODIRECTDRAWHW);
  return std::make_shared<MhDirectDraw>(display_);
}

}  // namespace kit::ddraw
