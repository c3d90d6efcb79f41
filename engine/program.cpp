#include "engine/program.h"

#include <cmath>

#include "dialogs/dialogs.h"
#include "engine/display_port.h"
#include "engine/frm_scrnsavr.h"
#include "engine/frm_setup.h"
#include "engine/sound.h"
#include "runtime/numbers.h"
#include "runtime/text.h"

namespace engine {

Program::Program(rt::Runtime& runtime, win32::Api& win)
    : rt(runtime),
      api(win),
      frmSetup(runtime, [this] { return std::make_unique<SetupForm>(*this); }),
      frmScrnSavr(runtime, [this] { return std::make_unique<ScreenSaverForm>(*this); }),
      frmBitmap(runtime, [this] { return std::make_unique<BitmapForm>(*this); }),
      dialogForms(std::make_unique<dialogs::Forms>(*this)) {}

Program::~Program() = default;

// ---- shared helpers --------------------------------------------------------------------------

std::int32_t Program::CalcPassnum(const std::string& strPassword) {
  strLastProc = "CalcPassnum";
  std::int32_t sum = 0;
  std::int16_t length = rt::checkedInt16(static_cast<std::int64_t>(strPassword.size()));
  for (std::int16_t i = 1; i <= length; ++i) {
    std::int64_t c = static_cast<unsigned char>(strPassword[static_cast<std::size_t>(i - 1)]);
    sum = rt::checkedInt32(static_cast<std::int64_t>(sum) + c * c * i);
  }
  return sum;
}

void Program::CenterForm(rt::Form& frm) {
  strLastProc = "CenterForm";
  frm.setLeft((rt.screenWidth() - frm.width()) / 2.0f);
  frm.setTop((rt.screenHeight() - frm.height()) / 2.0f);
}

std::int16_t Program::RandInteger(std::int16_t iLow, std::int16_t iHigh) {
  strLastProc = "RandInteger";
  float r = rt.Rnd();
  std::int16_t span = rt::subI16(iHigh, iLow);
  float value = static_cast<float>(span) * r + static_cast<float>(iLow);
  return rt::toInt16(value);
}

void Program::HideMouse() {
  strLastProc = "HideMouse";
  while (api.ShowCursor(0) >= 0) {
  }
}

void Program::ShowMouse() {
  strLastProc = "ShowMouse";
  while (api.ShowCursor(1) < 0) {
  }
}

std::int16_t Program::WindowAbsent(const std::string& strTitle) {
  return api.FindWindowA(nullptr, strTitle) == 0 ? kTrue : kFalse;
}

void Program::GetOSVersion() {
  udtOSVersion.dwOSVersionInfoSize = 148;
  api.GetVersionExA(udtOSVersion);
  lPlatformId = static_cast<std::int32_t>(udtOSVersion.dwPlatformId);
}

bool Program::RunningStateCondition() const {
  return lPassnum != 0 && iPWProtected != 0 && lPlatformId != 2;
}

void Program::SetRunningState(std::uint32_t param) {
  std::int32_t previous = 0;
  api.SystemParametersInfoA(win32::SPI_SCREENSAVERRUNNING, param, &previous, 0);
}

// ---- settings --------------------------------------------------------------------------------

void Program::ReadINIFile() {
  strLastProc = "ReadINIFile";
  auto read = [this](const char* key) { return rt.GetSetting(kAppName, kSection, key); };

  strPath = read("Path");
  if (strPath.empty()) {
    ShowMouse();
    rt.MsgBox(
        "The registry entry pointing to the path for the Unofficial Grimvault Screen Saver "
        "directory\rcannot be found or is corrupt. Please reinstall the screen saver.",
        rt::vbSystemModal + rt::vbCritical, kMsgTitle);
    rt.End();
  }
  iPWProtected = rt::toInt16(rt::val(read("PWProtected")));
  lPassnum = rt::toInt32(rt::val(read("Password")));
  lSavedPassnum = lPassnum;
  std::int32_t volume = rt::toInt32(rt::val(read("Volume")));
  if (volume < 0) volume = 0;
  if (volume > 4000) volume = 4000;
  frmSetup->sliVolume.setValue(volume);
  lVolume = rt::subI32(frmSetup->sliVolume.value(), frmSetup->sliVolume.max);

  std::int16_t soundEffects = rt::toInt16(rt::val(read("SoundEffects")));
  frmSetup->chkSoundEffects.setValue(soundEffects);
  std::int16_t background = rt::toInt16(rt::val(read("BackgroundNoise")));
  frmSetup->chkBackgroundNoise.setValue(background);
  std::int16_t thunder = rt::toInt16(rt::val(read("Thunder")));
  frmSetup->chkThunder.setValue(thunder);
  std::int16_t force = rt::toInt16(rt::val(read("Force800x600")));
  frmSetup->chkForce800x600.setValue(force);
  std::int16_t enabled = rt::toInt16(rt::val(read("SoundEnabled")));
  frmSetup->chkSoundEnabled.setValue(enabled);
}

// ---- the dialogs of the settings window --------------------------------------------------------

void Program::ShowPasswordWindow() {
  dialogs::showPassword(*this);
}
void Program::ShowAboutWindow(int style) {
  dialogs::showAbout(*this, style);
}
void Program::ShowOrderWindow() {
  dialogs::showOrder(*this);
}

void Program::UnloadSplash() {
  dialogs::unloadSplash(*this);
}
void Program::EnablePromptTimer() {
  dialogs::enablePromptTimer(*this);
}
void Program::ShowPrompt() {
  dialogs::showPrompt(*this);
}
void Program::ShowWrongPassNotice() {
  dialogs::showWrongPass(*this);
}

// ---- Main ------------------------------------------------------------------------------------

void Program::Main() {
  strLastProc = "Main";
  const std::string& cmd = rt.command();
  if (rt::inStr(cmd, "/c") > 0) {
    SettingsRun();
  } else if (rt::inStr(cmd, "/s") > 0) {
    SaverRun();
  } else {
    ShowMouse();
    rt.End();
  }
}

void Program::SettingsRun() {
  ReadINIFile();
  frmSetup->chkPassword.setValue(iPWProtected == 1 ? 1 : 0);
  frmSetup->Show(rt::vbModal);
  rt.End();
}

void Program::SaverRun() {
  lRefNum = 2;
  if (WindowAbsent(kMainFormCaption) == kFalse) return;
  // From here on Main's handler takes every error that nothing below handles.
  Guarded([this] { SaverSetUp(); });
  Guarded([this] {
    lRefNum = 4;
    InitSurfaces();
  });
  Guarded([this] {
    lRefNum = 5;
    SetupSounds();
  });
  Guarded([this] {
    lRefNum = 6;
    ResetRunner();
  });
  Guarded([this] { UnloadSplash(); });
  FrameLoop();
  Guarded([this] {
    UnloadScreenSaverWindow();
    if (RunningStateCondition()) SetRunningState(0);
  });
  rt.End();
}

void Program::SaverSetUp() {
  rt.Randomize();
  lRefNum = 3;
  ReadINIFile();
  GetOSVersion();
  if (RunningStateCondition()) SetRunningState(1);

  bAboutShowOK = kFalse;
  ShowAboutWindow(0);
  rt.DoEvents();

  HideMouse();

  iTeleFarCount = -1;
  iRunnerWait = RandInteger(75, 500);
  bIgnoreKey = kFalse;
  bIgnoreMouse = kTrue;
  iRunnerTick = -1;
  iSoulsTick = -1;
  iFlameTick = -1;
  iLavaFrame = -1;
  iRunnerClip = 22;
  iFlashCount = 21;
  bStartBackground = kTrue;
  iSleepMs = 50;

  iScreenWidth = rt::toInt16(rt.screenWidth() / rt.twipsPerPixelX());
  iScreenHeight = rt::toInt16(rt.screenHeight() / rt.twipsPerPixelY());
  if (frmSetup->chkForce800x600.value() == 1 && iScreenWidth > 640) {
    iOffsetX = rt::toInt16(static_cast<float>(rt::subI16(iScreenWidth, 800)) / 2.0f);
    iOffsetY = rt::toInt16(static_cast<float>(rt::subI16(iScreenHeight, 600)) / 2.0f);
    iScreenWidth = 800;
    iScreenHeight = 600;
  } else {
    iOffsetY = 0;
    iOffsetX = 0;
  }
  sngScaleX = static_cast<float>(iScreenWidth) / 800.0f;
  sngScaleY = static_cast<float>(iScreenHeight) / 600.0f;
}

std::string JoinLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (&line != lines.begin()) text += '\r';
    text += line;
  }
  return text;
}

std::string ReportRequest(const char* opening) {
  return std::string(opening) + " and report, via e-mail, to " + kReportAddress + ":";
}

std::string Program::MainReportText(std::int32_t number, const std::string& description,
                                    const std::string& lastProc) const {
  if (number == rt::kErrInvalidCall && lastProc == "ShowMouse" && lRefNum == 4) {
    return JoinLines({"The screen saver cannot detect a DirectDraw compatible video device.", "",
                      "If DirectX has been successfully installed in your computer,",
                      "then this problem is usually due to an outdated video driver.",
                      "You can obtain the latest driver from the manufacturer's web site,",
                      std::string("or the drivers section at ") + kDriversPage});
  }
  std::string text;
  try {
    text = rt::errorText(number);
  } catch (const rt::Error&) {
    // Not one of the run time's own numbers (a kit's result code): show what the kit said.
    text = description;
  }
  return JoinLines({"A general error has occurred:", ReportRequest("Please copy this down"), "",
                    "Error Number: " + rt::decimalText(number), text + " in Main sub",
                    "Last Proc Called: " + lastProc, "Ref Number: " + rt::decimalText(lRefNum)});
}

void Program::MainErrorHandler(const rt::Error& e) {
  // Only a normal return makes the handler idle again: an error that leaves it (a restore
  // that fails, an event handler of its pump) is not the handler's to take a second time,
  // and Main has no caller to take it, so it goes to the run time.
  mainHandlerRunning_ = true;
  if (e.number() == DDERR_SURFACELOST) {
    RestoreAll();
    mainHandlerRunning_ = false;
    return;
  }
  if (e.number() == DDERR_SURFACEBUSY) {
    api.Sleep(50);
    rt.DoEvents();
    mainHandlerRunning_ = false;
    return;
  }
  std::int32_t number = e.number();
  std::string lastProc = strLastProc;
  ShowMouse();
  ReportAndEnd(MainReportText(number, e.description(), lastProc));
}

void Program::EndAfterReport() {
  if (RunningStateCondition()) SetRunningState(0);
  UnloadScreenSaverWindow();
  rt.End();
}

void Program::ReportAndEnd(const std::string& text) {
  rt.MsgBox(text, rt::vbSystemModal + rt::vbCritical, kMsgTitle);
  EndAfterReport();
}

}  // namespace engine
