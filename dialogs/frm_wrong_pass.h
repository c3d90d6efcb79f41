// The notice after a wrong password; a key pressed on it keeps the saver from ending.
#pragma once

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace dialogs {

class WrongPassForm : public rt::Form {
 public:
  explicit WrongPassForm(modules::ModMain& modMain);

  void Form_Load() override;
  void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;

  rt::Label Label1{*this, "Label1"};
  rt::Label Label2{*this, "Label2"};
  rt::CommandButton Command1{*this, "Command1"};
  rt::Image Image1{*this, "Image1"};
  rt::Timer tmrTimeOut{*this, "tmrTimeOut"};

 private:
  void Command1_Click();
  void Command1_KeyDown(std::int16_t& keyCode, std::int16_t shift);
  void tmrTimeOut_Timer();

  modules::ModMain& modMain_;
};

}  // namespace dialogs
