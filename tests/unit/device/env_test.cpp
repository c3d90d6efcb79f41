/*
 * Checks how text from the environment becomes a screen size and a DeviceEnv. The variables come
 * through a lookup function, so a map stands in for the real environment and no test changes the
 * process.
 */
#include "device/env.h"

#include <gtest/gtest.h>

#include <map>

namespace device {
namespace {

TEST(EnvTest, ScreenSize) {
  EXPECT_EQ(parseScreenSize("1024x768")->w, 1024);
  EXPECT_EQ(parseScreenSize("1024x768")->h, 768);
  // Both sides must be plain positive numbers joined by one small x. "0x600" fails as a width of
  // zero, and 99999 is too large to accept.
  for (const char* bad : {"", "800", "800x", "x600", "0x600", "800x0", "-800x600", "800X600",
                          "800x600x2", " 800x600", "99999x600"}) {
    EXPECT_FALSE(parseScreenSize(bad)) << bad;
  }
}

TEST(EnvTest, ReadsEveryVariableAndFallsBackOnBadValues) {
  std::map<std::string, std::string> vars = {
      {"GRIMSAVER_DEVICE", "headless"},   {"GRIMSAVER_SCREEN", "640x480"},
      {"GRIMSAVER_SCRIPT", "s.txt"},      {"GRIMSAVER_TRACE", "-"},
      {"GRIMSAVER_TRACE_BLT", "1"},       {"GRIMSAVER_SNAPSHOTS", "shots"},
      {"GRIMSAVER_AUDIO_OUT", "out.wav"}, {"GRIMSAVER_TIME_LIMIT", "1234"},
      {"GRIMSAVER_UPTIME", "4294967290"}, {"GRIMSAVER_PLATFORM_ID", "2"},
      {"GRIMSAVER_NO_AUDIO", "1"},        {"GRIMSAVER_FAULT", "lost@1"},
  };
  // Holds vars by reference, so the map assigned further down is what the second readDeviceEnv
  // call sees. A name not in the map gives nullopt, as an unset variable would.
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  DeviceEnv env = readDeviceEnv(lookup);
  EXPECT_EQ(env.device, "headless");
  EXPECT_EQ(env.screen.w, 640);
  EXPECT_EQ(env.screen.h, 480);
  EXPECT_EQ(env.script, "s.txt");
  EXPECT_EQ(env.trace, "-");
  EXPECT_TRUE(env.traceBlt);
  EXPECT_EQ(env.snapshots, "shots");
  EXPECT_EQ(env.audioOut, "out.wav");
  EXPECT_EQ(env.timeLimit, 1234u);
  EXPECT_EQ(env.uptime, 4294967290u);
  EXPECT_EQ(env.platformId, 2u);
  EXPECT_TRUE(env.noAudio);
  EXPECT_EQ(env.faults, "lost@1");

  // Each bad value falls back to its default alone, without an exception. 4294967296 is one more
  // than 32 bits can hold and must not wrap to 0, nor may -1 become a huge limit. The flags take 1
  // but not "yes" or "on".
  vars = {{"GRIMSAVER_SCREEN", "big"},        {"GRIMSAVER_TIME_LIMIT", "-1"},
          {"GRIMSAVER_UPTIME", "4294967296"}, {"GRIMSAVER_PLATFORM_ID", "two"},
          {"GRIMSAVER_NO_AUDIO", "yes"},      {"GRIMSAVER_TRACE_BLT", "on"},
          {"GRIMSAVER_FAULT", "lost"}};
  env = readDeviceEnv(lookup);
  EXPECT_EQ(env.screen.w, 800);
  EXPECT_EQ(env.screen.h, 600);
  EXPECT_EQ(env.timeLimit, 600000u);
  EXPECT_EQ(env.uptime, 3600000u);
  EXPECT_EQ(env.platformId, 1u);
  EXPECT_FALSE(env.noAudio);
  EXPECT_FALSE(env.traceBlt);
  // The plan is read, and a bad one refused, where the device is made.
  EXPECT_EQ(env.faults, "lost");
  EXPECT_TRUE(env.device.empty());
}

}  // namespace
}  // namespace device
