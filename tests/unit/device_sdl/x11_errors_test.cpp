// The SDL device on a real X11 display of its own (Xvfb; skipped where there is none).
#include <gtest/gtest.h>

#ifdef GRIM_HAVE_X11
#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "device/env.h"
#include "device/sdl/sdl_device.h"
#include "tests/support/private_folder.h"

namespace {

// An Xvfb of the test's own, named by DISPLAY while it lives. It must not reset when its last
// client leaves: a connection made while it resets is refused.
class OwnDisplay {
 public:
  OwnDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-noreset",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && c != '\n') {
      const ssize_t n = ::read(fds[0], &c, 1);
      if (n == 1 && c != '\n') number += c;
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(fds[0]);
    if (number.empty()) return;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    ready_ = true;
  }
  ~OwnDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// SDL puts back the error handler it found when it ends and only then closes its connections;
// an error still on its way (a message to a window that was just destroyed) then met Xlib's
// default handler, which ends the process with status 1.
TEST(SdlDeviceOnX11, AnXErrorAfterTheDeviceEndedDoesNotEndTheProcess) {
  OwnDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb is not installed";
  testsupport::PrivateFolder folder;
  EXPECT_EXIT(
      {
        auto dev = device::SdlDevice::open(device::DeviceEnv{});
        if (dev == nullptr) ::_exit(3);
        dev.reset();
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr) ::_exit(4);
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
        XDestroyWindow(d, w);
        XDestroyWindow(d, w);
        XSync(d, False);
        ::_exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
