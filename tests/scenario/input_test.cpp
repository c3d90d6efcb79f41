// What ends the saver: the swallowed first mouse event, the two-pixel rule, keys, clicks and a
// window closed from outside; every ending leaves the pointer shown.
#include <gtest/gtest.h>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;

namespace {

struct InputCase {
  const char* name;
  const char* script;
  long endsAt;  // -1: runs on until the time limit closes it
};

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, EndsTheSaverOnlyAsItShould) {
  const InputCase& c = GetParam();
  Session s;
  s.env("GRIMSAVER_TIME_LIMIT", "8000");
  s.script(c.script);
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  auto unloads = r.events("form.unload");
  ASSERT_FALSE(unloads.empty());
  long ended = -1;
  for (const auto& u : unloads)
    if (u["name"] == "frmScrnSavr") ended = u.ms;
  if (c.endsAt < 0) {
    EXPECT_GE(ended, 8000) << "ended early";
  } else {
    EXPECT_GE(ended, c.endsAt);
    EXPECT_LT(ended, c.endsAt + 100) << "not ended by the input";
  }
  // An ending by the user's input shows the pointer itself; the loop's stop leaves it to the
  // device's clean-up.
  if (c.endsAt >= 0 && std::string(c.name) != "ClosedFromOutsideEndsAfterThePass") {
    EXPECT_GE(std::stoi(r.events("cursor").back()["count"]), 0) << "pointer left hidden";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Input,
    testing::Values(
        InputCase{"Key", "at 1000\nkey A\n", 1000},
        InputCase{"FirstMoveSwallowedSecondSetsReference",
                  "at 1000\nmousemove 100 100\nat 1200\nmousemove 300 300\n"
                  "at 1400\nmousemove 303 300\n",
                  1400},
        InputCase{"TwoPixelsNeverEnd",
                  "at 1000\nmousemove 100 100\nwait 100\nmousemove 102 102\nwait 100\n"
                  "mousemove 104 104\nwait 100\nmousemove 106 106\nwait 100\nmousemove 108 108\n"
                  "wait 100\nmousemove 110 110\nwait 100\nmousemove 112 110\n",
                  -1},
        InputCase{"FirstClickSwallowedSecondEnds",
                  "at 1000\nmousedown\nmouseup\nat 1500\nmousedown\nmouseup\n", 1500},
        InputCase{"EdgeOfTheScreenOnlySetsTheReference",
                  "at 1000\nmousemove 0 100\nwait 100\nmousemove 0 200\nwait 100\n"
                  "mousemove 0 300\nwait 100\nmousemove 50 300\nwait 100\nmousemove 51 300\n",
                  -1},
        InputCase{"ClosedFromOutsideEndsAfterThePass", "at 2000\nclose frmScrnSavr\n", 2000}),
    [](const testing::TestParamInfo<InputCase>& i) { return std::string(i.param.name); });

TEST(Input, FarRightOfAWideScreenDoesNotOverflow) {
  Session s;
  s.env("GRIMSAVER_SCREEN", "3840x2160");
  s.env("GRIMSAVER_TIME_LIMIT", "6000");
  s.script(
      "at 1000\nmousemove 3000 2000\nwait 100\nmousemove 3800 2100\nwait 100\n"
      "mousemove 3801 2101\nwait 100\nmousemove 3830 2101\n");
  Result r = s.run({"/s"});
  EXPECT_FALSE(r.has("msgbox"));
  long ended = -1;
  for (const auto& u : r.events("form.unload"))
    if (u["name"] == "frmScrnSavr") ended = u.ms;
  EXPECT_GE(ended, 1300);
  EXPECT_LT(ended, 1400);
}

TEST(Input, ClosedFromOutsideClearsTheRunningState) {
  Session s;
  s.setting("PWProtected", "1");
  s.setting("Password", "4225");
  s.script("at 2000\nclose frmScrnSavr\n");
  Result r = s.run({"/s"});
  std::vector<std::string> seq;
  for (const auto& line : r.sequence({"spi", "form.unload"}, {"param", "name"}))
    if (line.rfind("spi", 0) == 0 || line == "form.unload name=frmScrnSavr") seq.push_back(line);
  EXPECT_EQ(seq, (std::vector<std::string>{"spi param=1", "form.unload name=frmScrnSavr",
                                           "spi param=0"}));
}

}  // namespace

namespace {

TEST(Input, TheWakingKeysCharacterIsNotTypedIntoThePrompt) {
  Session s;
  s.setting("PWProtected", "1");
  s.setting("Password", "4225");  // "A"
  s.script("at 1000\ntype x\nat 2000\ntype A\nkey ENTER\n");
  Result r = s.run({"/s"});
  long ended = -1;
  for (const auto& u : r.events("form.unload"))
    if (u["name"] == "frmScrnSavr") ended = u.ms;
  EXPECT_GE(ended, 2000) << "the right password ends the saver";
  EXPECT_LT(ended, 2200);
  EXPECT_FALSE(r.has("msgbox"));
}

}  // namespace

namespace {

// The pointer outside an open message box still reaches the saver's window: only a box with the
// title of the program's error reports makes the ending flow do nothing.
TEST(Input, AMessageBoxHoldsTheEndingBackOnlyWithTheErrorReportsTitle) {
  struct Case {
    const char* name;
    const char* soundEnabled;
    const char* noAudio;
    const char* title;
    bool endsByInput;
  } cases[] = {
      // No sound device: a notice says that sound is off.
      {"sound failure notice", "1", "1", "The Unofficial Grimvault Screen Saver", true},
      // Sound on only for the play, which finds no buffer: Main's report.
      {"error report", "2", "0", "The Unofficial Grimvault Screensaver", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.setting("SoundEnabled", c.soundEnabled);
    s.setting("BackgroundNoise", "1");
    s.env("GRIMSAVER_NO_AUDIO", c.noAudio);
    // Far from the box, which is centred on the screen.
    s.script("at 1000\nmousemove 20 20\nat 1200\nmousemove 40 40\nat 1400\nmousemove 43 40\n");
    Result r = s.run({"/s"});
    EXPECT_EQ(r.exitCode, 0);
    auto boxes = r.events("msgbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["title"], c.title);
    std::vector<std::string> order;
    long closed = -1;
    for (const auto& t : r.trace) {
      if (t.event == "msgbox.close") closed = t.ms;
      if (t.event == "msgbox.close" || (t.event == "form.unload" && t["name"] == "frmScrnSavr"))
        order.push_back(t.event);
    }
    EXPECT_EQ(closed, 1400);
    if (c.endsByInput) {
      // The saver ends under the open box, which goes with the program.
      EXPECT_EQ(order, (std::vector<std::string>{"form.unload", "msgbox.close"}));
    } else {
      // Held back until the box is answered (by the device, once the script is used up).
      EXPECT_EQ(order, (std::vector<std::string>{"msgbox.close", "form.unload"}));
      for (const auto& t : r.events("cursor")) EXPECT_LT(t.ms, 1400) << "the ending flow ran";
    }
  }
}

}  // namespace
