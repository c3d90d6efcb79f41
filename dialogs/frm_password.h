// The change-password window: sets the first password, or changes or removes it.
#pragma once

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace dialogs {

class PasswordForm : public rt::Form {
 public:
  explicit PasswordForm(modules::ModMain& modMain);

  void Form_Load() override;

  rt::Label lblOld{*this, "lblOld"};
  rt::Label lblNew{*this, "lblNew"};
  rt::Label lblRetype{*this, "lblRetype"};
  rt::TextBox txtOld{*this, "txtOld"};
  rt::TextBox txtNew{*this, "txtNew"};
  rt::TextBox txtRetype{*this, "txtRetype"};
  rt::CommandButton cmdOK{*this, "cmdOK"};
  rt::CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  void txtOld_Change();
  void cmdOK_Click();
  void cmdCancel_Click();
  // The new and retype boxes with their labels.
  void enableNewBoxes(bool on);

  modules::ModMain& modMain_;
};

}  // namespace dialogs
