// What both devices hand on for a key: the key, then the character Windows' message translation
// gives it, whichever device the key came from.
#include "device/event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace device {
namespace {

TEST(TypedCharTest, OnlyKeysThatTypeAControlCharacterGiveOne) {
  struct Case {
    int vk;
    int ch;
  } cases[] = {
      {0x08, 8}, {0x09, 9}, {0x0D, 13}, {0x1B, 27},  // Backspace, Tab, Enter, Esc
      {0x20, 0}, {'A', 0},  {'0', 0},   {0x2E, 0},   // Space and letters come as text; Delete
      {0x25, 0}, {0x10, 0}, {0x11, 0},  {0x70, 0},   // arrows, Shift, Ctrl, F1
      {0x0C, 0}, {0x00, 0}, {0xFF, 0},  {-1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(typedCharForKey(c.vk), c.ch) << c.vk;
}

std::string show(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown:
      return "down " + std::to_string(e.vk);
    case EventKind::KeyUp:
      return "up " + std::to_string(e.vk);
    case EventKind::Char:
      return "char " + std::to_string(e.ch);
    case EventKind::Close:
      return "close " + std::to_string(e.window);
    case EventKind::Moved:
      return "moved " + std::to_string(e.window);
    default:
      return "mouse";
  }
}

TEST(EventQueueTest, KeysAreFollowedByTheirCharacterAndClosesAndMovesOfGoneWindowsAreDropped) {
  struct Window {
    WindowId id;
  };
  const WindowId a = 7;
  const WindowId b = 9;
  const std::vector<Window> windows{{a}, {b}};  // bottom to top

  EventQueue q;
  q.key(EventKind::KeyDown, 8);
  q.key(EventKind::KeyUp, 8);
  q.key(EventKind::KeyDown, 'A');  // its text comes from the keyboard's layout, if at all
  q.typed('A', 'a');
  q.typed(0x09, '\t');  // typed text holding a tab: the character once
  q.chars("\xE9x");
  for (WindowId moved : {b, a}) {
    Event e;
    e.kind = EventKind::Moved;
    e.window = moved;
    q.push_back(e);
  }
  q.closeAll(windows);
  std::vector<std::string> out;
  while (auto e = q.pop([&](WindowId id) { return id != b; })) out.push_back(show(*e));
  EXPECT_EQ(out,
            (std::vector<std::string>{"down 8", "char 8", "up 8", "down 65", "down 65", "char 97",
                                      "up 65", "down 9", "char 9", "up 9", "char 233", "char 120",
                                      "moved " + std::to_string(a), "close " + std::to_string(a)}));
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace device
