// A desktop that places windows itself: each pointer event is for the window it came to, in
// that window's coordinates, wherever the program thinks its windows are; while a window is
// modal, an event that came to another window is no input. The program's idea of a window's
// place follows the desktop's when the desktop says where it put it.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/headless/headless_device.h"
#include "engine/frm_setup.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "tests/support/program_fixture.h"

namespace {

using device::Point;
using device::Rect;
using testsupport::at;

// The pointer of the script moves on the desktop's screen, where this device's desktop has put
// the windows: a window named in placements stands there from its first showing until the
// program moves it itself. Each pointer event goes to the window under it, or to the one a
// button went down on while a button is down, as an X server sends it.
class PlacingDevice : public device::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;

  std::map<std::string, Point> placements;
  bool tells = true;                                 // the desktop says where it put a window
  std::map<std::string, std::uint64_t> destroyedAt;  // when each first closed
  std::map<std::string, Rect> lastAsked;             // the rectangle the program last gave, by name

  device::WindowId createWindow(const device::WindowDesc& desc) override {
    const device::WindowId id = HeadlessDevice::createWindow(desc);
    track(id, desc);
    return id;
  }
  void updateWindow(device::WindowId id, const device::WindowDesc& desc) override {
    HeadlessDevice::updateWindow(id, desc);
    track(id, desc);
  }
  void destroyWindow(device::WindowId id) override {
    if (auto it = windows.find(id); it != windows.end()) {
      destroyedAt.emplace(it->second.desc.name, elapsedMs());
      windows.erase(it);
    }
    HeadlessDevice::destroyWindow(id);
  }

  std::optional<device::Event> waitEvent(std::uint32_t timeoutMs) override {
    if (!told.empty()) {
      device::Event e = told.front();
      told.pop_front();
      return e;
    }
    auto e = HeadlessDevice::waitEvent(timeoutMs);
    if (!e || e->kind == device::EventKind::KeyDown || e->kind == device::EventKind::KeyUp ||
        e->kind == device::EventKind::Char || e->kind == device::EventKind::Close) {
      return e;
    }
    device::WindowId to = grab != 0 && windows.count(grab) != 0 ? grab : windowAt(e->x, e->y);
    if (e->kind == device::EventKind::MouseDown) grab = to;
    if (e->kind == device::EventKind::MouseUp) grab = 0;
    // Over the bare desktop: an event for no window of the program.
    e->window = to != 0 ? to : kNoWindow;
    if (to != 0) {
      const Rect r = windows[to].real;
      e->local = {e->x - r.x, e->y - r.y};
    }
    return e;
  }

  static constexpr device::WindowId kNoWindow = 0xFFFFFFFFu;

 private:
  struct Placed {
    device::WindowDesc desc;
    Rect real;  // where it is on the desktop's screen
    bool placed = false;
  };

  void track(device::WindowId id, const device::WindowDesc& desc) {
    Placed& w = windows[id];
    const bool programMoved = w.desc.rect.x != desc.rect.x || w.desc.rect.y != desc.rect.y;
    w.desc = desc;
    lastAsked[desc.name] = desc.rect;
    if (programMoved || !w.placed) w.real = desc.rect;
    w.real.w = desc.rect.w;
    w.real.h = desc.rect.h;
    auto p = placements.find(desc.name);
    if (desc.visible && !w.placed && p != placements.end()) {
      w.placed = true;
      w.real.x = p->second.x;
      w.real.y = p->second.y;
      if (tells) {
        device::Event e;
        e.kind = device::EventKind::Moved;
        e.window = id;
        e.x = p->second.x;
        e.y = p->second.y;
        told.push_back(e);
      }
    }
  }

  device::WindowId windowAt(int x, int y) {
    const std::vector<device::WindowId> order = windowOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      auto w = windows.find(*it);
      if (w != windows.end() && w->second.desc.visible && w->second.real.contains(x, y)) return *it;
    }
    return 0;
  }

  std::map<device::WindowId, Placed> windows;
  std::deque<device::Event> told;
  device::WindowId grab = 0;
};

// A screen on which the desktop can put the windows side by side.
testsupport::ProgramSetup onWideScreen(const std::string& script) {
  testsupport::ProgramSetup setup = testsupport::scripted(script);
  setup.screen = {1024, 768};
  return setup;
}

struct Desktop : testsupport::ProgramOnDevice<PlacingDevice> {
  explicit Desktop(const std::string& script)
      : testsupport::ProgramOnDevice<PlacingDevice>(onWideScreen(script)) {}
  // Lets the script's input in up to that time.
  void runTo(int ms) {
    dev->sleep(static_cast<std::uint32_t>(ms - static_cast<int>(dev->elapsedMs())));
    rt->DoEvents();
  }
};

std::string moveTo(Point p) {
  return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string clickAt(Point p) {
  return moveTo(p) + "\nmousedown\nmouseup";
}
Point plus(Point p, Point d) {
  return {p.x + d.x, p.y + d.y};
}

// Where the settings window and its about window stand as the program puts them, and where
// their controls are within them.
struct Layout {
  Rect setup, about;
  Point setupAbout, setupCancel, aboutOk;  // centres, from each window's outer top-left
  std::vector<Rect> setupControls;
  bool onSetupControl(Point local) const {
    for (const Rect& c : setupControls)
      if (c.contains(local.x, local.y)) return true;
    return false;
  }
};

Layout layout() {
  Desktop run("");
  Layout L;
  auto centre = [&](const rt::Form& f, const std::string& control) {
    Rect w = run.rt->formScreenRect(f), c = run.rt->controlScreenRect(*f.find(control));
    return Point{c.x - w.x + c.w / 2, c.y - w.y + c.h / 2};
  };
  auto& setup = run.form<engine::SetupForm>("frmSetup");
  auto& about = run.form("frmAboutBox");
  L.setup = run.rt->formScreenRect(setup);
  L.about = run.rt->formScreenRect(about);
  L.setupAbout = centre(setup, "cmdAbout");
  L.setupCancel = centre(setup, "cmdCancel");
  L.aboutOk = centre(about, "cmdOK");
  for (rt::Control* c : setup.controls()) {
    if (!c->takesPointer()) continue;
    Rect r = run.rt->controlScreenRect(*c), w = L.setup;
    L.setupControls.push_back({r.x - w.x, r.y - w.y, r.w, r.h});
  }
  return L;
}

TEST(PlacedWindows, ClicksGoToTheWindowTheyCameToAndOnlyTheModalOneTakesThem) {
  const Layout L = layout();
  // The desktop puts the settings window where the about window's OK would be in the program's
  // terms, on an empty spot of it, and the about window elsewhere.
  const Point okAsProgramHasIt = plus({L.about.x, L.about.y}, L.aboutOk);
  const Point spot{50, 435};  // below the OK button
  ASSERT_FALSE(L.onSetupControl(spot)) << "the spot is on a control of the settings window";
  const Point setupAt{okAsProgramHasIt.x - spot.x, okAsProgramHasIt.y - spot.y};
  const Point aboutAt{20, 20};
  ASSERT_LE(aboutAt.x + L.about.w, setupAt.x) << "the about window covers the settings window";
  ASSERT_LE(setupAt.y + L.setup.h, 768) << "the settings window leaves the screen";
  const Point realAbout = plus(setupAt, L.setupAbout);
  const Point realOk = plus(aboutAt, L.aboutOk);
  const Point realCancel = plus(setupAt, L.setupCancel);

  struct Case {
    const char* name;
    std::string input;  // while the about window is open
    bool closesAbout;
  } cases[] = {
      {"an empty spot of the settings window", clickAt(okAsProgramHasIt), false},
      {"a button of the settings window", clickAt(realCancel), false},
      {"the about window's OK where the desktop put it", clickAt(realOk), true},
      {"OK pressed, released over the settings window",
       moveTo(realOk) + "\nmousedown\n" + moveTo(okAsProgramHasIt) + "\nmouseup", false},
      {"pressed on the settings window, released on OK",
       moveTo(okAsProgramHasIt) + "\nmousedown\n" + moveTo(realOk) + "\nmouseup", false},
      {"the bare desktop", clickAt({1000, 700}), false},
  };
  for (bool tells : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tells ? "" : ", the desktop not saying where"));
      Desktop run(at(100, clickAt(realAbout)) + at(200, c.input) + at(1000, "key ENTER"));
      run.dev->placements = {{"frmSetup", setupAt}, {"frmAboutBox", aboutAt}};
      run.dev->tells = tells;
      auto& setup = run.form<engine::SetupForm>("frmSetup");
      run.rt->show(setup, 0);
      // Until the script has run out and the time limit has closed the window.
      while (run.rt->findForm("frmSetup") != nullptr) run.rt->idle();
      ASSERT_EQ(run.dev->destroyedAt.count("frmAboutBox"), 1u) << "the about window never opened";
      EXPECT_EQ(run.dev->destroyedAt["frmAboutBox"] < 1000, c.closesAbout)
          << "the about window closed at " << run.dev->destroyedAt["frmAboutBox"];
      EXPECT_FALSE(run.dev->destroyedAt.count("frmSetup") != 0 &&
                   run.dev->destroyedAt["frmSetup"] < 1000)
          << "the settings window closed";
    }
  }
}

// The desktop says where it put a window: the program's Left and Top follow, so what it asks
// of the device later keeps the window there; a move by the title bar starts from there.
TEST(PlacedWindows, TheProgramFollowsWhereTheDesktopPutAWindow) {
  const Layout L = layout();
  const Point setupAt{37, 281};
  ASSERT_NE(L.setup.x, setupAt.x) << "the desktop puts the window where the program does";
  const Point grip = plus(setupAt, {60, 10});  // on the title bar
  Desktop run(
      at(100, moveTo(grip) + "\nmousedown\n" + moveTo(plus(grip, {25, -40})) + "\nmouseup") +
      at(300, "key ESC") + at(400, "key ENTER"));
  run.dev->placements = {{"frmSetup", setupAt}};
  auto& setup = run.form<engine::SetupForm>("frmSetup");
  run.rt->show(setup, 0);
  run.runTo(50);
  EXPECT_EQ(setup.left(), setupAt.x * 15);
  EXPECT_EQ(setup.top(), setupAt.y * 15);
  run.rt->hide(setup);
  run.rt->show(setup, 0);
  EXPECT_EQ(run.dev->lastAsked["frmSetup"].x, setupAt.x) << "the program sends the window back";
  EXPECT_EQ(run.dev->lastAsked["frmSetup"].y, setupAt.y);
  run.runTo(200);
  EXPECT_EQ(run.dev->lastAsked["frmSetup"].x, setupAt.x + 25);
  EXPECT_EQ(run.dev->lastAsked["frmSetup"].y, setupAt.y - 40);
  EXPECT_EQ(setup.left(), (setupAt.x + 25) * 15);
  // Esc opens the about window, Enter closes it: the keyboard goes on as before.
  run.runTo(500);
  EXPECT_EQ(run.dev->destroyedAt.count("frmAboutBox"), 1u);
}

// A message box stands where the desktop put it: its OK there closes it, and the place the
// program gave it is no part of it.
TEST(PlacedWindows, AMessageBoxTakesClicksWhereTheDesktopPutIt) {
  const std::string text = "Sound will be disabled for now.";
  rt::render::TextEngine te;
  rt::render::MessageBoxLayout B =
      rt::render::layoutMessageBox(te, text, 0, "The Unofficial Grimvault Screen Saver");
  const Point asked{(1024 - B.w) / 2, (768 - B.h) / 2};
  const Point placed{5, 400};
  const Point ok{B.ok.x + B.ok.w / 2, B.ok.y + B.ok.h / 2};
  for (bool tells : {true, false}) {
    SCOPED_TRACE(tells ? "told" : "not told");
    Desktop run(at(100, clickAt(plus(asked, ok))) + at(200, clickAt(plus(placed, ok))) +
                at(5000, "key ENTER"));
    run.dev->placements = {{"msgbox", placed}};
    run.dev->tells = tells;
    EXPECT_EQ(run.rt->MsgBox(text), rt::vbOK);
    EXPECT_EQ(run.dev->elapsedMs(), 200u) << "OK where the desktop put it did not close the box";
  }
}

}  // namespace
