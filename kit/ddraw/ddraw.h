// The DirectDraw objects of the game kit: a software DirectDraw over a DisplayPort. Surfaces are
// 32-bit pixel buffers (0x00RRGGBB); the primary surface is the screen itself. A failing call
// throws rt::Error with the HRESULT as its number and the constant's name as its description.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/trace.h"
#include "kit/ddraw/blit.h"
#include "kit/ddraw/constants.h"
#include "kit/ddraw/display_port.h"
#include "runtime/picture.h"

namespace rt {
class Runtime;
}

namespace kit::ddraw {

struct MhDDSCAPS {
  std::int32_t dwCaps = 0;
};

struct MhDDSURFACEDESC {
  std::int32_t dwFlags = 0;
  std::int32_t dwWidth = 0;
  std::int32_t dwHeight = 0;
  MhDDSCAPS ddsCaps;
};

struct MhDDCOLORKEY {
  std::int32_t dwColorSpaceLowValue = 0;
  std::int32_t dwColorSpaceHighValue = 0;
};

// Blit effects; the kit takes none.
struct MhDDBLTFX {};

class MhDirectDraw;
class MhDirectDrawSurface;
struct DisplayState;

class MhDirectDrawClipper {
 public:
  void SetHWnd(std::int32_t dwFlags, std::int32_t hWnd);
  std::int32_t hWnd() const { return hWnd_; }

 private:
  friend class MhDirectDraw;
  std::shared_ptr<DisplayState> display_;  // of the DirectDraw object that made it
  std::int32_t hWnd_ = 0;
};

class MhDirectDrawSurface {
  struct Key {};  // only MhDirectDraw makes surfaces

 public:
  // pixels: its own, when they have its size; else it starts black.
  MhDirectDrawSurface(Key, std::shared_ptr<DisplayState> display, std::string name, bool primary,
                      int width, int height, std::vector<std::uint32_t> pixels = {});

  // Copies the source rectangle to the destination rectangle, stretching when the sizes differ.
  // All four values 0 stand for the whole surface. On the primary surface the destination is in
  // the clip window's client coordinates and is cut to the clipper's window. Returns DD_OK.
  std::int32_t Blt(std::int32_t destLeft, std::int32_t destTop, std::int32_t destWidth,
                   std::int32_t destHeight, const std::shared_ptr<MhDirectDrawSurface>& source,
                   std::int32_t sourceLeft, std::int32_t sourceTop, std::int32_t sourceWidth,
                   std::int32_t sourceHeight, std::int32_t dwFlags,
                   const MhDDBLTFX* lpDDBltFx = nullptr);

  // Draws the picture stretched over the whole surface without keeping it; a lost surface (no
  // device context) draws nothing.
  void BltFromPicture(const rt::Picture& pic);

  void SetColorKey(std::int32_t dwFlags, const MhDDCOLORKEY& lpDDColorKey);
  void SetClipper(std::shared_ptr<MhDirectDrawClipper> lpDDClipper);
  void ClipWindow(std::int32_t hWnd) { clipWindow_ = hWnd; }
  std::int32_t ClipWindow() const { return clipWindow_; }

  // Gives a lost surface its memory back (black); a surface made from a picture draws it again.
  void Restore();

  const std::string& name() const { return name_; }
  bool isPrimary() const { return primary_; }
  bool isLost() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Off-screen surfaces only: the pixels, width() per row.
  const std::uint32_t* pixels() const { return pixels_.data(); }
  // Writing through this counts as changing the whole surface.
  std::uint32_t* pixels() {
    keepPicture();
    allChanged_ = true;
    changed_.clear();
    return pixels_.data();
  }
  std::uint32_t pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }

 private:
  friend class MhDirectDraw;

  std::shared_ptr<DisplayState> display_;
  std::string name_;
  bool primary_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::shared_ptr<const rt::Picture> kept_;
  // Its pixels are still the picture it was made from: the picture need not be kept apart
  // until something draws on them.
  bool showsPicture_ = false;
  // Before the pixels change: keeps the picture they show, for Restore.
  void keepPicture();
  std::shared_ptr<MhDirectDrawClipper> clipper_;
  std::int32_t clipWindow_ = 0;
  bool hasSrcKey_ = false;
  std::uint32_t srcKey_ = 0;
  std::uint64_t validSince_ = 0;  // the loss count when last made or restored
  // What changed since this surface last reached the screen, in its own pixels; the screen
  // keeps what it was shown, so a copy of the whole surface need send only these parts.
  std::vector<device::Rect> changed_;
  bool allChanged_ = true;
  void markChanged(const device::Rect& r);

  // The steps of Blt.
  struct BltRects;
  struct ScreenClip;
  void traceBlt(DisplayState& display, const BltRects& r, const MhDirectDrawSurface* source,
                std::int32_t dwFlags) const;
  void checkBlt(const BltRects& r, const MhDirectDrawSurface* source, std::int32_t dwFlags) const;
  static BltRects wholeSurfaces(BltRects r, const MhDirectDrawSurface& source);
  void copyToOffscreen(BltRects r, const MhDirectDrawSurface& source, bool keyed);
  void copyToScreen(DisplayState& display, BltRects r, MhDirectDrawSurface& source);
  static void countScreenCopy(DisplayState& display);
  std::optional<ScreenClip> placeOnScreen(DisplayState& display, BltRects& r) const;
  // Each says whether the copy reached the screen.
  static bool presentStraight(DisplayState& display, MhDirectDrawSurface& source,
                              const blit::Axis& ax, const blit::Axis& ay);
  static device::Presented presentChanges(DisplayState& display, const MhDirectDrawSurface& source,
                                          const device::Rect& rect, std::int64_t fromX,
                                          std::int64_t fromY);
  static bool presentStretched(DisplayState& display, const MhDirectDrawSurface& source,
                               const blit::Axis& ax, const blit::Axis& ay);
};

class MhDirectDraw {
 public:
  explicit MhDirectDraw(std::shared_ptr<DisplayState> display);

  void SetCooperativeLevel(std::int32_t hWnd, std::int32_t dwFlags);
  std::shared_ptr<MhDirectDrawSurface> CreateSurface(const MhDDSURFACEDESC& lpDDSurfaceDesc);
  // An off-screen surface of the picture's size with the picture on it, kept for Restore.
  std::shared_ptr<MhDirectDrawSurface> CreateSurfaceFromPicture(const rt::Picture& pic);
  // The same, taking the picture's pixels for the surface's own.
  std::shared_ptr<MhDirectDrawSurface> CreateSurfaceFromPicture(rt::Picture&& pic);
  std::shared_ptr<MhDirectDrawClipper> CreateClipper(std::int32_t dwFlags);
  MhDDSURFACEDESC GetDisplayMode();

 private:
  std::shared_ptr<MhDirectDrawSurface> makeOffscreen(std::string name, std::int32_t width,
                                                     std::int32_t height,
                                                     std::vector<std::uint32_t> pixels = {});

  std::shared_ptr<DisplayState> display_;
  bool cooperative_ = false;
  std::weak_ptr<MhDirectDrawSurface> primary_;
  int offscreenCount_ = 0;
};

// One per run: the copy and present counts run over everything it creates.
class MhDirectDrawGlobal {
 public:
  // port null: no DirectDraw on this machine. tracer may be null.
  MhDirectDrawGlobal(DisplayPort* port, device::Tracer* tracer);
  // On the run time's screen, traced with the run.
  explicit MhDirectDrawGlobal(rt::Runtime& rt);

  // Empty identifier: the default display driver.
  std::shared_ptr<MhDirectDraw> DirectDrawCreate(const std::string& lpGUID = {});

 private:
  std::shared_ptr<DisplayState> display_;
};

}  // namespace kit::ddraw
