/*
 * Carries out the shared chores of the saver and its dialogs through the Windows API and the run
 * time. Several procedures first put their own name in strLastProc, so calling one replaces what
 * its caller had recorded there. The running-state test reads lPlatformId, which stays 0 until
 * GetOSVersion has run.
 */
#include "modules/mod_main.h"

#include "runtime/numbers.h"

namespace modules {

std::string joinLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    // Addresses are compared, not text, so a later line equal to the first still gets its
    // separator.
    if (&line != lines.begin()) text += '\r';
    text += line;
  }
  return text;
}

std::string reportRequest(const char* opening) {
  return std::string(opening) + " and report, via e-mail, to " + kReportAddress + ":";
}

// Each byte's square is weighted by its place, so order matters: "AB" gives 65 * 65 * 1 + 66 * 66
// * 2 = 12937. An empty password gives 0, which runningStateCondition takes as none stored.
std::int32_t ModMain::CalcPassnum(const std::string& strPassword) {
  strLastProc = "CalcPassnum";
  std::int32_t sum = 0;
  std::int16_t length = rt::checkedInt16(static_cast<std::int64_t>(strPassword.size()));
  for (std::int16_t i = 1; i <= length; ++i) {
    std::int64_t c = static_cast<unsigned char>(strPassword[static_cast<std::size_t>(i - 1)]);
    sum = rt::checkedInt32(static_cast<std::int64_t>(sum) + c * c * i);
  }
  return sum;
}

void ModMain::CenterForm(rt::Form& frm) {
  strLastProc = "CenterForm";
  frm.setLeft((rt.screenWidth() - frm.width()) / 2.0f);
  frm.setTop((rt.screenHeight() - frm.height()) / 2.0f);
}

std::int16_t ModMain::RandInteger(std::int16_t iLow, std::int16_t iHigh) {
  strLastProc = "RandInteger";
  float r = rt.Rnd();
  std::int16_t span = rt::subI16(iHigh, iLow);
  float value = static_cast<float>(span) * r + static_cast<float>(iLow);
  return rt::toInt16(value);
}

void ModMain::HideMouse() {
  strLastProc = "HideMouse";
  // ShowCursor changes a counter and the cursor is hidden only below 0, so one call may not be
  // enough.
  while (api.ShowCursor(0) >= 0) {
  }
}

void ModMain::ShowMouse() {
  strLastProc = "ShowMouse";
  while (api.ShowCursor(1) < 0) {
  }
}

std::int16_t ModMain::WindowAbsent(const std::string& strTitle) {
  return api.FindWindowA(nullptr, strTitle) == 0 ? kTrue : kFalse;
}

void ModMain::GetOSVersion() {
  // GetVersionExA needs the size filled in before the call.
  udtOSVersion.dwOSVersionInfoSize = 148;
  api.GetVersionExA(udtOSVersion);
  lPlatformId = static_cast<std::int32_t>(udtOSVersion.dwPlatformId);
}

bool ModMain::runningStateCondition() const {
  return lPassnum != 0 && iPWProtected != 0 && lPlatformId != 2;
}

void ModMain::setRunningState(std::uint32_t param) {
  std::int32_t previous = 0;
  api.SystemParametersInfoA(win32::SPI_SCREENSAVERRUNNING, param, &previous, 0);
}

void ModMain::unloadScreenSaverWindow() {
  rt::FormRef<>(rt, "frmScrnSavr").Unload();
}

void ModMain::endAfterReport() {
  // This comes before rt.End(), which does not return.
  if (runningStateCondition()) setRunningState(0);
  unloadScreenSaverWindow();
  rt.End();
}

void ModMain::reportAndEnd(const std::string& text) {
  rt.MsgBox(text, rt::vbSystemModal + rt::vbCritical, kMsgTitle);
  endAfterReport();
}

}  // namespace modules
