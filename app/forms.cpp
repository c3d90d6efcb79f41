#include "app/forms.h"

#include "dialogs/frm_about_box.h"
#include "dialogs/frm_enter_pass.h"
#include "dialogs/frm_order.h"
#include "dialogs/frm_password.h"
#include "dialogs/frm_wrong_pass.h"
#include "engine/frm_scrnsavr.h"
#include "engine/frm_setup.h"

namespace app {
namespace {

template <class T, class Arg>
void add(rt::Runtime& rt, const char* name, Arg& arg) {
  rt.registerForm(name, [&arg]() -> std::unique_ptr<rt::Form> { return std::make_unique<T>(arg); });
}

}  // namespace

void registerForms(rt::Runtime& rt, modules::Modules& modules) {
  modules::ModMain& modMain = modules.modMain;
  add<engine::SetupForm>(rt, "frmSetup", modMain);
  add<engine::ScreenSaverForm>(rt, "frmScrnSavr", modules);
  add<engine::BitmapForm>(rt, "frmBitmap", rt);
  add<dialogs::PasswordForm>(rt, "frmPassword", modMain);
  add<dialogs::EnterPassForm>(rt, "frmEnterPass", modMain);
  add<dialogs::WrongPassForm>(rt, "frmWrongPass", modMain);
  add<dialogs::AboutBoxForm>(rt, "frmAboutBox", modMain);
  add<dialogs::OrderForm>(rt, "frmOrder", modMain);
}

}  // namespace app
