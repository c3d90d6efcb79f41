// The device itself: opening the display, its clock, and the clean-up at the end.
#include "device/sdl/sdl_device.h"

#ifdef GRIM_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdio>

namespace device {

namespace {

std::uint64_t clockMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

std::unique_ptr<SdlDevice> SdlDevice::open(const DeviceEnv& env, const EnvLookup& lookup,
                                           std::string* why) {
  const auto fail = [&](std::string reason) -> std::unique_ptr<SdlDevice> {
    if (why != nullptr) *why = reason.empty() ? "none found" : std::move(reason);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return nullptr;
  };
  // A window that loses the focus stays where it is; the desktop's own saver is left alone
  // outside the saver run; closing the last window is the program's business, not SDL's.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Every window of the program is borderless, so Wayland's client-side decorations have
  // nothing to draw; SDL 2.26's libdecor support also crashes once the first window closes.
  // Nor may SDL lock the pointer in place there to fake a warp: the saver reads where the
  // pointer really goes.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
#ifdef GRIM_HAVE_X11
  // Xlib's default answer to any protocol error is to end the process. A request about a
  // window that has just been destroyed (a dialog closing while the desktop still speaks of
  // it, or SDL waking its own event wait with a message to a window that is gone) is such an
  // error and harmless: note it and go on. Set before SDL starts, since SDL puts back the
  // handler it found when it ends, before it closes its connections: an error still on its
  // way would otherwise end the program after all, with status 1.
  XSetErrorHandler([](Display*, XErrorEvent* e) {
    static bool said = false;
    if (!said) {
      std::fprintf(stderr, "grimsaver: ignoring X error %d (request %d)\n", e->error_code,
                   e->request_code);
      said = true;
    }
    return 0;
  });
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // X11's own shared-memory images take changed rectangles as they are; SDL's default would
  // put a GL texture in between, slow to start and heavy on a machine without a GPU.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool asked = lookup("SDL_VIDEODRIVER").has_value();
  if (!asked && (driver == "offscreen" || driver == "dummy")) {
    return fail("SDL found no X11 or Wayland display");
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return fail(SDL_GetError());
  if (mode.w <= 0 || mode.h <= 0) return fail("a display without a size");
  return std::unique_ptr<SdlDevice>(new SdlDevice(env, lookup));
}

SdlDevice::SdlDevice(const DeviceEnv& env, const EnvLookup& lookup)
    : env_(env), registry_(std::make_unique<TitleRegistry>()) {
  noCoreDumps();
  startMs_ = nowMs();
  const auto given = [&](const char* name) {
    auto v = lookup(name);
    return v ? parseU32(*v) : std::nullopt;
  };
  // timeGetTime counts from the machine's start.
  uptime_ = given("GRIMSAVER_UPTIME").value_or(static_cast<std::uint32_t>(clockMs(CLOCK_BOOTTIME)));
  timeLimit_ = given("GRIMSAVER_TIME_LIMIT");
  tracer_.open(env_.trace);
  tracer_.setBlt(env_.traceBlt);
  tracer_.setClock([this] { return static_cast<std::uint32_t>(nowMs() - startMs_); });
  SDL_StartTextInput();
  // The desktop's own pointer events say where on the screen the pointer was.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

SdlDevice::~SdlDevice() {
  shutdown();
}

std::uint64_t SdlDevice::nowMs() const {
  return clockMs(CLOCK_MONOTONIC);
}

Size SdlDevice::screenSize() {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {800, 600};
  return {mode.w, mode.h};
}

std::uint32_t SdlDevice::ticks() {
  return static_cast<std::uint32_t>(uptime_ + (nowMs() - startMs_));
}

void SdlDevice::noCoreDumps() {
  // A password is typed in every run (the saver's prompt, the settings' change-password
  // window): it must not be left in a core file, nor be read by a debugger that attaches.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void SdlDevice::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  grab_ = false;
  applyGrab();
  showCursor(true);
  closeAudio();
  registry_->removeAll();
  for (Window& w : windows_) closeDesktopWindow(w);
  windows_.clear();
  if (screen_ != nullptr) SDL_DestroyWindow(screen_);
  screen_ = nullptr;
  // An output closed during the run ends with the process rather than have the end wait for
  // its thread.
  if (parkedAudio_ != 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_Quit();
}

}  // namespace device
