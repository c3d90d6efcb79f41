// The top-level windows a device keeps: bottom to top, each with its last pixels, and every
// titled one entered in the title registry while it exists. Both devices keep theirs here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "device/device.h"
#include "device/title_registry.h"

namespace device {

struct WindowRecord {
  WindowId id = 0;
  WindowDesc desc;
  std::vector<std::uint32_t> pixels;  // w x h, as last presented
  int w = 0;
  int h = 0;

  // Sizes the pixels to the window's rectangle, cleared, when they no longer match it; true
  // when they were sized afresh, so that the whole window is to be shown again.
  bool fitToRect() {
    if (w == desc.rect.w && h == desc.rect.h) return false;
    w = std::max(0, desc.rect.w);
    h = std::max(0, desc.rect.h);
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    return true;
  }
};

template <class W>
class WindowStack {
 public:
  W& add(const WindowDesc& desc, TitleRegistry& registry) {
    W w;
    w.id = nextId_++;
    w.desc = desc;
    windows_.push_back(std::move(w));
    if (!desc.title.empty()) registry.add(windows_.back().id, desc.title);
    return windows_.back();
  }

  W* find(WindowId id) {
    for (W& w : windows_)
      if (w.id == id) return &w;
    return nullptr;
  }

  // Takes the new description, keeping the registry in step; gives back the old one.
  WindowDesc describe(W& w, const WindowDesc& desc, TitleRegistry& registry) {
    if (desc.title != w.desc.title) {
      if (desc.title.empty()) {
        registry.remove(w.id);
      } else {
        registry.add(w.id, desc.title);
      }
    }
    WindowDesc old = std::move(w.desc);
    w.desc = desc;
    return old;
  }

  // Brings the window to the top; the window, or nullptr when there is none with that id.
  W* raise(WindowId id) {
    auto it = position(id);
    if (it == windows_.end()) return nullptr;
    std::rotate(it, it + 1, windows_.end());
    return &windows_.back();
  }

  std::optional<W> remove(WindowId id, TitleRegistry& registry) {
    auto it = position(id);
    if (it == windows_.end()) return std::nullopt;
    std::optional<W> gone(std::move(*it));
    windows_.erase(it);
    registry.remove(id);
    return gone;
  }

  auto begin() { return windows_.begin(); }
  auto end() { return windows_.end(); }
  auto begin() const { return windows_.begin(); }
  auto end() const { return windows_.end(); }
  auto rbegin() { return windows_.rbegin(); }
  auto rend() { return windows_.rend(); }
  auto rbegin() const { return windows_.rbegin(); }
  auto rend() const { return windows_.rend(); }
  bool empty() const { return windows_.empty(); }
  std::size_t size() const { return windows_.size(); }
  const W& operator[](std::size_t i) const { return windows_[i]; }
  W& back() { return windows_.back(); }
  void clear() { windows_.clear(); }

 private:
  typename std::vector<W>::iterator position(WindowId id) {
    return std::find_if(windows_.begin(), windows_.end(), [&](const W& w) { return w.id == id; });
  }

  std::vector<W> windows_;
  WindowId nextId_ = 1;
};

}  // namespace device
