// The password prompt of a protected saver; its answer goes to iPassResult.
#pragma once

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace dialogs {

class EnterPassForm : public rt::Form {
 public:
  explicit EnterPassForm(modules::ModMain& modMain);

  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(std::int16_t& cancel) override;

  rt::Image imgIcon{*this, "imgIcon"};
  rt::Label Label1{*this, "Label1"};
  rt::Label Label2{*this, "Label2"};
  rt::TextBox txtPassword{*this, "txtPassword"};
  rt::CommandButton cmdOK{*this, "cmdOK"};
  rt::CommandButton cmdCancel{*this, "cmdCancel"};
  rt::Image Image1{*this, "Image1"};
  rt::Timer tmrtimeout{*this, "tmrtimeout"};

 private:
  void cmdOK_Click();
  void cmdCancel_Click();
  void tmrtimeout_Timer();

  modules::ModMain& modMain_;
  bool bFirstActivate = false;
};

}  // namespace dialogs
