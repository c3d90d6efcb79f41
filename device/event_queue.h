// The input a device has taken in and not yet handed to the program. Both devices queue theirs
// here, so what follows from a key is the same on either: a key that types a control character
// is followed by it, as Windows' message translation puts WM_CHAR after WM_KEYDOWN.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "device/device.h"

namespace device {

// The character a key types that types no text of its own: Backspace 8, Tab 9, Enter 13,
// Esc 27; 0 for every other key.
std::uint8_t typedCharForKey(int vk);

class EventQueue {
 public:
  // A key going down or up; a key going down is followed by the character it types, if any.
  void key(EventKind kind, int vk);
  // A key that typed ch: down, the character, up.
  void typed(int vk, std::uint8_t ch);
  // Characters that came without a key of their own (an input method's text).
  void chars(std::string_view cp1252);
  void push_back(const Event& e) { events_.push_back(e); }

  // The desktop asks every window to close, the top one first (windows: bottom to top).
  template <class Windows>
  void closeAll(const Windows& windows) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      Event e;
      e.kind = EventKind::Close;
      e.window = it->id;
      events_.push_back(e);
    }
  }

  // The oldest event; a close asked for, or a move of, a window that has gone since is dropped.
  std::optional<Event> pop(const std::function<bool(WindowId)>& windowExists);
  bool empty() const { return events_.empty(); }

 private:
  std::deque<Event> events_;
};

}  // namespace device
