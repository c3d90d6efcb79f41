// The frame loop: the scene, the frame rate and the copy to the screen once a pass, the event
// pump, and a sleep that the frame rate tunes.
#include "engine/program.h"
#include "runtime/numbers.h"

namespace engine {

void Program::FrameRate() {
  lFrameCount = rt::addI32(lFrameCount, 1);
  std::uint32_t elapsed = api.timeGetTime() - static_cast<std::uint32_t>(lLastTime);
  if (elapsed > 1000) {
    lFPS = rt::toInt32(static_cast<double>(lFrameCount) * 1000.0 / static_cast<double>(elapsed));
    lLastTime = static_cast<std::int32_t>(api.timeGetTime());
    lFrameCount = 0;
  }
  if (lFPS > 99) lFPS = 99;
}

void Program::framePass() {
  modMain.lRefNum = 8;
  scene.sceneStep();
  FrameRate();
  modMain.lRefNum = 21;
  surfaces.UpdatePrimary();
  rt.DoEvents();
  rt.collect();
  if (lFPS > 12) {
    if (iSleepMs < 75) ++iSleepMs;
  } else if (lFPS > 5 && lFPS < 10) {
    if (iSleepMs > 20) --iSleepMs;
  }
}

void Program::frameLoop() {
  do {
    guarded([this] {
      framePass();
      api.Sleep(static_cast<win32::DWORD>(iSleepMs));
    });
  } while (modMain.bQuit == 0);
}

}  // namespace engine
