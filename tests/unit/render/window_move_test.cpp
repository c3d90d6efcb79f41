// Moving a window by its title bar: while the left button holds the title bar, the window
// follows the pointer, and the device's window with it; the close box, a window without a title
// bar and one that fills the screen stay where they are. The program hears nothing of a move.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/headless/headless_device.h"
#include "engine/frm_setup.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "tests/support/program_fixture.h"

namespace {

using testsupport::at;

// Keeps where the run time last put each window, by name.
class PlacesDevice : public device::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  device::WindowId createWindow(const device::WindowDesc& desc) override {
    placed[desc.name] = desc.rect;
    return HeadlessDevice::createWindow(desc);
  }
  void updateWindow(device::WindowId id, const device::WindowDesc& desc) override {
    placed[desc.name] = desc.rect;
    HeadlessDevice::updateWindow(id, desc);
  }
  std::map<std::string, device::Rect> placed;
};

// A window whose shape each case chooses, counting what the program hears of the pointer.
class ProbeForm : public rt::Form {
 public:
  explicit ProbeForm(rt::Runtime& rt) : Form(rt, "frmProbe") {
    borderStyle = 3;
    controlBox = false;
    setCaption("Probe");
    setClientSize(4500, 3000);
    setLeft(1500);  // (100, 100) in pixels
    setTop(1500);
  }
  void Form_MouseDown(std::int16_t, std::int16_t, float, float) override { ++heard; }
  void Form_MouseMove(std::int16_t, std::int16_t, float, float) override { ++heard; }
  void Form_MouseUp(std::int16_t, std::int16_t, float, float) override { ++heard; }
  bool drawsItself() const override { return isScreen; }
  int heard = 0;
  bool isScreen = false;
};

using Shape = std::function<void(ProbeForm&)>;

struct Session : testsupport::ProgramOnDevice<PlacesDevice> {
  explicit Session(const std::string& script)
      : testsupport::ProgramOnDevice<PlacesDevice>(testsupport::scripted(script)) {}
  ProbeForm& probe(const Shape& shape) {
    rt->registerForm("frmProbe", [this, shape] {
      auto f = std::make_unique<ProbeForm>(*rt);
      shape(*f);
      return f;
    });
    auto& f = form<ProbeForm>("frmProbe");
    rt->show(f, 0);
    return f;
  }
  // Lets the script's input in up to that time.
  void runTo(int ms) {
    dev->sleep(static_cast<std::uint32_t>(ms - static_cast<int>(dev->elapsedMs())));
    rt->DoEvents();
  }
};

std::string moveTo(device::Point p) {
  return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
}
// The button goes down at one place, the pointer goes on to a second and comes up at a third.
std::string drag(device::Point from, device::Point via, device::Point to) {
  return at(100, moveTo(from) + "\nmousedown") + at(200, moveTo(via)) + at(300, moveTo(to)) +
         at(400, "mouseup");
}

device::Point plus(device::Point p, int dx, int dy) {
  return {p.x + dx, p.y + dy};
}

TEST(WindowMove, TheTitleBarTakesTheWindowAlong) {
  auto caption = [](const std::string& text, bool box) {
    return [text, box](ProbeForm& f) {
      f.controlBox = box;
      f.setCaption(text);
    };
  };
  // Where the button goes down: from the window's outer top-left, or from its close box's.
  struct Press {
    bool fromCloseBox;
    device::Point offset;
  };
  struct Case {
    const char* name;
    Shape shape;
    Press press;
    device::Point moved;  // where the window's top-left ends
    bool heard;           // the program hears the pointer
  } cases[] = {
      {"title bar", caption("Probe", false), {false, {60, 10}}, {200, 150}, false},
      {"title bar's first row", caption("Probe", false), {false, {4, 3}}, {200, 150}, false},
      {"title bar without a caption", caption("", true), {false, {60, 10}}, {200, 150}, false},
      {"title bar beside the close box",
       caption("Probe", true),
       {true, {-3, 6}},
       {200, 150},
       false},
      {"close box", caption("Probe", true), {true, {5, 4}}, {100, 100}, false},
      // The pointer goes on over the client area, which hears it move.
      {"frame above the title bar", caption("Probe", false), {false, {60, 1}}, {100, 100}, true},
      {"client area", caption("Probe", false), {false, {60, 3 + 18}}, {100, 100}, true},
      {"caption cleared", caption("", false), {false, {60, 10}}, {100, 100}, true},
      {"no border", [](ProbeForm& f) { f.borderStyle = 0; }, {false, {60, 10}}, {100, 100}, true},
      {"maximised", [](ProbeForm& f) { f.windowState = 2; }, {false, {60, 10}}, {0, 0}, true},
      {"the screen",
       [](ProbeForm& f) {
         f.windowState = 2;
         f.isScreen = true;
       },
       {false, {60, 10}},
       {0, 0},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where the press lands, on a window of the same shape.
    device::Point from;
    {
      Session probe("");
      ProbeForm& f = probe.probe(c.shape);
      device::Rect outer = probe.rt->formScreenRect(f);
      device::Rect close = rt::render::closeBoxRect(f);
      device::Point base = c.press.fromCloseBox
                               ? device::Point{outer.x + close.x, outer.y + close.y}
                               : device::Point{outer.x, outer.y};
      from = plus(base, c.press.offset.x, c.press.offset.y);
    }
    // On past the place, then back: the window ends 100 to the right and 50 down.
    Session run(drag(from, plus(from, 160, 90), plus(from, 100, 50)) + at(5000, "key A"));
    ProbeForm& f = run.probe(c.shape);
    bool moves = c.moved.x == 200;
    run.runTo(250);
    device::Rect midway = run.rt->formScreenRect(f);
    if (moves) {
      EXPECT_EQ(midway.x, 260) << "the window is not where the pointer took it";
      EXPECT_EQ(midway.y, 190);
    }
    run.runTo(500);
    ASSERT_TRUE(run.rt->findForm("frmProbe") != nullptr) << "the window closed";
    device::Rect shown = run.rt->formScreenRect(f);
    EXPECT_EQ(shown.x, c.moved.x);
    EXPECT_EQ(shown.y, c.moved.y);
    EXPECT_EQ(run.dev->placed["frmProbe"].x, shown.x) << "the device's window stays behind";
    EXPECT_EQ(run.dev->placed["frmProbe"].y, shown.y);
    if (moves) {
      EXPECT_EQ(f.left(), 200 * 15);
      EXPECT_EQ(f.top(), 150 * 15);
    }
    EXPECT_EQ(f.heard > 0, c.heard) << f.heard << " pointer events heard";
    EXPECT_FALSE(f.closeBoxPressed());
  }
}

// The pointer cannot take the title bar off the screen: the window stops where the pointer
// would leave it, and a later press on the title bar moves it again.
TEST(WindowMove, TheTitleBarStaysWithinReach) {
  device::Point from{160, 110};
  Session run(at(100, moveTo(from) + "\nmousedown") + at(200, moveTo({5000, -300})) +
              at(300, "mouseup") + at(400, moveTo({799, 0}) + "\nmousedown") +
              at(500, moveTo({699, 100}) + "\nmouseup") + at(5000, "key A"));
  ProbeForm& f = run.probe([](ProbeForm&) {});
  run.runTo(350);
  device::Rect r = run.rt->formScreenRect(f);
  EXPECT_EQ(r.x, 100 + 799 - 160);
  EXPECT_EQ(r.y, 100 + 0 - 110);
  run.runTo(600);
  r = run.rt->formScreenRect(f);
  EXPECT_EQ(r.x, 100 + 799 - 160 - 100);
  EXPECT_EQ(r.y, 100 - 110 + 100);
  EXPECT_EQ(f.heard, 0);
}

// A desktop window's events come in its own coordinates, which lag behind while it moves; the
// device says apart where the pointer was on the screen, and the window follows that.
class LaggingDevice : public PlacesDevice {
 public:
  using PlacesDevice::PlacesDevice;
  std::optional<device::Event> waitEvent(std::uint32_t timeoutMs) override {
    auto e = PlacesDevice::waitEvent(timeoutMs);
    if (e && (e->kind == device::EventKind::MouseMove || e->kind == device::EventKind::MouseUp)) {
      const device::Rect r = placed["frmSetup"];
      e->window = windowOrder().back();
      e->local = {e->x - r.x + 7, e->y - r.y - 5};
    }
    return e;
  }
};

TEST(WindowMove, TheWindowFollowsThePointerOnTheScreen) {
  testsupport::ProgramSetup setup;
  device::Point from{160, 110};
  setup.script = drag(from, plus(from, 30, 30), plus(from, 100, 50)) + at(5000, "key A");
  testsupport::ProgramOnDevice<LaggingDevice> run(setup);
  auto& f = run.form<engine::SetupForm>("frmSetup");
  f.setLeft(1500);
  f.setTop(1500);
  run.rt->show(f, 0);
  run.dev->sleep(500);
  run.rt->DoEvents();
  device::Rect r = run.rt->formScreenRect(f);
  EXPECT_EQ(r.x, 200);
  EXPECT_EQ(r.y, 150);
}

// A message box moves the same way; its OK button goes with it, and still closes it.
TEST(WindowMove, AMessageBoxMovesByItsTitleBar) {
  const std::string text = "Sound will be disabled for now.";
  rt::render::TextEngine te;
  rt::render::MessageBoxLayout L =
      rt::render::layoutMessageBox(te, text, 0, "The Unofficial Grimvault Screen Saver");
  device::Point box{(800 - L.w) / 2, (600 - L.h) / 2};
  device::Point from{box.x + L.titleBar.x + 20, box.y + L.titleBar.y + 8};
  Session run(drag(from, plus(from, -200, 120), plus(from, -150, 100)) +
              at(600, "click msgbox.OK") + at(5000, "key A"));
  EXPECT_EQ(run.rt->MsgBox(text), rt::vbOK);
  EXPECT_EQ(run.dev->elapsedMs(), 600u) << "OK did not close the box";
  device::Rect placed = run.dev->placed["msgbox"];
  EXPECT_EQ(placed.x, box.x - 150);
  EXPECT_EQ(placed.y, box.y + 100);
  EXPECT_EQ(placed.w, L.w);
}

// The settings window moved: the screen shows the same window at its new place, and the
// desktop where it was.
TEST(WindowMove, TheScreenShowsTheWindowAtItsNewPlace) {
  Session probe("");
  device::Rect was = probe.rt->formScreenRect(probe.form<engine::SetupForm>("frmSetup"));
  device::Point from{was.x + 60, was.y + 10};
  Session run(drag(from, plus(from, 40, 30), plus(from, 90, 40)) + at(5000, "key A"));
  auto& setup = run.form<engine::SetupForm>("frmSetup");
  run.rt->show(setup, 0);
  run.runTo(50);
  std::vector<std::uint32_t> before = run.dev->composite();
  run.runTo(500);
  run.rt->repaint();
  std::vector<std::uint32_t> after = run.dev->composite();
  device::Rect now = run.rt->formScreenRect(setup);
  ASSERT_EQ(now.x, was.x + 90);
  ASSERT_EQ(now.y, was.y + 40);
  auto px = [](const std::vector<std::uint32_t>& s, int x, int y) { return s[y * 800 + x]; };
  int differ = 0;
  for (int y = 0; y < was.h; ++y)
    for (int x = 0; x < was.w; ++x)
      differ += px(before, was.x + x, was.y + y) != px(after, now.x + x, now.y + y) ? 1 : 0;
  EXPECT_EQ(differ, 0) << "the window looks otherwise at its new place";
  EXPECT_EQ(px(after, was.x + 10, was.y + 10), 0x008080u) << "the desktop shows where it was";
}

}  // namespace
