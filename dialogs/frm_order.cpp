#include "dialogs/frm_order.h"

#include "modules/design.h"
#include "modules/form_art.h"

namespace dialogs {

using modules::dialogFont;
using modules::place;
namespace {

void centred(rt::Label& label, const char* text, float l, float t, float w, float h, int tab) {
  label.caption = text;
  label.alignment = rt::Align::Center;
  place(label, l, t, w, h, tab);
}

}  // namespace

OrderForm::OrderForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmOrder"), modMain_(modMain) {
  setCaption("Reward the Author For His Hard Work (yeah, right)");
  borderStyle = 3;
  controlBox = false;
  minButton = false;
  maxButton = false;
  setClientSize(6030, 5550);
  setLeft(4590);
  setTop(1995);
  icon = grim_form_art::picture("emblem_icon");

  centred(Label2,
          "I hope you've enjoyed the Unofficial Grimvault Screensaver! If you would like to "
          "reward my efforts, a donation of $5 would be appreciated.",
          120, 60, 5775, 855, 1);
  centred(Label8,
          "(It's alright, I don't really expect most of you cheap-skates to cough up the dough, "
          "but there's always a few guilty ones I can make money off of.)",
          180, 840, 5775, 615, 6);
  Label8.font = dialogFont(8.25f, true, true);
  Image1.picture = grim_form_art::picture("creature_71x77");
  Image1.borderStyle = 1;
  place(Image1, 240, 1560, 1125, 1215, -1);
  Image2.picture = grim_form_art::picture("monster_72x115");
  place(Image2, 4740, 1500, 1080, 1725, -1);
  centred(Label1, "Make Check Payable to:", 1500, 1620, 3135, 255, 7);
  centred(Label3, kPayeeName, 1380, 1980, 3195, 255, 2);
  centred(Label4, kPayeeStreet, 1560, 2280, 3015, 255, 3);
  centred(Label5, kPayeeTown, 1560, 2580, 2895, 255, 4);
  picLarkmoor.picture = grim_form_art::picture("logo_95x110");
  place(picLarkmoor, 2280, 3000, 1485, 1710, 5);
  // The box sizes itself to its picture inside its 2-pixel sunken border.
  picLarkmoor.width = static_cast<float>((picLarkmoor.picture->width + 4) * 15);
  picLarkmoor.height = static_cast<float>((picLarkmoor.picture->height + 4) * 15);
  Image3.picture = grim_form_art::picture("monster_110x138");
  place(Image3, 180, 3060, 1650, 2070, -1);
  Image4.picture = grim_form_art::picture("monster_79x115");
  place(Image4, 4620, 3420, 1185, 1725, -1);
  cmdOrderOK.caption = "OK";
  cmdOrderOK.backColor = 0xC0C0C0;
  place(cmdOrderOK, 2340, 4920, 1395, 435, 0);
  cmdOrderOK.onClick = [this] { cmdOrderOK_Click(); };
}

void OrderForm::Form_Load() {
  modMain_.CenterForm(*this);
}

void OrderForm::cmdOrderOK_Click() {
  runtime().unload(*this);
}

}  // namespace dialogs
