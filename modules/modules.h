// The program's modules of one run: the module state and procedures that the saver engine and
// the dialogs share. The forms of both reach it; neither reaches the other but by name.
#pragma once

#include "modules/mod_main.h"
#include "modules/sound.h"
#include "modules/surfaces.h"

namespace modules {

struct Modules {
  Modules(rt::Runtime& rt, win32::Api& api)
      : modMain(rt, api), surfaces(modMain), modSound(modMain, surfaces) {}
  Modules(const Modules&) = delete;
  Modules& operator=(const Modules&) = delete;

  ModMain modMain;
  Surfaces surfaces;
  ModSound modSound;
};

}  // namespace modules
