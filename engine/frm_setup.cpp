#include "engine/frm_setup.h"

#include "modules/design.h"
#include "modules/form_art.h"
#include "runtime/text.h"

namespace engine {

using modules::place;
using modules::rule;

namespace {
constexpr std::uint32_t kGrey = 0x404040;
}  // namespace

SetupForm::SetupForm(modules::ModMain& modMain)
    : rt::Form(modMain.rt, "frmSetup"), modMain_(modMain) {
  setCaption("Screen Saver Settings");
  borderStyle = 3;
  controlBox = false;
  minButton = false;
  maxButton = false;
  setClientSize(5085, 6390);
  setLeft(4890);
  setTop(1950);
  icon = grim_form_art::picture("emblem_icon");

  chkSoundEnabled.caption = "Enable Sound";
  place(chkSoundEnabled, 300, 3060, 1215, 375, 22);
  chkSoundEnabled.setValue(1);
  chkSoundEnabled.onClick = [this] { chkSoundEnabled_Click(); };

  Frame2.caption = "Video";
  place(Frame2, 300, 4800, 4455, 735, 20);
  chkForce800x600.caption = "Force 800 x 600 Bitmap";
  chkForce800x600.container = &Frame2;
  place(chkForce800x600, 1260, 360, 2730, 195, 21);

  place(Frame1, 1680, 2880, 3075, 1815, 12);
  for (rt::CheckBox* box : {&chkBackgroundNoise, &chkSoundEffects, &chkThunder}) {
    box->container = &Frame1;
    box->setValue(1);
  }
  chkBackgroundNoise.caption = "Background Noises";
  place(chkBackgroundNoise, 480, 840, 1995, 195, 19);
  chkSoundEffects.caption = "Other Sounds";
  place(chkSoundEffects, 480, 1440, 1755, 195, 18);
  chkThunder.caption = "Thunder";
  place(chkThunder, 480, 1140, 1395, 195, 17);
  Label7.caption = "max";
  Label7.container = &Frame1;
  Label7.foreColor = kGrey;
  place(Label7, 2580, 420, 345, 195, 15);
  Label6.caption = "min";
  Label6.container = &Frame1;
  Label6.foreColor = kGrey;
  place(Label6, 180, 420, 300, 195, 14);
  sliVolume.container = &Frame1;
  sliVolume.min = 0;
  sliVolume.max = 4000;
  sliVolume.smallChange = 1;
  sliVolume.largeChange = 500;
  sliVolume.tickFrequency = 1000;
  place(sliVolume, 540, 240, 1995, 495, 13);
  sliVolume.onClick = [this] { sliVolume_Click(); };

  cmdOrder.caption = "Reward the Author for His Hard Work";
  place(cmdOrder, 1440, 1500, 3495, 375, 0);
  cmdOrder.onClick = [this] { cmdOrder_Click(); };
  cmdOrderInfo.caption = "Help";
  place(cmdOrderInfo, 2640, 5760, 975, 315, 3);
  cmdOrderInfo.onClick = [this] { cmdOrderInfo_Click(); };
  cmdAbout.caption = "About";
  cmdAbout.isCancel = true;
  place(cmdAbout, 3840, 5760, 975, 315, 4);
  cmdAbout.onClick = [this] { cmdAbout_Click(); };

  fraPassword.caption = " Password ";
  place(fraPassword, 240, 1920, 4575, 735, 7);
  cmdPassword.caption = "Set Password...";
  cmdPassword.container = &fraPassword;
  place(cmdPassword, 2640, 240, 1695, 315, 6);
  cmdPassword.setEnabled(false);
  cmdPassword.onClick = [this] { cmdPassword_Click(); };
  chkPassword.caption = "Password Protected";
  chkPassword.container = &fraPassword;
  place(chkPassword, 240, 240, 2175, 315, 5);
  chkPassword.onClick = [this] { chkPassword_Click(); };

  cmdCancel.caption = "Cancel";
  place(cmdCancel, 1440, 5760, 975, 315, 2);
  cmdCancel.onClick = [this] { cmdCancel_Click(); };
  cmdOK.caption = "OK";
  cmdOK.isDefault = true;
  place(cmdOK, 240, 5760, 975, 315, 1);
  cmdOK.onClick = [this] { cmdOK_Click(); };

  Label8.caption = "The Unofficial";
  Label8.alignment = rt::Align::Center;
  Label8.font.size = 9.75f;
  place(Label8, 1440, 60, 3510, 240, 16);
  Image1.borderStyle = 1;
  Image1.picture = grim_form_art::picture("monster_79x115");
  place(Image1, 60, 60, 1245, 1785, -1);
  Label5.caption = "of Duskforge (like you didn't know)";
  Label5.alignment = rt::Align::Center;
  Label5.foreColor = kGrey;
  place(Label5, 1380, 1140, 3570, 195, 11);
  Label4.caption = "*Grimvault is a Registered Trademark";
  Label4.alignment = rt::Align::Center;
  Label4.foreColor = kGrey;
  place(Label4, 1440, 900, 3495, 195, 10);
  rule(Line1, 240, 5640, 4800, 2);
  Label2.caption = "by Morwen Ashgrove";
  Label2.alignment = rt::Align::Center;
  place(Label2, 1380, 660, 3555, 195, 9);
  Label1.caption = "Grimvault Screensaver";
  Label1.alignment = rt::Align::Center;
  Label1.font.size = 9.75f;
  place(Label1, 1380, 300, 3570, 240, 8);
  rule(Line2, 240, 6180, 4800, 2);
  rule(Line3, 240, 2820, 4800, 2);
}

void SetupForm::UpdateSoundControlStatus() {
  bool on = chkSoundEnabled.value() != 0;
  for (rt::Control* c : std::initializer_list<rt::Control*>{
           &chkBackgroundNoise, &chkThunder, &chkSoundEffects, &sliVolume, &Label6, &Label7}) {
    c->setEnabled(on);
  }
}

void SetupForm::Form_Load() {
  modMain_.CenterForm(*this);
  UpdateSoundControlStatus();
}

void SetupForm::Form_GotFocus() {
  if (cmdOK.canFocus() && visible()) cmdOK.SetFocus();
}

void SetupForm::chkSoundEnabled_Click() {
  UpdateSoundControlStatus();
}

void SetupForm::chkPassword_Click() {
  cmdPassword.setEnabled(chkPassword.value() != 0);
}

void SetupForm::sliVolume_Click() {
  modMain_.lVolume = sliVolume.value() - sliVolume.max;
}

void SetupForm::cmdOK_Click() {
  auto save = [this](const char* key, std::int64_t value) {
    runtime().SaveSetting(modules::kAppName, modules::kSection, key, rt::decimalText(value));
  };
  if (chkPassword.value() != modMain_.iPWProtected) {
    modMain_.iPWProtected = chkPassword.value();
    save("PWProtected", modMain_.iPWProtected);
  }
  save("BackgroundNoise", chkBackgroundNoise.value());
  save("Thunder", chkThunder.value());
  save("SoundEffects", chkSoundEffects.value());
  save("Volume", sliVolume.value());
  save("Force800x600", chkForce800x600.value());
  save("SoundEnabled", chkSoundEnabled.value());
  runtime().unload(*this);
}

void SetupForm::cmdCancel_Click() {
  runtime().unload(*this);
}

void SetupForm::cmdPassword_Click() {
  runtime().form("frmPassword").Show(rt::vbModal);
}

void SetupForm::cmdAbout_Click() {
  modMain_.bAboutShowOK = modules::kTrue;
  runtime().form("frmAboutBox").Show(rt::vbModal);
}

void SetupForm::cmdOrder_Click() {
  runtime().form("frmOrder").Show(rt::vbModal);
}

void SetupForm::cmdOrderInfo_Click() {
  std::string cmd = "write.exe ";
  cmd += '"';
  cmd += modMain_.strPath;
  cmd += "readme.doc";
  cmd += '"';
  runtime().Shell(cmd, 1);
}

}  // namespace engine
