// The narrow system interface every device implements. Nothing above device/ sees SDL or the OS
// display, input and sound; if something works only on one device, this interface is wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/faults.h"
#include "device/trace.h"

namespace device {

using WindowId = std::uint32_t;

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int w = 0;
  int h = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum class WindowKind {
  Form,        // a form of the program
  Fullscreen,  // the saver's full-screen window: on a real screen it is the screen
  MessageBox,  // a message box of the run time
};

// What became of pixels sent to a window.
enum class Presented {
  Not,     // nothing of them reached the screen
  Shown,   // they are on the screen
  Forgot,  // they are on the screen, but the window lost the rest of what it showed before
};

struct WindowDesc {
  std::string name;   // the form's name ("frmSetup"), "msgbox" for message boxes
  std::string title;  // the caption, also entered in the title registry
  Rect rect;          // outer rectangle in screen pixels
  WindowKind kind = WindowKind::Form;
  bool visible = false;
};

enum class EventKind {
  KeyDown,    // vk: Windows virtual-key code
  KeyUp,      // vk
  Char,       // ch: a typed character in the Windows-1252 code page
  MouseMove,  // x, y: screen pixels
  MouseDown,  // x, y, button (1 left, 2 right, 4 middle)
  MouseUp,    // x, y, button
  Close,      // window: the desktop asks that window to close
  Moved,      // window: the desktop put that window elsewhere; x, y: its top-left now
};

struct Event {
  EventKind kind = EventKind::MouseMove;
  int vk = 0;
  std::uint8_t ch = 0;
  int x = 0;
  int y = 0;
  int button = 1;
  // Close, Moved: the window meant. A pointer event: the window it came to, with the point in
  // it (from its outer top-left) in local; 0 where the device does not tell windows apart (a
  // screen it composes itself), and the window under x, y is meant.
  WindowId window = 0;
  Point local;
};

// Interleaved signed 16-bit samples.
struct AudioSpec {
  int rate = 44100;
  int channels = 2;
};
using AudioPull = std::function<void(std::int16_t* out, std::size_t frames)>;

// What the device may ask of the run time above it.
class Host {
 public:
  virtual ~Host() = default;
  // Screen centre of a control, for scripted clicks; control "OK" of form "msgbox" is the
  // topmost message box's button.
  virtual std::optional<Point> locate(std::string_view form, std::string_view control) = 0;
  // Bring every window's pixels up to date (before a snapshot or a real frame).
  virtual void repaint() = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  virtual void setHost(Host* host) = 0;
  virtual Tracer& trace() = 0;

  // Screen in pixels.
  virtual Size screenSize() = 0;

  // Top-level windows. The newest window is on top; raise brings one to the top.
  virtual WindowId createWindow(const WindowDesc& desc) = 0;
  virtual void updateWindow(WindowId id, const WindowDesc& desc) = 0;
  virtual void raiseWindow(WindowId id) = 0;
  virtual void destroyWindow(WindowId id) = 0;
  // The window's whole outer area, 0x00RRGGBB, pitch in pixels.
  virtual void presentWindow(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch) = 0;
  // Update parts of a window from w x h pixels placed at (x, y) of the window: the given
  // parts (window pixels) of them, each cut to the pixels and the window, all at once. Parts
  // never presented are black.
  virtual Presented presentRegion(WindowId id, const std::uint32_t* pixels, int w, int h, int pitch,
                                  int x, int y, std::span<const Rect> parts) = 0;
  // Is a top-level window with this title (whole title, any case) open in any process of
  // the program, this one included?
  virtual bool findWindowTitle(std::string_view title) = 0;

  // Pointer and keyboard.
  virtual void showCursor(bool visible) = 0;
  virtual void setInputGrab(bool grab) = 0;

  // Milliseconds; wraps at 2^32.
  virtual std::uint32_t ticks() = 0;
  virtual void sleep(std::uint32_t ms) = 0;
  // The next input event, waiting at most timeoutMs for it (nullopt: none came).
  virtual std::optional<Event> waitEvent(std::uint32_t timeoutMs) = 0;
  std::optional<Event> pollEvent() { return waitEvent(0); }
  // A poll of a sound's status: gives the processor away; virtual devices move their clock.
  virtual void yieldPoll() = 0;

  // Sound output; false when there is no sound device.
  virtual bool openAudio(const AudioSpec& spec, AudioPull pull) = 0;
  virtual void closeAudio() = 0;
  // Serialises the audio thread's pull against changes made by the program.
  virtual void lockAudio() = 0;
  virtual void unlockAudio() = 0;

  // Start a program, without a shell, each argument one word.
  virtual bool startProgram(const std::string& program, const std::vector<std::string>& args) = 0;

  // What GetVersionExA reports as dwPlatformId.
  virtual std::uint32_t platformId() = 0;
  // The kit faults of this run. They do not depend on the device, so every device keeps the
  // one plan here and the kit consults it.
  FaultPlan& faults() { return faults_; }

  // Release grab, show the cursor, close audio, drop registered titles.
  virtual void shutdown() = 0;

 private:
  FaultPlan faults_;
};

// The device named by GRIMSAVER_DEVICE ("sdl", the default, or "headless"), with the fault plan
// of GRIMSAVER_FAULT; nullptr, said on standard error, when it names neither or when the sdl
// device finds no display. Throws BadEnvironment when the fault plan cannot be read.
std::unique_ptr<Device> createDevice();

}  // namespace device
