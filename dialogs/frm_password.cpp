#include "dialogs/frm_password.h"

#include "modules/design.h"
#include "modules/form_art.h"
#include "runtime/text.h"

namespace dialogs {

using modules::place;
namespace {

constexpr const char* kTitle = "Change Password";

// The box's whole text selected, so that typing replaces it.
void selectAll(rt::TextBox& box) {
  box.setSelStart(0);
  box.setSelLength(static_cast<int>(box.text().size()));
}

void passwordBox(rt::TextBox& box) {
  box.passwordChar = '*';
  box.maxLength = 20;
  box.onGotFocus = [&box] { selectAll(box); };
}

}  // namespace

PasswordForm::PasswordForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmPassword"), modMain_(modMain) {
  setCaption(kTitle);
  borderStyle = 3;
  controlBox = false;
  minButton = false;
  maxButton = false;
  // The stored size is the client area's: as an outer size it would cut off the buttons.
  setClientSize(4755, 2085);
  setLeft(2430);
  setTop(4005);
  icon = grim_form_art::picture("emblem_white");

  lblOld.caption = "Old Password:";
  place(lblOld, 120, 180, 1635, 195, 0);
  lblNew.caption = "New Password:";
  lblNew.setEnabled(false);
  place(lblNew, 120, 660, 1695, 195, 1);
  lblRetype.caption = "Retype New Password:";
  lblRetype.setEnabled(false);
  place(lblRetype, 120, 1140, 1995, 195, 2);

  passwordBox(txtOld);
  place(txtOld, 2160, 120, 2415, 315, 3);
  txtOld.onChange = [this] { txtOld_Change(); };
  passwordBox(txtNew);
  txtNew.setEnabled(false);
  place(txtNew, 2160, 600, 2415, 315, 4);
  passwordBox(txtRetype);
  txtRetype.setEnabled(false);
  place(txtRetype, 2160, 1080, 2415, 315, 5);

  cmdOK.caption = "OK";
  cmdOK.isDefault = true;
  place(cmdOK, 120, 1560, 1215, 375, 6);
  cmdOK.onClick = [this] { cmdOK_Click(); };
  cmdCancel.caption = "Cancel";
  cmdCancel.isCancel = true;
  place(cmdCancel, 3360, 1560, 1215, 375, 7);
  cmdCancel.onClick = [this] { cmdCancel_Click(); };
}

void PasswordForm::enableNewBoxes(bool on) {
  txtNew.setEnabled(on);
  lblNew.setEnabled(on);
  txtRetype.setEnabled(on);
  lblRetype.setEnabled(on);
}

void PasswordForm::Form_Load() {
  modMain_.CenterForm(*this);
  // A stored number below 0 is not one this program made; it counts as no password.
  bool exists = modMain_.lPassnum > 0;
  txtOld.setEnabled(exists);
  lblOld.setEnabled(exists);
  enableNewBoxes(!exists);
}

void PasswordForm::txtOld_Change() {
  enableNewBoxes(!txtOld.text().empty());
}

void PasswordForm::cmdOK_Click() {
  const std::string cr = "\r";
  // A stored number below 0 counts as no password, as the load handler treats it: otherwise
  // no entry could ever pass and the password could not be replaced.
  std::int32_t stored = modMain_.lPassnum > 0 ? modMain_.lPassnum : 0;
  if (modMain_.CalcPassnum(txtOld.text()) != stored) {
    runtime().MsgBox("The Old Password is not correct." + cr + cr +
                         "Check your screen saver password, and try again.",
                     rt::vbCritical, kTitle);
    txtNew.setText("");
    txtRetype.setText("");
    txtOld.SetFocus();
    return;
  }
  if (txtNew.text() != txtRetype.text()) {
    runtime().MsgBox("The Password for New Password and Retype New" + cr +
                         "Password do not match." + cr + cr + "Try again.",
                     rt::vbCritical, kTitle);
    txtNew.setText("");
    txtRetype.setText("");
    txtNew.SetFocus();
    return;
  }
  modMain_.lPassnum = modMain_.CalcPassnum(txtNew.text());
  if (modMain_.lPassnum != modMain_.lSavedPassnum) {
    std::string number = rt::decimalText(modMain_.lPassnum);
    modMain_.lSavedPassnum = modMain_.lPassnum;
    runtime().SaveSetting(modules::kAppName, modules::kSection, "Password", number);
  }
  runtime().unload(*this);
  runtime().form("frmSetup").control("cmdOK").SetFocus();
}

void PasswordForm::cmdCancel_Click() {
  runtime().unload(*this);
}

}  // namespace dialogs
