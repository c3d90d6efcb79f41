#include "dialogs/frm_about_box.h"

#include "modules/design.h"
#include "modules/form_art.h"
#include "runtime/text.h"

namespace dialogs {

using modules::dialogFont;
using modules::place;
using modules::rule;

std::string versionLine(std::int32_t major, std::int32_t minor, std::int32_t revision) {
  return "Version: " + rt::formatNumber(major, "#0.") + rt::formatNumber(minor, "00.") +
         rt::formatNumber(revision, "0000");
}

AboutBoxForm::AboutBoxForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmAboutBox"), modMain_(modMain) {
  setCaption("About Box");
  borderStyle = 2;
  controlBox = false;
  minButton = false;
  maxButton = false;
  setClientSize(7320, 4665);
  setLeft(3300);
  setTop(3510);

  Image1.picture = grim_form_art::picture("monster_79x115");
  Image1.borderStyle = 1;
  place(Image1, 480, 240, 1245, 1785, -1);
  lblAppName.font = dialogFont(13.5f, true);
  lblAppName.autoSize = true;
  lblAppName.wordWrap = false;
  place(lblAppName, 1980, 300, 1740, 360, 0);
  lblAppName.caption = "lblAppName";
  lblVersion.caption = "lblVersion";
  lblVersion.font = dialogFont(8.25f, true);
  place(lblVersion, 2040, 840, 3135, 255, 1);
  lblCopyright.caption = "lblCopyright";
  place(lblCopyright, 2040, 1260, 3915, 855, 4);
  rule(Line2, 480, 2220, 6840, 3);
  Label3.caption =
      "Please feel free to e-mail comments, questions, bug reports or death threats to";
  Label3.alignment = rt::Align::Center;
  place(Label3, 540, 2880, 6315, 255, 7);
  Label4.caption = kAuthorMail;
  Label4.alignment = rt::Align::Center;
  place(Label4, 540, 3120, 6315, 255, 8);
  Label5.caption = std::string("Updates and info: ") + kUpdatesPage;
  Label5.alignment = rt::Align::Center;
  place(Label5, 60, 3480, 7215, 255, 9);
  rule(Line1, 480, 3900, 6840, 3);
  Label6.font = dialogFont(12, false);
  Label6.autoSize = true;
  Label6.wordWrap = false;
  place(Label6, 420, 4140, 5010, 300, 2);
  Label6.setCaption("WARNING: This Product may rip your heart out.");
  cmdOK.caption = "OK";
  cmdOK.font = dialogFont(12, true);
  cmdOK.isDefault = true;
  place(cmdOK, 5700, 4080, 1155, 435, 3);
  cmdOK.onClick = [this] { cmdOK_Click(); };
}

void AboutBoxForm::Form_Load() {
  modMain_.CenterForm(*this);
  lblAppName.setCaption("The Unofficial Grimvault Screensaver");
  const rt::AppInfo& app = runtime().app();
  lblVersion.setCaption(versionLine(app.major, app.minor, app.revision));
  lblCopyright.setCaption(app.legalCopyright);
  cmdOK.setVisible(modMain_.bAboutShowOK != 0);
}

void AboutBoxForm::cmdOK_Click() {
  runtime().unload(*this);
}

}  // namespace dialogs
