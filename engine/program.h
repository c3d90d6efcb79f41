// One run of the program: the shared module state of the engine, its forms and its procedures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/ddraw/ddraw.h"
#include "kit/dsound/dsound.h"
#include "runtime/runtime.h"
#include "win32/win32.h"

namespace dialogs {
struct Forms;
}

namespace engine {

class SetupForm;
class ScreenSaverForm;
class BitmapForm;
class clsSound;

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
std::string JoinLines(std::initializer_list<std::string> lines);

// The reports' request to write to us, ending in the address and a colon.
std::string ReportRequest(const char* opening);

class Program {
 public:
  Program(rt::Runtime& rt, win32::Api& api);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  rt::Runtime& rt;
  win32::Api& api;

  // ---- modMain: error context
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

  // ---- scene state set up by Main
  std::int16_t iTeleFarCount = 0;
  std::int16_t iRunnerWait = 0;
  std::int16_t iRunnerTick = 0;
  std::int16_t iSoulsTick = 0;
  std::int16_t iFlameTick = 0;
  std::int16_t iLavaFrame = 0;
  std::int16_t iRunnerClip = 0;
  std::int16_t iFlashCount = 0;
  std::int16_t bStartBackground = kFalse;
  std::int16_t iSleepMs = 0;
  std::int16_t iRunnerX = 0;
  std::int16_t iRunnerY = 0;
  std::int16_t iRunnerStep = 0;
  float sngRunnerShrink = 0;
  std::int16_t iRunnerCol = 0;
  std::int16_t iRunnerRow = 0;
  std::int16_t iPortalTick = 0;
  std::int16_t iPortalFrame = 0;
  std::int16_t iRFlameFrame = 0;
  std::int16_t iLFlameFrame = 0;
  std::int16_t iTorchFrame = 0;
  std::int16_t iSoulsFrame = 0;
  std::int16_t iRSoulCol = 0;
  std::int16_t iRSoulRow = 0;
  std::int16_t bLavaActive = kFalse;
  std::int16_t iLavaRow = 0;
  std::int16_t iLavaCol = 0;

  // ---- frame loop
  std::int32_t lFrameCount = 0;
  std::int32_t lLastTime = 0;
  std::int32_t lFPS = 0;

  // ---- DirectDraw objects
  std::unique_ptr<kit::ddraw::MhDirectDrawGlobal> ddGlobal;
  std::shared_ptr<kit::ddraw::MhDirectDraw> ddMain;
  using Surface = std::shared_ptr<kit::ddraw::MhDirectDrawSurface>;
  Surface ddsPrimary, ddsBack, ddsRFlame, ddsLFlame, ddsRTorch, ddsLTorch, ddsLiteMask, ddsSkyCopy,
      ddsLava, ddsLeftSouls, ddsRightSoul, ddsPortal, ddsRunner, ddsRunnerSave;

  // ---- modSound
  std::unique_ptr<kit::dsound::MhDirectSoundGlobal> dsGlobal;
  std::shared_ptr<kit::dsound::MhDirectSound> dsMain;
  std::vector<clsSound*> colSounds;
  // The six sounds, created on first use.
  clsSound& sndThunder();
  clsSound& sndBackground();
  clsSound& sndScream();
  clsSound& sndShotgun();
  clsSound& sndTeleNear();
  clsSound& sndTeleFar();

  // ---- forms
  rt::FormRef<SetupForm> frmSetup;
  rt::FormRef<ScreenSaverForm> frmScrnSavr;
  rt::FormRef<BitmapForm> frmBitmap;
  std::unique_ptr<dialogs::Forms> dialogForms;

  // ---- procedures
  void Main();
  void ReadINIFile();
  std::int32_t CalcPassnum(const std::string& strPassword);
  void CenterForm(rt::Form& frm);
  std::int16_t RandInteger(std::int16_t iLow, std::int16_t iHigh);
  void HideMouse();
  void ShowMouse();
  std::int16_t WindowAbsent(const std::string& strTitle);
  void GetOSVersion();

  // The dialogs the settings window opens.
  void ShowPasswordWindow();
  void ShowAboutWindow(int style);
  void ShowOrderWindow();

  // Surfaces, scene and loop.
  void InitSurfaces();
  void UpdatePrimary();
  void RestoreAll();
  void ResetRunner();
  void SceneStep();
  void FrameRate();
  void FrameLoop();
  // One pass of the frame loop up to its sleep.
  void FramePass();
  // The saver run's set-up from the seeding to the scale factors.
  void SaverSetUp();

  // Sound.
  void SetupSounds();
  void InitSound(std::int32_t hWnd);
  void InitSoundHandler(const rt::Error& e, int step);
  void StopAllSounds();

  // The password prompt and the wrong-password notice of the ending flow.
  void EnablePromptTimer();
  void ShowPrompt();
  void ShowWrongPassNotice();
  void UnloadSplash();
  // Unloads the full-screen window if it is loaded.
  void UnloadScreenSaverWindow();
  // How every report that ends the saver run ends: the running state cleared under its
  // condition, the full-screen window unloaded, the program ended.
  [[noreturn]] void EndAfterReport();
  // A system-modal stop box titled as the program's error boxes, then that ending.
  [[noreturn]] void ReportAndEnd(const std::string& text);

  // The running-state condition: protection on, a password stored, not Windows NT.
  bool RunningStateCondition() const;
  void SetRunningState(std::uint32_t param);

  // The text of Main's report for an error that reached its handler.
  std::string MainReportText(std::int32_t number, const std::string& description,
                             const std::string& lastProc) const;

 private:
  void SettingsRun();
  void SaverRun();
  // Main's handler; returns when the saver goes on.
  void MainErrorHandler(const rt::Error& e);
  // Runs a step of Main with Main's handler installed.
  template <class F>
  void Guarded(F&& step) {
    rt::onError(step, [this](const rt::Error& e) {
      // An error raised while the handler runs is not the handler's to take.
      if (mainHandlerRunning_) throw e;
      MainErrorHandler(e);
    });
  }
  // A copy of the scene: an error goes to Main's handler and drawing goes on after it.
  void SceneBlt(const Surface& dst, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                std::int32_t dh, const Surface& src, std::int32_t sx, std::int32_t sy,
                std::int32_t sw, std::int32_t sh, std::int32_t flags);
  // The body of InitSurfaces, under its handler.
  void MakeSurfaces();
  void InitSurfacesHandler(const rt::Error& e);
  void UpdatePrimaryHandler(const rt::Error& e);
  Surface MakeSheet(const char* name);
  std::int32_t px(float n) const;
  std::int32_t py(float n) const;
  std::int32_t rw(float n) const;
  std::int32_t rh(float n) const;
  clsSound& sound(std::unique_ptr<clsSound>& slot);

  bool mainHandlerRunning_ = false;
  std::unique_ptr<clsSound> sndThunder_, sndBackground_, sndScream_, sndShotgun_, sndTeleNear_,
      sndTeleFar_;
};

}  // namespace engine
