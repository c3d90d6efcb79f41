/*
 * Connects the drawing kit to the client area of a form's window. clientRect remembers the window
 * and its position, and later presents go there, so it has to succeed before anything can be
 * shown.
 */
#include "runtime/display_port.h"

#include "runtime/runtime.h"

namespace rt {

device::Size FormDisplayPort::screenSize() {
  return rt_.device().screenSize();
}

std::optional<device::Rect> FormDisplayPort::clientRect(std::int32_t hWnd) {
  auto r = rt_.clientScreenRect(hWnd);
  // A failed lookup leaves the previous window and position in force.
  if (r) {
    window_ = hWnd;
    client_ = *r;
  }
  return r;
}

device::FaultPlan* FormDisplayPort::faults() {
  return &rt_.device().faults();
}

device::Presented DisplayPort::presentParts(const std::uint32_t* pixels, int pitch,
                                            const device::Rect& area,
                                            std::span<const device::Rect> parts) {
  for (const device::Rect& p : parts) {
    // Steps from the area's origin to the part's. With area at (100, 50), pitch 640 and a part at
    // (110, 52), the offset is 2 * 640 + 10 = 1290 pixels.
    present(pixels + static_cast<std::size_t>(p.y - area.y) * pitch + (p.x - area.x), p.w, p.h,
            pitch, p);
  }
  return device::Presented::Shown;
}

void FormDisplayPort::present(const std::uint32_t* pixels, int /*w*/, int /*h*/, int pitch,
                              const device::Rect& dst) {
  presentParts(pixels, pitch, dst, {&dst, 1});
}

device::Presented FormDisplayPort::presentParts(const std::uint32_t* pixels, int pitch,
                                                const device::Rect& area,
                                                std::span<const device::Rect> parts) {
  Form* f = rt_.formByHwnd(window_);
  if (f == nullptr) return device::Presented::Not;
  return rt_.presentClient(*f, pixels, pitch, area, parts, {client_.x, client_.y});
}

}  // namespace rt
