#include "engine/frm_scrnsavr.h"

#include <cmath>

#include "assets/art/background.h"
#include "engine/frm_setup.h"
#include "modules/form_art.h"
#include "runtime/numbers.h"

namespace engine {

using namespace modules;

ScreenSaverForm::ScreenSaverForm(Modules& modules)
    : rt::Form(modules.modMain.rt, "frmScrnSavr"),
      modMain_(modules.modMain),
      surfaces_(modules.surfaces),
      modSound_(modules.modSound) {
  setCaption(kMainFormCaption);
  borderStyle = 0;
  controlBox = false;
  minButton = false;
  maxButton = false;
  backColor = 0x000000;
  // Maximised, so the window covers the screen whatever size the drawing area has.
  windowState = 2;
  setLeft(8460);
  setTop(2790);
  setWidth(1905);
  setHeight(780);
  icon = grim_form_art::picture("program_icon_32_256");
}

void ScreenSaverForm::Form_Load() {
  setTop(0);
  setLeft(0);
  float tppX = runtime().twipsPerPixelX(), tppY = runtime().twipsPerPixelY();
  setWidth((width() - scaleWidth()) + static_cast<float>(modMain_.iScreenWidth) * tppX);
  setHeight((height() - scaleHeight()) + static_cast<float>(modMain_.iScreenHeight) * tppY);
}

void ScreenSaverForm::Form_MouseMove(std::int16_t, std::int16_t, float x, float y) {
  if (modMain_.bIgnoreMouse != 0) {
    modMain_.bIgnoreMouse = kFalse;
    return;
  }
  auto remember = [&] {
    iLastX = rt::toInt32(x);
    iLastY = rt::toInt32(y);
  };
  if (iLastX == 0 || iLastY == 0) remember();
  float tppX = runtime().twipsPerPixelX(), tppY = runtime().twipsPerPixelY();
  if (std::fabs(static_cast<float>(iLastX) - x) > 2 * tppX ||
      std::fabs(static_cast<float>(iLastY) - y) > 2 * tppY) {
    iLastX = 0;
    iLastY = 0;
    EndScreensaver();
  } else {
    remember();
  }
}

void ScreenSaverForm::Form_MouseDown(std::int16_t, std::int16_t, float, float) {
  if (modMain_.bIgnoreMouse != 0) {
    modMain_.bIgnoreMouse = kFalse;
    return;
  }
  iLastX = 0;
  iLastY = 0;
  EndScreensaver();
}

void ScreenSaverForm::Form_KeyDown(std::int16_t&, std::int16_t) {
  if (modMain_.bIgnoreKey == kFalse) {
    iLastX = 0;
    iLastY = 0;
    EndScreensaver();
  }
}

void ScreenSaverForm::Form_KeyUp(std::int16_t&, std::int16_t) {
  if (modMain_.bIgnoreKey == kTrue) modMain_.bIgnoreKey = kFalse;
}

void ScreenSaverForm::Form_QueryUnload(std::int16_t&, std::int16_t) {
  modMain_.bQuit = kTrue;
}

void ScreenSaverForm::EndScreensaver() {
  modMain_.strLastProc = "EndScreenSaver";
  if (modMain_.WindowAbsent(kMsgTitle) == kFalse) return;
  modMain_.ShowMouse();
  if (modMain_.iPWProtected == 0) {
    ending();
    return;
  }
  rt::Runtime& rt = runtime();
  rt::FormRef<SetupForm> frmSetup(rt, "frmSetup");
  modMain_.iPassResult = PassResultPending;
  // The prompt's timer loads it; its ten seconds run from here, the shotgun's included.
  rt.form("frmEnterPass").control<rt::Timer>("tmrtimeout").setTimerEnabled(true);
  if (frmSetup->chkSoundEffects.value() == 1) modSound_.sndShotgun().Play(0, 1);
  rt.form("frmEnterPass").Show(rt::vbModal);
  switch (modMain_.iPassResult) {
    case PassResultCorrect:
      ending();
      return;
    case PassResultCancel:
      modMain_.HideMouse();
      return;
    case PassResultWrong:
      break;
    default:
      return;
  }
  if (frmSetup->chkSoundEffects.value() == 1) modSound_.sndScream().Play(0, 1);
  surfaces_.UpdatePrimary();
  rt.DoEvents();
  rt.form("frmWrongPass").Show(rt::vbModal);
  modMain_.bIgnoreMouse = kTrue;
  surfaces_.UpdatePrimary();
  rt.DoEvents();
  modMain_.HideMouse();
  modMain_.bIgnoreMouse = kTrue;
}

void ScreenSaverForm::ending() {
  modMain_.ShowMouse();
  if (modMain_.runningStateCondition()) modMain_.setRunningState(0);
  runtime().unload(*this);
  runtime().End();
}

BitmapForm::BitmapForm(rt::Runtime& rt) : rt::Form(rt, "frmBitmap") {
  setCaption("Form1");
  setLeft(1140);
  setTop(1515);
  setWidth(6255);
  setHeight(3945);
  picture = std::make_shared<rt::Picture>(
      rt::decodeBmp(grim_art::kBackgroundBmp, grim_art::kBackgroundBmpSize, ""));
}

}  // namespace engine
