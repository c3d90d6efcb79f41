#include "runtime/runtime.h"

#include <algorithm>
#include <limits>

#include "runtime/files.h"
#include "runtime/random.h"
#include "runtime/render/form_layout.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "runtime/store.h"

namespace rt {

struct Runtime::MessageBoxWindow {
  std::string text;
  std::string title;
  std::int32_t flags = 0;
  render::MessageBoxLayout layout;
  device::Rect rect;
  device::WindowId window = 0;
  // Modal windows shown when it opened: one shown since is above it and takes the input.
  std::size_t modalDepth = 0;
  // The pointer holding its OK button or its close box down.
  PointerHold ok, close;
  bool painted = false;  // drawn as the buttons are now
  bool done = false;
};

struct Runtime::WindowMove {
  Form* form = nullptr;
  MessageBoxWindow* box = nullptr;
  device::Point grab;    // where the button went down, on the screen
  device::Point origin;  // the window's top-left then
};

namespace {
constexpr std::uint32_t kForever = 0xFFFFFFFFu;
constexpr int kVkReturn = 13, kVkEscape = 27, kVkSpace = 32, kVkTab = 9, kVkShift = 16;
constexpr int kLeftButton = 1;
using render::twipsToPixels;

device::WindowDesc boxDesc(const Runtime::MessageBoxWindow& b) {
  device::WindowDesc d;
  d.name = "msgbox";
  d.title = b.title;
  d.rect = b.rect;
  d.kind = device::WindowKind::MessageBox;
  d.visible = true;
  return d;
}
}  // namespace

Runtime::Runtime(device::Device& dev, std::string commandLine, std::string storeFolder)
    : dev_(dev),
      command_(std::move(commandLine)),
      store_(std::make_unique<SettingsStore>(std::move(storeFolder))),
      random_(std::make_unique<Random>()),
      text_(std::make_unique<render::TextEngine>()) {
  app_.legalCopyright = "Copyright (c) 1996 Nightjar Softworks. Freely distributable.";
  dev_.setHost(this);
}

Runtime::~Runtime() {
  dev_.setHost(nullptr);
  // Forms go first: their timers report to this object as they die.
  forms_.clear();
  dead_.clear();
}

float Runtime::screenWidth() const {
  return static_cast<float>(dev_.screenSize().w * kTwipsPerPixel);
}
float Runtime::screenHeight() const {
  return static_cast<float>(dev_.screenSize().h * kTwipsPerPixel);
}

// ---- settings, random, shell, end ------------------------------------------------------------

std::string Runtime::GetSetting(const std::string& app, const std::string& section,
                                const std::string& key) {
  return store_->get(app, section, key);
}

void Runtime::SaveSetting(const std::string& app, const std::string& section,
                          const std::string& key, const std::string& value) {
  store_->save(app, section, key, value);
  trace().event("setting.save",
                {{"app", app}, {"section", section}, {"key", key}, {"value", value}});
}

void Runtime::Randomize() {
  random_->randomize(static_cast<double>(dev_.ticks() % 86400000u) / 1000.0);
}
float Runtime::Rnd() {
  return random_->next();
}

double Runtime::Shell(const std::string& commandLine, int windowStyle) {
  (void)windowStyle;  // every program we start gets a normal, focused window
  // Split the way Windows splits a command line: blanks separate, double quotes group.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  if (words.empty()) raise(kErrFileNotFound);
  std::string program = words.front();
  std::vector<std::string> args(words.begin() + 1, words.end());
  std::string lower = program;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (lower == "write.exe" || lower == "write") {
    // The word processor of the time is the desktop's document opener today.
    program = "xdg-open";
    for (auto& a : args) a = resolvePath(a);
  }
  if (!dev_.startProgram(program, args)) raise(kErrFileNotFound);
  return 1;
}

void Runtime::End() {
  throw EndProgram{0};
}

void Runtime::reportUnhandled(const Error& e) {
  std::string text = "Run-time error '" + std::to_string(e.number()) + "':\r\r" + e.description();
  MsgBox(text, vbCritical, "");
}

// ---- forms -----------------------------------------------------------------------------------

void Runtime::adopt(std::unique_ptr<Form> form) {
  forms_.push_back(std::move(form));
}

Form* Runtime::findForm(const std::string& name) const {
  for (const auto& f : forms_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

void Runtime::registerForm(const std::string& name, std::function<std::unique_ptr<Form>()> make) {
  formMakers_[name] = std::move(make);
}

Form& Runtime::form(const std::string& name) {
  if (Form* loaded = findForm(name)) return *loaded;
  auto maker = formMakers_.find(name);
  if (maker == formMakers_.end()) raise(424);
  std::unique_ptr<Form> made = maker->second();
  Form& f = *made;
  adopt(std::move(made));
  load(f);
  return f;
}

device::Rect Runtime::formScreenRect(const Form& f) const {
  if (f.windowState == 2) {
    // Maximised: a window without a border covers the whole screen.
    device::Size s = dev_.screenSize();
    return {0, 0, s.w, s.h};
  }
  return {twipsToPixels(f.left()), twipsToPixels(f.top()), twipsToPixels(f.width()),
          twipsToPixels(f.height())};
}

Form* Runtime::formByHwnd(std::int32_t hWnd) const {
  for (const auto& f : forms_)
    if (f->hwnd_ == hWnd) return f.get();
  return nullptr;
}

std::optional<device::Rect> Runtime::clientScreenRect(std::int32_t hWnd) const {
  Form* f = formByHwnd(hWnd);
  if (f == nullptr || !f->visible_) return std::nullopt;
  device::Rect r = formScreenRect(*f);
  int fx = f->frameX(), cy = f->captionY();
  return device::Rect{r.x + fx, r.y + cy, std::max(0, r.w - 2 * fx), std::max(0, r.h - cy - fx)};
}

device::Presented Runtime::presentClient(Form& f, const std::uint32_t* pixels, int pitch,
                                         const device::Rect& area,
                                         std::span<const device::Rect> parts,
                                         device::Point client) {
  if (f.deviceWindow_ == 0) return device::Presented::Not;
  // From the screen to the window's own pixels, frame and caption included.
  const int dx = f.frameX() - client.x, dy = f.captionY() - client.y;
  std::vector<device::Rect> inWindow(parts.begin(), parts.end());
  for (device::Rect& p : inWindow) {
    p.x += dx;
    p.y += dy;
  }
  return dev_.presentRegion(f.deviceWindow_, pixels, area.w, area.h, pitch, area.x + dx,
                            area.y + dy, inWindow);
}

device::Rect Runtime::controlScreenRect(const Control& c) const {
  device::Rect fr = formScreenRect(c.form());
  int x = fr.x + c.form().frameX() + twipsToPixels(c.absLeft());
  int y = fr.y + c.form().captionY() + twipsToPixels(c.absTop());
  return {x, y, std::max(1, twipsToPixels(c.width)), std::max(1, twipsToPixels(c.height))};
}

device::WindowDesc Runtime::describe(const Form& f) const {
  device::WindowDesc d;
  d.name = f.name();
  d.title = f.caption();
  d.rect = formScreenRect(f);
  d.kind = f.drawsItself() ? device::WindowKind::Fullscreen : device::WindowKind::Form;
  d.visible = f.visible_;
  return d;
}

void Runtime::syncWindow(Form& f) {
  if (f.deviceWindow_ == 0) return;
  dev_.updateWindow(f.deviceWindow_, describe(f));
  f.dirty_ = true;
}

void Runtime::markDirty(Form& form) {
  form.dirty_ = true;
}

void Runtime::load(Form& f) {
  if (f.loaded_) return;
  f.loaded_ = true;
  f.hwnd_ = nextHwnd_;
  nextHwnd_ += 4;
  device::WindowDesc d = describe(f);
  d.visible = false;
  f.deviceWindow_ = dev_.createWindow(d);
  for (Control* c : f.controls_) c->formLoaded();
  trace().event("form.load", {{"name", f.name()}});
  f.Form_Load();
}

void Runtime::activate(Form& f) {
  if (f.deviceWindow_ != 0) dev_.raiseWindow(f.deviceWindow_);
  Control* before = f.active_;
  f.Form_Activate();
  // A handler that moved the focus has run the GotFocus of its choice already.
  if (!f.loaded_ || f.active_ != before) return;
  if (f.active_ != nullptr && f.active_->canFocus()) {
    if (f.active_->onGotFocus) f.active_->onGotFocus();
  } else {
    focusFirst(f);
  }
}

void Runtime::show(Form& f, int style) {
  if (!f.loaded_) load(f);
  bool wasVisible = f.visible_;
  f.visible_ = true;
  syncWindow(f);
  trace().event("form.show", {{"name", f.name()}, {"modal", style == vbModal ? "1" : "0"}});
  if (!wasVisible || style == vbModal) activate(f);
  if (style != vbModal) return;

  modal_.push_back(&f);
  struct Pop {
    Runtime& rt;
    Form* f;
    ~Pop() {
      auto it = std::find(rt.modal_.begin(), rt.modal_.end(), f);
      if (it != rt.modal_.end()) rt.modal_.erase(it);
    }
  } pop{*this, &f};
  // The modal loop runs until the form is unloaded or hidden.
  Form* self = &f;
  auto alive = [this, self] {
    for (auto& p : forms_)
      if (p.get() == self) return self->visible_;
    return false;
  };
  while (alive()) waitAndDispatch();
  // Give the input back to the window below.
  if (Form* below = inputForm()) activate(*below);
}

void Runtime::hide(Form& f) {
  if (!f.loaded_) load(f);
  if (!f.visible_) return;
  f.visible_ = false;
  syncWindow(f);
}

void Runtime::destroyWindow(Form& f) {
  if (f.deviceWindow_ != 0) dev_.destroyWindow(f.deviceWindow_);
  f.deviceWindow_ = 0;
}

bool Runtime::unload(Form& f, std::int16_t mode) {
  if (!f.loaded_) return true;
  std::int16_t cancel = 0;
  f.Form_QueryUnload(cancel, mode);
  if (cancel != 0) return false;
  f.Form_Unload(cancel);
  if (cancel != 0) return false;
  if (!f.loaded_) return true;  // a handler unloaded it already
  f.loaded_ = false;
  f.visible_ = false;
  destroyWindow(f);
  for (Control* c : f.controls_) c->formUnloaded();
  if (capture_ == &f) {
    capture_ = nullptr;
    captureControl_ = nullptr;
  }
  if (move_ != nullptr && move_->form == &f) move_.reset();
  if (keyTarget_ == &f) {
    keyTarget_ = nullptr;
    keyTargetGone_ = true;
  }
  trace().event("form.unload", {{"name", f.name()}});
  // The form's own code may still be running (Unload Me); free it later.
  auto it = std::find_if(forms_.begin(), forms_.end(), [&](auto& p) { return p.get() == &f; });
  if (it != forms_.end()) {
    dead_.push_back(std::move(*it));
    forms_.erase(it);
  }
  return true;
}

void Runtime::collect() {
  dead_.clear();
}

// ---- focus -----------------------------------------------------------------------------------

void Runtime::setFocus(Form& f, Control* c) {
  Control* old = f.active_;
  if (old == c) return;
  f.active_ = c;
  f.dirty_ = true;
  if (old != nullptr && old->onLostFocus) old->onLostFocus();
  if (c != nullptr && c->onGotFocus) c->onGotFocus();
}

namespace {
std::vector<Control*> tabOrder(const Form& f) {
  std::vector<Control*> order;
  for (Control* c : f.controls()) {
    if (c->tabIndex >= 0 && c->tabStop && c->canFocus()) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](Control* a, Control* b) { return a->tabIndex < b->tabIndex; });
  return order;
}
}  // namespace

void Runtime::focusFirst(Form& f) {
  auto order = tabOrder(f);
  if (order.empty()) {
    f.active_ = nullptr;
    f.Form_GotFocus();
    return;
  }
  f.active_ = nullptr;
  setFocus(f, order.front());
}

void Runtime::moveFocus(Form& f, bool backwards) {
  auto order = tabOrder(f);
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), f.active_);
  std::size_t i = 0;
  if (it == order.end()) {
    i = backwards ? order.size() - 1 : 0;
  } else {
    std::size_t pos = static_cast<std::size_t>(it - order.begin());
    i = backwards ? (pos + order.size() - 1) % order.size() : (pos + 1) % order.size();
  }
  setFocus(f, order[i]);
  order[i]->focusedByTab();
}

// ---- timers ----------------------------------------------------------------------------------

void Runtime::timerChanged(Timer& t) {
  if (std::find(timers_.begin(), timers_.end(), &t) == timers_.end()) timers_.push_back(&t);
}

void Runtime::timerGone(Timer& t) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
}

std::uint32_t Runtime::msUntilNextTimer() {
  std::uint32_t now = dev_.ticks();
  std::uint32_t best = kForever;
  for (Timer* t : timers_) {
    if (!t->armed() || !t->form().loaded_) continue;
    std::uint32_t elapsed = now - t->startedAt;
    std::uint32_t left = elapsed >= t->interval() ? 0 : t->interval() - elapsed;
    best = std::min(best, left);
  }
  return best;
}

void Runtime::fireDueTimers() {
  std::uint32_t now = dev_.ticks();
  // Copy: a timer's handler may unload its form and so remove timers.
  std::vector<Timer*> due;
  for (Timer* t : timers_) {
    if (t->armed() && t->form().loaded_ && now - t->startedAt >= t->interval()) due.push_back(t);
  }
  for (Timer* t : due) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (!t->armed()) continue;
    t->startedAt = now;
    if (t->onTimer) asProgramCode(t->onTimer);
  }
}

// ---- events ----------------------------------------------------------------------------------

void Runtime::DoEvents() {
  repaint();
  fireDueTimers();
  while (auto e = dev_.pollEvent()) {
    dispatch(*e);
    fireDueTimers();
  }
  repaint();
}

void Runtime::waitAndDispatch() {
  repaint();
  fireDueTimers();
  std::uint32_t timeout = msUntilNextTimer();
  if (auto e = dev_.waitEvent(timeout)) dispatch(*e);
  fireDueTimers();
}

Form* Runtime::inputForm() {
  if (!modal_.empty()) return modal_.back();
  // The topmost visible form: the one shown or activated last.
  Form* best = nullptr;
  for (auto& f : forms_) {
    if (f->visible_) best = f.get();
  }
  return best;
}

Form* Runtime::formAt(int x, int y) {
  if (!modal_.empty()) {
    Form* m = modal_.back();
    return formScreenRect(*m).contains(x, y) ? m : nullptr;
  }
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    Form& f = **it;
    if (!f.visible_) continue;
    device::Rect r = formScreenRect(f);
    if (f.drawsItself() || r.contains(x, y)) return &f;
  }
  return nullptr;
}

Control* Runtime::controlAt(Form& f, float xTwips, float yTwips) {
  for (auto it = f.controls_.rbegin(); it != f.controls_.rend(); ++it) {
    Control* c = *it;
    if (!c->takesPointer()) continue;
    bool shown = true;
    for (Control* p = c; p != nullptr; p = p->container) shown = shown && p->visible();
    if (!shown) continue;
    float l = c->absLeft(), t = c->absTop();
    if (xTwips >= l && yTwips >= t && xTwips < l + c->width && yTwips < t + c->height) return c;
  }
  return nullptr;
}

void Runtime::dispatch(const device::Event& e) {
  asProgramCode([&] { route(e); });
}

void Runtime::route(const device::Event& e) {
  switch (e.kind) {
    case device::EventKind::Close: {
      for (auto& b : boxes_) {
        if (b->window == e.window) {
          b->done = true;
          return;
        }
      }
      for (auto& f : forms_) {
        if (f->deviceWindow_ == e.window) {
          unload(*f, vbAppTaskManager);
          return;
        }
      }
      return;
    }
    case device::EventKind::Moved:
      placedByDesktop(e);
      return;
    case device::EventKind::KeyDown:
    case device::EventKind::KeyUp:
    case device::EventKind::Char:
      dispatchKey(e);
      return;
    default:
      dispatchMouse(e);
  }
}

Runtime::MessageBoxWindow* Runtime::inputBox() const {
  if (boxes_.empty()) return nullptr;
  MessageBoxWindow* b = boxes_.back().get();
  return b->modalDepth >= modal_.size() ? b : nullptr;
}

void Runtime::boxKey(MessageBoxWindow& b, int vk) {
  if (vk == kVkReturn || vk == kVkEscape || vk == kVkSpace) b.done = true;
}

void Runtime::placedByDesktop(const device::Event& e) {
  for (auto& b : boxes_) {
    if (b->window == e.window) {
      b->rect.x = e.x;
      b->rect.y = e.y;
      return;
    }
  }
  for (auto& f : forms_) {
    if (f->deviceWindow_ != e.window) continue;
    // The window stays where the desktop has it: the device's window is there already.
    if (f->windowState != 2 && !f->drawsItself()) {
      f->left_ = static_cast<float>(e.x * kTwipsPerPixel);
      f->top_ = static_cast<float>(e.y * kTwipsPerPixel);
    }
    return;
  }
}

bool Runtime::boxHeld(const MessageBoxWindow& b) {
  return b.ok.held() || b.close.held();
}

void Runtime::boxMouse(MessageBoxWindow& b, const device::Event& e, device::Point at) {
  const device::Rect &ok = b.layout.ok, &close = b.layout.close;
  bool okWas = b.ok.pressed(), closeWas = b.close.pressed();
  // Only the left button pushes a button.
  if (e.kind == device::EventKind::MouseDown && e.button == kLeftButton && !boxHeld(b)) {
    if (ok.contains(at.x, at.y)) b.ok.down();
    if (close.contains(at.x, at.y)) b.close.down();
    if (!boxHeld(b) && b.layout.titleBar.contains(at.x, at.y)) {
      beginMove(nullptr, &b, {e.x, e.y});
      return;
    }
  }
  if (e.kind == device::EventKind::MouseUp) {
    // OK and the close box both close the box.
    bool okClicked = b.ok.up(ok.contains(at.x, at.y));
    bool closeClicked = b.close.up(close.contains(at.x, at.y));
    if (okClicked || closeClicked) b.done = true;
  } else {
    b.ok.moved(ok.contains(at.x, at.y));
    b.close.moved(close.contains(at.x, at.y));
  }
  if (b.ok.pressed() != okWas || b.close.pressed() != closeWas) b.painted = false;
}

void Runtime::dispatchKey(const device::Event& e) {
  if (e.kind == device::EventKind::KeyDown && e.vk == kVkShift) shiftState_ |= 1;
  if (e.kind == device::EventKind::KeyUp && e.vk == kVkShift) shiftState_ &= ~1;
  if (MessageBoxWindow* b = inputBox()) {
    if (e.kind == device::EventKind::KeyDown) boxKey(*b, e.vk);
    return;
  }
  Form* f = keyForm(e.kind);
  if (f == nullptr) return;
  Control* c = f->active_;
  if (e.kind == device::EventKind::KeyDown)
    keyDown(*f, c, static_cast<std::int16_t>(e.vk));
  else if (e.kind == device::EventKind::Char)
    charTyped(*f, c, e.ch);
  else
    keyUp(*f, c, static_cast<std::int16_t>(e.vk));
}

Form* Runtime::keyForm(device::EventKind kind) {
  Form* f = inputForm();
  if (kind == device::EventKind::KeyDown) {
    keyTarget_ = f;
    keyTargetGone_ = false;
  } else if (kind == device::EventKind::Char) {
    // The character of a key whose window has gone since is dropped with it.
    if (keyTargetGone_) return nullptr;
    if (keyTarget_ != nullptr) f = keyTarget_;
  }
  return f;
}

namespace {
// KeyPreview shows the form a key before its focused control; a form without one hears the key
// itself. True when the control is still to have the key.
template <class Hear>
bool formHearsFirst(const Form& f, const Control* c, std::int16_t& key, Hear hear) {
  if (f.keyPreview) {
    hear(key);
    if (key == 0) return false;
  }
  if (c == nullptr) {
    if (!f.keyPreview) hear(key);
    return false;
  }
  return true;
}

bool isArrow(int vk) {
  return vk >= 37 && vk <= 40;
}
}  // namespace

void Runtime::keyDown(Form& f, Control* c, std::int16_t key) {
  std::int16_t shift = static_cast<std::int16_t>(shiftState_);
  // Enter and Esc belong to the Default and Cancel buttons before any control sees them.
  if (key == kVkReturn || key == kVkEscape) {
    if (Control* target = dialogKeyTarget(f, c, key)) {
      pressByDialogKey(f, c, *target, key, shift);
      return;
    }
  }
  auto hear = [&](std::int16_t& k) { f.Form_KeyDown(k, shift); };
  if (!formHearsFirst(f, c, key, hear)) return;
  if (c->onKeyDown) c->onKeyDown(key, shift);
  if (key == 0 || f.active_ != c || !f.loaded_) return;
  if (key == kVkTab) {
    moveFocus(f, shiftDown());
  } else if (!c->handleKeyDown(key, shiftDown()) && isArrow(key)) {
    moveFocus(f, key == 37 || key == 38);
  }
}

Control* Runtime::dialogKeyTarget(Form& f, Control* focused, int vk) {
  if (vk == kVkReturn && focused != nullptr && focused->takesEnter()) return focused;
  Control* target = nullptr;
  for (Control* x : f.controls_)
    if (x->answersDialogKey(vk)) target = x;
  return target;
}

void Runtime::pressByDialogKey(Form& f, Control* focused, Control& target, std::int16_t key,
                               std::int16_t shift) {
  if (f.keyPreview) f.Form_KeyDown(key, shift);
  if (key == 0) return;
  // The focused control hears the key go down before the key presses it.
  if (&target == focused && focused->onKeyDown) {
    focused->onKeyDown(key, shift);
    if (key == 0 || f.active_ != focused || !f.loaded_) return;
  }
  target.dialogKeyPressed();
}

void Runtime::charTyped(Form& f, Control* c, std::int16_t ascii) {
  if (ascii == kVkReturn || ascii == kVkEscape || ascii == kVkTab) {
    // Handled as keys; a text box of one line takes none of them.
    if (f.keyPreview) f.Form_KeyPress(ascii);
    return;
  }
  auto hear = [&](std::int16_t& k) { f.Form_KeyPress(k); };
  if (!formHearsFirst(f, c, ascii, hear)) return;
  c->handleChar(ascii);
}

void Runtime::keyUp(Form& f, Control* c, std::int16_t key) {
  std::int16_t shift = static_cast<std::int16_t>(shiftState_);
  auto hear = [&](std::int16_t& k) { f.Form_KeyUp(k, shift); };
  if (!formHearsFirst(f, c, key, hear)) return;
  if (c->onKeyUp) c->onKeyUp(key, shift);
  if (f.active_ == c && f.loaded_) c->handleKeyUp(key);
}

struct Runtime::PointerEvent {
  std::int16_t button = 0;
  std::int16_t shift = 0;
  device::Point onScreen;
  int outerX = 0, outerY = 0;  // from the window's outer top-left, in pixels
  float x = 0, y = 0;          // in the client area, in twips
  bool inClient = false;
};

void Runtime::dispatchMouse(const device::Event& e) {
  const auto button = static_cast<std::int16_t>(e.button);
  if (e.kind == device::EventKind::MouseDown)
    heldButtons_ = static_cast<std::int16_t>(heldButtons_ | button);
  if (e.kind == device::EventKind::MouseUp)
    heldButtons_ = static_cast<std::int16_t>(heldButtons_ & ~button);
  if (continueMove(e)) return;
  if (MessageBoxWindow* b = inputBox()) {
    // What a button went down on keeps the pointer until it comes up.
    const bool onBox = e.window != 0 ? e.window == b->window : b->rect.contains(e.x, e.y);
    if (boxHeld(*b) || onBox) {
      boxMouse(*b, e, pointIn(b->window, b->rect, e));
      return;
    }
    // A box opened while no modal window was shown disables no window: the pointer outside it
    // still reaches the windows below.
    if (b->modalDepth > 0) return;
  }
  Form* f = capture_ != nullptr ? capture_ : formFor(e);
  if (f == nullptr) return;
  PointerEvent p = pointerOn(*f, e);
  if (e.kind == device::EventKind::MouseDown)
    mouseDown(*f, p);
  else if (e.kind == device::EventKind::MouseUp)
    mouseUp(*f, p);
  else
    mouseMove(*f, p);
}

Form* Runtime::formFor(const device::Event& e) {
  if (e.window == 0) return formAt(e.x, e.y);
  // The window it came to, wherever the desktop has it; while a window is modal, no other
  // takes input.
  for (auto& f : forms_) {
    if (f->deviceWindow_ != e.window) continue;
    if (!f->visible_ || (!modal_.empty() && f.get() != modal_.back())) return nullptr;
    return f.get();
  }
  return nullptr;
}

device::Point Runtime::pointIn(device::WindowId window, const device::Rect& rect,
                               const device::Event& e) {
  if (e.window != 0 && e.window == window) return e.local;
  return {e.x - rect.x, e.y - rect.y};
}

Runtime::PointerEvent Runtime::pointerOn(const Form& f, const device::Event& e) const {
  PointerEvent p;
  p.button = static_cast<std::int16_t>(e.button);
  p.shift = static_cast<std::int16_t>(shiftState_);
  p.onScreen = {e.x, e.y};
  const device::Point at = pointIn(f.deviceWindow_, formScreenRect(f), e);
  p.outerX = at.x;
  p.outerY = at.y;
  int cx = p.outerX - f.frameX();
  int cy = p.outerY - f.captionY();
  p.x = static_cast<float>(cx * kTwipsPerPixel);
  p.y = static_cast<float>(cy * kTwipsPerPixel);
  p.inClient = cx >= 0 && cy >= 0;
  return p;
}

bool Runtime::onCloseBox(const Form& f, const PointerEvent& p) const {
  return render::closeBoxRect(f).contains(p.outerX, p.outerY);
}

bool Runtime::onControl(Form& f, const PointerEvent& p, const Control& c) {
  return controlAt(f, p.x, p.y) == &c;
}

bool Runtime::onTitleBar(const Form& f, const PointerEvent& p) const {
  // A maximised window, or one that is the screen, stays where it is.
  if (f.windowState == 2 || f.drawsItself()) return false;
  return render::titleBarRect(f).contains(p.outerX, p.outerY);
}

void Runtime::mouseDown(Form& f, const PointerEvent& p) {
  if (modal_.empty() && inputForm() != &f) bringToTop(f);
  if (p.button == kLeftButton && !onCloseBox(f, p) && onTitleBar(f, p)) {
    if (f.loaded_ && f.visible_) beginMove(&f, nullptr, p.onScreen);
    return;
  }
  capture_ = &f;
  // Only the left button pushes a close box or a control.
  leftCapture_ = p.button == kLeftButton;
  if (onCloseBox(f, p)) {
    if (leftCapture_) {
      f.closeBox_.down();
      f.dirty_ = true;
    }
    return;
  }
  Control* c = p.inClient ? controlAt(f, p.x, p.y) : nullptr;
  captureControl_ = c;
  if (c == nullptr) {
    if (p.inClient) f.Form_MouseDown(p.button, p.shift, p.x, p.y);
    return;
  }
  if (!c->enabled()) return;
  if (c->canFocus() && f.active_ != c) setFocus(f, c);
  if (!f.loaded_ || !leftCapture_) return;
  c->handleMouseDown(p.x, p.y);
}

void Runtime::bringToTop(Form& f) {
  // A click on a window below brings it to the top.
  auto it = std::find_if(forms_.begin(), forms_.end(), [&](auto& q) { return q.get() == &f; });
  std::rotate(it, it + 1, forms_.end());
  activate(f);
}

void Runtime::mouseUp(Form& f, const PointerEvent& p) {
  Control* c = captureControl_;
  capture_ = nullptr;
  captureControl_ = nullptr;
  if (f.closeBox_.held()) {
    f.dirty_ = true;
    if (f.closeBox_.up(onCloseBox(f, p))) unload(f, vbFormControlMenu);
    return;
  }
  if (c == nullptr) {
    if (p.inClient) f.Form_MouseUp(p.button, p.shift, p.x, p.y);
    return;
  }
  if (leftCapture_) c->handleMouseUp(onControl(f, p, *c));
}

void Runtime::mouseMove(Form& f, const PointerEvent& p) {
  // What the button went down on keeps the pointer until it comes up.
  if (f.closeBox_.held()) {
    if (f.closeBox_.moved(onCloseBox(f, p))) f.dirty_ = true;
    return;
  }
  if (captureControl_ != nullptr) {
    if (leftCapture_) captureControl_->handleMouseDrag(onControl(f, p, *captureControl_));
    return;
  }
  // The form hears it where no control is.
  if (p.inClient && controlAt(f, p.x, p.y) == nullptr)
    f.Form_MouseMove(heldButtons_, p.shift, p.x, p.y);
}

void Runtime::beginMove(Form* f, MessageBoxWindow* b, device::Point at) {
  move_ = std::make_unique<WindowMove>();
  move_->form = f;
  move_->box = b;
  move_->grab = at;
  device::Rect r = f != nullptr ? formScreenRect(*f) : b->rect;
  move_->origin = {r.x, r.y};
}

bool Runtime::continueMove(const device::Event& e) {
  if (move_ == nullptr) return false;
  if (e.kind == device::EventKind::MouseDown) {
    // The button came up where nobody saw it: this press starts afresh.
    move_.reset();
    return false;
  }
  if (move_->form != nullptr && !move_->form->visible_) {
    move_.reset();
    return true;
  }
  if (e.kind == device::EventKind::MouseUp && e.button != kLeftButton) return true;
  // The window goes as far as the pointer went on the screen (not in the window, which moves
  // with it), and the pointer cannot take it out of reach.
  device::Size screen = dev_.screenSize();
  auto along = [](int at, int grab, int origin, int size) {
    int last = std::max(0, size - 1);
    return origin + std::clamp(at, 0, last) - std::clamp(grab, 0, last);
  };
  const device::Point at{e.x, e.y};
  int x = along(at.x, move_->grab.x, move_->origin.x, screen.w);
  int y = along(at.y, move_->grab.y, move_->origin.y, screen.h);
  if (Form* f = move_->form) {
    device::Rect r = formScreenRect(*f);
    if (r.x != x || r.y != y) {
      // Its pixels stay as they are: only the window's place changes.
      f->left_ = static_cast<float>(x * kTwipsPerPixel);
      f->top_ = static_cast<float>(y * kTwipsPerPixel);
      if (f->deviceWindow_ != 0) dev_.updateWindow(f->deviceWindow_, describe(*f));
    }
  } else if (MessageBoxWindow* b = move_->box; b->rect.x != x || b->rect.y != y) {
    b->rect.x = x;
    b->rect.y = y;
    dev_.updateWindow(b->window, boxDesc(*b));
  }
  if (e.kind == device::EventKind::MouseUp) move_.reset();
  return true;
}

// ---- message boxes ---------------------------------------------------------------------------

std::int32_t Runtime::MsgBox(const std::string& text, std::int32_t flags,
                             const std::string& title) {
  MessageBoxWindow* mine = openBox(text, flags, title.empty() ? app_.title : title);
  struct Close {
    Runtime& rt;
    MessageBoxWindow* box;
    ~Close() {
      if (rt.move_ != nullptr && rt.move_->box == box) rt.move_.reset();
      rt.dev_.destroyWindow(box->window);
      rt.trace().event("msgbox.close", {{"title", box->title}});
      auto it =
          std::find_if(rt.boxes_.begin(), rt.boxes_.end(), [&](auto& p) { return p.get() == box; });
      if (it != rt.boxes_.end()) rt.boxes_.erase(it);
    }
  };
  {
    Close close{*this, mine};
    while (!mine->done) waitAndDispatch();
  }
  // The focus comes back to the control that had it, and its GotFocus runs again.
  if (boxes_.empty()) {
    Form* f = inputForm();
    Control* c = f != nullptr ? f->active_ : nullptr;
    if (c != nullptr && c->canFocus() && c->onGotFocus) c->onGotFocus();
  }
  return vbOK;
}

Runtime::MessageBoxWindow* Runtime::openBox(const std::string& text, std::int32_t flags,
                                            const std::string& title) {
  auto box = std::make_unique<MessageBoxWindow>();
  box->text = text;
  box->flags = flags;
  box->title = title;
  box->layout = render::layoutMessageBox(*text_, box->text, flags, box->title);
  device::Size screen = dev_.screenSize();
  box->rect = {(screen.w - box->layout.w) / 2, (screen.h - box->layout.h) / 2, box->layout.w,
               box->layout.h};
  box->window = dev_.createWindow(boxDesc(*box));
  box->modalDepth = modal_.size();
  trace().event("msgbox",
                {{"title", box->title}, {"flags", std::to_string(flags)}, {"text", text}});
  boxes_.push_back(std::move(box));
  return boxes_.back().get();
}

// ---- device::Host ----------------------------------------------------------------------------

std::optional<device::Point> Runtime::locate(std::string_view form, std::string_view control) {
  if (form == "msgbox") {
    if (boxes_.empty() || control != "OK") return std::nullopt;
    const MessageBoxWindow& b = *boxes_.back();
    return device::Point{b.rect.x + b.layout.ok.x + b.layout.ok.w / 2,
                         b.rect.y + b.layout.ok.y + b.layout.ok.h / 2};
  }
  Form* f = findForm(std::string(form));
  if (f == nullptr) return std::nullopt;
  if (control.empty()) {
    device::Rect r = formScreenRect(*f);
    return device::Point{r.x + r.w / 2, r.y + r.h / 2};
  }
  Control* c = f->find(std::string(control));
  if (c == nullptr) return std::nullopt;
  device::Rect r = controlScreenRect(*c);
  return device::Point{r.x + r.w / 2, r.y + r.h / 2};
}

void Runtime::repaint() {
  for (auto& fp : forms_) {
    Form& f = *fp;
    if (!f.visible_ || !f.dirty_ || f.drawsItself() || f.deviceWindow_ == 0) continue;
    render::Canvas canvas;
    device::Rect r = formScreenRect(f);
    canvas.resize(std::max(1, r.w), std::max(1, r.h));
    render::drawForm(f, canvas);
    dev_.presentWindow(f.deviceWindow_, canvas.px.data(), canvas.w, canvas.h, canvas.w);
    f.dirty_ = false;
  }
  for (auto& b : boxes_) {
    if (b->painted) continue;
    render::Canvas canvas;
    canvas.resize(b->rect.w, b->rect.h);
    render::drawMessageBox(*text_, b->text, b->flags, b->title, b->layout, b->ok.pressed(), canvas,
                           b->close.pressed());
    dev_.presentWindow(b->window, canvas.px.data(), canvas.w, canvas.h, canvas.w);
    b->painted = true;
  }
}

}  // namespace rt
