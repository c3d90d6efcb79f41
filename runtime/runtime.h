// The windowing run time: one object per run owning the forms, the event loop, message boxes,
// timers, the settings store, the random generator and the app and screen objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "runtime/error.h"
#include "runtime/forms.h"

namespace rt {

class SettingsStore;
class Random;
namespace render {
class TextEngine;
}

// Message box flags the program uses.
inline constexpr std::int32_t vbOKOnly = 0;
inline constexpr std::int32_t vbCritical = 16;
inline constexpr std::int32_t vbExclamation = 48;
inline constexpr std::int32_t vbInformation = 64;
inline constexpr std::int32_t vbSystemModal = 4096;
inline constexpr std::int32_t vbOK = 1;

inline constexpr std::int32_t vbModal = 1;

struct AppInfo {
  std::int16_t major = 0;
  std::int16_t minor = 9;
  std::int16_t revision = 82;
  std::string title = "The Unofficial Grimvault Screen Saver";
  std::string legalCopyright;
  std::string exeName = "grimsaver";
};

class Runtime : public device::Host {
 public:
  static constexpr int kTwipsPerPixel = 15;

  // storeFolder: where the settings store keeps its files.
  Runtime(device::Device& dev, std::string commandLine, std::string storeFolder);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  device::Device& device() { return dev_; }
  device::Tracer& trace() { return dev_.trace(); }
  // The fonts and text caches that this run's windows and message boxes are drawn with.
  render::TextEngine& textEngine() { return *text_; }

  // App and Screen objects.
  AppInfo& app() { return app_; }
  const std::string& command() const { return command_; }
  float screenWidth() const;   // twips
  float screenHeight() const;  // twips
  float twipsPerPixelX() const { return kTwipsPerPixel; }
  float twipsPerPixelY() const { return kTwipsPerPixel; }

  // Settings store.
  std::string GetSetting(const std::string& app, const std::string& section,
                         const std::string& key);
  void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& value);

  // Random generator.
  void Randomize();
  float Rnd();

  // Forms.
  void load(Form& form);
  void show(Form& form, int style);
  void hide(Form& form);
  // Runs QueryUnload and Unload; false when a handler cancelled.
  bool unload(Form& form, std::int16_t mode = vbFormCode);
  bool anyFormLoaded() const { return !forms_.empty(); }
  // The loaded form of that name, if any.
  Form* findForm(const std::string& name) const;
  void adopt(std::unique_ptr<Form> form);
  // The forms collection: forms reach one another by name. A registered form is a single
  // instance, made and loaded on its first use and made anew by the first use after its unload;
  // a name nobody registered raises error 424.
  void registerForm(const std::string& name, std::function<std::unique_ptr<Form>()> make);
  Form& form(const std::string& name);
  void markDirty(Form& form);

  // Events.
  void DoEvents();
  // Wait for the next event or timer and handle it (the run time's idle loop).
  void idle() { waitAndDispatch(); }
  std::int32_t MsgBox(const std::string& text, std::int32_t flags = vbOKOnly,
                      const std::string& title = "");
  bool messageBoxOpen() const { return !boxes_.empty(); }
  // Starts a program from a Windows command line; returns its task number.
  double Shell(const std::string& commandLine, int windowStyle);
  [[noreturn]] void End();
  // The run time's own report of an error that reached no handler.
  void reportUnhandled(const Error& e);
  // Free forms unloaded earlier; only where no form code runs.
  void collect();

  // Timers report changes here.
  void timerChanged(Timer& t);
  void timerGone(Timer& t);

  // device::Host
  std::optional<device::Point> locate(std::string_view form, std::string_view control) override;
  void repaint() override;

  // Where a control is on the screen, in pixels.
  device::Rect controlScreenRect(const Control& c) const;
  device::Rect formScreenRect(const Form& f) const;
  // The client area of a loaded, visible window in screen pixels.
  std::optional<device::Rect> clientScreenRect(std::int32_t hWnd) const;
  Form* formByHwnd(std::int32_t hWnd) const;
  // A form that draws itself puts its pixels on the screen here: the pixels shown at area, of
  // which the parts are to be shown, both in screen pixels; client is the top-left of the
  // form's client area on the screen.
  device::Presented presentClient(Form& f, const std::uint32_t* pixels, int pitch,
                                  const device::Rect& area, std::span<const device::Rect> parts,
                                  device::Point client);

  struct MessageBoxWindow;

 private:
  // Hands an event to the window and the handler it is for.
  void dispatch(const device::Event& e);
  void route(const device::Event& e);
  // Keys: the form they are for, then each kind of key event.
  void dispatchKey(const device::Event& e);
  Form* keyForm(device::EventKind kind);
  void keyDown(Form& f, Control* focused, std::int16_t key);
  Control* dialogKeyTarget(Form& f, Control* focused, int vk);
  void pressByDialogKey(Form& f, Control* focused, Control& target, std::int16_t key,
                        std::int16_t shift);
  void charTyped(Form& f, Control* focused, std::int16_t ascii);
  void keyUp(Form& f, Control* focused, std::int16_t key);
  bool shiftDown() const { return (shiftState_ & 1) != 0; }
  // The pointer: the window it is for, then each kind of pointer event.
  struct PointerEvent;
  void dispatchMouse(const device::Event& e);
  // The form a pointer event is for: the one whose window it came to, or, where the device
  // does not say, the one under it; none while a modal window keeps the input.
  Form* formFor(const device::Event& e);
  // The event's point from the outer top-left of that window, which stands at rect.
  static device::Point pointIn(device::WindowId window, const device::Rect& rect,
                               const device::Event& e);
  PointerEvent pointerOn(const Form& f, const device::Event& e) const;
  bool onCloseBox(const Form& f, const PointerEvent& p) const;
  bool onControl(Form& f, const PointerEvent& p, const Control& c);
  bool onTitleBar(const Form& f, const PointerEvent& p) const;
  void mouseDown(Form& f, const PointerEvent& p);
  void bringToTop(Form& f);
  void mouseUp(Form& f, const PointerEvent& p);
  void mouseMove(Form& f, const PointerEvent& p);
  void fireDueTimers();
  std::uint32_t msUntilNextTimer();
  void waitAndDispatch();
  Form* inputForm();
  Form* formAt(int x, int y);
  Control* controlAt(Form& f, float xTwips, float yTwips);
  void setFocus(Form& f, Control* c);
  void focusFirst(Form& f);
  void activate(Form& f);
  void moveFocus(Form& f, bool backwards);
  device::WindowDesc describe(const Form& f) const;
  void syncWindow(Form& f);
  void destroyWindow(Form& f);
  // A message box on the screen, centred, above every window.
  MessageBoxWindow* openBox(const std::string& text, std::int32_t flags, const std::string& title);
  // The message box that takes the input, if any.
  MessageBoxWindow* inputBox() const;
  void boxKey(MessageBoxWindow& b, int vk);
  // The pointer at that point of the box.
  void boxMouse(MessageBoxWindow& b, const device::Event& e, device::Point at);
  static bool boxHeld(const MessageBoxWindow& b);
  // The desktop put a window elsewhere: the program's idea of its place follows.
  void placedByDesktop(const device::Event& e);
  // Moving a window by its title bar: the button went down on it at that point of the screen;
  // the pointer then takes the window along until the button comes up. The program sees none
  // of it.
  struct WindowMove;
  void beginMove(Form* f, MessageBoxWindow* b, device::Point at);
  // True when the event belonged to a move.
  bool continueMove(const device::Event& e);

  friend class Control;
  friend class Form;

  device::Device& dev_;
  std::string command_;
  AppInfo app_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<render::TextEngine> text_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::unique_ptr<Form>> dead_;
  std::map<std::string, std::function<std::unique_ptr<Form>()>> formMakers_;
  std::vector<Form*> modal_;
  std::vector<Timer*> timers_;
  std::vector<std::unique_ptr<MessageBoxWindow>> boxes_;
  std::int32_t nextHwnd_ = 0x100;
  Form* capture_ = nullptr;
  // A typed character goes to the window that had its key, as Windows addresses it.
  Form* keyTarget_ = nullptr;
  bool keyTargetGone_ = false;
  Control* captureControl_ = nullptr;
  bool leftCapture_ = false;  // the left button took the capture
  std::unique_ptr<WindowMove> move_;
  int shiftState_ = 0;
  std::int16_t heldButtons_ = 0;  // the buttons down, as a form's MouseMove hears them
};

// A form of the forms collection seen as its own class (T); the instance is the collection's.
template <class T = Form>
class FormRef {
 public:
  FormRef(Runtime& rt, std::string name) : rt_(rt), name_(std::move(name)) {}
  T* operator->() { return &get(); }
  T& operator*() { return get(); }
  T& get() {
    T* form = dynamic_cast<T*>(&rt_.form(name_));
    if (form == nullptr) raise(13);
    return *form;
  }
  bool loaded() const { return rt_.findForm(name_) != nullptr; }
  void Unload() {
    if (Form* form = rt_.findForm(name_)) rt_.unload(*form);
  }

 private:
  Runtime& rt_;
  std::string name_;
};

}  // namespace rt
