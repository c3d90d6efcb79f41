#include "engine/frm_scrnsavr.h"

#include <cmath>

#include "assets/art/background.h"
#include "assets/forms/form_art.h"
#include "engine/frm_setup.h"
#include "engine/sound.h"
#include "runtime/numbers.h"

namespace engine {

ScreenSaverForm::ScreenSaverForm(Program& prog) : rt::Form(prog.rt, "frmScrnSavr"), prog_(prog) {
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
  float tppX = prog_.rt.twipsPerPixelX(), tppY = prog_.rt.twipsPerPixelY();
  setWidth((width() - scaleWidth()) + static_cast<float>(prog_.iScreenWidth) * tppX);
  setHeight((height() - scaleHeight()) + static_cast<float>(prog_.iScreenHeight) * tppY);
}

void ScreenSaverForm::Form_MouseMove(std::int16_t, std::int16_t, float x, float y) {
  if (prog_.bIgnoreMouse != 0) {
    prog_.bIgnoreMouse = kFalse;
    return;
  }
  auto remember = [&] {
    iLastX = rt::toInt32(x);
    iLastY = rt::toInt32(y);
  };
  if (iLastX == 0 || iLastY == 0) remember();
  float tppX = prog_.rt.twipsPerPixelX(), tppY = prog_.rt.twipsPerPixelY();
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
  if (prog_.bIgnoreMouse != 0) {
    prog_.bIgnoreMouse = kFalse;
    return;
  }
  iLastX = 0;
  iLastY = 0;
  EndScreensaver();
}

void ScreenSaverForm::Form_KeyDown(std::int16_t&, std::int16_t) {
  if (prog_.bIgnoreKey == kFalse) {
    iLastX = 0;
    iLastY = 0;
    EndScreensaver();
  }
}

void ScreenSaverForm::Form_KeyUp(std::int16_t&, std::int16_t) {
  if (prog_.bIgnoreKey == kTrue) prog_.bIgnoreKey = kFalse;
}

void ScreenSaverForm::Form_QueryUnload(std::int16_t&, std::int16_t) {
  prog_.bQuit = kTrue;
}

void ScreenSaverForm::EndScreensaver() {
  prog_.strLastProc = "EndScreenSaver";
  if (prog_.WindowAbsent(kMsgTitle) == kFalse) return;
  prog_.ShowMouse();
  if (prog_.iPWProtected == 0) {
    Ending();
    return;
  }
  prog_.iPassResult = PassResultPending;
  prog_.EnablePromptTimer();
  if (prog_.frmSetup->chkSoundEffects.value() == 1) prog_.sndShotgun().Play(0, 1);
  prog_.ShowPrompt();
  switch (prog_.iPassResult) {
    case PassResultCorrect:
      Ending();
      return;
    case PassResultCancel:
      prog_.HideMouse();
      return;
    case PassResultWrong:
      break;
    default:
      return;
  }
  if (prog_.frmSetup->chkSoundEffects.value() == 1) prog_.sndScream().Play(0, 1);
  prog_.UpdatePrimary();
  prog_.rt.DoEvents();
  prog_.ShowWrongPassNotice();
  prog_.bIgnoreMouse = kTrue;
  prog_.UpdatePrimary();
  prog_.rt.DoEvents();
  prog_.HideMouse();
  prog_.bIgnoreMouse = kTrue;
}

void ScreenSaverForm::Ending() {
  prog_.ShowMouse();
  if (prog_.RunningStateCondition()) prog_.SetRunningState(0);
  prog_.rt.unload(*this);
  prog_.rt.End();
}

BitmapForm::BitmapForm(Program& prog) : rt::Form(prog.rt, "frmBitmap") {
  setCaption("Form1");
  setLeft(1140);
  setTop(1515);
  setWidth(6255);
  setHeight(3945);
  picture = std::make_shared<rt::Picture>(
      rt::decodeBmp(grim_art::kBackgroundBmp, grim_art::kBackgroundBmpSize, ""));
}

}  // namespace engine
