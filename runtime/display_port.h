// The screen below the DirectDraw objects. The kit holds no screen pixels of its own: it draws
// through a DisplayPort, and the run time's is the client area of its forms' windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "device/device.h"

namespace rt {

class Runtime;

class DisplayPort {
 public:
  virtual ~DisplayPort() = default;

  // The screen in pixels: the primary surface's size and the display mode.
  virtual device::Size screenSize() = 0;

  // The client area of a window in screen pixels; nullopt when there is no such window or
  // nothing of it can be drawn on.
  virtual std::optional<device::Rect> clientRect(std::int32_t hWnd) = 0;

  // The run's injected kit faults, consulted by every DirectDraw call; nullptr for none.
  virtual device::FaultPlan* faults() { return nullptr; }

  // Put w x h pixels (0x00RRGGBB, pitch in pixels) on the screen at dst, in screen pixels.
  // dst has the size w x h and lies inside the screen. The pixels are only valid during the call.
  virtual void present(const std::uint32_t* pixels, int w, int h, int pitch,
                       const device::Rect& dst) = 0;

  // Put the parts (screen pixels, inside area) of the pixels shown at area on the screen, all at
  // once; what became of them. Here each part is a present of its own, and reaches the screen.
  virtual device::Presented presentParts(const std::uint32_t* pixels, int pitch,
                                         const device::Rect& area,
                                         std::span<const device::Rect> parts);
};

// The run time's screen: copies go to the window the clipper names last, a form that draws
// itself (the saver's full-screen window).
class FormDisplayPort : public DisplayPort {
 public:
  explicit FormDisplayPort(Runtime& rt) : rt_(rt) {}
  device::Size screenSize() override;
  std::optional<device::Rect> clientRect(std::int32_t hWnd) override;
  device::FaultPlan* faults() override;
  void present(const std::uint32_t* pixels, int w, int h, int pitch,
               const device::Rect& dst) override;
  device::Presented presentParts(const std::uint32_t* pixels, int pitch, const device::Rect& area,
                                 std::span<const device::Rect> parts) override;

 private:
  Runtime& rt_;
  std::int32_t window_ = 0;  // the clip window the copies go to
  device::Rect client_;
};

}  // namespace rt
