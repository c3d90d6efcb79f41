// Forms and their standard controls, as the windowing run time of the era had them. A form is
// built from its design in its constructor; loading, showing and unloading go through Runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/picture.h"

namespace rt {

class Runtime;
class Form;
namespace render {
class ControlPainter;
}  // namespace render

struct Font {
  std::string name = "MS Sans Serif";
  float size = 8.25f;
  bool bold = true;
  bool italic = false;
};

enum class Align { Left, Right, Center };

// Colours are 0x00RRGGBB; kDefaultColor means the system's colour for that part.
inline constexpr std::uint32_t kDefaultColor = 0xFFFFFFFFu;

// Where a control's caption is drawn, in pixels of the control.
struct CaptionPlace {
  enum class Kind {
    None,
    Wrapped,  // broken into lines within the area's width
    OneLine,  // as it is, at the area's top-left
  } kind = Kind::None;
  int x = 0, y = 0, w = 0, h = 0;
  Align align = Align::Left;
  bool centredBlock = false;  // the lines centred on the area's height
};

// Controls without a window of their own are painted on their container, beneath those with one.
enum class PaintLayer { None, Container, Window };

// A button held down by the pointer (a push button, a check box, a close box): it looks pressed
// while the pointer is on it, and only a release on it clicks it.
class PointerHold {
 public:
  // The left button went down on it.
  void down() { held_ = over_ = true; }
  // The held pointer moved on or off it; true when that changes its look.
  bool moved(bool over) {
    if (!held_ || over_ == over) return false;
    over_ = over;
    return true;
  }
  // The button came up; true when that clicks it.
  bool up(bool over) {
    bool click = held_ && over;
    held_ = over_ = false;
    return click;
  }
  bool held() const { return held_; }
  bool pressed() const { return held_ && over_; }

 private:
  bool held_ = false;
  bool over_ = false;
};

class Control {
 public:
  Control(Form& owner, std::string name);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return owner_; }
  const std::string& name() const { return name_; }

  // Design: position in twips relative to the container's client area.
  Control* container = nullptr;
  float left = 0, top = 0, width = 0, height = 0;
  int tabIndex = -1;  // -1: the control has no place in the tab order
  bool tabStop = true;
  Font font;
  std::uint32_t foreColor = kDefaultColor;
  std::uint32_t backColor = kDefaultColor;
  Align alignment = Align::Left;
  int borderStyle = 0;
  std::string caption;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool visible() const { return visible_; }
  void setVisible(bool on);

  // Takes the input focus (its form must be able to take input).
  void SetFocus();
  bool hasFocus() const;
  // Can this control hold the focus: one that takes input, visible and enabled, with its
  // container visible and enabled.
  bool canFocus() const;

  // Where the control sits on its form's client area, in twips.
  float absLeft() const;
  float absTop() const;

  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;
  std::function<void(std::int16_t& keyCode, std::int16_t shift)> onKeyDown;
  std::function<void(std::int16_t& keyCode, std::int16_t shift)> onKeyUp;
  std::function<void(std::int16_t& keyAscii)> onKeyPress;

  // What the control itself does with the user's input, called by the run time in the order of
  // events once the program's handlers have had their turn.

  // Whether it takes input at all (canFocus adds visible and enabled).
  virtual bool canTakeFocus() const { return false; }
  // Whether the pointer lands on it; where it does not, the pointer reaches what lies below.
  virtual bool takesPointer() const { return true; }
  // Enter, while it has the focus, is its own (a push button presses itself).
  virtual bool takesEnter() const { return false; }
  // Enter or Esc pressed anywhere on its form is its own (the Default or Cancel button).
  virtual bool answersDialogKey(int vk) const {
    (void)vk;
    return false;
  }
  // Enter or Esc pressed it.
  virtual void dialogKeyPressed() {}
  // A key went down on it while it had the focus; false leaves the key to the form's
  // navigation (the arrow keys move the focus).
  virtual bool handleKeyDown(int vk, bool shift) {
    (void)vk, (void)shift;
    return false;
  }
  // A character typed on it; by default the program's KeyPress hears it.
  virtual void handleChar(std::int16_t keyAscii) {
    if (onKeyPress) onKeyPress(keyAscii);
  }
  virtual void handleKeyUp(int vk) { (void)vk; }
  // The left button went down on it (the control is enabled and has the focus it can take),
  // the pointer moved with the button held, and the button came up again: over tells whether
  // the pointer is on it. The control keeps the pointer from the down to the up.
  virtual void handleMouseDown(float xTwips, float yTwips) { (void)xTwips, (void)yTwips; }
  virtual void handleMouseDrag(bool over) { (void)over; }
  virtual void handleMouseUp(bool over) { (void)over; }
  // The Tab key brought the focus to it.
  virtual void focusedByTab() {}
  // Its form was loaded, or is being unloaded.
  virtual void formLoaded() {}
  virtual void formUnloaded() {}

  // Its look, drawn when its form is painted.
  virtual PaintLayer paintLayer() const { return PaintLayer::Window; }
  virtual void paint(render::ControlPainter& p) const { (void)p; }
  // Where its caption goes on a control of w x h pixels.
  virtual CaptionPlace captionPlace(int w, int h) const {
    (void)w, (void)h;
    return {};
  }

 protected:
  void changed();

 private:
  Form& owner_;
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
};

class Label : public Control {
 public:
  Label(Form& f, std::string name) : Control(f, std::move(name)) { tabStop = false; }
  // With autoSize the label grows or shrinks to its caption's size whenever the caption is set.
  void setCaption(std::string text);
  bool wordWrap = true;
  bool autoSize = false;

  PaintLayer paintLayer() const override { return PaintLayer::Container; }
  void paint(render::ControlPainter& p) const override;
  CaptionPlace captionPlace(int w, int h) const override;
};

// The pointer pushes a button and a check box alike.
class ButtonControl : public Control {
 public:
  ButtonControl(Form& f, std::string name) : Control(f, std::move(name)) {}
  // Drawn pushed in while the pointer holds it down on it.
  bool pressedLook() const { return hold_.pressed(); }

  bool canTakeFocus() const override { return true; }
  void handleMouseDown(float xTwips, float yTwips) override;
  void handleMouseDrag(bool over) override;
  void handleMouseUp(bool over) override;

 protected:
  // The pointer was released on it.
  virtual void clicked() = 0;

 private:
  PointerHold hold_;
};

class CommandButton : public ButtonControl {
 public:
  CommandButton(Form& f, std::string name) : ButtonControl(f, std::move(name)) {}
  bool isDefault = false;  // Enter presses it
  bool isCancel = false;   // Esc presses it
  std::function<void()> onClick;
  // Press the button as the user would (runs Click).
  void press();

  bool takesEnter() const override { return true; }
  bool answersDialogKey(int vk) const override;
  void dialogKeyPressed() override { press(); }
  void handleKeyUp(int vk) override;
  void paint(render::ControlPainter& p) const override;
  CaptionPlace captionPlace(int w, int h) const override;

 protected:
  void clicked() override { press(); }
};

class CheckBox : public ButtonControl {
 public:
  CheckBox(Form& f, std::string name) : ButtonControl(f, std::move(name)) {}
  std::int16_t value() const { return value_; }
  // Setting the value from code runs Click when it changes.
  void setValue(std::int16_t v);
  std::function<void()> onClick;

  void handleKeyUp(int vk) override;
  void paint(render::ControlPainter& p) const override;
  CaptionPlace captionPlace(int w, int h) const override;

 protected:
  void clicked() override;

 private:
  // The user's click or Space: checked becomes clear and anything else checked.
  void toggle() { setValue(value_ == 0 ? 1 : 0); }
  std::int16_t value_ = 0;
};

class TextBox : public Control {
 public:
  TextBox(Form& f, std::string name) : Control(f, std::move(name)) {}
  // Text is kept as Windows-1252 bytes.
  const std::string& text() const { return text_; }
  void setText(std::string text);  // runs Change when it changes
  int maxLength = 0;               // 0: no limit
  char passwordChar = 0;           // shown in place of every character
  int selStart() const { return selStart_; }
  int selLength() const { return selLength_; }
  void setSelStart(int start);
  void setSelLength(int length);
  std::function<void()> onChange;

  // Editing as the user types (runs KeyPress, then Change).
  void typeChar(std::uint8_t ch);
  void editKey(int vk, bool shift);

  bool canTakeFocus() const override { return true; }
  bool handleKeyDown(int vk, bool shift) override {
    editKey(vk, shift);
    return true;
  }
  void handleChar(std::int16_t keyAscii) override { typeChar(static_cast<std::uint8_t>(keyAscii)); }
  // Tabbing into a text box selects its text, as Windows does.
  void focusedByTab() override;
  void paint(render::ControlPainter& p) const override;

 private:
  void replaceSelection(const std::string& with);
  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
};

class Frame : public Control {
 public:
  Frame(Form& f, std::string name) : Control(f, std::move(name)) { tabStop = false; }
  // A frame passes clicks to what it holds.
  bool takesPointer() const override { return false; }
  void paint(render::ControlPainter& p) const override;
  CaptionPlace captionPlace(int w, int h) const override;
};

class Timer : public Control {
 public:
  Timer(Form& f, std::string name);
  ~Timer() override;
  std::uint32_t interval() const { return interval_; }
  void setInterval(std::uint32_t ms);
  bool timerEnabled() const { return timerEnabled_; }
  void setTimerEnabled(bool on);
  std::function<void()> onTimer;

  // Run-time bookkeeping: when it is next due (device ticks).
  std::uint32_t startedAt = 0;
  bool armed() const { return timerEnabled_ && interval_ > 0; }

  bool takesPointer() const override { return false; }
  PaintLayer paintLayer() const override { return PaintLayer::None; }
  // The run time counts the time of a loaded form's timers.
  void formLoaded() override;
  void formUnloaded() override;

 private:
  void restart();
  std::uint32_t interval_ = 0;
  bool timerEnabled_ = true;
};

class Image : public Control {
 public:
  Image(Form& f, std::string name) : Control(f, std::move(name)) { tabStop = false; }
  std::shared_ptr<const Picture> picture;
  bool stretch = false;

  PaintLayer paintLayer() const override { return PaintLayer::Container; }
  void paint(render::ControlPainter& p) const override;
};

class PictureBox : public Control {
 public:
  PictureBox(Form& f, std::string name) : Control(f, std::move(name)) { tabStop = false; }
  std::shared_ptr<const Picture> picture;

  void paint(render::ControlPainter& p) const override;
};

class Line : public Control {
 public:
  Line(Form& f, std::string name) : Control(f, std::move(name)) { tabStop = false; }
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int borderWidth = 1;  // pixels

  bool takesPointer() const override { return false; }
  PaintLayer paintLayer() const override { return PaintLayer::Container; }
  void paint(render::ControlPainter& p) const override;
};

class Slider : public Control {
 public:
  Slider(Form& f, std::string name) : Control(f, std::move(name)) {}
  std::int32_t value() const { return value_; }
  void setValue(std::int32_t v);  // clamped to min..max; code does not raise Click
  std::int32_t min = 0;
  std::int32_t max = 10;
  std::int32_t smallChange = 1;
  std::int32_t largeChange = 5;
  std::int32_t tickFrequency = 1;
  std::function<void()> onClick;

  // The user's input: a key on the focused slider or a click on its track.
  void userKey(int vk);
  void userClickAt(float xTwips);

  bool canTakeFocus() const override { return true; }
  bool handleKeyDown(int vk, bool shift) override {
    (void)shift;
    userKey(vk);
    return true;
  }
  void handleMouseDown(float xTwips, float yTwips) override {
    (void)yTwips;
    userClickAt(xTwips);
  }
  // Click comes when the button is released, wherever the pointer is then.
  void handleMouseUp(bool over) override;
  void paint(render::ControlPainter& p) const override;

 private:
  std::int32_t value_ = 0;
};

// A hosted component (an ActiveX control) with no look and no input of its own.
class CustomControl : public Control {
 public:
  CustomControl(Form& f, std::string name) : Control(f, std::move(name)) {
    tabStop = false;
    setVisible(false);
  }
  bool takesPointer() const override { return false; }
  PaintLayer paintLayer() const override { return PaintLayer::None; }
};

// Why a form is being unloaded, as QueryUnload is told.
enum UnloadMode : std::int16_t {
  vbFormControlMenu = 0,  // the close box
  vbFormCode = 1,         // the program's Unload
  vbAppWindows = 2,
  vbAppTaskManager = 3,  // closed from outside
};

class Form {
 public:
  Form(Runtime& rt, std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Runtime& runtime() const { return rt_; }
  const std::string& name() const { return name_; }

  // Design.
  const std::string& caption() const { return caption_; }
  // A caption that takes the title bar away, or brings it back, keeps the client size.
  void setCaption(std::string text);
  int borderStyle = 2;  // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 fixed tool window
  bool controlBox = true;
  bool minButton = true;
  bool maxButton = true;
  std::uint32_t backColor = kDefaultColor;
  Font font;
  std::shared_ptr<const Picture> icon;
  bool keyPreview = false;
  int windowState = 0;  // 0 normal, 2 maximised

  // Outer position and size in twips.
  float left() const { return left_; }
  float top() const { return top_; }
  float width() const { return width_; }
  float height() const { return height_; }
  void setLeft(float v);
  void setTop(float v);
  void setWidth(float v);
  void setHeight(float v);
  // Design-time client size; the outer size follows from the border.
  void setClientSize(float w, float h);
  float scaleWidth() const;
  float scaleHeight() const;
  // Non-client frame in pixels.
  int frameX() const;
  int captionY() const;  // frame plus title bar height

  bool visible() const { return visible_; }
  std::int32_t hWnd() const { return hwnd_; }
  // The pointer holds the close box down on it.
  bool closeBoxPressed() const { return closeBox_.pressed(); }

  // The run time's window operations (load on first use happens through the forms collection).
  void Show(int style = 0);
  void Hide();
  void Refresh();

  const std::vector<Control*>& controls() const { return controls_; }
  Control* find(const std::string& controlName) const;
  // The control of that name, as the form's code names it: a name the form has not raises
  // error 438, a control of another class error 13.
  Control& control(const std::string& controlName) const;
  template <class T>
  T& control(const std::string& controlName) const {
    T* c = dynamic_cast<T*>(&control(controlName));
    if (c == nullptr) raise(13);
    return *c;
  }
  Control* activeControl() const { return active_; }

  // Event handlers of the form; a form overrides the ones it has.
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    (void)cancel, (void)unloadMode;
  }
  virtual void Form_Unload(std::int16_t& cancel) { (void)cancel; }
  virtual void Form_GotFocus() {}
  // The window becomes the active window (shown, or given back the input by a window above).
  virtual void Form_Activate() {}
  virtual void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) {
    (void)keyCode, (void)shift;
  }
  virtual void Form_KeyUp(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }
  virtual void Form_KeyPress(std::int16_t& keyAscii) { (void)keyAscii; }
  virtual void Form_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  // A form that draws its own client area (the saver's window) says so.
  virtual bool drawsItself() const { return false; }

 private:
  friend class Runtime;
  friend class Control;
  void addControl(Control* c) { controls_.push_back(c); }
  void removeControl(Control* c);
  void geometryChanged();

  Runtime& rt_;
  std::string name_;
  std::string caption_;
  float left_ = 0, top_ = 0, width_ = 3000, height_ = 3000;
  bool visible_ = false;
  bool loaded_ = false;
  std::int32_t hwnd_ = 0;
  std::uint32_t deviceWindow_ = 0;
  std::vector<Control*> controls_;
  Control* active_ = nullptr;
  bool dirty_ = true;
  PointerHold closeBox_;
};

}  // namespace rt
