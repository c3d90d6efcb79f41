// modMain: the module state that the saver engine and the dialogs share, and the helpers both
// call. One instance per run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kit/ddraw/constants.h"
#include "runtime/runtime.h"
#include "win32/win32.h"

namespace modules {

inline constexpr const char* kAppName = "Unofficial Grimvault Screen Saver";
inline constexpr const char* kSection = "Preferences";
inline constexpr const char* kMainFormCaption = "Unofficial Grimvault Screen Saver Main Form";
inline constexpr const char* kMsgTitle = "The Unofficial Grimvault Screensaver";

// Flags of the run time's Basic: True is -1.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// The prompt's result.
inline constexpr std::int16_t PassResultPending = 0;
inline constexpr std::int16_t PassResultCorrect = 1;
inline constexpr std::int16_t PassResultCancel = 2;
inline constexpr std::int16_t PassResultWrong = 3;

using kit::ddraw::DDERR_SURFACEBUSY;
using kit::ddraw::DDERR_SURFACELOST;

// Addresses the reports point to; ours, not anyone's real ones.
inline constexpr const char* kReportAddress = "morwen.ashgrove@example.invalid";
inline constexpr const char* kDriversPage = "http://drivers.example.invalid/video/";
inline constexpr const char* kFixPage = "http://grimsaver.example.invalid/fixes/";

// A message of the program's reports: lines joined by a carriage return alone.
std::string joinLines(std::initializer_list<std::string> lines);

// The reports' request to write to us, ending in the address and a colon.
std::string reportRequest(const char* opening);

class ModMain {
 public:
  ModMain(rt::Runtime& rt, win32::Api& api) : rt(rt), api(api) {}
  ModMain(const ModMain&) = delete;
  ModMain& operator=(const ModMain&) = delete;

  rt::Runtime& rt;
  win32::Api& api;

  // ---- error context
  std::string strLastProc;
  std::int32_t lRefNum = 0;

  // ---- drawing area
  std::int16_t iScreenWidth = 0;
  std::int16_t iScreenHeight = 0;
  std::int16_t iOffsetX = 0;
  std::int16_t iOffsetY = 0;
  float sngScaleX = 0;
  float sngScaleY = 0;

  // ---- settings not held by controls
  std::string strPath;
  std::int16_t iPWProtected = 0;
  std::int32_t lPassnum = 0;
  std::int32_t lSavedPassnum = 0;
  std::int32_t lVolume = 0;

  // ---- shared flags and values
  std::int16_t bAboutShowOK = kFalse;
  std::int16_t iPassResult = PassResultPending;
  std::int16_t bIgnoreMouse = kFalse;
  std::int16_t bIgnoreKey = kFalse;
  std::int16_t bQuit = kFalse;
  win32::OSVERSIONINFO udtOSVersion;
  std::int32_t lPlatformId = 0;

  // ---- shared helpers
  std::int32_t CalcPassnum(const std::string& strPassword);
  void CenterForm(rt::Form& frm);
  std::int16_t RandInteger(std::int16_t iLow, std::int16_t iHigh);
  void HideMouse();
  void ShowMouse();
  std::int16_t WindowAbsent(const std::string& strTitle);
  void GetOSVersion();

  // The running-state condition: protection on, a password stored, not Windows NT.
  bool runningStateCondition() const;
  void setRunningState(std::uint32_t param);
  // Unloads the full-screen window if it is loaded.
  void unloadScreenSaverWindow();
  // How every report that ends the saver run ends: the running state cleared under its
  // condition, the full-screen window unloaded, the program ended.
  [[noreturn]] void endAfterReport();
  // A system-modal stop box titled as the program's error boxes, then that ending.
  [[noreturn]] void reportAndEnd(const std::string& text);
};

}  // namespace modules
