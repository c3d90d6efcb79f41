// The settings window; also the holder of the sound, volume and video settings in every run.
#pragma once

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace engine {

// Program::ReadINIFile puts the stored settings into these controls, and the scene asks the check
// boxes for their value during its passes. The controls are therefore the storage itself, and the
// saver run needs the form although it does not show it. A check box value of 1 means on.
class SetupForm : public rt::Form {
 public:
  explicit SetupForm(modules::ModMain& modMain);

  void UpdateSoundControlStatus();

  void Form_Load() override;
  void Form_GotFocus() override;

  rt::CheckBox chkSoundEnabled{*this, "chkSoundEnabled"};
  rt::Frame Frame2{*this, "Frame2"};
  rt::CheckBox chkForce800x600{*this, "chkForce800x600"};
  rt::Frame Frame1{*this, "Frame1"};
  rt::CheckBox chkBackgroundNoise{*this, "chkBackgroundNoise"};
  rt::CheckBox chkSoundEffects{*this, "chkSoundEffects"};
  rt::CheckBox chkThunder{*this, "chkThunder"};
  rt::Label Label7{*this, "Label7"};
  rt::Label Label6{*this, "Label6"};
  // Holds 0 to 4000 once ReadINIFile has limited the stored number. modMain.lVolume is this value
  // minus max, so the top of the slider gives 0 and lower positions give negative numbers.
  rt::Slider sliVolume{*this, "sliVolume"};
  rt::CommandButton cmdOrder{*this, "cmdOrder"};
  rt::CommandButton cmdOrderInfo{*this, "cmdOrderInfo"};
  rt::CommandButton cmdAbout{*this, "cmdAbout"};
  rt::Frame fraPassword{*this, "fraPassword"};
  rt::CommandButton cmdPassword{*this, "cmdPassword"};
  rt::CheckBox chkPassword{*this, "chkPassword"};
  rt::CommandButton cmdCancel{*this, "cmdCancel"};
  rt::CommandButton cmdOK{*this, "cmdOK"};
  rt::Label Label8{*this, "Label8"};
  rt::Image Image1{*this, "Image1"};
  rt::Label Label5{*this, "Label5"};
  rt::Label Label4{*this, "Label4"};
  rt::Line Line1{*this, "Line1"};
  rt::Label Label2{*this, "Label2"};
  rt::Label Label1{*this, "Label1"};
  rt::Line Line2{*this, "Line2"};
  rt::Line Line3{*this, "Line3"};

 private:
  void chkSoundEnabled_Click();
  void chkPassword_Click();
  void sliVolume_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdPassword_Click();
  void cmdAbout_Click();
  void cmdOrder_Click();
  void cmdOrderInfo_Click();

  // Held by reference, so the ModMain given to the constructor has to outlive the form.
  modules::ModMain& modMain_;
};

}  // namespace engine
