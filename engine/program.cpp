/*
 * Picks a run from the command line: /c shows the settings window, /s runs the saver, and anything
 * else ends the program. Stored settings go into modMain and into the controls of the settings
 * form, where later steps look them up. The saver's set-up order matters: settings decide the
 * screen size, the size decides the surfaces, and the runner must be reset before the frame loop
 * draws it. These steps run under guarded, so an error either is recovered from, and the next step
 * follows, or is reported and ends the run.
 */
#include "engine/program.h"

#include "engine/frm_setup.h"
#include "runtime/numbers.h"
#include "runtime/text.h"

namespace engine {

using namespace modules;

// The references point into the given Modules, which has to outlive this object. The scene's
// constructor copies several of them, so scene must stay declared after them in the class.
Program::Program(Modules& modules)
    : rt(modules.modMain.rt),
      api(modules.modMain.api),
      modMain(modules.modMain),
      surfaces(modules.surfaces),
      modSound(modules.modSound),
      frmSetup(rt, "frmSetup"),
      frmScrnSavr(rt, "frmScrnSavr"),
      frmBitmap(rt, "frmBitmap"),
      frmAboutBox(rt, "frmAboutBox"),
      scene(*this) {}

// ---- settings --------------------------------------------------------------------------------

void Program::ReadINIFile() {
  modMain.strLastProc = "ReadINIFile";
  auto read = [this](const char* key) { return rt.GetSetting(kAppName, kSection, key); };

  modMain.strPath = read("Path");
  // The bitmaps are loaded from this path, so the run cannot go on without it.
  if (modMain.strPath.empty()) {
    modMain.ShowMouse();
    rt.MsgBox(
        "The registry entry pointing to the path for the Unofficial Grimvault Screen Saver "
        "directory\rcannot be found or is corrupt. Please reinstall the screen saver.",
        rt::vbSystemModal + rt::vbCritical, kMsgTitle);
    rt.End();
  }
  modMain.iPWProtected = rt::toInt16(rt::val(read("PWProtected")));
  modMain.lPassnum = rt::toInt32(rt::val(read("Password")));
  modMain.lSavedPassnum = modMain.lPassnum;
  std::int32_t volume = rt::toInt32(rt::val(read("Volume")));
  // Limits a damaged or hand-edited entry before it reaches the slider: -20 becomes 0 and 5000
  // becomes 4000.
  if (volume < 0) volume = 0;
  if (volume > 4000) volume = 4000;
  frmSetup->sliVolume.setValue(volume);
  // Counted down from the slider's top. With a max of 4000, a stored 2500 gives -1500.
  modMain.lVolume = rt::subI32(frmSetup->sliVolume.value(), frmSetup->sliVolume.max);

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

// ---- Main ------------------------------------------------------------------------------------

void Program::Main() {
  modMain.strLastProc = "Main";
  const std::string& cmd = rt.command();
  // inStr gives a position counted from 1, or 0 when the text is absent. With both switches
  // present, /c wins because it is tested first.
  if (rt::inStr(cmd, "/c") > 0) {
    settingsRun();
  } else if (rt::inStr(cmd, "/s") > 0) {
    saverRun();
  } else {
    modMain.ShowMouse();
    rt.End();
  }
}

void Program::settingsRun() {
  ReadINIFile();
  // ReadINIFile leaves this box alone, so it is set here; a stored number other than 1 counts as
  // off.
  frmSetup->chkPassword.setValue(modMain.iPWProtected == 1 ? 1 : 0);
  // A modal Show returns only after the window has closed, so the End below does not cut the
  // dialog short.
  frmSetup->Show(rt::vbModal);
  rt.End();
}

void Program::saverRun() {
  modMain.lRefNum = 2;
  // A window with the saver's caption already exists, so this run leaves before it has loaded or
  // shown anything.
  if (modMain.WindowAbsent(kMainFormCaption) == kFalse) return;
  // From here on Main's handler takes every error that nothing below handles.
  guarded([this] { saverSetUp(); });
  // Each step has a guard of its own: after a recovered error the rest of that step is skipped,
  // but the steps after it still run. lRefNum tells the report which step was under way.
  guarded([this] {
    modMain.lRefNum = 4;
    InitSurfaces();
  });
  guarded([this] {
    modMain.lRefNum = 5;
    modSound.SetupSounds();
  });
  guarded([this] {
    modMain.lRefNum = 6;
    // Also sets sngRunnerShrink to 1. The runner's sizes are divided by it, and it starts out as
    // 0.
    scene.ResetRunner();
  });
  guarded([this] { frmAboutBox.Unload(); });
  frameLoop();
  guarded([this] {
    modMain.unloadScreenSaverWindow();
    if (modMain.runningStateCondition()) modMain.setRunningState(0);
  });
  rt.End();
}

void Program::saverSetUp() {
  rt.Randomize();
  modMain.lRefNum = 3;
  // Has to come before the screen size is worked out, because the 800x600 choice is read from the
  // form it fills.
  ReadINIFile();
  modMain.GetOSVersion();
  if (modMain.runningStateCondition()) modMain.setRunningState(1);

  // The splash: the about window without its OK, drawn before the long set-up goes on.
  modMain.bAboutShowOK = kFalse;
  frmAboutBox->Show(0);
  // Naming a form that has been closed would load it again, so loaded is asked first.
  if (frmAboutBox.loaded()) frmAboutBox->Refresh();
  rt.DoEvents();

  modMain.HideMouse();

  // -1 means that no far teleport sound is pending; endRun sets the count to 4.
  scene.iTeleFarCount = -1;
  scene.iRunnerWait = modMain.RandInteger(75, 500);
  modMain.bIgnoreKey = kFalse;
  modMain.bIgnoreMouse = kTrue;
  // Starting at -1 delays the first change by one pass. The souls change at tick 3, so they first
  // move on the fourth pass and then on every third; the flames change at tick 2, first on the
  // third pass and then on every second.
  scene.iRunnerTick = -1;
  scene.iSoulsTick = -1;
  scene.iFlameTick = -1;
  scene.iLavaFrame = -1;
  scene.iRunnerClip = 22;
  // Below 22, so no part of a strike is drawn at the start. The count reaches 0 on the 21st pass,
  // and only then can lightning be drawn by lot.
  scene.iFlashCount = 21;
  scene.bStartBackground = kTrue;
  iSleepMs = 50;

  // References, so the assignments below change modMain itself, which InitSurfaces and the scene
  // read.
  std::int16_t& iScreenWidth = modMain.iScreenWidth;
  std::int16_t& iScreenHeight = modMain.iScreenHeight;
  iScreenWidth = rt::toInt16(rt.screenWidth() / rt.twipsPerPixelX());
  iScreenHeight = rt::toInt16(rt.screenHeight() / rt.twipsPerPixelY());
  if (frmSetup->chkForce800x600.value() == 1 && iScreenWidth > 640) {
    // Centres the 800 by 600 picture: 1024 by 768 gives offsets of 112 and 84. Both must be worked
    // out before the real size is overwritten.
    modMain.iOffsetX = rt::toInt16(static_cast<float>(rt::subI16(iScreenWidth, 800)) / 2.0f);
    modMain.iOffsetY = rt::toInt16(static_cast<float>(rt::subI16(iScreenHeight, 600)) / 2.0f);
    iScreenWidth = 800;
    iScreenHeight = 600;
  } else {
    modMain.iOffsetY = 0;
    modMain.iOffsetX = 0;
  }
  // The scene is laid out in 800 by 600 units. The forced size gives a scale of 1, and 1024 by 768
  // gives 1.28.
  modMain.sngScaleX = static_cast<float>(iScreenWidth) / 800.0f;
  modMain.sngScaleY = static_cast<float>(iScreenHeight) / 600.0f;
}

std::string Program::mainReportText(std::int32_t number, const std::string& description,
                                    const std::string& lastProc) const {
  // Matches a DirectDraw failure in InitSurfaces: its handler calls ShowMouse, then asks for the
  // text of a result code, and that raises this second error while lRefNum is still 4. The number
  // alone would tell the user nothing about video.
  if (number == rt::kErrInvalidCall && lastProc == "ShowMouse" && modMain.lRefNum == 4) {
    return joinLines({"The screen saver cannot detect a DirectDraw compatible video device.", "",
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
  return joinLines({"A general error has occurred:", reportRequest("Please copy this down"), "",
                    "Error Number: " + rt::decimalText(number), text + " in Main sub",
                    "Last Proc Called: " + lastProc,
                    "Ref Number: " + rt::decimalText(modMain.lRefNum)});
}

void Program::mainErrorHandler(const rt::Error& e) {
  // Only a normal return makes the handler idle again: an error that leaves it (a restore
  // that fails, an event handler of its pump) is not the handler's to take a second time,
  // and Main has no caller to take it, so it goes to the run time.
  mainHandlerRunning_ = true;
  // The copy that failed is not repeated. The surfaces are restored and the run goes on with
  // whatever follows the guarded step.
  if (e.number() == DDERR_SURFACELOST) {
    surfaces.RestoreAll();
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
  // Copied before ShowMouse is called, since that call can replace strLastProc and the report
  // would then name the wrong procedure.
  std::string lastProc = modMain.strLastProc;
  modMain.ShowMouse();
  // mainHandlerRunning_ stays true on this path, so an error raised while reporting is passed on
  // by guarded instead of starting a second report.
  modMain.reportAndEnd(mainReportText(number, e.description(), lastProc));
}

}  // namespace engine
