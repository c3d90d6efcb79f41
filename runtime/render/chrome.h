// The non-client part of a window: 3-D frame, title bar with caption, small icon and close box;
// and the icons of the message box.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/picture.h"
#include "runtime/render/paint.h"
#include "runtime/render/text_draw.h"

namespace rt::render {

struct Chrome {
  int frame = 3;      // frame thickness in pixels (0: no frame)
  int captionY = 0;   // frame plus title bar; equal to frame when there is no title bar
  std::string title;  // Windows-1252
  bool closeBox = false;
  bool closePressed = false;
  const Picture* icon = nullptr;  // shown small at the left of the title bar
};

// The caption face of the title bar.
inline TextStyle captionStyle() {
  return {11, true, false};
}

// The close box relative to the window's top-left; empty without one.
device::Rect closeBoxRect(int outerWidth, const Chrome& c);
// The title bar relative to the window's top-left, the close box within it; empty without one.
device::Rect titleBarRect(int outerWidth, const Chrome& c);

// Frame and title bar of a window of outer size w x h; the client area is left untouched.
void drawChrome(Painter& p, TextEngine& te, int w, int h, const Chrome& c);

// The largest prefix of text that, followed by "...", fits in maxWidth (the whole text when it
// fits as it is).
std::string ellipsize(TextEngine& te, const TextStyle& s, const std::string& text, int maxWidth);

// Message box icons, 32 x 32, drawn with their top-left at (x, y). kind: 16 stop, 48
// exclamation, 64 information.
void drawMessageIcon(Painter& p, int kind, int x, int y);

}  // namespace rt::render
