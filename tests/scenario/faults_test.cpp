// Every failure the saver handles, made to happen by a kit fault: the report it shows, word for
// word, and what follows it (the pointer, the running state, the window, the end), or the
// recovery that shows nothing and changes nothing the scene draws.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;

namespace {

const std::string kTitle = "The Unofficial Grimvault Screensaver";
const std::string kAppTitle = "The Unofficial Grimvault Screen Saver";
const std::string kMail = "morwen.ashgrove@example.invalid";
const std::string kDrivers = "http://drivers.example.invalid/video/";
const std::string kFixes = "http://grimsaver.example.invalid/fixes/";
const std::string kInvalidCall = "Invalid procedure call or argument";
const std::string kOutOfMemory = "Out of memory";

// A report's lines, joined by a carriage return alone.
std::string lines(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += (&p == parts.begin() ? "" : "\r") + p;
  return s;
}

std::string deviceText() {
  return lines({"The screen saver cannot detect a DirectDraw compatible video device.", "",
                "If DirectX has been successfully installed in your computer,",
                "then this problem is usually due to an outdated video driver.",
                "You can obtain the latest driver from the manufacturer's web site,",
                "or the drivers section at " + kDrivers});
}

std::string generalReport(long number, const std::string& text, const std::string& lastProc,
                          int ref) {
  return lines({"A general error has occurred:",
                "Please copy this down and report, via e-mail, to " + kMail + ":", "",
                "Error Number: " + std::to_string(number), text + " in Main sub",
                "Last Proc Called: " + lastProc, "Ref Number: " + std::to_string(ref)});
}

std::string directDrawReport(long number, const std::string& text) {
  return lines({"DirectDraw Error:",
                "This error is generally caused by an outdated video driver. You can find the "
                "latest drivers at " +
                    kDrivers +
                    ". If you're certain you have the latest driver as well as DirectX 2 (or "
                    "higher) installed, please copy down the following and report, via e-mail, "
                    "to " +
                    kMail + ":",
                "", "DirectDraw Error", "Error Number: " + std::to_string(number),
                text + " in InitSurfaces sub."});
}

std::string automationReport(long number, const std::string& text) {
  return lines({"General Error:",
                "This error is usually caused by an outdated copy of OLEAUT32.DLL in your "
                "system. This is a rare problem, but you can find a fix for this error on my web "
                "site at: " +
                    kFixes,
                "", "General Error", "Error Number: " + std::to_string(number),
                text + " in InitSurfaces sub."});
}

const std::string kBitmapReport =
    "Could not find a bitmap file. It's possible the files in the screen saver's directory have "
    "been deleted or corrupted. Please re-install this product.";

std::string copyReport(long number, const std::string& text) {
  return lines({"A general error has occurred:",
                "Please copy this down and report, via e-mail, to " + kMail + ":", "",
                "Error Number: " + std::to_string(number), text + " in UpdatePrimary"});
}

std::string soundNotice(long number, int step) {
  return lines({"Direct Sound Error:",
                "Please copy down the following and report, via e-mail, to " + kMail + ":", "",
                "Error " + std::to_string(number) + " in InitSound sub.",
                "SRef = " + std::to_string(step), "",
                "Sound will be disabled for now so you can still use the screen saver. When "
                "you've solved the problem, sound can be re-enabled from the screen saver's "
                "settings window."});
}

std::string openSoundReport(long number, const std::string& text, int step,
                            const std::string& wave) {
  return lines({"Direct Sound Error:",
                "Please copy down the following and report, via e-mail, to " + kMail + ":", "",
                "DirectSound Error", "Error Number: " + std::to_string(number),
                text + " in OpenSound sub.", "SRef = " + std::to_string(step),
                "Wave File: " + wave});
}

const std::string kSoundOffAdvice =
    "It is still possible to run this screen saver by disabling the sound features in the "
    "screen saver's settings window accessible via the Win95 'Display Properies' window.";

const std::string kSoundFileReport =
    "Could not find a sound file. It's possible the files in the screen saver's directory have "
    "been deleted or corrupted. Please re-install this product.";

struct Box {
  std::string title;
  std::string flags;
  std::string text;
};

Box stop(const std::string& text) {
  return {kTitle, "4112", text};
}

using Steps = std::vector<std::string>;

// The steps of a saver run that a report can follow. "spi" steps belong to the running state
// and are left out where its condition does not hold.
const Steps kSetUp = {"spi param=1", "cursor count=-1"};
const std::string kSplashGone = "form.unload name=frmAboutBox";
const std::string kPointer = "cursor count=0";
const std::string kPointerAgain = "cursor count=1";
const Steps kBox = {"msgbox", "msgbox.close"};
const Steps kEnd = {"spi param=0", "form.unload name=frmScrnSavr", "exit code=0"};

Steps join(std::initializer_list<Steps> parts) {
  Steps s;
  for (const auto& p : parts) s.insert(s.end(), p.begin(), p.end());
  return s;
}

enum class After { Ends, RunsOn };

struct FaultRow {
  const char* name;
  const char* fault;
  After after;
  std::vector<Box> boxes;
  Steps steps;        // every run starts with kSetUp
  int presents = -1;  // Ends: copies that reached the screen
  // RunsOn: copies that never reached the screen, and the pause the saver took.
  int lostCopies = 0;
  int pauseMs = 0;
  bool sound = false;
  const char* screen = "800x600";
  int exitCode = 0;
  const char* script = "";
};

void PrintTo(const FaultRow& r, std::ostream* os) {
  *os << r.name << " [" << r.fault << "]";
}

const Steps kSelected = {"spi",          "cursor",       "form.unload", "msgbox",
                         "msgbox.close", "setting.save", "exit"};
const Steps kKeys = {"param", "count", "name", "key", "value", "code"};
constexpr long kLimit = 3000;

std::vector<FaultRow> rows() {
  // After the splash: the pointer, the report, the end. Where a first report could not be
  // composed, the pointer was made visible twice.
  const Steps reported = join({kSetUp, {kSplashGone, kPointer}, kBox, kEnd});
  const Steps reportedSecond = join({kSetUp, {kSplashGone, kPointer, kPointerAgain}, kBox, kEnd});
  const Steps runsOn = join({kSetUp, {kSplashGone}});
  const Steps soundOff = join({kSetUp,
                               {"setting.save key=SoundEnabled value=0", kPointer, "msgbox",
                                "msgbox.close", "cursor count=-1", kSplashGone}});
  const long generic = -2147467259, invalidArg = -2147024809;
  auto ends = [](const char* name, const char* fault, Box box, Steps steps, int presents) {
    return FaultRow{.name = name,
                    .fault = fault,
                    .after = After::Ends,
                    .boxes = {std::move(box)},
                    .steps = std::move(steps),
                    .presents = presents};
  };
  auto soundEnds = [&](const char* name, const char* fault, Box box, Steps steps, int presents) {
    FaultRow row = ends(name, fault, std::move(box), std::move(steps), presents);
    row.sound = true;
    return row;
  };
  auto soundNoticed = [&](const char* name, const char* fault, long number, int step) {
    return FaultRow{.name = name,
                    .fault = fault,
                    .after = After::RunsOn,
                    .boxes = {{kAppTitle, "0", soundNotice(number, step)}},
                    .steps = soundOff,
                    .sound = true};
  };
  auto recovers = [&](const char* name, const char* fault, int lostCopies, int pauseMs) {
    return FaultRow{.name = name,
                    .fault = fault,
                    .after = After::RunsOn,
                    .boxes = {},
                    .steps = runsOn,
                    .lostCopies = lostCopies,
                    .pauseMs = pauseMs};
  };
  auto at640 = [](FaultRow row) {
    row.screen = "640x480";
    return row;
  };
  return {
      // InitSurfaces' own reports: the splash goes, the pointer shows, one box, the end.
      ends("KitObjectCannotBeCreated", "DirectDrawCreate@1=429",
           stop(directDrawReport(429, "ActiveX component can't create object")), reported, 0),
      ends("BackBufferOutOfMemory", "CreateSurface@2=7", stop(directDrawReport(7, kOutOfMemory)),
           reported, 0),
      ends("ClipperWindowRefused", "SetHWnd@1=5", stop(directDrawReport(5, kInvalidCall)), reported,
           0),
      ends("SheetOutOfMemoryAfterTheBackgroundShows", "CreateSurfaceFromPicture@1=7",
           stop(directDrawReport(7, kOutOfMemory)), reported, 1),
      ends("RunnerColourKeyRefused", "SetColorKey@2=7", stop(directDrawReport(7, kOutOfMemory)),
           reported, 1),
      ends("AutomationLibraryOutOfDate", "CreateSurface@1=367",
           stop(automationReport(367, "Automation library out of date")), reported, 0),
      ends("BitmapNotFound", "CreateSurfaceFromPicture@3=53", stop(kBitmapReport), reported, 1),
      // A DirectDraw code has no standard text: composing the report fails and Main shows the
      // device text.
      ends("NoDirectDraw", "DirectDrawCreate@1=DDERR_NODIRECTDRAWHW", stop(deviceText()),
           reportedSecond, 0),
      ends("CooperativeLevelRefused", "SetCooperativeLevel@1=DDERR_GENERIC", stop(deviceText()),
           reportedSecond, 0),
      ends("PrimarySurfaceOutOfMemory", "CreateSurface@1=DDERR_OUTOFMEMORY", stop(deviceText()),
           reportedSecond, 0),
      ends("DisplayModeUnreadable", "GetDisplayMode@1=E_FAIL", stop(deviceText()), reportedSecond,
           0),
      ends("BackgroundNotPainted", "BltFromPicture@1=DDERR_INVALIDPARAMS", stop(deviceText()),
           reportedSecond, 0),
      ends("SkyCopyLostDuringSetUp", "Blt@2=DDERR_SURFACELOST", stop(deviceText()), reportedSecond,
           1),
      // UpdatePrimary's copy report, at the set-up's first copy (the splash stays) and in the
      // loop; a DirectDraw code there fails the report and the caller's handler reports.
      ends("FirstCopyFailsWithARunTimeNumber", "primary@1=7", stop(copyReport(7, kOutOfMemory)),
           join({kSetUp, {kPointer}, kBox, kEnd}), 0),
      ends("FirstCopyFailsWithADirectDrawCode", "primary@1=DDERR_GENERIC",
           stop(directDrawReport(5, kInvalidCall)),
           join({kSetUp, {kPointer, kSplashGone, kPointerAgain}, kBox, kEnd}), 0),
      ends("CopyFailsWithARunTimeNumber", "primary@5=7", stop(copyReport(7, kOutOfMemory)),
           reported, 4),
      ends("CopyFailsWithADirectDrawCode", "primary@5=DDERR_GENERIC",
           stop(generalReport(5, kInvalidCall, "ShowMouse", 21)), reportedSecond, 4),
      ends("RestoreFailsAfterALostCopy", "lost@5,Restore@1=7",
           stop(generalReport(7, kOutOfMemory, "RestoreAll", 21)), reported, 4),
      // Main's general report for the scene's copies.
      ends("SceneCopyFailsWithADirectDrawCode", "Blt@10=DDERR_GENERIC",
           stop(generalReport(generic, "DDERR_GENERIC", "RandInteger", 16)), reported, 3),
      ends("SceneCopyFailsWithARunTimeNumber", "Blt@10=7",
           stop(generalReport(7, kOutOfMemory, "RandInteger", 16)), reported, 3),
      // An error while Main's handler runs has no handler left: the run time reports it.
      FaultRow{.name = "RestoreFailsInsideMainsHandler",
               .fault = "Blt@10=DDERR_SURFACELOST,Restore@2=7",
               .after = After::Ends,
               .boxes = {{kAppTitle, "16", "Run-time error '7':\r\rOut of memory"}},
               .steps = join({kSetUp, {kSplashGone}, kBox, {"exit code=1"}}),
               .presents = 3,
               .exitCode = 1},
      // The surfaces that exist are restored, and no more: 14 at 800 wide, 11 at 640.
      recovers("LostCopyRestoresFourteenSurfaces", "lost@5,Restore@15=7", 1, 0),
      ends("RestoreOfTheFourteenthSurfaceFails", "lost@5,Restore@14=7",
           stop(generalReport(7, kOutOfMemory, "RestoreAll", 21)), reported, 4),
      at640(recovers("LostCopyAt640RestoresElevenSurfaces", "lost@5,Restore@12=7", 1, 0)),
      at640(ends("RestoreOfTheEleventhSurfaceAt640Fails", "lost@5,Restore@11=7",
                 stop(generalReport(7, kOutOfMemory, "RestoreAll", 21)), reported, 4)),
      // Sound that cannot be opened turns itself off, says so, and the saver runs on.
      soundNoticed("NoSoundDriver", "DirectSoundCreate@1=DSERR_NODRIVER", -2005401480, 2),
      soundNoticed("SoundKitCannotBeCreated", "DirectSoundCreate@1=429", 429, 2),
      soundNoticed("SoundCooperativeLevelRefused", "SetCooperativeLevel@2=DSERR_INVALIDPARAM",
                   invalidArg, 3),
      // A buffer that cannot be made ends the saver.
      FaultRow{.name = "WaveBufferOutOfMemory",
               .fault = "CreateSoundBufferFromWaveFile@2=7",
               .after = After::Ends,
               .boxes = {stop(openSoundReport(7, kOutOfMemory, 4, "backgrnd.wav")),
                         {kAppTitle, "0", kSoundOffAdvice}},
               .steps = join({kSetUp, {kPointer}, kBox, kBox, kEnd}),
               .presents = 1,
               .sound = true},
      soundEnds("WaveFileNotFound", "CreateSoundBufferFromWaveFile@1=53", stop(kSoundFileReport),
                join({kSetUp, {kPointer}, kBox, kEnd}), 1),
      soundEnds("WaveBufferRefusedByDirectSound", "CreateSoundBufferFromWaveFile@3=E_OUTOFMEMORY",
                stop(generalReport(5, kInvalidCall, "ShowMouse", 5)),
                join({kSetUp, {kPointer, kPointerAgain}, kBox, kEnd}), 1),
      // A buffer failing in the scene reaches Main's general report.
      soundEnds("BufferLostOnPlay", "Play@1=DSERR_BUFFERLOST",
                stop(generalReport(-2005401450, "DSERR_BUFFERLOST", "ResetRunner", 17)), reported,
                1),
      soundEnds("BufferStatusFails", "GetStatus@1=E_FAIL",
                stop(generalReport(generic, "DSERR_GENERIC", "ResetRunner", 17)), reported, 1),
      soundEnds("BufferVolumeRefused", "SetVolume@1=DSERR_INVALIDPARAM",
                stop(generalReport(invalidArg, "E_INVALIDARG", "ResetRunner", 17)), reported, 1),
      // The shotgun before the prompt fails inside the frame loop's event pump: Main reports.
      FaultRow{.name = "ShotgunFailsInTheEnding",
               .fault = "Play@2=DSERR_BUFFERLOST",
               .after = After::Ends,
               .boxes = {stop(generalReport(-2005401450, "DSERR_BUFFERLOST", "CenterForm", 21))},
               .steps = reportedSecond,
               .presents = 22,
               .sound = true,
               .script = "at 1000\nkey A\n"},
      // Lost and busy surfaces show nothing: a lost copy costs that copy, a busy one 50 ms.
      recovers("LostCopy", "lost@5", 1, 0),
      recovers("BusyCopy", "busy@5", 1, 50),
      recovers("LostFirstCopy", "primary@1=DDERR_SURFACELOST", 1, 0),
      recovers("BusyFirstCopy", "primary@1=DDERR_SURFACEBUSY", 1, 50),
      recovers("LostSceneCopy", "Blt@10=DDERR_SURFACELOST", 0, 0),
      recovers("BusySceneCopy", "Blt@10=DDERR_SURFACEBUSY", 0, 50),
      // The Blt that copies the third pass to the screen is busy; two copies after it fail.
      recovers("BusyAndLostTogether", "Blt@12=DDERR_SURFACEBUSY,lost@6,busy@8", 3, 100),
  };
}

struct Run {
  FaultRow row;
  bool condition;  // the running-state condition holds
};

void PrintTo(const Run& r, std::ostream* os) {
  PrintTo(r.row, os);
  *os << (r.condition ? " running state" : " Windows NT");
}

// sound: the row's sound settings; the run a recovery is compared with is silent, as every
// run that recovers is.
Result runSaver(const FaultRow& row, bool condition, const char* fault, bool sound) {
  Session s;
  s.setting("PWProtected", "1");
  s.setting("Password", scenario::passnum("A"));
  if (sound) {
    for (const char* key : {"SoundEnabled", "Thunder", "BackgroundNoise", "SoundEffects"})
      s.setting(key, "1");
    s.setting("Volume", "4000");
  }
  s.env("GRIMSAVER_PLATFORM_ID", condition ? "1" : "2");
  s.env("GRIMSAVER_SCREEN", row.screen);
  s.env("GRIMSAVER_TRACE_BLT", "1");
  s.env("GRIMSAVER_TIME_LIMIT", std::to_string(kLimit));
  if (*fault != '\0') s.env("GRIMSAVER_FAULT", fault);
  if (*row.script != '\0') s.script(row.script);
  Result r = s.run({"/s"});
  if (sound && row.after == After::RunsOn) {
    EXPECT_EQ(s.storedSetting("SoundEnabled"), "0") << "sound is off for the next run too";
  }
  return r;
}

std::vector<std::string> blts(const Result& r, std::size_t count) {
  std::vector<std::string> out;
  for (const auto& t : r.events("blt")) {
    if (out.size() == count) break;
    out.push_back(t["dst"] + " " + t["dx"] + "," + t["dy"] + " " + t["dw"] + "x" + t["dh"] +
                  " <- " + t["src"] + " " + t["sx"] + "," + t["sy"]);
  }
  return out;
}

// The selected steps of a run before the time limit closes its windows.
Steps stepsBefore(const Result& r, long limit) {
  Result early;
  for (const auto& t : r.trace)
    if (t.ms < limit) early.trace.push_back(t);
  return early.sequence(kSelected, kKeys);
}

class Faults : public testing::TestWithParam<Run> {};

TEST_P(Faults, ReportOrRecovery) {
  const FaultRow& row = GetParam().row;
  const bool condition = GetParam().condition;
  Result r = runSaver(row, condition, row.fault, row.sound);
  EXPECT_EQ(r.exitCode, row.exitCode) << r.stderrText;

  auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), row.boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i]["title"], row.boxes[i].title) << i;
    EXPECT_EQ(boxes[i]["flags"], row.boxes[i].flags) << i;
    EXPECT_EQ(boxes[i]["text"], row.boxes[i].text) << i;
  }

  Steps want;
  for (const auto& step : row.steps)
    if (condition || step.rfind("spi", 0) != 0) want.push_back(step);
  EXPECT_EQ(stepsBefore(r, kLimit), want);

  if (row.after == After::Ends) {
    EXPECT_EQ(r.events("present").size(), static_cast<std::size_t>(row.presents));
    ASSERT_TRUE(r.has("exit"));
    EXPECT_LT(r.events("exit").back().ms, kLimit) << "ended by the report, not the time limit";
    return;
  }

  // The saver ran on to the time limit, and drew exactly what it draws without the fault.
  Result plain = runSaver(row, condition, "", false);
  const auto tf = r.times("present");
  const auto tp = plain.times("present");
  ASSERT_GT(tf.size(), 30u);
  for (std::size_t n = 12; n < 17; ++n)
    EXPECT_EQ(tf[n], tp[n + row.lostCopies] + row.pauseMs) << "copy " << n;
  // The first 200 copies come well before the time limit, with or without a pause.
  EXPECT_EQ(blts(r, 200), blts(plain, 200));
}

std::vector<Run> runs() {
  std::vector<Run> out;
  for (const auto& row : rows())
    for (bool condition : {true, false}) out.push_back({row, condition});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(runs()),
                         [](const testing::TestParamInfo<Run>& info) {
                           return std::string(info.param.row.name) +
                                  (info.param.condition ? "" : "_NT");
                         });

// A plan that cannot be read ends the run before anything starts, with status 2.
TEST(FaultPlan, UnreadablePlanEndsTheRunWithStatusTwo) {
  struct Case {
    const char* plan;
    const char* message;
  } cases[] = {
      {"lost", "cannot read \"lost\""},
      {"Bltt@1=E_FAIL", "no kit method \"Bltt\""},
      {"Blt@0=E_FAIL", "whole number from 1"},
      {"lost@3,Play@2=DSERR_LOST", "no result \"DSERR_LOST\""},
      {"Blt@1=0", "0 is success"},
  };
  for (const auto& c : cases) {
    Session s;
    s.env("GRIMSAVER_FAULT", c.plan);
    Result r = s.run({"/s"});
    EXPECT_EQ(r.exitCode, 2) << c.plan;
    EXPECT_NE(r.stderrText.find("GRIMSAVER_FAULT: "), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
    EXPECT_TRUE(r.trace.empty()) << c.plan << ": nothing ran";
  }
}

}  // namespace
