/*
 * Holds the behaviour of forms and their controls: focus, typing, clicks, timers and window
 * geometry. A control registers with its form when it is built, and a change to it goes through
 * changed(), which marks the form dirty for the run time to repaint. Geometry changes go through
 * geometryChanged(), which also brings the window of a loaded form into line. The form's active_
 * pointer is the one record of focus, so disabling or hiding the focused control clears it. Values
 * set from code are range-checked and raise errors, while slider keys and clicks are clamped.
 */
#include "runtime/forms.h"

#include <algorithm>

#include "runtime/render/render.h"
#include "runtime/runtime.h"

namespace rt {

namespace {
constexpr int kVkReturn = 13, kVkEscape = 27, kVkSpace = 32;
}  // namespace

// ---- Control ---------------------------------------------------------------------------------

Control::Control(Form& owner, std::string name) : owner_(owner), name_(std::move(name)) {
  owner_.addControl(this);
}

void Control::changed() {
  owner_.runtime().markDirty(owner_);
}

void Control::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!on && hasFocus()) owner_.active_ = nullptr;
  changed();
}

void Control::setVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  if (!on && hasFocus()) owner_.active_ = nullptr;
  changed();
}

bool Control::hasFocus() const {
  return owner_.active_ == this;
}

// Walks up through the containers, so a control inside a disabled or hidden frame is refused even
// when its own flags are on.
bool Control::canFocus() const {
  if (!canTakeFocus()) return false;
  for (const Control* c = this; c != nullptr; c = c->container) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

void Control::SetFocus() {
  // The run time refuses focus for a control that cannot take it, or on a hidden window.
  if (!canFocus() || !owner_.visible()) raise(kErrInvalidCall);
  owner_.runtime().setFocus(owner_, this);
}

// Positions are relative to the container, so the sum runs up to the outermost one: a control at
// 100 in a frame at 500 is at 600 on the form.
float Control::absLeft() const {
  return left + (container != nullptr ? container->absLeft() : 0);
}
float Control::absTop() const {
  return top + (container != nullptr ? container->absTop() : 0);
}

void Label::setCaption(std::string text) {
  caption = std::move(text);
  // The text is measured in pixels while sizes are kept in twips. Without autoSize the size stays
  // as it was set.
  if (autoSize) {
    render::TextSize size = render::measureText(form().runtime().textEngine(), font, caption);
    width = static_cast<float>(size.w * Runtime::kTwipsPerPixel);
    height = static_cast<float>(size.h * Runtime::kTwipsPerPixel);
  }
  changed();
}

// ---- ButtonControl ---------------------------------------------------------------------------

void ButtonControl::handleMouseDown(float, float) {
  hold_.down();
  changed();
}

void ButtonControl::handleMouseDrag(bool over) {
  if (hold_.moved(over)) changed();
}

void ButtonControl::handleMouseUp(bool over) {
  // The hold decides whether the release counts as a click. The redraw is marked before clicked()
  // hands over to the program's code.
  bool click = hold_.up(over);
  changed();
  if (click) clicked();
}

// ---- CommandButton ---------------------------------------------------------------------------

void CommandButton::press() {
  if (!enabled() || !visible()) return;
  if (onClick) onClick();
}

bool CommandButton::answersDialogKey(int vk) const {
  // Return belongs to the default button and Escape to the cancel button; any other key gives
  // false. A button that cannot take the focus does not answer either.
  bool mine = vk == kVkReturn ? isDefault : vk == kVkEscape && isCancel;
  return mine && canFocus();
}

void CommandButton::handleKeyUp(int vk) {
  if (vk == kVkSpace) press();
}

// ---- CheckBox --------------------------------------------------------------------------------

void CheckBox::setValue(std::int16_t v) {
  if (v < 0 || v > 2) raise(380);
  // Setting the present value is silent, but a change made from code runs onClick just as a user's
  // click does. This return also stops a handler that sets the box to the value it already has
  // from calling itself.
  if (v == value_) return;
  value_ = v;
  changed();
  if (onClick) onClick();
}

void CheckBox::handleKeyUp(int vk) {
  if (vk == kVkSpace) toggle();
}

void CheckBox::clicked() {
  if (enabled()) toggle();
}

// ---- TextBox ---------------------------------------------------------------------------------

void TextBox::setText(std::string text) {
  // Text set from code is not cut to MaxLength; only typing obeys it.
  if (text == text_) return;
  text_ = std::move(text);
  // The caret must stay within the new text: at 8, with the text cut to 5 characters, it moves to
  // 5.
  selStart_ = std::min<int>(selStart_, static_cast<int>(text_.size()));
  selLength_ = 0;
  changed();
  if (onChange) onChange();
}

void TextBox::setSelStart(int start) {
  if (start < 0) raise(380);
  selStart_ = std::min<int>(start, static_cast<int>(text_.size()));
  selLength_ = 0;
  changed();
}

void TextBox::focusedByTab() {
  // The start goes first, because setSelStart clears the selection and setSelLength measures what
  // is left after the start.
  setSelStart(0);
  setSelLength(static_cast<int>(text_.size()));
}

void TextBox::setSelLength(int length) {
  if (length < 0) raise(380);
  selLength_ = std::min<int>(length, static_cast<int>(text_.size()) - selStart_);
  changed();
}

void TextBox::replaceSelection(const std::string& with) {
  std::string next = text_;
  next.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), with);
  // The caret lands after the inserted text: replacing 2 characters at position 3 with one leaves
  // it at 4.
  int caret = selStart_ + static_cast<int>(with.size());
  bool differs = next != text_;
  text_ = std::move(next);
  selStart_ = caret;
  selLength_ = 0;
  // A redraw is needed even when the text comes out the same, since the caret and selection have
  // changed; onChange runs only for a real difference.
  changed();
  if (differs && onChange) onChange();
}

void TextBox::typeChar(std::uint8_t ch) {
  std::int16_t ascii = ch;
  if (onKeyPress) onKeyPress(ascii);
  // Tested after the handler, so a key whose code is 0 by then is dropped.
  if (ascii == 0) return;
  if (ascii == 8) {  // backspace
    // With nothing selected, backspace first selects the character before the caret; at position 0
    // there is none and nothing happens.
    if (selLength_ == 0 && selStart_ > 0) {
      --selStart_;
      selLength_ = 1;
    }
    if (selLength_ > 0) replaceSelection("");
    return;
  }
  if (ascii < 32 && ascii != 9) return;
  if (ascii == 9) return;  // tab moves the focus instead
  // The typed character replaces the selection, so a full box of 5 with 2 characters selected
  // comes to 5 - 2 + 1 = 4 and accepts it.
  int after = static_cast<int>(text_.size()) - selLength_ + 1;
  if (maxLength > 0 && after > maxLength) return;  // a full box refuses the character
  replaceSelection(std::string(1, static_cast<char>(ascii & 0xFF)));
}

void TextBox::editKey(int vk, bool shift) {
  int len = static_cast<int>(text_.size());
  int caret = selStart_ + selLength_;
  switch (vk) {
    case 37:  // left
      // Without shift, an existing selection collapses to its left end and the caret goes no
      // further; the right arrow does the same at the other end.
      selStart_ = std::max(0, (selLength_ > 0 && !shift) ? selStart_ : selStart_ - 1);
      selLength_ = 0;
      break;
    case 39:  // right
      selStart_ = std::min(len, selLength_ > 0 && !shift ? caret : selStart_ + 1);
      selLength_ = 0;
      break;
    case 36:  // home
      selStart_ = 0;
      selLength_ = 0;
      break;
    case 35:  // end
      selStart_ = len;
      selLength_ = 0;
      break;
    case 46:  // delete
      if (selLength_ == 0 && selStart_ < len) selLength_ = 1;
      if (selLength_ > 0) replaceSelection("");
      return;
    default:
      return;
  }
  changed();
}

// ---- Timer -----------------------------------------------------------------------------------

Timer::Timer(Form& f, std::string name) : Control(f, std::move(name)) {
  // A timer has nothing to show, and being invisible also keeps it from taking the focus.
  tabStop = false;
  setVisible(false);
}

Timer::~Timer() {
  form().runtime().timerGone(*this);
}

void Timer::formLoaded() {
  form().runtime().timerChanged(*this);
}

void Timer::formUnloaded() {
  form().runtime().timerGone(*this);
}

void Timer::restart() {
  // The count starts afresh from now, so changing the interval or the enabled state discards the
  // time already run.
  startedAt = form().runtime().device().ticks();
  form().runtime().timerChanged(*this);
}

void Timer::setInterval(std::uint32_t ms) {
  interval_ = ms;
  restart();
}

void Timer::setTimerEnabled(bool on) {
  // Enabling a running timer again does not restart its count; a change does.
  if (on == timerEnabled_) return;
  timerEnabled_ = on;
  restart();
}

// ---- Slider ----------------------------------------------------------------------------------

void Slider::setValue(std::int32_t v) {
  if (v < min || v > max) raise(380);
  if (v == value_) return;
  value_ = v;
  changed();
}

void Slider::userKey(int vk) {
  std::int32_t v = value_;
  switch (vk) {
    case 37:
    case 38:
      v -= smallChange;
      break;  // left, up
    case 39:
    case 40:
      v += smallChange;
      break;  // right, down
    case 33:
      v -= largeChange;
      break;  // page up
    case 34:
      v += largeChange;
      break;  // page down
    case 36:
      v = min;
      break;
    case 35:
      v = max;
      break;
    default:
      return;
  }
  // A step past either end stops at the end: 9 plus a large change of 5 with max 10 gives 10,
  // where setValue would raise error 380.
  value_ = std::clamp(v, min, max);
  changed();
}

void Slider::handleMouseUp(bool over) {
  (void)over;
  if (enabled() && onClick) onClick();
}

void Slider::userClickAt(float xTwips) {
  // A click on the track moves the thumb a large step towards the pointer.
  float span = width - 2 * 12 * 15.0f;
  // The thumb's centre in twips, with a margin of 180 at each end. For width 3360 and range 0 to
  // 10, span is 3000 and value 5 puts it at 1680. A click below 1605 steps down, one above 1755
  // steps up, and one in between leaves the value alone. Equal min and max would divide by zero,
  // hence the test.
  float thumb =
      12 * 15.0f +
      (max > min ? span * static_cast<float>(value_ - min) / static_cast<float>(max - min) : 0);
  float local = xTwips - absLeft();
  if (local < thumb - 5 * 15)
    value_ = std::max(min, value_ - largeChange);
  else if (local > thumb + 5 * 15)
    value_ = std::min(max, value_ + largeChange);
  changed();
}

// ---- Form ------------------------------------------------------------------------------------

Form::Form(Runtime& rt, std::string name) : rt_(rt), name_(std::move(name)) {}

Form::~Form() = default;

void Form::removeControl(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

int Form::frameX() const {
  switch (borderStyle) {
    case 0:
      return 0;
    case 2:
    case 5:
      return 4;
    default:
      return 3;
  }
}

int Form::captionY() const {
  if (borderStyle == 0) return 0;
  // Without a caption and a control box a window has no title bar.
  if (caption_.empty() && !controlBox) return frameX();
  // Includes the top frame edge. Border style 1 gives 3 + 18 = 21 pixels above the client area and
  // 3 below, so scaleHeight is 24 pixels less than the height.
  return frameX() + (borderStyle == 4 || borderStyle == 5 ? 15 : 18);
}

float Form::scaleWidth() const {
  return width_ - 2.0f * static_cast<float>(frameX() * Runtime::kTwipsPerPixel);
}

float Form::scaleHeight() const {
  return height_ - static_cast<float>((captionY() + frameX()) * Runtime::kTwipsPerPixel);
}

void Form::setCaption(std::string text) {
  // Taken before the caption changes, because gaining or losing the title bar alters captionY. The
  // window then grows or shrinks around an unchanged client area.
  float w = scaleWidth(), h = scaleHeight();
  caption_ = std::move(text);
  setClientSize(w, h);
}

void Form::setClientSize(float w, float h) {
  width_ = w + 2.0f * static_cast<float>(frameX() * Runtime::kTwipsPerPixel);
  height_ = h + static_cast<float>((captionY() + frameX()) * Runtime::kTwipsPerPixel);
  geometryChanged();
}

void Form::setLeft(float v) {
  left_ = v;
  geometryChanged();
}
void Form::setTop(float v) {
  top_ = v;
  geometryChanged();
}
void Form::setWidth(float v) {
  width_ = v;
  geometryChanged();
}
void Form::setHeight(float v) {
  height_ = v;
  geometryChanged();
}

void Form::geometryChanged() {
  dirty_ = true;
  // Before loading, only the numbers are kept.
  if (loaded_) rt_.syncWindow(*this);
}

Control* Form::find(const std::string& controlName) const {
  for (Control* c : controls_) {
    if (c->name() == controlName) return c;
  }
  return nullptr;
}

Control& Form::control(const std::string& controlName) const {
  Control* c = find(controlName);
  // find answers null for an unknown name; this raises error 438, so callers get a valid reference
  // or an error.
  if (c == nullptr) raise(438);
  return *c;
}

void Form::Show(int style) {
  rt_.show(*this, style);
}
void Form::Hide() {
  rt_.hide(*this);
}
void Form::Refresh() {
  dirty_ = true;
  rt_.repaint();
}

}  // namespace rt
