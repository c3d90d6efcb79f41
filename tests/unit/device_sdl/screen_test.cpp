// The SDL device's screen in the saver run, on SDL's dummy video driver: whatever the windows
// over the full-screen window do, the screen shows what the headless device composes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/env.h"
#include "device/headless/headless_device.h"
#include "device/sdl/sdl_device.h"
#include "tests/support/private_folder.h"

namespace {

using device::Rect;
using device::WindowDesc;
using device::WindowKind;

// Each n shifts the whole pattern, so a region left over from an earlier picture shows up as
// different pixels. The final OR keeps the three color bytes nonzero, so no pixel is black: for n
// = 1 the corner is 40503, or 0x009E37, which becomes 0x019F37.
std::vector<std::uint32_t> picture(int n, int w, int h) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<std::size_t>(y) * w + x] =
          (static_cast<std::uint32_t>(n * 40503 + x * 7 + y * 131) & 0xffffffu) | 0x010101u;
  return px;
}

// The same windows on both devices, by one name.
class Screens {
 public:
  // The variable has to be set before the device opens, because SDL picks its video driver when
  // video starts. The SDL device comes first since the headless one is given its screen size.
  Screens() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    sdl_ = device::SdlDevice::open(device::DeviceEnv{});
    // Leaves headless_ null as well, so a caller must check ready() before using anything else
    // here.
    if (sdl_ == nullptr) return;
    const device::Size s = sdl_->screenSize();
    device::DeviceEnv env;
    env.screen = s;
    headless_ = std::make_unique<device::HeadlessDevice>(env, std::string());
  }
  ~Screens() {
    // Ended by hand because members are destroyed after this body, when the variable would already
    // be gone.
    sdl_.reset();
    ::unsetenv("SDL_VIDEODRIVER");
  }
  bool ready() const { return sdl_ != nullptr; }
  device::Size size() { return sdl_->screenSize(); }

  void open(const std::string& name, Rect r, WindowKind kind) {
    descs_[name] = WindowDesc{name, name, r, kind, true};
    // The first id belongs to the SDL device and the second to the headless one; they are kept
    // apart because the two devices number their windows independently.
    ids_[name] = {sdl_->createWindow(descs_[name]), headless_->createWindow(descs_[name])};
  }
  void change(const std::string& name, const std::function<void(WindowDesc&)>& how) {
    // Edits the stored description in place, so later pictures are made for the changed rectangle.
    how(descs_[name]);
    sdl_->updateWindow(ids_[name].first, descs_[name]);
    headless_->updateWindow(ids_[name].second, descs_[name]);
  }
  void raise(const std::string& name) {
    sdl_->raiseWindow(ids_[name].first);
    headless_->raiseWindow(ids_[name].second);
  }
  void close(const std::string& name) {
    // The entries in both maps stay behind, so a closed name must go through open() again before
    // it is used.
    sdl_->destroyWindow(ids_[name].first);
    headless_->destroyWindow(ids_[name].second);
  }
  // A form's whole picture.
  void paint(const std::string& name, int n) {
    const Rect& r = descs_[name].rect;
    const auto px = picture(n, r.w, r.h);
    sdl_->presentWindow(ids_[name].first, px.data(), r.w, r.h, r.w);
    headless_->presentWindow(ids_[name].second, px.data(), r.w, r.h, r.w);
  }
  // Parts of a picture of the whole window.
  void present(const std::string& name, int n, std::vector<Rect> parts) {
    const Rect& r = descs_[name].rect;
    const auto px = picture(n, r.w, r.h);
    // The buffer holds the whole window, with a row length of r.w pixels, and parts selects what
    // is taken from it.
    EXPECT_EQ(sdl_->presentRegion(ids_[name].first, px.data(), r.w, r.h, r.w, 0, 0, parts),
              device::Presented::Shown);
    headless_->presentRegion(ids_[name].second, px.data(), r.w, r.h, r.w, 0, 0, parts);
  }

  // Pixels where the SDL screen differs from the headless composition.
  int differences() {
    SDL_Surface* s = screenSurface();
    // A missing surface gives -1 rather than 0, so it cannot pass for a perfect match.
    if (s == nullptr) return -1;
    const std::vector<std::uint32_t> want = headless_->composite();
    const device::Size sz = size();
    int n = 0;
    for (int y = 0; y < sz.h; ++y) {
      for (int x = 0; x < sz.w; ++x) {
        Uint8 r = 0, g = 0, b = 0;
        // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond the visible
        // width.
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint32 v = 0;
        // Copies just the pixel's own bytes into a zeroed value, which avoids an unaligned read;
        // SDL_GetRGB then applies the surface's format.
        std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGB(v, s->format, &r, &g, &b);
        const std::uint32_t got = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        if (got != want[static_cast<std::size_t>(y) * sz.w + x]) ++n;
      }
    }
    return n;
  }

 private:
  // The screen mode's window: the shown window the size of the screen.
  SDL_Surface* screenSurface() {
    const device::Size sz = size();
    // SDL numbers windows from 1, with 0 meaning no window, so trying small ids finds the device's
    // window without its help.
    for (Uint32 id = 1; id < 256; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w == nullptr || (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) == 0) continue;
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      // The surface belongs to the window, so nobody here frees it.
      if (ww == sz.w && wh == sz.h) return SDL_GetWindowSurface(w);
    }
    return nullptr;
  }

  // Declared before the devices, so it is constructed before they open and destroyed after they
  // are gone.
  testsupport::PrivateFolder folder_;
  std::unique_ptr<device::SdlDevice> sdl_;
  std::unique_ptr<device::HeadlessDevice> headless_;
  std::map<std::string, WindowDesc> descs_;
  std::map<std::string, std::pair<device::WindowId, device::WindowId>> ids_;
};

struct Step {
  const char* what;
  std::function<void(Screens&)> run;
};

struct Case {
  const char* name;
  bool wholeScreen;  // the full-screen window covers the screen, or a part of it
  std::vector<Step> steps;
};

TEST(SdlScreen, ShowsWhatTheWindowsOverTheScreenLeaveOfIt) {
  const Rect dialog{100, 80, 200, 120};
  const std::vector<Step> dialogs = {
      {"a dialog opens over the scene",
       [&](Screens& s) {
         s.open("prompt", dialog, WindowKind::Form);
         s.paint("prompt", 2);
       }},
      {"the scene goes on under it",
       [](Screens& s) {
         s.present("saver", 3, {{0, 0, 640, 480}});
       }},
      {"a part at the dialog's edge",
       [](Screens& s) {
         // The dialog spans x 100 to 299 and y 80 to 199, so these parts straddle its top left and
         // bottom right corners.
         s.present("saver", 4, {{90, 70, 50, 50}, {280, 180, 40, 40}});
       }},
      {"a message box over the dialog",
       [](Screens& s) {
         // Overlaps the dialog's bottom right corner in a square of 50 by 50 pixels.
         s.open("msgbox", {250, 150, 150, 90}, WindowKind::MessageBox);
         s.paint("msgbox", 5);
       }},
      {"the dialog moves",
       [&](Screens& s) { s.change("prompt", [](WindowDesc& d) { d.rect.x = 20; }); }},
      {"the scene under both",
       [](Screens& s) {
         // The dialog now spans x 20 to 219 and the box 250 to 399, so this part runs under both
         // and shows in the gap between them.
         s.present("saver", 6, {{0, 0, 500, 300}});
       }},
      {"the message box is hidden",
       [](Screens& s) { s.change("msgbox", [](WindowDesc& d) { d.visible = false; }); }},
      {"the full-screen window is raised over the dialog", [](Screens& s) { s.raise("saver"); }},
      {"the dialog is drawn anew under it", [](Screens& s) { s.paint("prompt", 8); }},
      {"the dialog is raised again", [](Screens& s) { s.raise("prompt"); }},
      {"the dialog closes", [](Screens& s) { s.close("prompt"); }},
      {"the scene alone",
       [](Screens& s) {
         // A small part, so nearly all of the screen must still hold what earlier pictures left
         // there.
         s.present("saver", 7, {{10, 10, 30, 30}});
       }},
  };
  const Case cases[] = {
      {"the window is the screen", true, dialogs},
      {"the window covers part of the screen", false, dialogs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the first case's SDL device has ended before the second one
    // opens.
    Screens screens;
    if (!screens.ready()) GTEST_SKIP() << "SDL's dummy video driver is missing";
    const device::Size sz = screens.size();
    screens.open("saver", c.wholeScreen ? Rect{0, 0, sz.w, sz.h} : Rect{0, 0, 640, 480},
                 WindowKind::Fullscreen);
    screens.present("saver", 1, {{0, 0, sz.w, sz.h}});
    EXPECT_EQ(screens.differences(), 0) << "the first picture";
    for (const Step& step : c.steps) {
      step.run(screens);
      // Comparing after each step ties a difference to the step that first caused it.
      EXPECT_EQ(screens.differences(), 0) << step.what;
    }
  }
}

}  // namespace
