// Draws the program's windows and message boxes to PNG files for looking at.
#include <cstdio>
#include <string>
#include <vector>

#include "device/png.h"
#include "program_fixture.h"
#include "runtime/render/render.h"

namespace {

std::string zoomDir;

// The picture as it is, and three times as large (nearest pixel) when a zoom folder is given.
bool save(const std::string& path, const rt::render::Canvas& c) {
  bool ok = device::writePng(path, c.px.data(), c.w, c.h, c.w);
  std::printf("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", path.c_str(), c.w, c.h);
  if (!zoomDir.empty()) {
    constexpr int k = 3;
    std::vector<std::uint32_t> big(static_cast<std::size_t>(c.w) * k * c.h * k);
    for (int y = 0; y < c.h * k; ++y)
      for (int x = 0; x < c.w * k; ++x)
        big[static_cast<std::size_t>(y) * c.w * k + x] = c.px[(y / k) * c.w + x / k];
    std::string name = path.substr(path.find_last_of('/') + 1);
    ok = device::writePng(zoomDir + "/" + name, big.data(), c.w * k, c.h * k, c.w * k) && ok;
  }
  return ok;
}

// A part of a canvas, five times as large.
void saveCrop(const std::string& path, const rt::render::Canvas& c, int x0, int y0, int w, int h) {
  constexpr int k = 5;
  std::vector<std::uint32_t> big(static_cast<std::size_t>(w) * k * h * k);
  for (int y = 0; y < h * k; ++y)
    for (int x = 0; x < w * k; ++x) {
      int sx = x0 + x / k, sy = y0 + y / k;
      bool inside = sx >= 0 && sy >= 0 && sx < c.w && sy < c.h;
      big[static_cast<std::size_t>(y) * w * k + x] = inside ? c.px[sy * c.w + sx] : 0xFF00FF;
    }
  device::writePng(path, big.data(), w * k, h * k, w * k);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  if (argc > 2) zoomDir = argv[2];
  rendertest::ProgramFixture fx;
  rt::render::Canvas c;

  auto& setup = fx.setup();
  setup.sliVolume.setValue(3000);  // off the ends, so the thumb's place shows
  setup.cmdOK.SetFocus();
  rt::render::drawForm(setup, c);
  save(dir + "/settings.png", c);
  if (!zoomDir.empty()) {
    saveCrop(zoomDir + "/crop-topleft.png", c, 0, 0, 200, 130);
    saveCrop(zoomDir + "/crop-sound.png", c, 0, 190, 345, 150);
    saveCrop(zoomDir + "/crop-buttons.png", c, 0, 380, 200, 70);
  }

  setup.chkSoundEnabled.setValue(0);
  for (rt::Control* ctl : std::initializer_list<rt::Control*>{
           &setup.chkBackgroundNoise, &setup.chkThunder, &setup.chkSoundEffects, &setup.sliVolume,
           &setup.Label6, &setup.Label7})
    ctl->setEnabled(false);
  setup.chkPassword.setValue(1);
  setup.cmdPassword.setEnabled(true);
  setup.chkPassword.SetFocus();
  rt::render::drawForm(setup, c);
  save(dir + "/settings-sound-off.png", c);
  setup.cmdOrder.SetFocus();
  setup.cmdOrder.handleMouseDown(0, 0);
  rt::render::drawForm(setup, c);
  save(dir + "/settings-pressed.png", c);

  auto& pass = fx.password();
  pass.txtOld.setText("secret");
  pass.txtOld.SetFocus();
  pass.txtOld.setSelStart(3);
  rt::render::drawForm(pass, c);
  save(dir + "/password.png", c);

  auto& enter = fx.enterPass();
  enter.txtPassword.setText("abcd");
  enter.txtPassword.SetFocus();
  enter.txtPassword.setSelStart(0);
  enter.txtPassword.setSelLength(4);
  rt::render::drawForm(enter, c);
  save(dir + "/enterpass.png", c);

  struct Box {
    const char* file;
    std::string text;
    int flags;
    const char* title;
  };
  const Box boxes[] = {
      {"msgbox-old.png",
       "The Old Password is not correct.\r\rCheck your screen saver password, and try again.", 16,
       "Change Password"},
      {"msgbox-retype.png",
       "The Password for New Password and Retype New\rPassword do not match.\r\rTry again.", 16,
       "Change Password"},
      {"msgbox-error.png", "Error 53 in InitSurfaces: File not found", 4112,
       "The Unofficial Grimvault Screensaver"},
      {"msgbox-exclamation.png", "Careful.", 48, "Notice"},
      {"msgbox-info.png", "Information line one\r\nand line two.", 64, "Information"},
  };
  for (const Box& b : boxes) {
    auto layout = rt::render::layoutMessageBox(fx.rt->textEngine(), b.text, b.flags, b.title);
    rt::render::drawMessageBox(fx.rt->textEngine(), b.text, b.flags, b.title, layout, false, c);
    save(dir + "/" + b.file, c);
  }
  return 0;
}
