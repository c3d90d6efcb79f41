// The look of each standard control in the classic grey 3-D style, painted through the
// ControlPainter its form's painter hands it.
#include <algorithm>
#include <cmath>

#include "runtime/forms.h"
#include "runtime/render/control_painter.h"
#include "runtime/render/paint.h"

namespace rt {

namespace {

constexpr int kCheckSize = 13;
constexpr int kCheckTextX = kCheckSize + 4;

// The check mark, 7 x 7, bit 6 the leftmost column.
constexpr std::uint8_t kCheckGlyph[7] = {0x01, 0x03, 0x47, 0x6E, 0x7C, 0x38, 0x10};

}  // namespace

using render::color::kDarkShadow;
using render::color::kFace;
using render::color::kHighlight;
using render::color::kShadow;
using render::color::kWindow;
using render::color::kWindowText;

// ---- Label -----------------------------------------------------------------------------------

void Label::paint(render::ControlPainter& p) const {
  p.caption();
}

CaptionPlace Label::captionPlace(int w, int h) const {
  // From the top, wrapped within the width.
  return {CaptionPlace::Kind::Wrapped, 0, 0, w, h, alignment, false};
}

// ---- CommandButton ---------------------------------------------------------------------------

void CommandButton::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  v.fill(r, p.face());
  // Another control that takes Enter itself, focused, takes the default frame away.
  const Control* active = form().activeControl();
  bool otherButtonFocused = active != nullptr && active != this && active->takesEnter();
  bool framed = enabled() && (hasFocus() || (isDefault && !otherButtonFocused));
  int shift = 0;
  if (pressedLook()) {
    v.frame(r, kDarkShadow);
    v.frame(render::inset(r, 1), kShadow);
    shift = 1;
  } else if (framed) {
    v.frame(r, kDarkShadow);
    render::raisedOuter(v, render::inset(r, 1));
  } else {
    render::raisedOuter(v, r);
  }
  p.caption(shift);
  if (hasFocus()) v.focusRect(render::inset(r, 4));
}

CaptionPlace CommandButton::captionPlace(int w, int h) const {
  // Centred inside the edges.
  return {CaptionPlace::Kind::Wrapped, 4, 4, w - 8, h - 8, Align::Center, true};
}

// ---- CheckBox --------------------------------------------------------------------------------

void CheckBox::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  v.fill(r, p.face());
  device::Rect box{0, (r.h - kCheckSize) / 2, kCheckSize, kCheckSize};
  render::sunkenField(v, box);
  bool grey = !enabled() || value() == 2;
  // Held down by the pointer, the box turns the face colour, its mark still black.
  v.fill(render::inset(box, 2), grey || pressedLook() ? kFace : kWindow);
  if (value() != 0) {
    std::uint32_t mark = grey ? kShadow : kWindowText;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 7; ++col)
        if (kCheckGlyph[row] & (0x40 >> col)) v.pixel(box.x + 3 + col, box.y + 3 + row, mark);
  }
  p.caption();
  render::CaptionLayout cl = p.captionLayout();
  if (hasFocus() && !cl.lines.empty()) {
    render::TextEngine& te = p.textEngine();
    int left = cl.at[0].x, right = left;
    for (std::size_t i = 0; i < cl.lines.size(); ++i)
      right = std::max(right, cl.at[i].x + te.width(cl.style, cl.lines[i]));
    int top = cl.at[0].y, bottom = top + static_cast<int>(cl.lines.size()) * cl.lineHeight;
    v.focusRect(render::intersect({left - 1, top - 1, right - left + 3, bottom - top + 2}, r));
  }
}

CaptionPlace CheckBox::captionPlace(int w, int h) const {
  // Right of the box, centred on the height.
  return {CaptionPlace::Kind::Wrapped, kCheckTextX, 0, w - kCheckTextX, h, Align::Left, true};
}

// ---- TextBox ---------------------------------------------------------------------------------

void TextBox::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  render::TextEngine& te = p.textEngine();
  v.fill(r, render::orDefault(backColor, kWindow));
  render::sunkenField(v, r);
  device::Rect inner = render::inset(r, 2);
  render::Painter field(v, inner);
  render::TextStyle s = render::styleOf(font);
  const std::string& t = text();
  std::string shown = passwordChar != 0 ? std::string(t.size(), passwordChar) : t;
  int n = static_cast<int>(shown.size());
  int selA = std::clamp(selStart(), 0, n);
  int selB = std::clamp(selStart() + selLength(), 0, n);
  if (selB < selA) std::swap(selA, selB);
  bool focused = hasFocus();
  int caretIndex = selLength() > 0 ? selB : selA;
  auto xAt = [&](int i) { return te.width(s, std::string_view(shown).substr(0, i)); };
  // Scroll left far enough that the caret stays inside the field.
  constexpr int kMargin = 1;
  int scroll = 0;
  if (focused) scroll = std::max(0, xAt(caretIndex) + kMargin + 1 - inner.w);
  int x0 = kMargin - scroll, y0 = 1;
  std::uint32_t colour = enabled() ? p.ink() : kShadow;
  te.draw(field, s, x0, y0, shown, colour);
  int lh = te.lineHeight(s);
  if (focused && selB > selA) {
    int a = xAt(selA), b = xAt(selB);
    field.fill({x0 + a, y0, b - a, lh}, render::color::kSelection);
    // The selected characters again, in the selection's text colour.
    render::Painter sel(field, {x0 + a, y0, b - a, lh});
    te.draw(sel, s, -a, 0, shown, render::color::kSelectionText);
  }
  if (focused) field.vline(x0 + xAt(caretIndex), y0, lh, kWindowText);
}

// ---- Frame -----------------------------------------------------------------------------------

void Frame::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  render::TextEngine& te = p.textEngine();
  v.fill(r, p.face());
  render::TextStyle s = render::styleOf(font);
  int lh = te.lineHeight(s);
  int top = lh / 2;
  device::Rect box{0, top, r.w, r.h - top};
  // Etched: a white outline one pixel down and right of a grey one.
  v.frame({box.x + 1, box.y + 1, box.w - 1, box.h - 1}, kHighlight);
  v.frame({box.x, box.y, box.w - 1, box.h - 1}, kShadow);
  if (!caption.empty()) {
    render::CaptionLayout cl = p.captionLayout();
    v.fill({cl.at[0].x, 0, te.width(s, cl.lines[0]), lh}, p.face());
    p.caption();
  }
  p.children();
}

CaptionPlace Frame::captionPlace(int, int) const {
  // One line breaking into the top edge.
  return {CaptionPlace::Kind::OneLine, 8, 0, 0, 0, Align::Left, false};
}

// ---- Image, PictureBox, Line -----------------------------------------------------------------

void Image::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  int border = borderStyle == 1 ? 2 : 0;
  device::Rect inner = render::inset(r, border);
  if (picture) {
    render::Painter pic(v, inner);
    if (stretch)
      pic.pictureStretched(*picture, {0, 0, inner.w, inner.h});
    else
      pic.picture(*picture, 0, 0);
  }
  if (border != 0) render::sunkenField(v, r);
}

void PictureBox::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  v.fill(r, p.face());
  render::sunkenField(v, r);
  if (picture) {
    render::Painter pic(v, render::inset(r, 2));
    pic.picture(*picture, 0, 0);
  }
}

void Line::paint(render::ControlPainter& p) const {
  using render::twipsToPixels;
  p.container().line(twipsToPixels(x1), twipsToPixels(y1), twipsToPixels(x2), twipsToPixels(y2),
                     borderWidth, render::orDefault(foreColor, kShadow));
}

// ---- Slider ----------------------------------------------------------------------------------

namespace {

// A horizontal track bar's geometry, in pixels of the control.
constexpr int kInset = 12;  // thumb centre at the ends of the range
constexpr int kThumbTop = 4;
constexpr int kBody = 15, kPoint = 5;  // thumb rows: body, then the point

// The x of a value on a track bar of width w.
int thumbX(const Slider& c, std::int32_t value, int w) {
  int span = std::max(0, w - 2 * kInset);
  if (c.max <= c.min) return kInset;
  double f = static_cast<double>(value - c.min) / static_cast<double>(c.max - c.min);
  return kInset + static_cast<int>(std::lround(span * std::clamp(f, 0.0, 1.0)));
}

// Ticks below the thumb, the ends always.
void paintTicks(render::Painter& v, const Slider& c, int w) {
  int tickY = kThumbTop + kBody + kPoint + 2;
  if (c.max > c.min) {
    std::int64_t step = c.tickFrequency > 0 ? c.tickFrequency : (c.max - c.min);
    for (std::int64_t t = c.min; t < c.max; t += step)
      v.vline(thumbX(c, static_cast<std::int32_t>(t), w), tickY, 3, kDarkShadow);
    v.vline(thumbX(c, c.max, w), tickY, 3, kDarkShadow);
  } else {
    v.vline(kInset, tickY, 3, kDarkShadow);
  }
}

// The thumb: 11 pixels wide, body then a point narrowing to one pixel.
void paintThumb(render::Painter& v, int tx, bool enabled) {
  for (int row = 0; row < kBody + kPoint; ++row) {
    int half = row < kBody ? 5 : 5 - (row - kBody + 1);
    int y = kThumbTop + row;
    int a = tx - half, b = tx + half;
    for (int x = a; x <= b; ++x) {
      std::uint32_t col = kFace;
      if (!enabled && ((x + y) & 1)) col = kHighlight;
      v.pixel(x, y, col);
    }
    if (row == 0) {
      v.hline(a, y, b - a, kHighlight);
      v.pixel(b, y, kDarkShadow);
      continue;
    }
    v.pixel(a, y, kHighlight);
    v.pixel(b, y, kDarkShadow);
    if (b - 1 > a) v.pixel(b - 1, y, kShadow);
    if (row == kBody + kPoint - 1) v.pixel(a, y, kDarkShadow);
  }
}

}  // namespace

// A horizontal track bar: sunken channel, a thumb pointing down at the ticks below it.
void Slider::paint(render::ControlPainter& p) const {
  render::Painter& v = p.view();
  const device::Rect& r = p.bounds();
  v.fill(r, p.face());
  // The channel, centred on the thumb's body.
  int cy = kThumbTop + kBody / 2 - 1;
  device::Rect channel{kInset - 4, cy, r.w - 2 * (kInset - 4), 4};
  render::sunkenField(v, channel);
  paintTicks(v, *this, r.w);
  paintThumb(v, thumbX(*this, value(), r.w), enabled());
  if (hasFocus()) v.focusRect(r);
}

}  // namespace rt
