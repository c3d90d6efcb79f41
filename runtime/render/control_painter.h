// What a control paints itself through: a view clipped to it, the text engine of its run time,
// its caption where the layout puts it, and the controls it holds.
#pragma once

#include <cstdint>
#include <string>

#include "device/device.h"
#include "runtime/render/form_layout.h"
#include "runtime/render/paint.h"
#include "runtime/render/text_draw.h"

namespace rt {
class Control;
}  // namespace rt

namespace rt::render {

class FormPainter;

class ControlPainter {
 public:
  ControlPainter(FormPainter& form, Painter& container, const Control& c);

  // Clipped to the control, its top-left at (0, 0).
  Painter& view() { return view_; }
  // The container's client area, for a control placed in its coordinates (a line).
  Painter& container() { return container_; }
  // The control's own rectangle, from (0, 0).
  const device::Rect& bounds() const { return bounds_; }
  TextEngine& textEngine();

  // The control's text and face colours; the system's where it has none of its own.
  std::uint32_t ink() const;
  std::uint32_t face() const;

  // One line of text in the colour, or embossed grey when not enabled.
  void drawText(const TextStyle& s, int x, int y, const std::string& t, bool enabled,
                std::uint32_t colour);
  CaptionLayout captionLayout();
  // The caption where captionLayout puts it, moved down and right by shift.
  void caption(int shift = 0);
  // The controls this one holds, painted in its view.
  void children();

 private:
  FormPainter& form_;
  Painter& container_;
  const Control& control_;
  device::Rect bounds_;
  Painter view_;
};

}  // namespace rt::render
