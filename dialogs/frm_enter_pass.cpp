#include "dialogs/frm_enter_pass.h"

#include "modules/design.h"
#include "modules/form_art.h"

namespace dialogs {

using modules::place;

EnterPassForm::EnterPassForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmEnterPass"), modMain_(modMain) {
  borderStyle = 3;
  controlBox = true;
  minButton = false;
  maxButton = false;
  // The stored size is the client area's: as an outer size it would cut off the buttons.
  setClientSize(5025, 2145);
  setLeft(5145);
  setTop(2805);
  icon = grim_form_art::picture("emblem_white");

  imgIcon.picture = grim_form_art::picture("emblem_clear");
  place(imgIcon, 120, 120, 480, 480, -1);
  Label1.caption =
      "Please enter the correct password to leave the The  Unofficial Grimvault Screensaver "
      "(password is case sensitive).";
  place(Label1, 720, 120, 2715, 975, 2);
  Label2.caption = "Password:";
  place(Label2, 360, 1080, 975, 195, 3);
  txtPassword.passwordChar = '*';
  txtPassword.maxLength = 20;
  place(txtPassword, 1440, 1020, 2055, 285, 0);
  cmdOK.caption = "OK";
  cmdOK.isDefault = true;
  place(cmdOK, 420, 1560, 975, 375, 4);
  cmdOK.onClick = [this] { cmdOK_Click(); };
  cmdCancel.caption = "Cancel";
  cmdCancel.isCancel = true;
  place(cmdCancel, 2400, 1560, 1095, 375, 1);
  cmdCancel.onClick = [this] { cmdCancel_Click(); };
  Image1.picture = grim_form_art::picture("monster_72x115");
  Image1.borderStyle = 1;
  place(Image1, 3780, 180, 1140, 1785, -1);
  tmrtimeout.setTimerEnabled(false);
  tmrtimeout.setInterval(10000);
  tmrtimeout.onTimer = [this] { tmrtimeout_Timer(); };
}

void EnterPassForm::Form_Load() {
  bFirstActivate = true;
  modMain_.CenterForm(*this);
  setCaption("");
  modMain_.iPassResult = modules::PassResultPending;
}

void EnterPassForm::Form_Activate() {
  if (!bFirstActivate) return;
  bFirstActivate = false;
  txtPassword.SetFocus();
}

void EnterPassForm::cmdOK_Click() {
  // Only the numbers are compared: the typed text is neither kept nor shown anywhere.
  modMain_.iPassResult = modMain_.CalcPassnum(txtPassword.text()) == modMain_.lPassnum
                             ? modules::PassResultCorrect
                             : modules::PassResultWrong;
  runtime().unload(*this);
}

void EnterPassForm::cmdCancel_Click() {
  modMain_.iPassResult = modules::PassResultCancel;
  runtime().unload(*this);
}

// The prompt's time is up; the unload handler turns the pending result into a cancel.
void EnterPassForm::tmrtimeout_Timer() {
  rt::FormRef<>(runtime(), "frmEnterPass").Unload();
}

void EnterPassForm::Form_Unload(std::int16_t&) {
  if (modMain_.iPassResult == modules::PassResultPending)
    modMain_.iPassResult = modules::PassResultCancel;
}

}  // namespace dialogs
