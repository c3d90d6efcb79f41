// Close boxes: pressed while the pointer holds them down on them, and a release on them closes
// the window; a message box's closes the box as Esc does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/headless/headless_device.h"
#include "dialogs/frm_enter_pass.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "tests/support/program_fixture.h"

namespace {

using testsupport::at;

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// Keeps every picture the run time shows of a window.
class RecordingDevice : public device::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  struct Frame {
    std::uint64_t ms;
    int w, h;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  };
  void presentWindow(device::WindowId id, const std::uint32_t* pixels, int w, int h,
                     int pitch) override {
    Frame f{elapsedMs(), w, h, {}};
    for (int y = 0; y < h; ++y)
      f.px.insert(f.px.end(), pixels + static_cast<std::ptrdiff_t>(y) * pitch,
                  pixels + static_cast<std::ptrdiff_t>(y) * pitch + w);
    frames.push_back(std::move(f));
    HeadlessDevice::presentWindow(id, pixels, w, h, pitch);
  }
  std::vector<Frame> frames;
};

// A settings run on the recording device.
struct Session : testsupport::ProgramOnDevice<RecordingDevice> {
  explicit Session(const std::string& script)
      : testsupport::ProgramOnDevice<RecordingDevice>(testsupport::scripted(script)) {}
};

std::string moveTo(int x, int y) {
  return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

TEST(CloseBox, MessageBoxsClosesTheBoxAsEscDoes) {
  const std::string text = "Sound will be disabled for now.";
  const std::string title = "The Unofficial Grimvault Screen Saver";
  rt::render::TextEngine te;
  rt::render::MessageBoxLayout L = rt::render::layoutMessageBox(te, text, 0, title);
  // The box is centred on the 800 x 600 screen.
  int x0 = (800 - L.w) / 2, y0 = (600 - L.h) / 2;
  int cx = x0 + L.close.x + L.close.w / 2, cy = y0 + L.close.y + L.close.h / 2;
  std::string press = moveTo(cx, cy) + "\nmousedown";
  struct Case {
    const char* name;
    std::string script;
    int closedAt;
    bool pressedLook;
  } cases[] = {
      {"Esc", at(100, "key ESC"), 100, false},
      {"released on it", at(100, press) + at(200, "mouseup"), 200, true},
      // Dragged off, the box pops up and the release does nothing; Esc closes it later.
      {"released off it",
       at(100, press) + at(200, moveTo(x0 + 10, y0 + L.h - 10)) + at(300, "mouseup") +
           at(400, "key ESC"),
       400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A last command keeps the device from answering the box itself.
    Session run(c.script + at(5000, "key A"));
    EXPECT_EQ(run.rt->MsgBox(text), rt::vbOK);
    EXPECT_EQ(run.dev->elapsedMs(), static_cast<std::uint64_t>(c.closedAt));
    bool pressedSeen = false, raisedAfter = false;
    for (const auto& f : run.dev->frames) {
      if (f.w != L.w || f.h != L.h) continue;
      bool pressed = f.at(L.close.x, L.close.y) == kBlack;
      if (!pressed) {
        EXPECT_EQ(f.at(L.close.x, L.close.y), kWhite);
      }
      raisedAfter = pressedSeen && !pressed;
      pressedSeen = pressedSeen || pressed;
    }
    EXPECT_EQ(pressedSeen, c.pressedLook);
    if (c.pressedLook && c.closedAt > 200) {
      EXPECT_TRUE(raisedAfter) << "still looks pressed";
    }
  }
}

TEST(CloseBox, FormsLooksPressedOnlyWhileHeldOnIt) {
  // The prompt has a close box; the script presses it, drags off, comes back and lets go.
  Session probe("");
  dialogs::EnterPassForm& shape = probe.form<dialogs::EnterPassForm>("frmEnterPass");
  device::Rect outer = probe.rt->formScreenRect(shape);
  device::Rect close = rt::render::closeBoxRect(shape);
  ASSERT_GT(close.w, 0);
  int cx = outer.x + close.x + close.w / 2, cy = outer.y + close.y + close.h / 2;
  Session run(at(100, moveTo(cx, cy) + "\nmousedown") + at(200, moveTo(cx - 60, cy + 40)) +
              at(300, moveTo(cx, cy)) + at(400, "mouseup") + at(5000, "key A"));
  rt::FormRef<dialogs::EnterPassForm> prompt(*run.rt, "frmEnterPass");
  prompt->Show(0);
  struct Step {
    int ms;
    bool pressed;
  } steps[] = {{150, true}, {250, false}, {350, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ms);
    run.dev->sleep(static_cast<std::uint32_t>(s.ms - run.dev->elapsedMs()));
    run.rt->DoEvents();
    ASSERT_TRUE(prompt.loaded());
    EXPECT_EQ(prompt->closeBoxPressed(), s.pressed);
    const auto& shown = run.dev->frames.back();
    EXPECT_EQ(shown.at(close.x, close.y), s.pressed ? kBlack : kWhite);
  }
  run.dev->sleep(100);
  run.rt->DoEvents();
  EXPECT_FALSE(prompt.loaded()) << "the release on the close box closes the window";
  EXPECT_EQ(run.modMain().iPassResult, modules::PassResultCancel);
}

}  // namespace
