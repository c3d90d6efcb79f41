// What the program does with the files it reads when they are not what it expects: installed
// files and the settings file replaced by a folder, a FIFO, a link to an endless device or a
// huge file; and settings written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenario/scenario.h"
#include "tests/support/odd_files.h"

using scenario::passnum;
using scenario::Result;
using scenario::Session;
using testsupport::OddFile;

namespace {

const char* const kBitmapReport =
    "Could not find a bitmap file. It's possible the files in the screen saver's directory have "
    "been deleted or corrupted. Please re-install this product.";
const char* const kMissingPath =
    "The registry entry pointing to the path for the Unofficial Grimvault Screen Saver "
    "directory\rcannot be found or is corrupt. Please reinstall the screen saver.";

// The one message box of a run that ended with a report; "" when there was not exactly one.
std::string onlyReport(const Result& r) {
  auto boxes = r.events("msgbox");
  return boxes.size() == 1 ? boxes[0]["text"] : std::string();
}

struct InstalledCase {
  const char* file;
  OddFile kind;
  const char* report;  // a part of the one report the run ends with
};

void PrintTo(const InstalledCase& c, std::ostream* os) {
  *os << c.file << " " << testsupport::oddFileName(c.kind);
}

class InstalledFile : public testing::TestWithParam<InstalledCase> {};

// A wave refused by the kit carries a DirectSound code, whose missing standard text ends in
// Main's report for error 5; a bitmap gives its own reports.
TEST_P(InstalledFile, EndsInAReportWithoutWaiting) {
  const InstalledCase& c = GetParam();
  Session s;
  const std::string dir = s.dir() + "/files/";
  std::filesystem::copy(GRIM_SHARE_DIR, dir, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(testsupport::makeOddFile(c.kind, dir + c.file));
  s.setting("Path", dir);
  s.setting("SoundEnabled", "1");
  s.setting("Thunder", "1");
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(onlyReport(r).find(c.report), std::string::npos) << onlyReport(r);
  EXPECT_TRUE(r.has("form.unload"));
}

constexpr const char* kWaveReport =
    "Error Number: 5\rInvalid procedure call or argument in Main sub\r";
constexpr const char* kHugeBitmapReport =
    "\rError Number: 481\rInvalid picture in InitSurfaces sub.";

INSTANTIATE_TEST_SUITE_P(
    Kinds, InstalledFile,
    testing::Values(InstalledCase{"thunder.wav", OddFile::kFolder, kWaveReport},
                    InstalledCase{"thunder.wav", OddFile::kFifo, kWaveReport},
                    InstalledCase{"thunder.wav", OddFile::kZeroLink, kWaveReport},
                    InstalledCase{"thunder.wav", OddFile::kHugeSparse, kWaveReport},
                    InstalledCase{"portal.BMP", OddFile::kFolder, kBitmapReport},
                    InstalledCase{"portal.BMP", OddFile::kFifo, kBitmapReport},
                    InstalledCase{"portal.BMP", OddFile::kZeroLink, kBitmapReport},
                    InstalledCase{"portal.BMP", OddFile::kHugeSparse, kHugeBitmapReport}),
    [](const testing::TestParamInfo<InstalledCase>& i) {
      return std::string(i.param.file[0] == 't' ? "Wave" : "Bitmap") +
             testsupport::oddFileName(i.param.kind);
    });

class SettingsFile : public testing::TestWithParam<OddFile> {};

// Something at the settings file's name that is no file to read is a store that cannot be
// read: neither run waits for it, and both tell the user the path is missing.
TEST_P(SettingsFile, ThatCannotBeReadIsAMissingPath) {
  for (const char* run : {"/s", "/c"}) {
    SCOPED_TRACE(run);
    Session s;
    s.setting("Volume", "4000");  // makes the folder as the store makes it
    ASSERT_TRUE(testsupport::makeOddFile(GetParam(), s.settingsFile()));
    s.noPath();
    Result r = s.run({run});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(onlyReport(r), kMissingPath);
    EXPECT_FALSE(r.has("form.load"));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFile, testing::ValuesIn(testsupport::kOddFiles),
                         [](const testing::TestParamInfo<OddFile>& i) {
                           return std::string(testsupport::oddFileName(i.param));
                         });

// The settings file as a person or another tool writes it.
void writeByHand(Session& s, const std::string& lines) {
  s.setting("Volume", "4000");
  std::ofstream(s.settingsFile(), std::ios::binary) << "[Preferences]\r\n" << lines;
  s.noPath();
}

TEST(HandWrittenSettings, PathEndingInABackslashIsTheInstallFolder) {
  struct Case {
    std::string path;
    const char* readMe;  // as the desktop's opener gets it
  } cases[] = {
      {"C:\\Grim\\", "C:/Grim/readme.doc"},
      {"/opt/grim\\", "/opt/grim/readme.doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Session s;
    writeByHand(s, "Path=" + c.path + "\r\n");
    s.script("at 500\nclick frmSetup.cmdOrderInfo\nclick frmSetup.cmdCancel\n");
    Result r = s.run({"/c"});
    EXPECT_FALSE(r.has("msgbox"));
    auto shells = r.events("shell");
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]["cmd"], std::string("xdg-open ") + c.readMe);
  }

  // The installed files found through such a path: the saver draws and sounds as it should.
  Session s;
  std::string share = GRIM_SHARE_DIR;
  share.back() = '\\';
  writeByHand(s, "Path=" + share + "\r\nSoundEnabled=1\r\nThunder=1\r\nBackgroundNoise=1\r\n");
  s.env("GRIMSAVER_TIME_LIMIT", "3000");
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.has("msgbox"));
  EXPECT_EQ(r.events("sound.open").size(), 2u);
  EXPECT_GT(r.events("present").size(), 10u);
}

// A NUL ends what is read of a line: the number before it is the password number, so the
// saver stays protected and the empty entry is wrong.
TEST(HandWrittenSettings, PasswordFollowedByANulKeepsItsNumber) {
  Session s;
  const std::string number = passnum("grim");
  writeByHand(s, "PWProtected=1\r\nPassword=" + number + std::string(1, '\0') + "junk\r\n" +
                     "Path=" + GRIM_SHARE_DIR + "\r\n");
  s.env("GRIMSAVER_TIME_LIMIT", "6000");
  s.script("at 1000\nkey A\nat 1500\nkey ENTER\n");
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.sequence({"spi"}, {"param"}),
            (std::vector<std::string>{"spi param=1", "spi param=0"}));
  EXPECT_EQ(
      r.sequence({"form.show"}, {"name"}),
      (std::vector<std::string>{"form.show name=frmAboutBox", "form.show name=frmScrnSavr",
                                "form.show name=frmEnterPass", "form.show name=frmWrongPass"}));
}

}  // namespace
