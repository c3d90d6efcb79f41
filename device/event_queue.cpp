#include "device/event_queue.h"

namespace device {

std::uint8_t typedCharForKey(int vk) {
  switch (vk) {
    case 0x08:  // Backspace
    case 0x09:  // Tab
    case 0x0D:  // Enter
    case 0x1B:  // Esc
      return static_cast<std::uint8_t>(vk);
    default:
      return 0;
  }
}

void EventQueue::key(EventKind kind, int vk) {
  Event e;
  e.kind = kind;
  e.vk = vk;
  events_.push_back(e);
  if (kind != EventKind::KeyDown) return;
  if (const std::uint8_t ch = typedCharForKey(vk)) {
    Event c;
    c.kind = EventKind::Char;
    c.ch = ch;
    events_.push_back(c);
  }
}

void EventQueue::typed(int vk, std::uint8_t ch) {
  Event e;
  e.kind = EventKind::KeyDown;
  e.vk = vk;
  events_.push_back(e);
  const char text = static_cast<char>(ch);
  chars(std::string_view(&text, 1));
  e.kind = EventKind::KeyUp;
  events_.push_back(e);
}

void EventQueue::chars(std::string_view cp1252) {
  for (char ch : cp1252) {
    Event c;
    c.kind = EventKind::Char;
    c.ch = static_cast<std::uint8_t>(ch);
    events_.push_back(c);
  }
}

std::optional<Event> EventQueue::pop(const std::function<bool(WindowId)>& windowExists) {
  while (!events_.empty()) {
    const Event e = events_.front();
    events_.pop_front();
    if ((e.kind == EventKind::Close || e.kind == EventKind::Moved) && !windowExists(e.window))
      continue;
    return e;
  }
  return std::nullopt;
}

}  // namespace device
