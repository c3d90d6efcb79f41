// Helpers for building a window from its design table.
#pragma once

#include "runtime/forms.h"

namespace modules {

// Position and size in twips, and the place in the tab order (-1: none).
inline void place(rt::Control& c, float left, float top, float width, float height, int tabIndex) {
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.tabIndex = tabIndex;
}

inline rt::Font dialogFont(float size, bool bold, bool italic = false) {
  rt::Font f;
  f.size = size;
  f.bold = bold;
  f.italic = italic;
  return f;
}

// A horizontal rule from (x1, y) to (x2, y), width in pixels.
inline void rule(rt::Line& line, float x1, float y, float x2, int width) {
  line.x1 = x1;
  line.y1 = y;
  line.x2 = x2;
  line.y2 = y;
  line.borderWidth = width;
}

}  // namespace modules
