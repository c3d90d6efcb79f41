// The screen below the DirectDraw objects: the full-screen window of the run time.
#pragma once

#include "kit/ddraw/display_port.h"
#include "runtime/runtime.h"

namespace engine {

class EngineDisplayPort : public kit::ddraw::DisplayPort {
 public:
  explicit EngineDisplayPort(rt::Runtime& rt) : rt_(rt) {}
  device::Size screenSize() override { return rt_.device().screenSize(); }
  std::optional<device::Rect> clientRect(std::int32_t hWnd) override;
  device::FaultPlan* faults() override { return &rt_.device().faults(); }
  void present(const std::uint32_t* pixels, int w, int h, int pitch,
               const device::Rect& dst) override;

 private:
  rt::Runtime& rt_;
  std::int32_t window_ = 0;  // the clip window the copies go to
  device::Rect client_;
};

}  // namespace engine
