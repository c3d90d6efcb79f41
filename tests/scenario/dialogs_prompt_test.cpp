// The protected ending of the saver: the password prompt's answers and time-out, the
// wrong-password notice with its key guard, and the screen-saver-running state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/scenario/scenario.h"

using scenario::passnum;
using scenario::Result;
using scenario::Session;
using scenario::TraceLine;

namespace {

// A protected saver; the password number of `password` stored unless it is empty.
void protectedSaver(Session& s, const std::string& password) {
  s.setting("PWProtected", "1");
  if (!password.empty()) s.setting("Password", passnum(password));
}

// The times of one event for one form, in order.
std::vector<long> times(const Result& r, const std::string& event, const std::string& form) {
  std::vector<long> out;
  for (const TraceLine& t : r.events(event))
    if (t["name"] == form) out.push_back(t.ms);
  return out;
}

long endedAt(const Result& r) {
  auto t = times(r, "form.unload", "frmScrnSavr");
  return t.empty() ? -1 : t.front();
}

enum class Outcome { Ends, Wrong, Cancel };

struct PromptCase {
  const char* name;
  const char* stored;  // the password whose number is stored; "" for none
  const char* input;   // from 1500, with the prompt open since 1000
  Outcome outcome;
};

class Prompt : public testing::TestWithParam<PromptCase> {};

TEST_P(Prompt, LeavesItsResult) {
  const PromptCase& c = GetParam();
  Session s;
  s.env("GRIMSAVER_TIME_LIMIT", "6000");
  protectedSaver(s, c.stored);
  s.script(std::string("at 1000\nkey A\nat 1500\n") + c.input);
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(times(r, "form.load", "frmEnterPass").size(), 1u);
  EXPECT_EQ(times(r, "form.show", "frmEnterPass").front(), 1000);
  auto closed = times(r, "form.unload", "frmEnterPass");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_GE(closed.front(), 1500);
  EXPECT_LT(closed.front(), 1600);
  switch (c.outcome) {
    case Outcome::Ends:
      EXPECT_EQ(endedAt(r), closed.front());
      EXPECT_FALSE(r.has("msgbox"));
      EXPECT_GE(std::stoi(r.events("cursor").back()["count"]), 0) << "pointer left hidden";
      break;
    case Outcome::Wrong:
      EXPECT_EQ(times(r, "form.show", "frmWrongPass").size(), 1u);
      EXPECT_GE(endedAt(r), 6000) << "the saver goes on";
      break;
    case Outcome::Cancel: {
      EXPECT_TRUE(times(r, "form.load", "frmWrongPass").empty());
      EXPECT_GE(endedAt(r), 6000) << "the saver goes on";
      // The pointer was shown for the prompt and is hidden again.
      int last = 0;
      for (const TraceLine& t : r.events("cursor"))
        if (t.ms >= closed.front() && t.ms < 6000) last = std::stoi(t["count"]);
      EXPECT_LT(last, 0);
      break;
    }
  }
}

// The close box of the centred prompt on the 800 x 600 screen: the window is 341 x 167
// pixels at (230, 217), its title bar 18 pixels high inside a 3-pixel frame.
constexpr const char* kCloseBox = "mousemove 558 229\nmousedown\nmouseup\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, Prompt,
    testing::Values(
        PromptCase{"Right", "secret", "type secret\nkey ENTER\n", Outcome::Ends},
        PromptCase{"RightByTheOkButton", "secret", "type secret\nclick frmEnterPass.cmdOK\n",
                   Outcome::Ends},
        PromptCase{"Wrong", "secret", "type secreT\nkey ENTER\n", Outcome::Wrong},
        PromptCase{"OtherCase", "secret", "type Secret\nkey ENTER\n", Outcome::Wrong},
        PromptCase{"EmptyWithANumberStored", "secret", "key ENTER\n", Outcome::Wrong},
        PromptCase{"EmptyWithoutANumber", "", "key ENTER\n", Outcome::Ends},
        PromptCase{"AnotherTextWithTheSameNumber", "X", "type 80\nkey ENTER\n", Outcome::Ends},
        PromptCase{"BackspaceErasesTheLastCharacter", "secret",
                   "type secrett\nkey BACKSPACE\nkey ENTER\n", Outcome::Ends},
        PromptCase{"Esc", "secret", "type secret\nkey ESC\n", Outcome::Cancel},
        PromptCase{"CancelButton", "secret", "click frmEnterPass.cmdCancel\n", Outcome::Cancel},
        PromptCase{"CloseBox", "secret", kCloseBox, Outcome::Cancel},
        PromptCase{"ClosedFromOutside", "secret", "close frmEnterPass\n", Outcome::Cancel},
        PromptCase{"TwentyFirstCharacterRefused", "aaaaaaaaaaaaaaaaaaaa",
                   "type aaaaaaaaaaaaaaaaaaaab\nkey ENTER\n", Outcome::Ends}),
    [](const testing::TestParamInfo<PromptCase>& i) { return std::string(i.param.name); });

TEST(PromptTimeOut, TenSecondsFromTheTimerEvenWhileTyping) {
  Session s;
  protectedSaver(s, "secret");
  s.script(
      "at 1000\nkey A\nat 1200\nsnapshot dialogs_frmEnterPass\nat 5000\ntype sec\n"
      "at 10900\ntype re\n");
  Result r = s.run({"/s"});
  auto closed = times(r, "form.unload", "frmEnterPass");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_GE(closed.front(), 11000);
  EXPECT_LT(closed.front(), 11050);
  EXPECT_TRUE(times(r, "form.load", "frmWrongPass").empty());
  EXPECT_GE(endedAt(r), 20000) << "a time-out is a cancel: the saver goes on";
}

TEST(PromptTimeOut, TheShotgunPlaysInsideTheTenSeconds) {
  Session s;
  protectedSaver(s, "secret");
  s.setting("SoundEnabled", "1");
  s.setting("SoundEffects", "1");
  s.setting("BackgroundNoise", "0");
  s.setting("Thunder", "0");
  s.setting("Volume", "4000");
  s.script("at 1000\nkey A\n");
  Result r = s.run({"/s"});
  const TraceLine* shot = nullptr;
  auto plays = r.events("sound.play");
  for (const TraceLine& t : plays)
    if (std::filesystem::path(t["file"]).filename() == "shotgun.wav") shot = &t;
  ASSERT_NE(shot, nullptr) << "no shotgun";
  long loaded = times(r, "form.load", "frmEnterPass").at(0);
  EXPECT_GE(shot->ms, loaded);
  EXPECT_LT(shot->ms, loaded + 10);
  long shown = times(r, "form.show", "frmEnterPass").at(0);
  long closed = times(r, "form.unload", "frmEnterPass").at(0);
  EXPECT_EQ(loaded, 1000) << "the timer is enabled before the shotgun";
  EXPECT_GT(shown, 1100) << "the prompt waits for the shotgun's end";
  EXPECT_GE(closed - loaded, 10000);
  EXPECT_LT(closed - loaded, 10050) << "the shotgun's time counts against the prompt";
  auto order = r.sequence({"form.load", "sound.play", "form.show"}, {"name"});
  auto at = [&](const std::string& s) { return std::find(order.begin(), order.end(), s); };
  EXPECT_LT(at("form.load name=frmEnterPass"), at("sound.play"));
}

// ---- the wrong-password notice

// A wrong password at 1500; the notice is loaded then.
const char* kWrongAt1500 = "at 1000\nkey A\nat 1500\ntype nope\nkey ENTER\n";

TEST(WrongPassNotice, ClosesItselfTenSecondsAfterItsLoadAndEscDoesNotCloseIt) {
  Session s;
  protectedSaver(s, "secret");
  s.script(std::string(kWrongAt1500) +
           "at 2000\nsnapshot dialogs_frmWrongPass\nat 3000\nkey ESC\n");
  Result r = s.run({"/s"});
  auto loaded = times(r, "form.load", "frmWrongPass");
  auto closed = times(r, "form.unload", "frmWrongPass");
  ASSERT_EQ(loaded.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_GE(closed[0] - loaded[0], 10000);
  EXPECT_LT(closed[0] - loaded[0], 10050);
  EXPECT_GE(endedAt(r), 20000);
  EXPECT_EQ(times(r, "form.load", "frmEnterPass").size(), 1u) << "the saver goes on quietly";
}

// After the notice, a key goes down at 3500, comes up at 4500, and another is pressed at 5500:
// the saver's window ignores key-downs while the guard is set.
struct GuardCase {
  const char* name;
  const char* closeNotice;  // at 2500
  long nextPromptAt;
};

class KeyGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(KeyGuard, OnlyAKeyOnTheNoticeSetsIt) {
  const GuardCase& c = GetParam();
  Session s;
  protectedSaver(s, "secret");
  s.env("GRIMSAVER_TIME_LIMIT", "8000");
  s.script(std::string(kWrongAt1500) + "at 2500\n" + c.closeNotice +
           "at 3500\nkeydown 65\nat 4500\nkeyup 65\nat 5500\nkey 66\n");
  Result r = s.run({"/s"});
  auto closed = times(r, "form.unload", "frmWrongPass");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], 2500);
  auto prompts = times(r, "form.load", "frmEnterPass");
  ASSERT_EQ(prompts.size(), 2u);
  // Keys wait for the frame loop's next event pump.
  EXPECT_GE(prompts[1], c.nextPromptAt);
  EXPECT_LT(prompts[1], c.nextPromptAt + 100);
}

INSTANTIATE_TEST_SUITE_P(
    Notice, KeyGuard,
    testing::Values(GuardCase{"EnterLeavesItSet", "keydown ENTER\n", 5500},
                    GuardCase{"SpaceLeavesItSet", "keydown SPACE\nkeyup SPACE\n", 5500},
                    GuardCase{"ClickLeavesItClear", "click frmWrongPass.Command1\n", 3500}),
    [](const testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

TEST(WrongPassNotice, TheFlowRunsAgainAfterTheNotice) {
  Session s;
  protectedSaver(s, "secret");
  s.script(std::string(kWrongAt1500) +
           "at 2500\nclick frmWrongPass.Command1\nat 3000\nkey A\nat 3500\ntype secret\n"
           "key ENTER\n");
  Result r = s.run({"/s"});
  EXPECT_EQ(times(r, "form.load", "frmEnterPass").size(), 2u);
  EXPECT_EQ(endedAt(r), 3500);
}

// ---- the screen-saver-running state

struct RunningCase {
  const char* name;
  const char* stored;
  const char* platform;
  bool set;
};

class DialogRunningState : public testing::TestWithParam<RunningCase> {};

TEST_P(DialogRunningState, SetAtStartAndClearedByTheRightPassword) {
  const RunningCase& c = GetParam();
  Session s;
  protectedSaver(s, c.stored);
  s.env("GRIMSAVER_PLATFORM_ID", c.platform);
  std::string typed = *c.stored != 0 ? std::string("type ") + c.stored + "\n" : "";
  s.script("at 1000\nkey A\nat 1500\n" + typed + "key ENTER\n");
  Result r = s.run({"/s"});
  EXPECT_EQ(endedAt(r), 1500);
  auto spi = r.sequence({"spi"}, {"action", "param"});
  if (c.set) {
    EXPECT_EQ(spi, (std::vector<std::string>{"spi action=97 param=1", "spi action=97 param=0"}));
    EXPECT_LT(r.events("spi").front().ms, 1000);
    EXPECT_EQ(r.events("spi").back().ms, 1500);
  } else {
    EXPECT_TRUE(spi.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Condition, DialogRunningState,
                         testing::Values(RunningCase{"Windows95WithANumber", "secret", "1", true},
                                         RunningCase{"WithoutANumber", "", "1", false},
                                         RunningCase{"WindowsNT", "secret", "2", false}),
                         [](const testing::TestParamInfo<RunningCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
