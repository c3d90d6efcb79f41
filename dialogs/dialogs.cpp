#include "dialogs/dialogs.h"

#include "dialogs/frm_about_box.h"
#include "dialogs/frm_enter_pass.h"
#include "dialogs/frm_order.h"
#include "dialogs/frm_password.h"
#include "dialogs/frm_wrong_pass.h"
#include "engine/program.h"

namespace dialogs {
namespace {

template <class T>
auto maker(engine::Program& prog) {
  return [&prog]() -> std::unique_ptr<rt::Form> { return std::make_unique<T>(prog); };
}

Forms& forms(engine::Program& prog) {
  return *prog.dialogForms;
}

}  // namespace

Forms::Forms(engine::Program& prog)
    : frmPassword(prog.rt, "frmPassword"),
      frmEnterPass(prog.rt, "frmEnterPass"),
      frmWrongPass(prog.rt, "frmWrongPass"),
      frmAboutBox(prog.rt, "frmAboutBox"),
      frmOrder(prog.rt, "frmOrder") {
  prog.rt.registerForm("frmPassword", maker<PasswordForm>(prog));
  prog.rt.registerForm("frmEnterPass", maker<EnterPassForm>(prog));
  prog.rt.registerForm("frmWrongPass", maker<WrongPassForm>(prog));
  prog.rt.registerForm("frmAboutBox", maker<AboutBoxForm>(prog));
  prog.rt.registerForm("frmOrder", maker<OrderForm>(prog));
}

Forms::~Forms() = default;

void showPassword(engine::Program& prog) {
  forms(prog).frmPassword->Show(rt::vbModal);
}

void showAbout(engine::Program& prog, int style) {
  AboutBoxForm& about = forms(prog).frmAboutBox.get();
  about.Show(style);
  if (style != rt::vbModal && forms(prog).frmAboutBox.loaded()) about.Refresh();
}

void showOrder(engine::Program& prog) {
  forms(prog).frmOrder->Show(rt::vbModal);
}

void unloadSplash(engine::Program& prog) {
  forms(prog).frmAboutBox.Unload();
}

void enablePromptTimer(engine::Program& prog) {
  forms(prog).frmEnterPass->tmrtimeout.setTimerEnabled(true);
}

void showPrompt(engine::Program& prog) {
  forms(prog).frmEnterPass->Show(rt::vbModal);
}

void showWrongPass(engine::Program& prog) {
  forms(prog).frmWrongPass->Show(rt::vbModal);
}

}  // namespace dialogs
