// The saver's sounds as the trace and the mixed output show them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;

namespace {

// Takes the three boxes as "0" or "1" and sets the loudest volume, 4000. A test that needs another
// value for one of these keys has to store it after this call.
void soundOn(Session& s, const char* background, const char* thunder, const char* effects) {
  s.setting("SoundEnabled", "1");
  s.setting("BackgroundNoise", background);
  s.setting("Thunder", thunder);
  s.setting("SoundEffects", effects);
  s.setting("Volume", "4000");
}

// Drops the folders, since Path may point to a copy of the files in the session's own folder, and
// keeps the order of opening.
std::vector<std::string> opened(const Result& r) {
  std::vector<std::string> names;
  for (const auto& t : r.events("sound.open"))
    names.push_back(std::filesystem::path(t["file"]).filename().string());
  return names;
}

bool played(const Result& r, const std::string& name) {
  for (const auto& t : r.events("sound.play"))
    if (std::filesystem::path(t["file"]).filename() == name) return true;
  return false;
}

// Two boxes are stored as on, so it is SoundEnabled alone that keeps the files closed.
TEST(Sound, OffReadsNoWaveFile) {
  Session s;
  s.setting("SoundEnabled", "0");
  s.setting("Thunder", "1");
  s.setting("BackgroundNoise", "1");
  Result r = s.run({"/s"});
  EXPECT_TRUE(opened(r).empty());
  EXPECT_FALSE(r.has("sound.play"));
  EXPECT_FALSE(r.has("msgbox"));
}

TEST(Sound, EachBoxDecidesItsFilesAndPlays) {
  Session s;
  soundOn(s, "1", "0", "1");
  Result r = s.run({"/s"});
  // BackgroundNoise accounts for the first file and SoundEffects for the other four; the order is
  // checked too.
  EXPECT_EQ(opened(r), (std::vector<std::string>{"backgrnd.wav", "scream.wav", "shotgun.wav",
                                                 "telenear.wav", "telefar.wav"}));
  EXPECT_FALSE(played(r, "thunder.wav"));

  Session all;
  soundOn(all, "0", "1", "0");
  Result a = all.run({"/s"});
  EXPECT_EQ(opened(a), std::vector<std::string>{"thunder.wav"});
  EXPECT_TRUE(played(a, "thunder.wav"));
  EXPECT_FALSE(played(a, "telenear.wav"));
}

TEST(Sound, BackgroundLoopsFromTheFirstPass) {
  Session s;
  soundOn(s, "1", "0", "0");
  s.env("GRIMSAVER_TIME_LIMIT", "30000");
  Result r = s.run({"/s"});
  auto plays = r.events("sound.play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0]["flags"], "1");
  // Times are whole milliseconds, so adding 1 allows the same millisecond. Copy 0 to the screen is
  // the background alone and copy 1 closes the first pass, so the loop must start no later than
  // that.
  EXPECT_LT(plays[0].ms, r.events("present")[1].ms + 1);
  EXPECT_FALSE(r.has("sound.stop")) << "a loop is never stopped";
}

// Two minutes give strikes enough time for one to fall while the thunder of another still sounds.
TEST(Sound, ThunderIsRestartedByAStrikeWhileItSounds) {
  Session s;
  soundOn(s, "0", "1", "0");
  s.env("GRIMSAVER_TIME_LIMIT", "120000");
  Result r = s.run({"/s"});
  auto seq = r.sequence({"sound.play", "sound.stop"}, {});
  bool restarted = false;
  // Written as i + 1 < size because size - 1 would wrap round on an empty list.
  for (std::size_t i = 0; i + 1 < seq.size(); ++i)
    if (seq[i] == "sound.stop" && seq[i + 1] == "sound.play") restarted = true;
  EXPECT_TRUE(restarted);
  // A stop is always followed at once by the new start.
  for (const auto& stop : r.events("sound.stop")) {
    bool next = false;
    for (const auto& play : r.events("sound.play")) next = next || play.ms == stop.ms;
    EXPECT_TRUE(next) << stop.ms;
  }
}

// The failure is reported once and stored as SoundEnabled 0. The second run uses the same session,
// still without a device, and stays quiet because it reads that 0.
TEST(Sound, NoSoundDeviceTurnsSoundOffAndRunsOnSilently) {
  Session s;
  soundOn(s, "1", "1", "1");
  s.env("GRIMSAVER_NO_AUDIO", "1");
  Result r = s.run({"/s"});
  auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["title"], "The Unofficial Grimvault Screen Saver");
  EXPECT_EQ(boxes[0]["flags"], "0");
  std::string text = boxes[0]["text"];
  EXPECT_EQ(text.substr(0, 20), "Direct Sound Error:\r");
  EXPECT_NE(text.find("\r\rError -2005401480 in InitSound sub.\rSRef = 2\r\rSound will be "
                      "disabled for now"),
            std::string::npos)
      << text;
  EXPECT_EQ(r.sequence({"setting.save"}, {"key", "value"}),
            std::vector<std::string>{"setting.save key=SoundEnabled value=0"});
  EXPECT_EQ(s.storedSetting("SoundEnabled"), "0");
  EXPECT_TRUE(opened(r).empty());
  EXPECT_GT(r.events("present").size(), 100u) << "the saver runs on";

  Result again = s.run({"/s"});
  EXPECT_FALSE(again.has("msgbox"));
  EXPECT_FALSE(again.has("sound.open"));
}

// Works on a copy, so the installed files stay as they are. A null contents leaves the named file
// missing; otherwise it is written anew with those bytes. Call it once for a session, as a second
// copy would meet files that already exist and fail.
std::string filesWith(Session& s, const std::string& name, const std::string* contents) {
  std::string dir = s.dir() + "/files/";
  std::filesystem::copy(GRIM_SHARE_DIR, dir, std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + name);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the saver runs.
  if (contents != nullptr) std::ofstream(dir + name, std::ios::binary) << *contents;
  return dir;
}

TEST(Sound, MissingWaveFileEndsWithItsMessage) {
  Session s;
  soundOn(s, "0", "1", "0");
  s.setting("Path", filesWith(s, "thunder.wav", nullptr));
  Result r = s.run({"/s"});
  auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"],
            "Could not find a sound file. It's possible the files in the screen saver's directory "
            "have been deleted or corrupted. Please re-install this product.");
  EXPECT_EQ(boxes[0]["flags"], "4112");
  // Allows no copy to the screen or a single one, the background alone, but no pass of the frame
  // loop.
  EXPECT_FALSE(r.has("present") && r.events("present").size() > 1);
}

TEST(Sound, MalformedWaveFileEndsInMainsReport) {
  Session s;
  soundOn(s, "0", "1", "0");
  std::ifstream in(std::string(GRIM_SHARE_DIR) + "thunder.wav", std::ios::binary);
  std::string wave((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  wave += '\0';  // one byte more than the RIFF length says
  s.setting("Path", filesWith(s, "thunder.wav", &wave));
  s.setting("PWProtected", "1");
  s.setting("Password", "4225");
  Result r = s.run({"/s"});
  auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  std::string text = boxes[0]["text"];
  EXPECT_NE(text.find("Error Number: 5\rInvalid procedure call or argument in Main sub\r"),
            std::string::npos)
      << text;
  // The ending is 14 characters long, counting the carriage return. What stands between the two
  // checked parts is left open.
  EXPECT_EQ(text.substr(text.size() - 14), "\rRef Number: 5");
  // The running state is set and then cleared, even though the saver ends by an error.
  EXPECT_EQ(r.sequence({"spi"}, {"param"}),
            (std::vector<std::string>{"spi param=1", "spi param=0"}));
}

// RMS of the mixed output between two times, from a 16-bit wave file.
double rms(const std::string& path, double fromSec, double toSec) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that is missing or shorter than the 44-byte header counts as silence.
  if (data.size() < 44) return 0;
  // The bytes are stored low first: 0x34 0x12 gives 0x1234. Without the unsigned casts a byte of
  // 0x80 or more would spread its sign over the high bits.
  auto u16 = [&](std::size_t o) {
    return static_cast<unsigned char>(data[o]) | static_cast<unsigned char>(data[o + 1]) << 8;
  };
  auto u32 = [&](std::size_t o) { return u16(o) | static_cast<std::uint32_t>(u16(o + 2)) << 16; };
  int channels = u16(22);
  std::uint32_t rate = u32(24);
  // The time is cut to a whole frame before it is multiplied by the frame's size, so reading
  // starts on the first channel. At 44100 Hz in stereo, 1.0 s gives 44 + 44100 * 2 * 2 = 176444.
  std::size_t begin = 44 + static_cast<std::size_t>(fromSec * rate) * channels * 2;
  std::size_t end =
      std::min(data.size(), 44 + static_cast<std::size_t>(toSec * rate) * channels * 2);
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t o = begin; o + 1 < end; o += 2, ++n) {
    // The cast brings back the sign: 0xFFFF is read as 65535 and becomes -1.
    double v = static_cast<std::int16_t>(u16(o));
    sum += v * v;
  }
  return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

TEST(Sound, QuietestVolumeIsFortyDecibelsDown) {
  double level[2] = {};
  int i = 0;
  for (const char* volume : {"4000", "0"}) {
    Session s;
    soundOn(s, "1", "0", "0");
    s.setting("Volume", volume);
    s.env("GRIMSAVER_AUDIO_OUT", s.dir() + "/out.wav");
    s.env("GRIMSAVER_TIME_LIMIT", "10000");
    Result r = s.run({"/s"});
    // The stored volume less 4000 is what the sound gets, in hundredths of a decibel: 4000 gives 0
    // and 0 gives -4000, or 40 dB down. Here i still belongs to this round; it moves on in the
    // next line.
    ASSERT_EQ(r.events("sound.play").at(0)["volume"], i == 0 ? "0" : "-4000");
    // Leaves out the first and last second of the ten, where the sound may be starting or ending.
    level[i++] = rms(s.dir() + "/out.wav", 1.0, 9.0);
  }
  ASSERT_GT(level[0], 100.0) << "the background noise is heard";
  // 40 dB is a ratio of 100 between the levels; the tolerance lets it run from about 94 to 106.
  EXPECT_NEAR(20 * std::log10(level[0] / level[1]), 40.0, 0.5);
}

}  // namespace

namespace {

TEST(Sound, HeldPlayShowsTheFrameThenWaitsForTheSoundsEnd) {
  Session s;
  soundOn(s, "0", "0", "1");
  s.setting("PWProtected", "1");
  s.script("at 1000\nkey A\nat 1300\nkey ESC\n");
  Result r = s.run({"/s"});
  long played = -1, shown = -1, presentAt = -1;
  for (const auto& t : r.trace) {
    if (t.event == "sound.play" && t["file"].find("shotgun") != std::string::npos) played = t.ms;
    // Tested after the play is noted, so this catches the first copy to the screen that follows
    // the blast in the trace.
    if (played >= 0 && presentAt < 0 && t.event == "present") presentAt = t.ms;
    if (t.event == "form.show" && t["name"] == "frmEnterPass") shown = t.ms;
  }
  ASSERT_GE(played, 1000);
  // One copy to the screen at once, then nothing until the 1.1-second blast has ended.
  EXPECT_EQ(presentAt, played);
  // The blast lasts about 1100 ms, so the prompt may come from 10 ms before its end to 100 ms
  // after it.
  EXPECT_GE(shown, played + 1090);
  EXPECT_LE(shown, played + 1200);
  // The Esc pressed during the blast reaches the prompt only once it is shown.
  long closed = -1;
  for (const auto& t : r.events("form.unload"))
    if (t["name"] == "frmEnterPass") closed = t.ms;
  // If the prompt was not closed, closed is still -1 and this fails as well.
  EXPECT_GE(closed, shown);
}

}  // namespace

namespace {

// A sound that is played without a buffer raises the run time's "Subscript out of range",
// which ends the saver in Main's report instead of ending the process.
TEST(Sound, PlayWithoutABufferEndsInMainsReport) {
  struct Case {
    const char* name;
    const char* soundEnabled;
    const char* script;
    const char* lastProc;
    const char* refNumber;
  } cases[] = {
      // Sound counts as off for the opening and as on for the play.
      {"SoundEnabled stored as 2", "2", "", "ResetRunner", "17"},
      // Loaded again from its design, the settings window has every sound box on.
      {"settings window reloaded", "0", "at 1000\nclose frmSetup\n", "CenterForm", "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    soundOn(s, "1", "1", "1");
    // Has to follow soundOn, which stores SoundEnabled as 1.
    s.setting("SoundEnabled", c.soundEnabled);
    s.env("GRIMSAVER_SCREEN", "640x480");
    s.env("GRIMSAVER_TIME_LIMIT", "60000");
    s.script(c.script);
    Result r = s.run({"/s"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    // No file was opened, so there is no buffer for the first play to use.
    EXPECT_FALSE(r.has("sound.open"));
    auto boxes = r.events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["title"], "The Unofficial Grimvault Screensaver");
    EXPECT_EQ(boxes[0]["flags"], "4112");
    // Both cases give the same error; the last procedure and the reference number tell where the
    // play was tried.
    EXPECT_EQ(boxes[0]["text"],
              std::string("A general error has occurred:\rPlease copy this down and report, via "
                          "e-mail, to morwen.ashgrove@example.invalid:\r\rError Number: 9\r"
                          "Subscript out of range in Main sub\rLast Proc Called: ") +
                  c.lastProc + "\rRef Number: " + c.refNumber);
    auto ending = r.sequence({"msgbox.close", "form.unload", "exit"}, {"name"});
    ASSERT_GE(ending.size(), 3u);
    // The last three events are compared because others may come earlier: the second case's script
    // closes frmSetup. The size check above keeps end() - 3 inside the list.
    EXPECT_EQ(std::vector<std::string>(ending.end() - 3, ending.end()),
              (std::vector<std::string>{"msgbox.close", "form.unload name=frmScrnSavr", "exit"}));
  }
}

}  // namespace
