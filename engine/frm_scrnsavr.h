// The borderless black window the scene is shown in; its input ends the saver.
#pragma once

#include "modules/modules.h"
#include "runtime/forms.h"

namespace engine {

class ScreenSaverForm : public rt::Form {
 public:
  explicit ScreenSaverForm(modules::Modules& modules);

  void EndScreensaver();

  void Form_Load() override;
  void Form_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
  void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
  void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
  void Form_KeyUp(std::int16_t& keyCode, std::int16_t shift) override;
  void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
  bool drawsItself() const override { return true; }

  void mhScreen1_Activate() {}
  void mhScreen1_ActivateApp() {}

  rt::CustomControl mhScreen1{*this, "mhScreen1"};

 private:
  void ending();
  // Kept in 32 bits: in 16 bits a twips position beyond pixel 2184 would overflow and end
  // the saver on a mere mouse move.
  std::int32_t iLastX = 0;
  std::int32_t iLastY = 0;
  modules::ModMain& modMain_;
  modules::Surfaces& surfaces_;
  modules::ModSound& modSound_;
};

// The hidden window that carries the background picture.
class BitmapForm : public rt::Form {
 public:
  explicit BitmapForm(rt::Runtime& rt);
  std::shared_ptr<const rt::Picture> picture;
};

}  // namespace engine
