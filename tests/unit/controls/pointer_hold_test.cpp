// A button or check box that the left button went down on keeps the pointer until the button
// comes up: it looks pressed only while the pointer is on it, and only a release on it clicks.
// The other buttons push nothing.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/headless/headless_device.h"
#include "runtime/forms.h"
#include "runtime/render/paint.h"
#include "runtime/render/render.h"
#include "runtime/runtime.h"

namespace {

using rt::render::color::kFace;
using rt::render::color::kShadow;
using rt::render::color::kWindow;

class HoldForm : public rt::Form {
 public:
  explicit HoldForm(rt::Runtime& rt) : Form(rt, "frmHold") {
    setClientSize(4500, 1500);
    cmd.caption = "Push";
    chk.caption = "Tick";
    int tab = 0;
    float x = 150;
    for (rt::Control* c : std::initializer_list<rt::Control*>{&cmd, &chk}) {
      c->left = x;
      c->top = 300;
      c->width = 1800;
      c->height = 450;
      c->tabIndex = tab++;
      x += 2250;
    }
    cmd.onClick = [this] { ++clicks; };
    chk.onClick = [this] { ++clicks; };
  }
  rt::CommandButton cmd{*this, "cmd"};
  rt::CheckBox chk{*this, "chk"};
  int clicks = 0;
};

// Where the pointer goes: on the held control, off every control, or on the other control.
enum class Spot { On, Off, Other };

// The pointer moves to the spot, and with up the button comes up there.
struct Step {
  Spot spot;
  bool up;
  bool pressed;  // the held control's look once the step has run
};

struct Path {
  const char* name;
  std::vector<Step> steps;
  bool clicks;
};

std::uint32_t pixel(const std::vector<std::uint32_t>& screen, int screenW, int x, int y) {
  return screen[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenW) +
                static_cast<std::size_t>(x)];
}

// Pushed in: a grey frame inside the black one; raised it is lit there.
bool buttonPressed(const std::vector<std::uint32_t>& screen, int screenW, const device::Rect& r) {
  return pixel(screen, screenW, r.x + 1, r.y + 1) == kShadow;
}

// Held, the box's field turns from white to the face colour.
bool checkPressed(const std::vector<std::uint32_t>& screen, int screenW, const device::Rect& r) {
  std::uint32_t field = pixel(screen, screenW, r.x + 2, r.y + (r.h - 13) / 2 + 2);
  EXPECT_TRUE(field == kFace || field == kWindow) << std::hex << field;
  return field == kFace;
}

// One of the form's two controls, and how to tell from the screen whether it looks pressed.
struct Look {
  rt::Control& (*of)(HoldForm&);
  bool (*pressed)(const std::vector<std::uint32_t>& screen, int screenW, const device::Rect& r);
};

TEST(PointerHold, ButtonAndCheckBoxLookPressedWhileHeldOnThemAndClickOnlyOnARelease) {
  constexpr bool kUp = true, kMove = false;
  const Path paths[] = {
      {"released on it", {{Spot::On, kUp, false}}, true},
      {"dragged off and released off it",
       {{Spot::Off, kMove, false}, {Spot::Off, kUp, false}},
       false},
      {"dragged off, back and released on it",
       {{Spot::Off, kMove, false}, {Spot::On, kMove, true}, {Spot::On, kUp, false}},
       true},
      {"back on it and off again, released off it",
       {{Spot::Off, kMove, false},
        {Spot::On, kMove, true},
        {Spot::Off, kMove, false},
        {Spot::Off, kUp, false}},
       false},
      // The control it went down on keeps the pointer: the other one neither lights up nor
      // clicks.
      {"dragged onto the other control and released there",
       {{Spot::Other, kMove, false}, {Spot::Other, kUp, false}},
       false},
  };
  const Look button{[](HoldForm& f) -> rt::Control& { return f.cmd; }, buttonPressed};
  const Look check{[](HoldForm& f) -> rt::Control& { return f.chk; }, checkPressed};
  const struct {
    const char* name;
    Look held, other;
  } targets[] = {{"command button", button, check}, {"check box", check, button}};
  for (const auto& t : targets) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(t.name) + ", " + path.name);
      // Lay the form out once to find the spots on the screen.
      device::DeviceEnv env;
      device::HeadlessDevice probeDev(env, "");
      rt::Runtime probe(probeDev, "", testing::TempDir() + "grimsaver-hold-test");
      HoldForm shape(probe);
      device::Rect held = probe.controlScreenRect(t.held.of(shape));
      device::Rect other = probe.controlScreenRect(t.other.of(shape));
      auto spot = [&](Spot s) {
        if (s == Spot::On)
          return std::to_string(held.x + held.w / 2 + 7) + " " +
                 std::to_string(held.y + held.h / 2 - 3);
        if (s == Spot::Other)
          return std::to_string(other.x + other.w / 2) + " " +
                 std::to_string(other.y + other.h / 2);
        return std::to_string(held.x + held.w / 2) + " " + std::to_string(held.y + held.h + 20);
      };
      std::string script = "at 100\nmousemove " + spot(Spot::On) + "\nmousedown\n";
      for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const Step& s = path.steps[i];
        script += "at " + std::to_string(200 + 100 * i) + "\nmousemove " + spot(s.spot) + "\n";
        if (s.up) script += "mouseup\n";
      }

      device::HeadlessDevice dev(env, script);
      rt::Runtime rt(dev, "", testing::TempDir() + "grimsaver-hold-test");
      rt.registerForm("frmHold", [&] { return std::make_unique<HoldForm>(rt); });
      rt::FormRef<HoldForm> form(rt, "frmHold");
      form->Show(0);
      rt::Control& control = t.held.of(*form);
      auto pressedNow = [&] {
        return t.held.pressed(dev.composite(), env.screen.w, rt.controlScreenRect(control));
      };
      auto runUntil = [&](std::uint64_t ms) {
        dev.sleep(static_cast<std::uint32_t>(ms - dev.elapsedMs()));
        rt.DoEvents();
      };
      runUntil(50);
      EXPECT_FALSE(pressedNow());
      runUntil(150);
      EXPECT_TRUE(pressedNow()) << "pressed by the down";
      EXPECT_TRUE(control.hasFocus());
      for (std::size_t i = 0; i < path.steps.size(); ++i) {
        SCOPED_TRACE(i);
        runUntil(250 + 100 * i);
        EXPECT_EQ(pressedNow(), path.steps[i].pressed);
        rt::Control& other = t.other.of(*form);
        EXPECT_FALSE(t.other.pressed(dev.composite(), env.screen.w, rt.controlScreenRect(other)));
        bool last = i + 1 == path.steps.size();
        EXPECT_EQ(form->clicks, last && path.clicks ? 1 : 0);
      }
      EXPECT_EQ(form->chk.value(), &control == &form->chk && path.clicks ? 1 : 0);
    }
  }
}

// Hands out pointer events of any button before the script's input.
class ButtonsDevice : public device::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  std::optional<device::Event> waitEvent(std::uint32_t timeoutMs) override {
    if (queued.empty()) return HeadlessDevice::waitEvent(timeoutMs);
    device::Event e = queued.front();
    queued.pop_front();
    return e;
  }
  void clickAt(device::Point at, int button) {
    for (auto kind : {device::EventKind::MouseDown, device::EventKind::MouseUp}) {
      device::Event e;
      e.kind = kind;
      e.x = at.x;
      e.y = at.y;
      e.button = button;
      queued.push_back(e);
    }
  }
  std::deque<device::Event> queued;
};

device::Point centre(device::Rect r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(PointerHold, OnlyTheLeftButtonPushesAButtonACheckBoxOrACloseBox) {
  struct Part {
    const char* name;
    // Clicks it with that button; true when that clicked it.
    bool (*click)(ButtonsDevice& dev, rt::Runtime& rt, HoldForm& f, int button);
  } parts[] = {
      {"command button",
       [](ButtonsDevice& dev, rt::Runtime& rt, HoldForm& f, int button) {
         dev.clickAt(centre(rt.controlScreenRect(f.cmd)), button);
         rt.DoEvents();
         return f.clicks == 1;
       }},
      {"check box",
       [](ButtonsDevice& dev, rt::Runtime& rt, HoldForm& f, int button) {
         dev.clickAt(centre(rt.controlScreenRect(f.chk)), button);
         rt.DoEvents();
         EXPECT_EQ(f.chk.value(), f.clicks);
         return f.clicks == 1;
       }},
      {"close box",
       [](ButtonsDevice& dev, rt::Runtime& rt, HoldForm& f, int button) {
         device::Rect outer = rt.formScreenRect(f), close = rt::render::closeBoxRect(f);
         dev.clickAt(centre({outer.x + close.x, outer.y + close.y, close.w, close.h}), button);
         rt.DoEvents();
         return rt.findForm("frmHold") == nullptr;
       }},
      {"message box's OK",
       [](ButtonsDevice& dev, rt::Runtime& rt, HoldForm&, int button) {
         rt::render::MessageBoxLayout box =
             rt::render::layoutMessageBox(rt.textEngine(), "Held?", 0, rt.app().title);
         // The box is centred on the screen; Esc closes it at 300 ms when the click did not.
         device::Size screen = dev.screenSize();
         device::Rect ok = box.ok;
         ok.x += (screen.w - box.w) / 2;
         ok.y += (screen.h - box.h) / 2;
         dev.clickAt(centre(ok), button);
         rt.MsgBox("Held?");
         return dev.elapsedMs() == 0;
       }},
  };
  for (const Part& part : parts) {
    for (int button : {1, 2, 4}) {  // left, right, middle
      SCOPED_TRACE(std::string(part.name) + ", button " + std::to_string(button));
      device::DeviceEnv env;
      // The last command keeps the device from answering a message box itself.
      ButtonsDevice dev(env, "at 300\nkey ESC\nat 5000\nkey A\n");
      rt::Runtime rt(dev, "", testing::TempDir() + "grimsaver-hold-test");
      rt.registerForm("frmHold", [&] { return std::make_unique<HoldForm>(rt); });
      rt::FormRef<HoldForm> form(rt, "frmHold");
      form->Show(0);
      EXPECT_EQ(part.click(dev, rt, *form, button), button == 1);
    }
  }
}

}  // namespace
