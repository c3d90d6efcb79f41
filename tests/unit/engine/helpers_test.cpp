// The shared helpers: the password number, the random integers, the pointer count and centring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "device/title_registry.h"
#include "tests/support/program_fixture.h"

namespace {

testsupport::ProgramSetup saverRun(device::Size screen) {
  testsupport::ProgramSetup setup;
  setup.screen = screen;
  setup.command = "/s";
  return setup;
}

// A saver run, on a 640 x 480 screen unless told.
struct ProgramFixture : testsupport::ProgramFixture {
  explicit ProgramFixture(device::Size screen = {640, 480})
      : testsupport::ProgramFixture(saverRun(screen)) {}
};

// The number is the sum of each character's code squared times its position from 1. "AB" gives 65
// * 65 + 2 * 66 * 66 = 4225 + 8712 = 12937, and twenty characters of 255 give 65025 * 210 =
// 13655250.
TEST(CalcPassnum, Values) {
  ProgramFixture f;
  struct Case {
    std::string text;
    std::int32_t number;
  } cases[] = {
      {"", 0},
      {"A", 4225},
      {"AB", 12937},
      {"BA", 4356 + 2 * 4225},
      {"a", 9409},
      {std::string(20, '\xff'), 13655250},
      {"\xe9", 233 * 233},  // a Windows-1252 letter counts with its own code
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.modMain().CalcPassnum(c.text), c.number) << c.text;
    EXPECT_EQ(f.modMain().strLastProc, "CalcPassnum");
  }
  // Case and order matter.
  EXPECT_NE(f.modMain().CalcPassnum("Secret"), f.modMain().CalcPassnum("secret"));
  // The position's weight is what tells these two apart; a plain sum of squares would be equal for
  // both.
  EXPECT_NE(f.modMain().CalcPassnum("ab"), f.modMain().CalcPassnum("ba"));
}

TEST(CalcPassnum, TextTooLongForItsSumOverflows) {
  ProgramFixture f;
  // 200 characters of code 255: far beyond 32 bits.
  try {
    // The sum here would be 65025 * (2000 * 2001 / 2), about 1.3e11, against a signed 32-bit limit
    // of about 2.1e9. It must be raised as an error, not wrapped into a number that looks valid.
    f.modMain().CalcPassnum(std::string(2000, '\xff'));
    FAIL() << "no overflow";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::kErrOverflow);
  }
}

TEST(RandInteger, StaysWithinItsBoundsWithHalfWeightEnds) {
  ProgramFixture f;
  f.rt->Randomize();
  std::map<int, int> counts;
  // With this many draws the margins below are about nine standard deviations wide: 400 around
  // 2000 for an inner value, 300 around 1000 for a bound. A chance failure is therefore not a
  // practical concern, whatever the seed.
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    std::int16_t v = f.modMain().RandInteger(0, 50);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 50);
    ++counts[v];
  }
  EXPECT_EQ(f.modMain().strLastProc, "RandInteger");
  // Inner values come about 1/50 of the time, the bounds about 1/100.
  EXPECT_NEAR(counts[25], kDraws / 50, kDraws / 50 * 0.2);
  // The bounds get half the weight that rounding a fraction spread over 0 to 50 would give them:
  // 25 takes in 24.5 to 25.5, but 0 only 0 to 0.5.
  EXPECT_NEAR(counts[0], kDraws / 100, kDraws / 100 * 0.3);
  EXPECT_NEAR(counts[50], kDraws / 100, kDraws / 100 * 0.3);
  // Equal bounds leave one possible value, which must come back exactly, negative or not.
  for (std::int16_t b : {-7, 0, 500}) EXPECT_EQ(f.modMain().RandInteger(b, b), b);
  for (int i = 0; i < 1000; ++i) {
    std::int16_t v = f.modMain().RandInteger(75, 500);
    ASSERT_GE(v, 75);
    ASSERT_LE(v, 500);
  }
}

TEST(Mouse, HideAndShowCrossTheThresholdOnce) {
  // Both helpers call at least once and go on until the count has crossed between -1 and 0. Hiding
  // from 2 passes 1 and 0 to reach -1 in three calls, while hiding from -3 still makes one and
  // ends at -4.
  struct Case {
    int start;
    bool hide;
    int end;
    int calls;
  } cases[] = {{0, true, -1, 1},  {-3, true, -4, 1}, {2, true, -1, 3},
               {-1, false, 0, 1}, {2, false, 3, 1},  {-3, false, 0, 3}};
  for (const auto& c : cases) {
    ProgramFixture f;
    while (f.api->cursorCount() < c.start) f.api->ShowCursor(1);
    while (f.api->cursorCount() > c.start) f.api->ShowCursor(0);
    int before = f.api->cursorCount();
    ASSERT_EQ(before, c.start);
    // Count the calls by how far the count moved.
    if (c.hide) {
      f.modMain().HideMouse();
      EXPECT_EQ(f.modMain().strLastProc, "HideMouse");
    } else {
      f.modMain().ShowMouse();
      EXPECT_EQ(f.modMain().strLastProc, "ShowMouse");
    }
    EXPECT_EQ(f.api->cursorCount(), c.end) << c.start;
    EXPECT_EQ(std::abs(f.api->cursorCount() - before), c.calls) << c.start;
    // The device shows the pointer while the count is 0 or more.
    EXPECT_EQ(f.dev->cursorVisible(), c.end >= 0);
  }
}

TEST(CenterForm, CentresOnTheScreenInTwipsWithoutClamping) {
  ProgramFixture f({640, 480});
  // At 15 twips a pixel the screen is 9600 x 7200. A form 5085 wide gets left = (9600 - 5085) / 2
  // = 2257.5, and one 12000 wide gets -1200.
  struct Case {
    float width, height, left, top;
  } cases[] = {
      {5085, 3000, 2257.5f, 2100}, {12000, 9000, -1200, -900},  // larger than the screen: negative
  };
  for (const auto& c : cases) {
    rt::Form form(*f.rt, "frmTest");
    form.setWidth(c.width);
    form.setHeight(c.height);
    f.modMain().CenterForm(form);
    EXPECT_FLOAT_EQ(form.left(), c.left);
    EXPECT_FLOAT_EQ(form.top(), c.top);
    EXPECT_EQ(f.modMain().strLastProc, "CenterForm");
  }
}

TEST(WindowAbsent, SeesMessageBoxesAndPlatform) {
  ProgramFixture f;
  EXPECT_EQ(f.modMain().WindowAbsent("The Unofficial Grimvault Screensaver"), modules::kTrue);
  device::WindowDesc box;
  box.title = "The Unofficial Grimvault Screensaver";
  box.kind = device::WindowKind::MessageBox;
  auto id = f.dev->createWindow(box);
  // Titles match whatever their case but must be equal in full: the trailing space in the next
  // check makes it another title.
  EXPECT_EQ(f.modMain().WindowAbsent("the unofficial grimvault SCREENSAVER"), modules::kFalse);
  EXPECT_EQ(f.modMain().WindowAbsent("The Unofficial Grimvault Screensaver "), modules::kTrue);
  f.dev->destroyWindow(id);
  EXPECT_EQ(f.modMain().WindowAbsent("The Unofficial Grimvault Screensaver"), modules::kTrue);

  f.modMain().GetOSVersion();
  EXPECT_EQ(f.modMain().lPlatformId, 1);
}

TEST(WindowAbsent, ATitleInTheUsersOwnRegistryIsNotSeen) {
  // The user's registry, with a message box of a saver they have running.
  testsupport::PrivateFolder user;
  // The registry is opened before the fixture is built, so its folder is the one in force for the
  // user, not the fixture's own. The parent's process id makes the entry belong to another process
  // that is running.
  device::TitleRegistry running(device::TitleRegistry::defaultFolder(), ::getppid());
  running.add(1, "The Unofficial Grimvault Screensaver");
  ProgramFixture f;
  EXPECT_EQ(f.modMain().WindowAbsent("The Unofficial Grimvault Screensaver"), modules::kTrue);
}

TEST(MainReport, DeviceTextOnlyForErrorFiveAfterShowMouseAtStepFour) {
  ProgramFixture f;
  struct Case {
    std::int32_t number;
    const char* last;
    std::int32_t step;
    bool device;
  } cases[] = {{5, "ShowMouse", 4, true},
               {5, "ShowMouse", 3, false},
               {5, "HideMouse", 4, false},
               {6, "ShowMouse", 4, false}};
  // Only the first case meets all three conditions; each of the others changes exactly one of
  // them, so dropping any condition from the report would fail here.
  for (const auto& c : cases) {
    f.modMain().lRefNum = c.step;
    std::string text = f.prog->mainReportText(c.number, "x", c.last);
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // the device message.
    EXPECT_EQ(text.rfind("The screen saver cannot detect a DirectDraw compatible video device.\r\r",
                         0) == 0,
              c.device)
        << text;
    // Lines in the report end in a carriage return alone.
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
  f.modMain().lRefNum = 12;
  std::string text =
      f.prog->mainReportText(modules::DDERR_SURFACEBUSY + 1, "DDERR_GENERIC", "RandInteger");
  EXPECT_NE(text.find("Error Number: -2005532241\rDDERR_GENERIC in Main sub\r"
                      "Last Proc Called: RandInteger\rRef Number: 12"),
            std::string::npos)
      << text;
}

}  // namespace
