// Where the drawing puts a control's caption: shared by the drawing and by checks of it.
#pragma once

#include <string>
#include <vector>

#include "device/device.h"
#include "runtime/forms.h"
#include "runtime/render/text_draw.h"

namespace rt::render {

struct CaptionLayout {
  TextStyle style;
  int lineHeight = 0;
  std::vector<std::string> lines;
  std::vector<device::Point> at;  // top-left of each line, relative to the control
};

// The caption lines of a control where its captionPlace puts them, as they are drawn (a
// pressed button's text moves one pixel further down and right). Empty for a control that
// shows no caption.
CaptionLayout captionLayout(TextEngine& te, const Control& c);

// A control's rectangle in its container's client area, in pixels.
device::Rect controlRect(const Control& c);

// A length or position in twips as whole pixels.
int twipsToPixels(float twips);

}  // namespace rt::render
