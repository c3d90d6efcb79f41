// The dialogs on their own: the about window's version line, the focus and tab order of each
// window, and the pictures they are built with.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dialogs/frm_about_box.h"
#include "dialogs/frm_enter_pass.h"
#include "dialogs/frm_order.h"
#include "dialogs/frm_password.h"
#include "dialogs/frm_wrong_pass.h"
#include "modules/form_art.h"
#include "runtime/error.h"
#include "tests/support/program_fixture.h"

namespace {

// Tab pressed every 10 ms.
testsupport::ProgramSetup tabbing() {
  // The script holds 20 Tabs, at 10 to 200 ms, so one fixture can serve several tabCycle calls as
  // long as they ask for no more than 20 in total.
  testsupport::ProgramSetup setup;
  setup.screen = {800, 600};
  for (int t = 10; t <= 200; t += 10) setup.script += "at " + std::to_string(t) + "\nkey TAB\n";
  return setup;
}

// A fresh program on a headless device whose script presses Tab every 10 ms.
struct Fixture : testsupport::ProgramFixture {
  // The script is handed over at construction, so its times count from the start of the program
  // and not from the moment a form is shown.
  Fixture() : testsupport::ProgramFixture(tabbing()) {}

  // Shows the form without waiting, then the name of the focused control after each Tab.
  std::vector<std::string> tabCycle(rt::Form& form, int tabs) {
    form.Show(0);
    // The result has tabs + 1 names, the first being the focus before any Tab.
    std::vector<std::string> names{focused(form)};
    for (int i = 0; i < tabs; ++i) {
      // The sleep moves the device's clock on to the next scripted key and DoEvents then delivers
      // it, so the focus is read after both.
      dev->sleep(10);
      rt->DoEvents();
      names.push_back(focused(form));
    }
    return names;
  }
  // An empty name stands for no focused control, which is what the about window gives without its
  // button.
  static std::string focused(const rt::Form& form) {
    return form.activeControl() != nullptr ? form.activeControl()->name() : "";
  }
};

// The minor number is padded to two digits and the revision to four, while a wider number is
// printed whole, as 10000 is.
TEST(VersionLine, PatternsOfTheThreeNumbers) {
  struct Case {
    std::int32_t major, minor, revision;
    const char* line;
  } cases[] = {
      {0, 9, 82, "Version: 0.09.0082"},
      {12, 0, 5, "Version: 12.00.0005"},
      {1, 10, 10000, "Version: 1.10.10000"},
      {0, 0, 0, "Version: 0.00.0000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dialogs::versionLine(c.major, c.minor, c.revision), c.line) << c.line;
}

TEST(AboutWindow, ShowsTheProgramsVersionAndGrowsItsNameToFit) {
  Fixture f;
  // Set before the form is first fetched, so the form finds the flag when it loads.
  f.modMain().bAboutShowOK = modules::kTrue;
  dialogs::AboutBoxForm& about = f.form<dialogs::AboutBoxForm>("frmAboutBox");
  EXPECT_EQ(about.lblVersion.caption, "Version: 0.09.0082");
  EXPECT_EQ(about.lblAppName.caption, "The Unofficial Grimvault Screensaver");
  EXPECT_EQ(about.lblCopyright.caption, f.rt->app().legalCopyright);
  // Sizes are in units of 15 to a pixel, so 1740 is 116 pixels. The label must be wider than that
  // and still end inside the client area, as the next check asks.
  EXPECT_GT(about.lblAppName.width, 1740) << "the name would be cut off";
  EXPECT_LE(about.lblAppName.left + about.lblAppName.width, about.scaleWidth());
  EXPECT_LE(about.Label6.left + about.Label6.width, about.cmdOK.left);
}

TEST(AboutWindow, OkOnlyWhenAskedForAndThenTheOnlyFocus) {
  // The values 1 and 7 show that a nonzero flag counts as true, not just -1.
  for (std::int16_t flag : {0, -1, 1, 7}) {
    Fixture f;
    f.modMain().bAboutShowOK = flag;
    auto cycle = f.tabCycle(f.form<dialogs::AboutBoxForm>("frmAboutBox"), 2);
    std::string expected = flag != 0 ? "cmdOK" : "";
    // Two Tabs give three names, all alike: the lone button gets the focus back, and without it
    // nothing has the focus.
    EXPECT_EQ(cycle, std::vector<std::string>(3, expected)) << flag;
    EXPECT_EQ(f.form<dialogs::AboutBoxForm>("frmAboutBox").cmdOK.visible(), flag != 0);
  }
}

TEST(FocusOrder, ChangePasswordWithoutAPassword) {
  Fixture f;
  // Zero stands for no password, so the order starts at txtNew and leaves txtOld out.
  f.modMain().lPassnum = 0;
  EXPECT_EQ(f.tabCycle(f.form<dialogs::PasswordForm>("frmPassword"), 4),
            (std::vector<std::string>{"txtNew", "txtRetype", "cmdOK", "cmdCancel", "txtNew"}));
}

TEST(FocusOrder, ChangePasswordWithAPasswordFollowsTheOldBox) {
  Fixture f;
  f.modMain().lPassnum = 4225;
  dialogs::PasswordForm& pw = f.form<dialogs::PasswordForm>("frmPassword");
  // The new password boxes are disabled while txtOld is empty, so Tab goes from it straight to the
  // buttons. The third Tab brings the focus back to txtOld, where the next cycle starts.
  EXPECT_EQ(f.tabCycle(pw, 3),
            (std::vector<std::string>{"txtOld", "cmdOK", "cmdCancel", "txtOld"}));
  EXPECT_FALSE(pw.txtNew.enabled());
  EXPECT_FALSE(pw.lblRetype.enabled());
  pw.txtOld.typeChar('A');
  EXPECT_TRUE(pw.txtNew.enabled() && pw.lblNew.enabled() && pw.txtRetype.enabled() &&
              pw.lblRetype.enabled());
  // Continues on the same script: three Tabs are used up and these five take the clock to 80 ms.
  EXPECT_EQ(f.tabCycle(pw, 5), (std::vector<std::string>{"txtOld", "txtNew", "txtRetype", "cmdOK",
                                                         "cmdCancel", "txtOld"}));
  pw.txtOld.typeChar(8);  // backspace empties it again
  EXPECT_FALSE(pw.txtNew.enabled() || pw.lblNew.enabled() || pw.txtRetype.enabled() ||
               pw.lblRetype.enabled());
}

TEST(FocusOrder, ChangePasswordSelectsABoxsTextWhenItGetsTheFocus) {
  Fixture f;
  f.modMain().lPassnum = 4225;
  dialogs::PasswordForm& pw = f.form<dialogs::PasswordForm>("frmPassword");
  pw.Show(0);
  // Typing also enables txtNew, which has to take the focus next.
  for (char ch : std::string("abc")) pw.txtOld.typeChar(static_cast<std::uint8_t>(ch));
  // The focus must leave txtOld and come back, since the selection is made on getting the focus.
  // All three characters are then selected from position 0.
  pw.txtNew.SetFocus();
  pw.txtOld.SetFocus();
  EXPECT_EQ(pw.txtOld.selStart(), 0);
  EXPECT_EQ(pw.txtOld.selLength(), 3);
}

TEST(FocusOrder, PromptStartsInTheTextBoxThenCancelThenOk) {
  Fixture f;
  EXPECT_EQ(f.tabCycle(f.form<dialogs::EnterPassForm>("frmEnterPass"), 3),
            (std::vector<std::string>{"txtPassword", "cmdCancel", "cmdOK", "txtPassword"}));
}

TEST(FocusOrder, NoticeAndOrderWindowHaveOneButtonEach) {
  Fixture f;
  // With one button, Tab returns to where it was, so the name appears twice.
  EXPECT_EQ(f.tabCycle(f.form<dialogs::WrongPassForm>("frmWrongPass"), 1),
            (std::vector<std::string>{"Command1", "Command1"}));
  EXPECT_EQ(f.tabCycle(f.form<dialogs::OrderForm>("frmOrder"), 1),
            (std::vector<std::string>{"cmdOrderOK", "cmdOrderOK"}));
}

TEST(ClientArea, AsDesignedOnceLoaded) {
  Fixture f;
  struct Case {
    rt::Form& form;
    float w, h;
    bool titleBar;
  } cases[] = {
      // Its load clears the caption, and with it the title bar.
      {f.form<dialogs::WrongPassForm>("frmWrongPass"), 5040, 2250, false},
      {f.form<dialogs::AboutBoxForm>("frmAboutBox"), 7320, 4665, true},
      {f.form<dialogs::OrderForm>("frmOrder"), 6030, 5550, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name());
    EXPECT_EQ(c.form.scaleWidth(), c.w);
    EXPECT_EQ(c.form.scaleHeight(), c.h);
    // captionY is the height above the client area. Without a title bar it is no more than the
    // frame's width.
    EXPECT_EQ(c.form.captionY() > c.form.frameX(), c.titleBar);
    device::Rect outer = f.rt->formScreenRect(c.form);
    // The outer height in pixels is the client height plus the top part and the bottom frame. For
    // the notice the client part is 2250 / 15 = 150.
    EXPECT_EQ(outer.h, c.h / 15 + c.form.captionY() + c.form.frameX());
  }
  // A caption that brings the title bar back keeps the client size too.
  rt::Form& notice = cases[0].form;
  // Taken before the caption changes, to measure how much the outer height grows.
  float height = notice.height();
  notice.setCaption("Incorrect");
  EXPECT_GT(notice.captionY(), notice.frameX());
  EXPECT_EQ(notice.scaleHeight(), 2250);
  // The title bar adds 18 pixels, or 270 units, to the outside while the client height stays at
  // 2250.
  EXPECT_EQ(notice.height(), height + 18 * 15);
}

TEST(FormArt, EveryPictureHasItsSize) {
  struct Case {
    const char* name;
    int w, h;
  } cases[] = {
      {"monster_79x115", 79, 115},    {"monster_72x115", 72, 115},
      {"monster_110x138", 110, 138},  {"creature_71x77", 71, 77},
      {"logo_95x110", 95, 110},       {"emblem_white", 32, 32},
      {"emblem_clear", 32, 32},       {"emblem_icon", 32, 32},
      {"program_icon_16_16", 16, 16}, {"program_icon_16_256", 16, 16},
      {"program_icon_32_16", 32, 32}, {"program_icon_32_256", 32, 32},
  };
  // Comparing the counts makes a picture that is added without a row in this table fail the test.
  EXPECT_EQ(grim_form_art::pictureNames().size(), std::size(cases));
  for (const Case& c : cases) {
    auto pic = grim_form_art::picture(c.name);
    EXPECT_EQ(pic->width, c.w) << c.name;
    EXPECT_EQ(pic->height, c.h) << c.name;
    // One entry per pixel with no row padding, so monster_79x115 holds 79 * 115 = 9085.
    EXPECT_EQ(pic->pixels.size(), static_cast<std::size_t>(c.w * c.h)) << c.name;
  }
  try {
    // An unknown name must raise an error rather than return an empty picture; FAIL catches the
    // case where nothing is thrown.
    grim_form_art::picture("no such picture");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 481);
  }
}

TEST(FormArt, ImagesFitTheirDesignedFrames) {
  // An image shows its picture at its own size, so a picture larger than its control would be
  // cut off; the bordered ones have 2 pixels of border each side.
  Fixture f;
  dialogs::OrderForm& order = f.form<dialogs::OrderForm>("frmOrder");
  struct Case {
    const rt::Image* image;
    int border;
  } cases[] = {{&order.Image1, 2},
               {&order.Image2, 0},
               {&order.Image3, 0},
               {&order.Image4, 0},
               {&f.form<dialogs::WrongPassForm>("frmWrongPass").Image1, 2},
               {&f.form<dialogs::EnterPassForm>("frmEnterPass").Image1, 2},
               {&f.form<dialogs::AboutBoxForm>("frmAboutBox").Image1, 2}};
  for (const Case& c : cases) {
    // Pixels are turned into the control's units. A picture 79 pixels wide with a border of 2
    // needs (79 + 4) * 15 = 1245.
    EXPECT_LE((c.image->picture->width + 2 * c.border) * 15, c.image->width) << c.image->name();
    EXPECT_LE((c.image->picture->height + 2 * c.border) * 15, c.image->height) << c.image->name();
  }
  // 1485 by 1710 is 99 by 114 pixels, exactly the size of logo_95x110 with 2 pixels of border on
  // each side.
  EXPECT_EQ(order.picLarkmoor.width, 1485);
  EXPECT_EQ(order.picLarkmoor.height, 1710);
}

}  // namespace
