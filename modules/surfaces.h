// The DirectDraw objects of the saver run, and the two procedures that work on nothing else:
// the copy of the back buffer to the screen and the restoring of lost surfaces. The engine's
// InitSurfaces makes them; the frame loop, the sounds that hold the program and the error
// handlers use them.
#pragma once

#include <memory>

#include "kit/ddraw/ddraw.h"
#include "modules/mod_main.h"

namespace modules {

class Surfaces {
 public:
  explicit Surfaces(ModMain& modMain) : modMain_(modMain) {}
  Surfaces(const Surfaces&) = delete;
  Surfaces& operator=(const Surfaces&) = delete;

  std::unique_ptr<kit::ddraw::MhDirectDrawGlobal> ddGlobal;
  std::shared_ptr<kit::ddraw::MhDirectDraw> ddMain;
  using Surface = std::shared_ptr<kit::ddraw::MhDirectDrawSurface>;
  Surface ddsPrimary, ddsBack, ddsRFlame, ddsLFlame, ddsRTorch, ddsLTorch, ddsLiteMask, ddsSkyCopy,
      ddsLava, ddsLeftSouls, ddsRightSoul, ddsPortal, ddsRunner, ddsRunnerSave;

  void UpdatePrimary();
  void RestoreAll();

 private:
  void updatePrimaryHandler(const rt::Error& e);

  ModMain& modMain_;
};

}  // namespace modules
