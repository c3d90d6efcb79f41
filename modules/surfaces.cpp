/*
 * Copies the finished back buffer to the screen and deals with the ways that copy can fail.
 * UpdatePrimary does the blit, and its handler sorts the error: lost surfaces go to RestoreAll, a
 * busy one is waited out briefly, and anything else is reported and ends the run.
 */
#include "modules/surfaces.h"

#include "runtime/text.h"

namespace modules {

using kit::ddraw::DDBLT_WAIT;

void Surfaces::UpdatePrimary() {
  rt::onError(
      [this] {
        ddsPrimary->Blt(modMain_.iOffsetX, modMain_.iOffsetY, modMain_.iScreenWidth,
                        modMain_.iScreenHeight, ddsBack, 0, 0, modMain_.iScreenWidth,
                        modMain_.iScreenHeight, DDBLT_WAIT);
      },
      [this](const rt::Error& e) { updatePrimaryHandler(e); });
}

void Surfaces::updatePrimaryHandler(const rt::Error& e) {
  if (e.number() == DDERR_SURFACELOST) {
    // The failed copy is not repeated here. An error raised by a Restore leaves through this
    // handler to the caller of UpdatePrimary.
    RestoreAll();
    return;
  }
  if (e.number() == DDERR_SURFACEBUSY) {
    // Go on without this copy; the next pass copies again.
    modMain_.api.Sleep(50);
    modMain_.rt.DoEvents();
    return;
  }
  modMain_.ShowMouse();
  std::string text =
      joinLines({"A general error has occurred:", reportRequest("Please copy this down"), "",
                 "Error Number: " + rt::decimalText(e.number()),
                 rt::errorText(e.number()) + " in UpdatePrimary"});
  modMain_.reportAndEnd(text);
}

void Surfaces::RestoreAll() {
  modMain_.strLastProc = "RestoreAll";
  for (const Surface* s : {&ddsPrimary, &ddsBack, &ddsRFlame, &ddsLFlame, &ddsLTorch, &ddsRTorch,
                           &ddsLeftSouls, &ddsRightSoul, &ddsPortal, &ddsLiteMask, &ddsSkyCopy,
                           &ddsRunner, &ddsRunnerSave, &ddsLava}) {
    // Surfaces that have not been made are null and are skipped.
    if (*s) (*s)->Restore();
  }
}

}  // namespace modules
