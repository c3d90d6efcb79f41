#include "runtime/display_port.h"

#include "runtime/runtime.h"

namespace rt {

device::Size FormDisplayPort::screenSize() {
  return rt_.device().screenSize();
}

std::optional<device::Rect> FormDisplayPort::clientRect(std::int32_t hWnd) {
  auto r = rt_.clientScreenRect(hWnd);
  if (r) {
    window_ = hWnd;
    client_ = *r;
  }
  return r;
}

device::FaultPlan* FormDisplayPort::faults() {
  return &rt_.device().faults();
}

void FormDisplayPort::present(const std::uint32_t* pixels, int w, int h, int pitch,
                              const device::Rect& dst) {
  Form* f = rt_.formByHwnd(window_);
  if (f == nullptr) return;
  rt_.presentClient(*f, pixels, w, h, pitch, dst.x - client_.x, dst.y - client_.y);
}

}  // namespace rt
