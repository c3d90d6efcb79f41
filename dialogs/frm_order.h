// The order-information window: the plea for a donation and where to send it.
#pragma once

#include "modules/mod_main.h"
#include "runtime/forms.h"

namespace dialogs {

// The payee and the postal address: inventions, not a real person's.
inline constexpr const char* kPayeeName = "Morwen Ashgrove";
inline constexpr const char* kPayeeStreet = "13 Gallows Hill Road";
inline constexpr const char* kPayeeTown = "Larkmoor Vale, NX 00000";

class OrderForm : public rt::Form {
 public:
  explicit OrderForm(modules::ModMain& modMain);

  void Form_Load() override;

  rt::Label Label2{*this, "Label2"};
  rt::Label Label8{*this, "Label8"};
  rt::Image Image1{*this, "Image1"};
  rt::Image Image2{*this, "Image2"};
  rt::Label Label1{*this, "Label1"};
  rt::Label Label3{*this, "Label3"};
  rt::Label Label4{*this, "Label4"};
  rt::Label Label5{*this, "Label5"};
  rt::PictureBox picLarkmoor{*this, "picLarkmoor"};
  rt::Image Image3{*this, "Image3"};
  rt::Image Image4{*this, "Image4"};
  rt::CommandButton cmdOrderOK{*this, "cmdOrderOK"};

 private:
  void cmdOrderOK_Click();

  modules::ModMain& modMain_;
};

}  // namespace dialogs
