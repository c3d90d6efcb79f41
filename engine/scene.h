// The scene: the counters of Main that it keeps from one pass of the frame loop to the next,
// the runner's place, and the drawing of one pass into the back buffer.
#pragma once

#include <cstdint>

#include "modules/modules.h"
#include "runtime/runtime.h"

namespace engine {

class Program;
class SetupForm;

class Scene {
 public:
  explicit Scene(Program& prog);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // ---- counters of Main, set up by Main before the first pass
  std::int16_t iTeleFarCount = 0;
  std::int16_t iRunnerWait = 0;
  std::int16_t iRunnerTick = 0;
  std::int16_t iSoulsTick = 0;
  std::int16_t iFlameTick = 0;
  std::int16_t iLavaFrame = 0;
  std::int16_t iRunnerClip = 0;
  std::int16_t iFlashCount = 0;
  std::int16_t bStartBackground = modules::kFalse;
  std::int16_t iPortalTick = 0;
  std::int16_t iPortalFrame = 0;
  std::int16_t iRFlameFrame = 0;
  std::int16_t iLFlameFrame = 0;
  std::int16_t iTorchFrame = 0;
  std::int16_t iSoulsFrame = 0;
  std::int16_t iRSoulCol = 0;
  std::int16_t iRSoulRow = 0;
  std::int16_t bLavaActive = modules::kFalse;
  std::int16_t iLavaRow = 0;
  std::int16_t iLavaCol = 0;

  // ---- the runner
  std::int16_t iRunnerX = 0;
  std::int16_t iRunnerY = 0;
  std::int16_t iRunnerStep = 0;
  float sngRunnerShrink = 0;
  std::int16_t iRunnerCol = 0;
  std::int16_t iRunnerRow = 0;

  void ResetRunner();
  // The first half of a pass of the frame loop: the counters advance and the sprites whose
  // picture changes are drawn into the back buffer.
  void sceneStep();

 private:
  // One call per stage of the pass, in the order of the pass.
  void runnerStage(SetupForm& setup);
  void portalStage();
  void flameStage();
  void soulsStage();
  void backgroundNoiseStage(SetupForm& setup);
  void lavaAndLightningStage(SetupForm& setup);
  // The steps of the runner's stage.
  void runnerDue(SetupForm& setup);
  void putBackUnderRunner();
  void moveRunner();
  void endRun();
  void drawRunner();
  void runnerAway(SetupForm& setup);
  // The steps of the lava and lightning stage.
  void lava();
  void lightning(SetupForm& setup);
  void lightSky();

  // A copy of the scene: an error goes to Main's handler and drawing goes on after it.
  void sceneBlt(const modules::Surfaces::Surface& dst, std::int32_t dx, std::int32_t dy,
                std::int32_t dw, std::int32_t dh, const modules::Surfaces::Surface& src,
                std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh,
                std::int32_t flags);
  // Scene units to pixels; the runner's size also shrinks.
  std::int32_t px(float n) const;
  std::int32_t py(float n) const;
  std::int32_t rw(float n) const;
  std::int32_t rh(float n) const;

  Program& prog_;
  modules::ModMain& modMain_;
  modules::Surfaces& surfaces_;
  modules::ModSound& modSound_;
};

}  // namespace engine
