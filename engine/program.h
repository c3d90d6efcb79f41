// One run of the program as the engine sees it: Main with its three runs and its error handler,
// the settings it reads, the surfaces it makes, and the frame loop around the scene. The module
// state it shares with the dialogs lives in modules/.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene.h"
#include "modules/modules.h"
#include "runtime/runtime.h"

namespace engine {

class SetupForm;
class ScreenSaverForm;
class BitmapForm;

class Program {
 public:
  explicit Program(modules::Modules& modules);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  rt::Runtime& rt;
  win32::Api& api;
  modules::ModMain& modMain;
  modules::Surfaces& surfaces;
  modules::ModSound& modSound;

  // ---- the forms Main uses, from the run time's forms collection
  rt::FormRef<SetupForm> frmSetup;
  rt::FormRef<ScreenSaverForm> frmScrnSavr;
  rt::FormRef<BitmapForm> frmBitmap;
  rt::FormRef<> frmAboutBox;

  // ---- the scene's counters, kept from pass to pass
  Scene scene;

  // ---- frame loop
  std::int32_t lFrameCount = 0;
  std::int32_t lLastTime = 0;
  std::int32_t lFPS = 0;
  std::int16_t iSleepMs = 0;

  // ---- procedures
  void Main();
  void ReadINIFile();
  void InitSurfaces();
  void FrameRate();

  // The saver run's set-up from the seeding to the scale factors.
  void saverSetUp();
  void frameLoop();
  // One pass of the frame loop up to its sleep.
  void framePass();

  // The text of Main's report for an error that reached its handler.
  std::string mainReportText(std::int32_t number, const std::string& description,
                             const std::string& lastProc) const;

  // Runs a step of Main with Main's handler installed.
  template <class F>
  void guarded(F&& step) {
    rt::onError(step, [this](const rt::Error& e) {
      // An error raised while the handler runs is not the handler's to take.
      if (mainHandlerRunning_) throw e;
      mainErrorHandler(e);
    });
  }

 private:
  void settingsRun();
  void saverRun();
  // Main's handler; returns when the saver goes on.
  void mainErrorHandler(const rt::Error& e);
  // The body of InitSurfaces, under its handler.
  void makeSurfaces();
  void initSurfacesHandler(const rt::Error& e);
  modules::Surfaces::Surface makeSheet(const char* name);

  bool mainHandlerRunning_ = false;
};

}  // namespace engine
