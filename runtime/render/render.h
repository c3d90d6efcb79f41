// Draws forms, controls and message boxes from their design in the classic grey 3-D look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device.h"

namespace rt {
class Form;
struct Font;
}  // namespace rt

namespace rt::render {

class TextEngine;

struct Canvas {
  int w = 0;
  int h = 0;
  std::vector<std::uint32_t> px;  // 0x00RRGGBB
  void resize(int width, int height, std::uint32_t fill = 0xC0C0C0);
};

// The whole outer window of a form (frame, title bar, client area with its controls), in the
// text engine of the form's run time.
void drawForm(const Form& form, Canvas& canvas);

struct MessageBoxLayout {
  int w = 0;  // outer size in pixels
  int h = 0;
  device::Rect ok;     // the OK button, relative to the box's outer top-left
  device::Rect close;  // the close box, likewise
  device::Rect titleBar;
};

// The close box of a form relative to its outer top-left; empty when it has none.
device::Rect closeBoxRect(const Form& form);
// Its title bar likewise, the close box within it.
device::Rect titleBarRect(const Form& form);

// The size in pixels of a text in a control's font, lines broken at CR, LF and CR LF only
// (for labels that grow to fit their caption).
struct TextSize {
  int w = 0;
  int h = 0;
};
TextSize measureText(TextEngine& te, const Font& font, const std::string& text);

// Message texts are Windows-1252 bytes, lines separated by CR (a CR LF pair counts once).
MessageBoxLayout layoutMessageBox(TextEngine& te, const std::string& text, std::int32_t flags,
                                  const std::string& title);
void drawMessageBox(TextEngine& te, const std::string& text, std::int32_t flags,
                    const std::string& title, const MessageBoxLayout& layout, bool okPressed,
                    Canvas& canvas, bool closePressed = false);

}  // namespace rt::render
