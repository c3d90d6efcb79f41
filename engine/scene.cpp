// One pass of the scene.
#include "engine/scene.h"

#include <cmath>

#include "engine/frm_setup.h"
#include "engine/program.h"
#include "runtime/numbers.h"

namespace engine {

using kit::ddraw::DDBLT_KEYSRC;
using kit::ddraw::DDBLT_WAIT;

namespace {
float f(int n) {
  return static_cast<float>(n);
}
}  // namespace

Scene::Scene(Program& prog)
    : prog_(prog), modMain_(prog.modMain), surfaces_(prog.surfaces), modSound_(prog.modSound) {}

// Position and size are rounded separately. At a scale of 1.28, px(615) is 787.2, which becomes
// 787.
std::int32_t Scene::px(float n) const {
  return rt::toInt32(n * modMain_.sngScaleX);
}
std::int32_t Scene::py(float n) const {
  return rt::toInt32(n * modMain_.sngScaleY);
}
// The shrink factor is a divisor, so a larger value makes a smaller runner and 0 is not allowed.
// At a scale of 1 and a factor of 1.085, 45 units come out as 41 pixels.
std::int32_t Scene::rw(float n) const {
  return rt::toInt32(n * (modMain_.sngScaleX / sngRunnerShrink));
}
std::int32_t Scene::rh(float n) const {
  return rt::toInt32(n * (modMain_.sngScaleY / sngRunnerShrink));
}

void Scene::ResetRunner() {
  modMain_.strLastProc = "ResetRunner";
  // One full runner width left of the edge. With the step at -1, the next due pass makes step 0,
  // which moves him to -22.
  iRunnerX = -45;
  iRunnerY = 435;
  iRunnerStep = -1;
  sngRunnerShrink = 1;
}

void Scene::sceneBlt(const modules::Surfaces::Surface& dst, std::int32_t dx, std::int32_t dy,
                     std::int32_t dw, std::int32_t dh, const modules::Surfaces::Surface& src,
                     std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh,
                     std::int32_t flags) {
  // The guard is around the single copy, so a lost or busy surface costs one picture and not the
  // rest of the pass.
  prog_.guarded([&] { dst->Blt(dx, dy, dw, dh, src, sx, sy, sw, sh, flags); });
}

void Scene::sceneStep() {
  // Reached by name once a pass: the hidden settings window can be closed from outside, and
  // is then loaded afresh.
  SetupForm& setup = *prog_.frmSetup;
  runnerStage(setup);
  portalStage();
  flameStage();
  soulsStage();
  backgroundNoiseStage(setup);
  lavaAndLightningStage(setup);
}

// ---- 1. the runner (8 to 11) ------------------------------------------------------------------

void Scene::runnerStage(SetupForm& setup) {
  modMain_.lRefNum = 8;
  // The wait stays at 0 during the whole run, which keeps the passes coming here until endRun sets
  // a new wait.
  if (iRunnerWait == 0) {
    runnerDue(setup);
  } else {
    runnerAway(setup);
  }
}

// The first due pass after start-up is idle; then every due pass makes a step.
void Scene::runnerDue(SetupForm& setup) {
  iRunnerTick = rt::addI16(iRunnerTick, 1);
  if (iRunnerTick != 1) return;
  iRunnerTick = 0;
  iRunnerCol = rt::addI16(iRunnerCol, 1);
  if (iRunnerCol == 5) iRunnerCol = 0;
  iRunnerStep = rt::addI16(iRunnerStep, 1);
  // Step 0 has saved no background yet, so there is nothing to put back. Step 26 does pass through
  // here, which wipes the last picture before endRun. The call has to precede the changes to clip
  // and place below.
  if (iRunnerStep > 0) putBackUnderRunner();
  if (iRunnerStep == 0) {
    if (setup.chkSoundEffects.value() == 1) modSound_.sndTeleNear().Play(0);
    // At step 0 the runner stands at x -22. Leaving out 22 units puts the left edge of the copy at
    // 0 with 23 units showing, because a target that begins outside the surface would be refused.
    // Step 1 brings him to x 1, so no clip is needed from then on.
    iRunnerClip = 22;
  } else {
    iRunnerClip = 0;
  }
  moveRunner();
  modMain_.lRefNum = 10;
  if (iRunnerStep >= 26) {
    endRun();
  } else {
    drawRunner();
  }
}

// The background under the previous picture, with the previous step's place and clip.
void Scene::putBackUnderRunner() {
  // Same formula as in drawRunner, so exactly the rectangle that was saved goes back. A different
  // width would leave a strip of the old picture behind.
  std::int32_t w = px(f(45 - iRunnerClip));
  sceneBlt(surfaces_.ddsBack, px(f(iRunnerX + iRunnerClip)), py(f(iRunnerY)), w, py(55),
           surfaces_.ddsRunnerSave, 0, 0, w, py(55), DDBLT_WAIT);
}

void Scene::moveRunner() {
  modMain_.lRefNum = 9;
  // The stride gets shorter as the run goes on: 23 units at step 0, 18 at step 10 and 11 at step
  // 25.
  iRunnerX = rt::toInt16(static_cast<float>(iRunnerX) + 23.0f -
                         std::floor(static_cast<float>(iRunnerStep) / 2.0f));
  iRunnerY = rt::subI16(iRunnerY, 1);
  // Two drops on the way: at each of these steps he lands 25 units lower and 10 further right, on
  // top of the normal move.
  if (iRunnerStep == 8 || iRunnerStep == 12) {
    iRunnerY = rt::addI16(iRunnerY, 25);
    iRunnerX = rt::addI16(iRunnerX, 10);
  }
  if (iRunnerStep > 14) {
    // Applied at steps 15 to 25, eleven times, so the factor ends at about 1.935 and the runner at
    // roughly half size.
    sngRunnerShrink = static_cast<float>(static_cast<double>(sngRunnerShrink) + 0.085);
    iRunnerY = rt::subI16(iRunnerY, 6);
  }
}

// The run is over: a new wait, and nothing is drawn.
void Scene::endRun() {
  ResetRunner();
  iTeleFarCount = 4;
  iRunnerWait = modMain_.RandInteger(400, 900);
  iRunnerRow = 0;
}

// The background under the new place is saved, then the picture is copied with black left out.
void Scene::drawRunner() {
  std::int32_t w = px(f(45 - iRunnerClip));
  // Must come before the picture is drawn, or the runner himself would be saved as background. The
  // full unshrunk size is saved, which is enough because the factor does not go below 1.
  sceneBlt(surfaces_.ddsRunnerSave, 0, 0, w, py(55), surfaces_.ddsBack,
           px(f(iRunnerX + iRunnerClip)), py(f(iRunnerY)), w, py(55), DDBLT_WAIT);
  // The last drawn step shows only the left 21 columns of the frame. The target is narrowed to
  // match, so the picture keeps its proportions: at a scale of 1 it is 11 pixels wide.
  if (iRunnerStep == 25) {
    sceneBlt(surfaces_.ddsBack, px(f(iRunnerX)), py(f(iRunnerY)), rw(21), rh(55),
             surfaces_.ddsRunner, iRunnerCol * 45, iRunnerRow * 55, 21, 55,
             DDBLT_WAIT | DDBLT_KEYSRC);
  } else {
    std::int32_t cw = 45 - iRunnerClip;
    sceneBlt(surfaces_.ddsBack, px(f(iRunnerX + iRunnerClip)), py(f(iRunnerY)), rw(f(cw)), rh(55),
             surfaces_.ddsRunner, iRunnerCol * cw, iRunnerRow * 55, cw, 55,
             DDBLT_WAIT | DDBLT_KEYSRC);
  }
}

// The runner is away: the far teleport sound comes on the fourth pass after a run ended.
void Scene::runnerAway(SetupForm& setup) {
  modMain_.lRefNum = 11;
  // Counts 4, 3, 2, 1, 0 and then rests at -1, so the sound is played once for each run.
  if (iTeleFarCount > -1) {
    iTeleFarCount = rt::subI16(iTeleFarCount, 1);
    if (iTeleFarCount == 0 && setup.chkSoundEffects.value() == 1) modSound_.sndTeleFar().Play(0);
  }
  if (iRunnerWait > 0) iRunnerWait = rt::subI16(iRunnerWait, 1);
}

// ---- 2. the portal (12), 3. flames and torches (13 to 16), 4. souls (17 to 19) ---------------

void Scene::portalStage() {
  modMain_.lRefNum = 12;
  // This tick starts at 0 and is put back to 0, so the portal changes on every pass, the first
  // included.
  iPortalTick = rt::addI16(iPortalTick, 1);
  if (iPortalTick != 1) return;
  iPortalTick = 0;
  iPortalFrame = iPortalFrame == 9 ? 0 : iPortalFrame + 1;
  sceneBlt(surfaces_.ddsBack, px(615), py(367), px(31), py(47), surfaces_.ddsPortal,
           iPortalFrame * 31, 0, 31, 47, DDBLT_WAIT);
}

void Scene::flameStage() {
  modMain_.lRefNum = 13;
  iFlameTick = rt::addI16(iFlameTick, 1);
  if (iFlameTick != 2) return;
  iFlameTick = 0;
  modMain_.lRefNum = 14;
  iRFlameFrame = iRFlameFrame == 9 ? 0 : iRFlameFrame + 1;
  sceneBlt(surfaces_.ddsBack, px(748), py(354), px(52), py(133), surfaces_.ddsRFlame,
           iRFlameFrame * 52, 0, 52, 133, DDBLT_WAIT);
  modMain_.lRefNum = 15;
  iLFlameFrame = iLFlameFrame == 4 ? 0 : iLFlameFrame + 1;
  sceneBlt(surfaces_.ddsBack, px(7), py(386), px(23), py(29), surfaces_.ddsLFlame,
           iLFlameFrame * 23, 0, 23, 29, DDBLT_WAIT);
  modMain_.lRefNum = 16;
  // One counter serves both torches, so they flicker together; only the frame widths, 5 and 7,
  // differ.
  iTorchFrame = iTorchFrame == 4 ? 0 : iTorchFrame + 1;
  sceneBlt(surfaces_.ddsBack, px(441), py(336), px(5), py(25), surfaces_.ddsRTorch, iTorchFrame * 5,
           0, 5, 25, DDBLT_WAIT);
  sceneBlt(surfaces_.ddsBack, px(273), py(349), px(7), py(18), surfaces_.ddsLTorch, iTorchFrame * 7,
           0, 7, 18, DDBLT_WAIT);
}

void Scene::soulsStage() {
  modMain_.lRefNum = 17;
  iSoulsTick = rt::addI16(iSoulsTick, 1);
  if (iSoulsTick != 3) return;
  iSoulsTick = 0;
  modMain_.lRefNum = 18;
  iSoulsFrame = iSoulsFrame == 11 ? 0 : iSoulsFrame + 1;
  sceneBlt(surfaces_.ddsBack, px(497), py(327), px(41), py(82), surfaces_.ddsLeftSouls,
           iSoulsFrame * 41, 0, 41, 82, DDBLT_WAIT);
  modMain_.lRefNum = 19;
  // The right soul's sheet has two rows of six frames, while the left one is a single row of
  // twelve. Frame 8 becomes column 2 in row 1, which is source position 108, 86.
  if (iSoulsFrame < 6) {
    iRSoulCol = iSoulsFrame;
    iRSoulRow = 0;
  } else {
    iRSoulCol = iSoulsFrame - 6;
    iRSoulRow = 1;
  }
  sceneBlt(surfaces_.ddsBack, px(702), py(310), px(54), py(86), surfaces_.ddsRightSoul,
           iRSoulCol * 54, iRSoulRow * 86, 54, 86, DDBLT_WAIT);
}

// ---- 5. background noise, 6. lava and lightning (20) ------------------------------------------

// Started on the first pass or never.
void Scene::backgroundNoiseStage(SetupForm& setup) {
  if (bStartBackground == 0) return;
  // Cleared before the check box is read, so switching the noise on later does not start it, and
  // an error in Play does not lead to another try.
  bStartBackground = modules::kFalse;
  if (setup.chkBackgroundNoise.value() == 1)
    modSound_.sndBackground().Play(kit::dsound::DSBPLAY_LOOPING);
}

void Scene::lavaAndLightningStage(SetupForm& setup) {
  modMain_.lRefNum = 20;
  // The lava, mask and sky surfaces are made only for screens wider than this.
  if (modMain_.iScreenWidth <= 640) return;
  lava();
  lightning(setup);
}

// An eruption shows frames 0 to 27 and ends by showing frame 0 once more.
void Scene::lava() {
  if (bLavaActive == 0) {
    // Roughly one idle pass in 150 starts an eruption. Its first frame is drawn on the following
    // pass, when -1 has been counted up to 0.
    if (modMain_.RandInteger(0, 150) == 100) {
      bLavaActive = modules::kTrue;
      iLavaFrame = -1;
    }
    return;
  }
  iLavaFrame = rt::addI16(iLavaFrame, 1);
  if (iLavaFrame > 27) {
    iLavaFrame = 0;
    bLavaActive = modules::kFalse;
  }
  // The sheet has ten frames to a row. Frame 23 is row 2, column 3, which is source position 192,
  // 368.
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
  sceneBlt(surfaces_.ddsBack, px(566), py(298), px(64), py(184), surfaces_.ddsLava, iLavaCol * 64,
           iLavaRow * 184, 64, 184, DDBLT_WAIT);
}

// A strike lights the sky at 30 to 27, dark at 26, lit again at 24 and 23, dark from 22.
void Scene::lightning(SetupForm& setup) {
  iFlashCount = rt::subI16(iFlashCount, 1);
  if (iFlashCount == 26 || iFlashCount == 22) {
    // Puts back the whole dark sky. It ends at 278 units and the other sprites are drawn below
    // that line, so none of them is wiped.
    sceneBlt(surfaces_.ddsBack, px(0), py(0), px(703), py(278), surfaces_.ddsSkyCopy, 0, 0, px(703),
             py(278), DDBLT_WAIT);
  } else if (iFlashCount == 24) {
    lightSky();
  } else if (iFlashCount <= 0) {
    // Holding the count at 0 keeps it from running ever further below zero while no strike comes.
    // Each such pass draws the lot again, and a strike sets the count to 30, so at least 30 passes
    // lie between two strikes.
    iFlashCount = 0;
    if (modMain_.RandInteger(0, 50) == 50) {
      if (setup.chkThunder.value() == 1) modSound_.sndThunder().Play(0);
      iFlashCount = 30;
      lightSky();
    }
  }
}

void Scene::lightSky() {
  // The mask is stretched from its own 703 by 278 pixels. Its pixels of value 0 are left out by
  // the colour key, so the dark sky stays visible there.
  sceneBlt(surfaces_.ddsBack, px(0), py(0), px(703), py(278), surfaces_.ddsLiteMask, 0, 0, 703, 278,
           DDBLT_WAIT | DDBLT_KEYSRC);
}

}  // namespace engine
