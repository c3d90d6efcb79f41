#include "dialogs/frm_wrong_pass.h"

#include "modules/design.h"
#include "modules/form_art.h"

namespace dialogs {

using modules::dialogFont;
using modules::place;

WrongPassForm::WrongPassForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmWrongPass"), modMain_(modMain) {
  setCaption("frmWrngPass");
  borderStyle = 2;
  controlBox = false;
  minButton = false;
  maxButton = false;
  setClientSize(5040, 2250);
  setLeft(4845);
  setTop(6690);
  icon = grim_form_art::picture("emblem_icon");

  Label1.caption = "Incorrect Password:";
  Label1.font = dialogFont(9.75f, true);
  place(Label1, 300, 180, 2055, 240, 0);
  Label2.caption = "Check your screen saver password and try again.";
  Label2.font = dialogFont(9.75f, false);
  place(Label2, 300, 600, 2835, 795, 2);
  Command1.caption = "OK";
  Command1.font = dialogFont(12, true);
  Command1.isDefault = true;
  place(Command1, 1260, 1500, 975, 495, 1);
  Command1.onClick = [this] { Command1_Click(); };
  Command1.onKeyDown = [this](std::int16_t& keyCode, std::int16_t shift) {
    Command1_KeyDown(keyCode, shift);
  };
  Image1.picture = grim_form_art::picture("monster_110x138");
  Image1.borderStyle = 1;
  place(Image1, 3240, 60, 1710, 2130, -1);
  tmrTimeOut.setTimerEnabled(false);
  tmrTimeOut.setInterval(10000);
  tmrTimeOut.onTimer = [this] { tmrTimeOut_Timer(); };
}

void WrongPassForm::Form_Load() {
  modMain_.CenterForm(*this);
  setCaption("");
  tmrTimeOut.setTimerEnabled(true);
}

void WrongPassForm::Command1_Click() {
  runtime().unload(*this);
}

void WrongPassForm::tmrTimeOut_Timer() {
  tmrTimeOut.setTimerEnabled(false);
  runtime().unload(*this);
}

// Any key that went down here is ignored by the saver's window until it comes up there.
void WrongPassForm::Command1_KeyDown(std::int16_t&, std::int16_t) {
  modMain_.bIgnoreKey = modules::kTrue;
}

void WrongPassForm::Form_KeyDown(std::int16_t&, std::int16_t) {
  modMain_.bIgnoreKey = modules::kTrue;
}

}  // namespace dialogs
