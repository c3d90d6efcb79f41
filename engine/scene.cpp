// One pass of the scene and the frame loop around it.
#include <cmath>

#include "engine/frm_scrnsavr.h"
#include "engine/frm_setup.h"
#include "engine/program.h"
#include "engine/sound.h"
#include "runtime/numbers.h"

namespace engine {

using kit::ddraw::DDBLT_KEYSRC;
using kit::ddraw::DDBLT_WAIT;

std::int32_t Program::px(float n) const {
  return rt::toInt32(n * sngScaleX);
}
std::int32_t Program::py(float n) const {
  return rt::toInt32(n * sngScaleY);
}
std::int32_t Program::rw(float n) const {
  return rt::toInt32(n * (sngScaleX / sngRunnerShrink));
}
std::int32_t Program::rh(float n) const {
  return rt::toInt32(n * (sngScaleY / sngRunnerShrink));
}

void Program::ResetRunner() {
  strLastProc = "ResetRunner";
  iRunnerX = -45;
  iRunnerY = 435;
  iRunnerStep = -1;
  sngRunnerShrink = 1;
}

void Program::SceneBlt(const Surface& dst, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                       std::int32_t dh, const Surface& src, std::int32_t sx, std::int32_t sy,
                       std::int32_t sw, std::int32_t sh, std::int32_t flags) {
  Guarded([&] { dst->Blt(dx, dy, dw, dh, src, sx, sy, sw, sh, flags); });
}

void Program::SceneStep() {
  auto f = [](int n) { return static_cast<float>(n); };
  SetupForm& setup = *frmSetup;

  // Runner.
  lRefNum = 8;
  if (iRunnerWait == 0) {
    iRunnerTick = rt::addI16(iRunnerTick, 1);
    if (iRunnerTick == 1) {
      iRunnerTick = 0;
      iRunnerCol = rt::addI16(iRunnerCol, 1);
      if (iRunnerCol == 5) iRunnerCol = 0;
      iRunnerStep = rt::addI16(iRunnerStep, 1);
      if (iRunnerStep > 0) {
        // Put back the background under the previous picture.
        std::int32_t w = px(f(45 - iRunnerClip));
        SceneBlt(ddsBack, px(f(iRunnerX + iRunnerClip)), py(f(iRunnerY)), w, py(55), ddsRunnerSave,
                 0, 0, w, py(55), DDBLT_WAIT);
      }
      if (iRunnerStep == 0) {
        if (setup.chkSoundEffects.value() == 1) sndTeleNear().Play(0);
        iRunnerClip = 22;
      } else {
        iRunnerClip = 0;
      }
      lRefNum = 9;
      iRunnerX = rt::toInt16(static_cast<float>(iRunnerX) + 23.0f -
                             std::floor(static_cast<float>(iRunnerStep) / 2.0f));
      iRunnerY = rt::subI16(iRunnerY, 1);
      if (iRunnerStep == 8 || iRunnerStep == 12) {
        iRunnerY = rt::addI16(iRunnerY, 25);
        iRunnerX = rt::addI16(iRunnerX, 10);
      }
      if (iRunnerStep > 14) {
        sngRunnerShrink = static_cast<float>(static_cast<double>(sngRunnerShrink) + 0.085);
        iRunnerY = rt::subI16(iRunnerY, 6);
      }
      lRefNum = 10;
      if (iRunnerStep >= 26) {
        ResetRunner();
        iTeleFarCount = 4;
        iRunnerWait = RandInteger(400, 900);
        iRunnerRow = 0;
      } else {
        std::int32_t w = px(f(45 - iRunnerClip));
        SceneBlt(ddsRunnerSave, 0, 0, w, py(55), ddsBack, px(f(iRunnerX + iRunnerClip)),
                 py(f(iRunnerY)), w, py(55), DDBLT_WAIT);
        if (iRunnerStep == 25) {
          SceneBlt(ddsBack, px(f(iRunnerX)), py(f(iRunnerY)), rw(21), rh(55), ddsRunner,
                   iRunnerCol * 45, iRunnerRow * 55, 21, 55, DDBLT_WAIT | DDBLT_KEYSRC);
        } else {
          std::int32_t cw = 45 - iRunnerClip;
          SceneBlt(ddsBack, px(f(iRunnerX + iRunnerClip)), py(f(iRunnerY)), rw(f(cw)), rh(55),
                   ddsRunner, iRunnerCol * cw, iRunnerRow * 55, cw, 55, DDBLT_WAIT | DDBLT_KEYSRC);
        }
      }
    }
  } else {
    lRefNum = 11;
    if (iTeleFarCount > -1) {
      iTeleFarCount = rt::subI16(iTeleFarCount, 1);
      if (iTeleFarCount == 0 && setup.chkSoundEffects.value() == 1) sndTeleFar().Play(0);
    }
    if (iRunnerWait > 0) iRunnerWait = rt::subI16(iRunnerWait, 1);
  }

  // Portal.
  lRefNum = 12;
  iPortalTick = rt::addI16(iPortalTick, 1);
  if (iPortalTick == 1) {
    iPortalTick = 0;
    iPortalFrame = iPortalFrame == 9 ? 0 : iPortalFrame + 1;
    SceneBlt(ddsBack, px(615), py(367), px(31), py(47), ddsPortal, iPortalFrame * 31, 0, 31, 47,
             DDBLT_WAIT);
  }

  // Flames and torches.
  lRefNum = 13;
  iFlameTick = rt::addI16(iFlameTick, 1);
  if (iFlameTick == 2) {
    iFlameTick = 0;
    lRefNum = 14;
    iRFlameFrame = iRFlameFrame == 9 ? 0 : iRFlameFrame + 1;
    SceneBlt(ddsBack, px(748), py(354), px(52), py(133), ddsRFlame, iRFlameFrame * 52, 0, 52, 133,
             DDBLT_WAIT);
    lRefNum = 15;
    iLFlameFrame = iLFlameFrame == 4 ? 0 : iLFlameFrame + 1;
    SceneBlt(ddsBack, px(7), py(386), px(23), py(29), ddsLFlame, iLFlameFrame * 23, 0, 23, 29,
             DDBLT_WAIT);
    lRefNum = 16;
    iTorchFrame = iTorchFrame == 4 ? 0 : iTorchFrame + 1;
    SceneBlt(ddsBack, px(441), py(336), px(5), py(25), ddsRTorch, iTorchFrame * 5, 0, 5, 25,
             DDBLT_WAIT);
    SceneBlt(ddsBack, px(273), py(349), px(7), py(18), ddsLTorch, iTorchFrame * 7, 0, 7, 18,
             DDBLT_WAIT);
  }

  // Souls.
  lRefNum = 17;
  iSoulsTick = rt::addI16(iSoulsTick, 1);
  if (iSoulsTick == 3) {
    iSoulsTick = 0;
    lRefNum = 18;
    iSoulsFrame = iSoulsFrame == 11 ? 0 : iSoulsFrame + 1;
    SceneBlt(ddsBack, px(497), py(327), px(41), py(82), ddsLeftSouls, iSoulsFrame * 41, 0, 41, 82,
             DDBLT_WAIT);
    lRefNum = 19;
    if (iSoulsFrame < 6) {
      iRSoulCol = iSoulsFrame;
      iRSoulRow = 0;
    } else {
      iRSoulCol = iSoulsFrame - 6;
      iRSoulRow = 1;
    }
    SceneBlt(ddsBack, px(702), py(310), px(54), py(86), ddsRightSoul, iRSoulCol * 54,
             iRSoulRow * 86, 54, 86, DDBLT_WAIT);
  }

  // Background noise, started on the first pass or never.
  if (bStartBackground != 0) {
    bStartBackground = kFalse;
    if (setup.chkBackgroundNoise.value() == 1) sndBackground().Play(kit::dsound::DSBPLAY_LOOPING);
  }

  // Lava and lightning.
  lRefNum = 20;
  if (iScreenWidth > 640) {
    if (bLavaActive != 0) {
      iLavaFrame = rt::addI16(iLavaFrame, 1);
      if (iLavaFrame > 27) {
        iLavaFrame = 0;
        bLavaActive = kFalse;
      }
      if (iLavaFrame >= 10 && iLavaFrame <= 19) {
        iLavaRow = 1;
        iLavaCol = iLavaFrame - 10;
      } else if (iLavaFrame > 19) {
        iLavaRow = 2;
        iLavaCol = iLavaFrame - 20;
      } else {
        iLavaRow = 0;
        iLavaCol = iLavaFrame;
      }
      SceneBlt(ddsBack, px(566), py(298), px(64), py(184), ddsLava, iLavaCol * 64, iLavaRow * 184,
               64, 184, DDBLT_WAIT);
    } else if (RandInteger(0, 150) == 100) {
      bLavaActive = kTrue;
      iLavaFrame = -1;
    }

    iFlashCount = rt::subI16(iFlashCount, 1);
    auto lightSky = [&] {
      SceneBlt(ddsBack, px(0), py(0), px(703), py(278), ddsLiteMask, 0, 0, 703, 278,
               DDBLT_WAIT | DDBLT_KEYSRC);
    };
    if (iFlashCount == 26 || iFlashCount == 22) {
      SceneBlt(ddsBack, px(0), py(0), px(703), py(278), ddsSkyCopy, 0, 0, px(703), py(278),
               DDBLT_WAIT);
    } else if (iFlashCount == 24) {
      lightSky();
    } else if (iFlashCount <= 0) {
      iFlashCount = 0;
      if (RandInteger(0, 50) == 50) {
        if (setup.chkThunder.value() == 1) sndThunder().Play(0);
        iFlashCount = 30;
        lightSky();
      }
    }
  }
}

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

void Program::FramePass() {
  lRefNum = 8;
  SceneStep();
  FrameRate();
  lRefNum = 21;
  UpdatePrimary();
  rt.DoEvents();
  rt.collect();
  if (lFPS > 12) {
    if (iSleepMs < 75) ++iSleepMs;
  } else if (lFPS > 5 && lFPS < 10) {
    if (iSleepMs > 20) --iSleepMs;
  }
}

void Program::FrameLoop() {
  do {
    Guarded([this] {
      FramePass();
      api.Sleep(static_cast<win32::DWORD>(iSleepMs));
    });
  } while (bQuit == 0);
}

}  // namespace engine
