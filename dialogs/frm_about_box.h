// The about window: the settings window's About box, and the saver's splash without OK.
#pragma once

#include <cstdint>
#include <string>

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace dialogs {

// "Version: " and the three numbers in the patterns "#0.", "00." and "0000".
std::string versionLine(std::int32_t major, std::int32_t minor, std::int32_t revision);

// Where the comments, questions and updates go: ours, not anyone's real addresses.
inline constexpr const char* kAuthorMail = modules::kReportAddress;
inline constexpr const char* kUpdatesPage = "http://grimsaver.example.invalid/";

class AboutBoxForm : public rt::Form {
 public:
  explicit AboutBoxForm(modules::ModMain& modMain);

  void Form_Load() override;

  rt::Image Image1{*this, "Image1"};
  rt::Label lblAppName{*this, "lblAppName"};
  rt::Label lblVersion{*this, "lblVersion"};
  rt::Label lblCopyright{*this, "lblCopyright"};
  rt::Line Line2{*this, "Line2"};
  rt::Label Label3{*this, "Label3"};
  rt::Label Label4{*this, "Label4"};
  rt::Label Label5{*this, "Label5"};
  rt::Line Line1{*this, "Line1"};
  rt::Label Label6{*this, "Label6"};
  rt::CommandButton cmdOK{*this, "cmdOK"};

 private:
  void cmdOK_Click();

  modules::ModMain& modMain_;
};

}  // namespace dialogs
