// A control of a kind the run time has never heard of gets the focus, keys, characters and the
// pointer, and paints itself, through the same few methods as the standard ones: the run time
// keeps only the order of events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/headless/headless_device.h"
#include "runtime/forms.h"
#include "runtime/render/control_painter.h"
#include "runtime/render/render.h"
#include "runtime/runtime.h"

namespace {

using Log = std::vector<std::string>;

// Takes the Up key itself and leaves the other arrows to the form, as a spin box would.
class Knob : public rt::Control {
 public:
  Knob(rt::Form& f, std::string name, Log& log) : Control(f, std::move(name)), log_(log) {}
  bool canTakeFocus() const override { return true; }
  bool handleKeyDown(int vk, bool) override {
    log_.push_back(name() + " key " + std::to_string(vk));
    return vk == 38;
  }
  void handleChar(std::int16_t ch) override {
    log_.push_back(name() + " char " + std::string(1, static_cast<char>(ch)));
  }
  void handleKeyUp(int vk) override { log_.push_back(name() + " up " + std::to_string(vk)); }
  void handleMouseDown(float, float) override { log_.push_back(name() + " mouse down"); }
  void handleMouseUp(bool over) override {
    log_.push_back(name() + (over ? " mouse up on it" : " mouse up off it"));
  }
  void paint(rt::render::ControlPainter& p) const override { p.view().fill(p.bounds(), 0x123456); }

 private:
  Log& log_;
};

class KnobForm : public rt::Form {
 public:
  KnobForm(rt::Runtime& rt, Log& log)
      : Form(rt, "frmKnobs"), first(*this, "first", log), second(*this, "second", log) {
    setClientSize(3000, 1500);
    for (Knob* k : {&first, &second}) {
      k->width = 900;
      k->height = 600;
      k->top = 300;
      k->onGotFocus = [&log, k] { log.push_back(k->name() + " got focus"); };
    }
    first.left = 150;
    first.tabIndex = 0;
    second.left = 1500;
    second.tabIndex = 1;
    // The program's handler runs first, and a key it takes reaches the control no more.
    second.onKeyDown = [&log](std::int16_t& key, std::int16_t) {
      log.push_back("second KeyDown " + std::to_string(key));
      if (key == 39) key = 0;
    };
    ok.isDefault = true;
    ok.left = 150;
    ok.top = 1000;
    ok.width = 900;
    ok.height = 300;
    ok.tabIndex = 2;
    ok.onClick = [this, &log] {
      log.push_back("OK");
      runtime().unload(*this);
    };
  }
  Knob first;
  Knob second;
  rt::CommandButton ok{*this, "ok"};
};

TEST(ControlsOfTheirOwn, TakeFocusKeysAndThePointerInTheOrderOfEvents) {
  const std::string script =
      "at 100\n"
      "key 38\n"  // the knob's own
      "key 40\n"  // the form's: the focus moves on
      "key 39\n"  // taken by the program's handler
      "type a\n"
      "click frmKnobs.first\n"
      "mousemove 1 1\nmousedown\nmouseup\n"  // outside the window: nothing
      "click frmKnobs.second\n"
      "key ENTER\n";  // no knob takes Enter: the Default button does
  device::DeviceEnv env;
  device::HeadlessDevice dev(env, script);
  rt::Runtime rt(dev, "", testing::TempDir() + "grimsaver-controls-test");
  Log log;
  rt.registerForm("frmKnobs", [&] { return std::make_unique<KnobForm>(rt, log); });
  rt::FormRef<KnobForm> form(rt, "frmKnobs");
  rt::render::Canvas canvas;
  rt::render::drawForm(*form, canvas);
  device::Rect r = rt.controlScreenRect(form->first);
  device::Rect w = rt.formScreenRect(*form);
  EXPECT_EQ(canvas.px[static_cast<std::size_t>(r.y - w.y + 5) * canvas.w + (r.x - w.x + 5)],
            0x123456u);

  form->Show(rt::vbModal);
  EXPECT_EQ(log, (Log{
                     "first got focus",
                     "first key 38",
                     "first up 38",
                     "first key 40",
                     "second got focus",
                     "second up 40",
                     "second KeyDown 39",
                     "second up 39",
                     "second KeyDown 65",
                     "second key 65",
                     "second char a",
                     "second up 65",
                     "first got focus",
                     "first mouse down",
                     "first mouse up on it",
                     "second got focus",
                     "second mouse down",
                     "second mouse up on it",
                     "OK",
                 }));
}

}  // namespace
