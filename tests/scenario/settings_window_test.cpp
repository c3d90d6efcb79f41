// The settings window: what OK writes, what Cancel writes, and the sound controls.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;

namespace {

// Gives the saves in trace order as strings such as "setting.save key=Volume value=4000", so
// comparing two lists checks order, keys and values together. The app and section of a save are
// left out here and checked separately.
std::vector<std::string> saves(const Result& r) {
  return r.sequence({"setting.save"}, {"key", "value"});
}

// The stored volume of 5000 is a marker: OK writes it back as 4000, so a volume still at 5000
// shows that nothing was saved. PWProtected starts at 0, the value against which the protection
// tests measure a change.
void storeAll(Session& run) {
  run.setting("PWProtected", "0");
  run.setting("Volume", "5000");
  run.setting("SoundEffects", "1");
  run.setting("BackgroundNoise", "0");
  run.setting("Thunder", "1");
  run.setting("Force800x600", "1");
  run.setting("SoundEnabled", "1");
}

// Nothing is changed before OK, yet six keys are written. PWProtected is not among them because
// its box still agrees with the stored 0.
TEST(SettingsWindow, OkWritesEveryKeyInItsOrder) {
  Session run;
  storeAll(run);
  run.script("at 500\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(saves(r), (std::vector<std::string>{
                          "setting.save key=BackgroundNoise value=0",
                          "setting.save key=Thunder value=1",
                          "setting.save key=SoundEffects value=1",
                          "setting.save key=Volume value=4000",
                          "setting.save key=Force800x600 value=1",
                          "setting.save key=SoundEnabled value=1",
                      }));
  for (const auto& t : r.events("setting.save")) {
    EXPECT_EQ(t["app"], "Unofficial Grimvault Screen Saver");
    EXPECT_EQ(t["section"], "Preferences");
  }
  // Reads the store itself, so the test does not rest on the trace alone.
  EXPECT_EQ(run.storedSetting("Volume"), "4000");
}

// Two clicks bring the box back to 0 and give the usual six saves. One click gives a seventh, and
// PWProtected then comes before BackgroundNoise.
TEST(SettingsWindow, EnterPressesOkAndProtectionIsWrittenOnlyWhenChanged) {
  Session run;
  storeAll(run);
  // Switched on and off again: no change, so no "PWProtected".
  run.script("at 500\nclick frmSetup.chkPassword\nclick frmSetup.chkPassword\nkey ENTER\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(saves(r).size(), 6u);
  EXPECT_EQ(saves(r).front(), "setting.save key=BackgroundNoise value=0");

  Session changed;
  storeAll(changed);
  changed.script("at 500\nclick frmSetup.chkPassword\nclick frmSetup.cmdOK\n");
  Result r2 = changed.run({"/c"});
  ASSERT_EQ(saves(r2).size(), 7u);
  EXPECT_EQ(saves(r2).front(), "setting.save key=PWProtected value=1");
}

// The box is not clicked: a stored 2 differs from the 0 that a clear box stands for, so OK alone
// counts as a change and writes it.
TEST(SettingsWindow, ProtectionOfTwoShowsClearAndOkStoresZero) {
  Session run;
  run.setting("PWProtected", "2");
  run.script("at 500\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  ASSERT_FALSE(saves(r).empty());
  EXPECT_EQ(saves(r).front(), "setting.save key=PWProtected value=0");
}

// Two boxes are clicked first, so there are real changes for Cancel to drop.
TEST(SettingsWindow, CancelWritesNothing) {
  Session run;
  storeAll(run);
  run.script(
      "at 500\nclick frmSetup.chkThunder\nclick frmSetup.chkForce800x600\n"
      "click frmSetup.cmdCancel\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(saves(r).empty());
  EXPECT_EQ(run.storedSetting("Volume"), "5000");
  EXPECT_EQ(r.sequence({"form.unload"}, {"name"}),
            std::vector<std::string>{"form.unload name=frmSetup"});
}

// A click that got through would flip its value, so Thunder and SoundEffects staying 1 and
// BackgroundNoise staying 0 prove the clicks were ignored. Force800x600 going from 1 to 0 proves
// that clicks still reach the window.
TEST(SettingsWindow, ClearingSoundDisablesTheSoundControlsButKeepsTheirValues) {
  Session run;
  storeAll(run);
  // With sound off the three boxes no longer take clicks; Force 800 x 600 still does.
  run.script(
      "at 500\nsnapshot settings-window\nclick frmSetup.chkSoundEnabled\n"
      "click frmSetup.chkThunder\nclick frmSetup.chkBackgroundNoise\n"
      "click frmSetup.chkSoundEffects\nclick frmSetup.chkForce800x600\n"
      "snapshot settings-window-sound-off\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(saves(r), (std::vector<std::string>{
                          "setting.save key=BackgroundNoise value=0",
                          "setting.save key=Thunder value=1",
                          "setting.save key=SoundEffects value=1",
                          "setting.save key=Volume value=4000",
                          "setting.save key=Force800x600 value=0",
                          "setting.save key=SoundEnabled value=0",
                      }));
}

// The first click on Thunder falls on a disabled box and the second takes it from 0 to 1. Had both
// counted, Thunder would be saved as 0.
TEST(SettingsWindow, OnlyPathStoredGivesQuietestSoundOff) {
  Session run;
  // Sound is off, so enabling it again is needed before the boxes take clicks.
  run.script(
      "at 500\nclick frmSetup.chkThunder\nclick frmSetup.chkSoundEnabled\n"
      "click frmSetup.chkThunder\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(saves(r), (std::vector<std::string>{
                          "setting.save key=BackgroundNoise value=0",
                          "setting.save key=Thunder value=1",
                          "setting.save key=SoundEffects value=0",
                          "setting.save key=Volume value=0",
                          "setting.save key=Force800x600 value=0",
                          "setting.save key=SoundEnabled value=1",
                      }));
}

// Had Esc cancelled, the later click on OK would find no window and save nothing. Enter at 800
// goes to the about window, which is modal, and OK is clicked after that.
TEST(SettingsWindow, EscOpensTheAboutWindowInsteadOfCancelling) {
  Session run;
  run.script(
      "at 500\nkey ESC\nat 800\nsnapshot about-from-settings\nkey ENTER\n"
      "at 1000\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  EXPECT_EQ(r.sequence({"form.show"}, {"name", "modal"}),
            (std::vector<std::string>{"form.show name=frmSetup modal=1",
                                      "form.show name=frmAboutBox modal=1"}));
  // The settings window is still there to take the OK.
  EXPECT_EQ(saves(r).size(), 6u);
}

// The stored folder holds a space and ends in a slash, and both must reach the command unchanged.
TEST(SettingsWindow, HelpOpensTheReadMeAsOneWord) {
  Session run;
  run.setting("Path", "/opt/Grim Saver/");
  run.script("at 500\nclick frmSetup.cmdOrderInfo\nclick frmSetup.cmdCancel\n");
  Result r = run.run({"/c"});
  auto shells = r.events("shell");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0]["cmd"], "xdg-open /opt/Grim Saver/readme.doc");
}

TEST(SettingsWindow, StoreThatCannotBeWrittenIsReportedNotLost) {
  Session run;
  storeAll(run);
  run.setting("Path", GRIM_SHARE_DIR);
  // A folder where the lock file goes: no save can be made, whoever runs it.
  const std::string lock = run.settingsFile() + ".lock";
  // Removing a name that is not there is no error, but a plain file left under it would keep the
  // folder from being made.
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  run.script("at 500\nclick frmSetup.cmdOK\n");
  Result r = run.run({"/c"});
  auto boxes = r.events("msgbox");
  // One report covers the whole OK, although six settings were due to be written.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "Run-time error '75':\r\rPath/File access error");
  EXPECT_TRUE(saves(r).empty()) << "only a save that was written is traced";
  EXPECT_EQ(run.storedSetting("Volume"), "5000") << "the old file survives";
}

}  // namespace
