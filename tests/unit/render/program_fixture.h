// A program on a headless device, whose own windows the drawing tests and previews draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/frm_enter_pass.h"
#include "dialogs/frm_password.h"
#include "engine/frm_setup.h"
#include "runtime/forms.h"
#include "tests/support/program_fixture.h"

namespace rendertest {

// A stand-in picture: a dark gradient with a light figure-like blob, so that its placement shows.
inline std::shared_ptr<rt::Picture> samplePicture(int w, int h) {
  auto p = std::make_shared<rt::Picture>();
  p->width = w;
  p->height = h;
  p->pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx = x - w / 2, dy = y - h / 2;
      bool blob = dx * dx * 4 + dy * dy < (w * w) / 2;
      std::uint32_t r = blob ? 0xA0 : 0x20 + y * 0x30 / h;
      std::uint32_t g = blob ? 0x30 : 0x08;
      std::uint32_t b = blob ? 0x20 : 0x10 + x * 0x20 / w;
      p->pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return p;
}

// A fresh settings run whose windows the tests open and draw.
struct ProgramFixture : testsupport::ProgramFixture {
  // The program loads the window; shown without waiting, it can take the focus.
  template <class T>
  T& open(const std::string& name) {
    T& f = form<T>(name);
    rt->show(f, 0);
    return f;
  }
  engine::SetupForm& setup() { return open<engine::SetupForm>("frmSetup"); }
  // With a password stored, so that only the old box is enabled.
  dialogs::PasswordForm& password() {
    modMain().lPassnum = 1;
    return open<dialogs::PasswordForm>("frmPassword");
  }
  dialogs::EnterPassForm& enterPass() { return open<dialogs::EnterPassForm>("frmEnterPass"); }
};

}  // namespace rendertest
