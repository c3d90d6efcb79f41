// The SDL device: the desktop's real display, keyboard, pointer and speakers.
//
// While a full-screen window is shown it is the screen: one SDL window covering the display,
// into which every other window of the program is composed at its place, in z-order. Without
// one (the settings run) each window is a borderless desktop window of its own; the run time
// draws frames and title bars into the pixels.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/env.h"
#include "device/event_queue.h"
#include "device/sdl/x11_desktop.h"
#include "device/title_registry.h"
#include "device/window_stack.h"

namespace device {

class SdlDevice : public Device {
 public:
  // nullptr when no display can be opened, with the reason in why (SDL's stand-in drivers
  // count only when asked for by SDL_VIDEODRIVER).
  static std::unique_ptr<SdlDevice> open(const DeviceEnv& env, const EnvLookup& lookup = processEnv,
                                         std::string* why = nullptr);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void setHost(Host* host) override { host_ = host; }
  Tracer& trace() override { return tracer_; }
  Size screenSize() override;

  WindowId createWindow(const WindowDesc& desc) override;
  void updateWindow(WindowId id, const WindowDesc& desc) override;
  void raiseWindow(WindowId id) override;
  void destroyWindow(WindowId id) override;
  void presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch) override;
  Presented presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch, int x,
                          int y, std::span<const Rect> parts) override;
  bool findWindowTitle(std::string_view title) override { return registry_->find(title); }

  void showCursor(bool visible) override;
  void setInputGrab(bool grab) override;

  std::uint32_t ticks() override;
  void sleep(std::uint32_t ms) override { SDL_Delay(ms); }
  std::optional<Event> waitEvent(std::uint32_t timeoutMs) override;
  void yieldPoll() override { SDL_Delay(1); }

  bool openAudio(const AudioSpec& spec, AudioPull pull) override;
  void closeAudio() override;
  void lockAudio() override;
  void unlockAudio() override;

  bool startProgram(const std::string& program, const std::vector<std::string>& args) override;

  std::uint32_t platformId() override { return env_.platformId; }

  void shutdown() override;

 private:
  struct Window : WindowRecord {
    SDL_Window* own = nullptr;  // its desktop window, outside the screen mode
    // Where the program last put it; the desktop may have put it elsewhere since, where it
    // stays until the program puts it somewhere else.
    Point asked;
    Point frame;  // its top-left within a window manager's frame, where it has one
    // The screen's own window on a screen of our pixel layout that it covers whole: the screen
    // holds its pixels, but for the part other windows stand over, which it keeps in pixels
    // (kept.w a row).
    bool direct = false;
    Rect kept;
    // Lost what the screen showed of it: the next picture it gets should be whole.
    bool forgot = false;
  };

  SdlDevice(const DeviceEnv& env, const EnvLookup& lookup);

  Window* findWindow(WindowId id);
  Window* windowForSdl(std::uint32_t sdlId);
  // Enters or leaves the screen mode as the full-screen windows come and go; true when it did,
  // with every window already shown as it now stands.
  bool syncMode();
  void syncDesktopWindow(Window& w);
  void closeDesktopWindow(Window& w);
  // The keyboard to the topmost shown desktop window, the one the program takes as active.
  void focusActive();
  // Copies what differs of the parts into the window's own pixels; the changed parts, in window
  // pixels (the whole window when its pixels were sized afresh).
  std::vector<SDL_Rect> keep(Window& win, const std::uint32_t* pixels, int w, int h, int pitch,
                             int x, int y, std::span<const Rect> parts);
  // Puts changed parts of a window (window pixels) on the display; false when they could not be.
  bool show(Window& w, const std::vector<SDL_Rect>& parts);
  // The topmost shown full-screen window: the one the screen mode shows.
  Window* screenWindow();
  Presented presentOnScreen(Window& w, const std::uint32_t* pixels, int pw, int ph, int pitch,
                            int x, int y, std::span<const Rect> parts);
  // The parts straight onto the surface, or into what the window keeps where others stand over
  // it; what changed goes to done.
  void presentDirect(Window& win, SDL_Surface* s, const std::uint32_t* pixels, int w, int h,
                     int pitch, int x, int y, std::span<const Rect> parts,
                     std::vector<SDL_Rect>& done);
  // The screen's surface, with the screen's window kept as the windows over it now stand;
  // what that changed on the surface goes to done. nullptr, said once, when there is none.
  // presenting: the window whose picture is about to come.
  SDL_Surface* readyScreen(std::vector<SDL_Rect>& done, const Window* presenting = nullptr);
  void rekeep(Window& f, SDL_Surface* s, bool presenting, std::vector<SDL_Rect>& done);
  void forgetScreen();
  void noSurface(const char* why);
  // Composes screen rectangles from every window, top one last, and puts them on the display.
  void composeScreen(const std::vector<SDL_Rect>& parts);
  // Composes them on the surface, adding them to done.
  void compose(SDL_Surface* s, const std::vector<SDL_Rect>& parts, std::vector<SDL_Rect>& done);
  // Puts the rectangles of the surface on the display; false when it could not.
  bool send(const std::vector<SDL_Rect>& done);
  void redrawAll();
  // The desktop's exposures of the screen: noted as they come (true for one), and whether the
  // whole screen has been put on it again since the last of them, so that it needs nothing.
  bool noteExposure(const SDL_Event& e);
  bool exposureCovered() const;
  void applyGrab();
  void translate(const SDL_Event& e);
  void pushMouse(EventKind kind, std::uint32_t sdlWindow, int x, int y, int button);
  // The desktop moved a window to (x, y) of its screen.
  void placedByDesktop(std::uint32_t sdlWindow, int x, int y);
  // Where the screen mode's window stood as of the events taken in so far.
  Point screenWindowAt();
  void reapChildren();
  std::uint64_t nowMs() const;
  // For the rest of the process, from the device's start: no core file, no debugger that
  // attaches.
  static void noCoreDumps();

  static void audioCallback(void* self, Uint8* stream, int len);
  // On the program's thread: says once that the audio thread's pull failed.
  void noticeAudioFailure();
  void endParkedAudio();

  DeviceEnv env_;
  Tracer tracer_;
  Host* host_ = nullptr;
  std::unique_ptr<TitleRegistry> registry_;

  std::uint64_t startMs_ = 0;
  std::uint32_t uptime_ = 0;
  std::optional<std::uint32_t> timeLimit_;
  bool timeLimitFired_ = false;

  WindowStack<Window> windows_;
  SDL_Window* screen_ = nullptr;      // the screen mode's window
  bool fullscreenPending_ = false;    // the desktop is still to be asked for the full screen
  std::vector<std::uint32_t> stage_;  // composition for a screen of another pixel format
  // The screen window's surface as last seen.
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  bool surfaceFailSaid_ = false;
  // X11 request numbers: of the last exposure of the screen, and of the last time the whole
  // screen was put on it (0: never).
  unsigned long exposedAt_ = 0;
  unsigned long wholeShownAt_ = 0;

  EventQueue pending_;
  // The desktop's last pointer event, for the event SDL makes of it.
  std::optional<x11::Pointer> desktopPointer_;
  bool desktopMoved_ = false;  // the desktop said the pointer moved since SDL's last motion
  struct {
    std::uint32_t id = 0;  // of the SDL window
    Point at;
  } screenAt_;
  bool cursorVisible_ = true;
  bool grab_ = false;
  std::uint64_t nextHoldMs_ = 0;

  // Frames of each buffer the output asks for.
  static constexpr Uint16 kAudioFrames = 4096;
  SDL_AudioDeviceID audio_ = 0;
  // A closed output, silent, whose thread may still be finishing its last buffer.
  SDL_AudioDeviceID parkedAudio_ = 0;
  AudioPull audioPull_;
  int audioChannels_ = 2;
  // Set by the audio thread when its pull failed, with what it said.
  std::atomic<bool> audioFailed_{false};
  char audioWhy_[160] = {};
  bool audioFailureSaid_ = false;

  std::vector<pid_t> children_;
  bool shutDown_ = false;
};

}  // namespace device
