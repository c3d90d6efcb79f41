// A form and its controls in the classic grey 3-D dialog look.
#include <algorithm>
#include <cmath>

#include "runtime/forms.h"
#include "runtime/render/chrome.h"
#include "runtime/render/form_layout.h"
#include "runtime/render/paint.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "runtime/runtime.h"

namespace rt::render {

namespace {

constexpr float kTwipsPerPixel = 15.0f;
constexpr int kCheckSize = 13;
constexpr int kCheckTextX = kCheckSize + 4;

// The check mark, 7 x 7, bit 6 the leftmost column.
constexpr std::uint8_t kCheckGlyph[7] = {0x01, 0x03, 0x47, 0x6E, 0x7C, 0x38, 0x10};

int px(float twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool drawsNothing(ControlKind k) {
  return k == ControlKind::Timer || k == ControlKind::Custom;
}

// Labels, images and lines are painted on their container; the others are windows above them.
bool windowless(ControlKind k) {
  return k == ControlKind::Label || k == ControlKind::Image || k == ControlKind::Line;
}

class FormPainter {
 public:
  FormPainter(const Form& form, TextEngine& te) : form_(form), te_(te) {}

  void children(Painter& view, const Control* container) {
    for (bool lower : {true, false})
      for (const Control* c : form_.controls())
        if (c->container == container && c->visible() && !drawsNothing(c->kind()) &&
            windowless(c->kind()) == lower)
          control(view, *c);
  }

 private:
  void control(Painter& parent, const Control& c) {
    if (c.kind() == ControlKind::Line) {
      line(parent, static_cast<const Line&>(c));
      return;
    }
    Painter v(parent, controlRect(c));
    device::Rect r{0, 0, controlRect(c).w, controlRect(c).h};
    switch (c.kind()) {
      case ControlKind::Label:
        caption(v, c);
        break;
      case ControlKind::CommandButton:
        button(v, r, static_cast<const CommandButton&>(c));
        break;
      case ControlKind::CheckBox:
        checkBox(v, r, static_cast<const CheckBox&>(c));
        break;
      case ControlKind::TextBox:
        textBox(v, r, static_cast<const TextBox&>(c));
        break;
      case ControlKind::Frame:
        frame(v, r, c);
        children(v, &c);
        break;
      case ControlKind::Image:
        image(v, r, static_cast<const Image&>(c));
        break;
      case ControlKind::PictureBox:
        pictureBox(v, r, static_cast<const PictureBox&>(c));
        break;
      case ControlKind::Slider:
        slider(v, r, static_cast<const Slider&>(c));
        break;
      default:
        break;
    }
  }

  std::uint32_t ink(const Control& c) const { return orDefault(c.foreColor, color::kWindowText); }
  std::uint32_t face(const Control& c) const { return orDefault(c.backColor, color::kFace); }

  void text(Painter& v, const TextStyle& s, int x, int y, const std::string& t, bool enabled,
            std::uint32_t colour) {
    if (enabled)
      te_.draw(v, s, x, y, t, colour);
    else
      drawEmbossed(te_, v, s, x, y, t);
  }

  void caption(Painter& v, const Control& c, int shift = 0) {
    CaptionLayout cl = captionLayout(te_, c);
    for (std::size_t i = 0; i < cl.lines.size(); ++i)
      text(v, cl.style, cl.at[i].x + shift, cl.at[i].y + shift, cl.lines[i], c.enabled(), ink(c));
  }

  void button(Painter& v, const device::Rect& r, const CommandButton& c) {
    v.fill(r, face(c));
    const Control* active = form_.activeControl();
    bool otherButtonFocused =
        active != nullptr && active != &c && active->kind() == ControlKind::CommandButton;
    bool framed = c.enabled() && (c.hasFocus() || (c.isDefault && !otherButtonFocused));
    int shift = 0;
    if (c.pressedLook) {
      v.frame(r, color::kDarkShadow);
      v.frame(inset(r, 1), color::kShadow);
      shift = 1;
    } else if (framed) {
      v.frame(r, color::kDarkShadow);
      raisedOuter(v, inset(r, 1));
    } else {
      raisedOuter(v, r);
    }
    caption(v, c, shift);
    if (c.hasFocus()) v.focusRect(inset(r, 4));
  }

  void checkBox(Painter& v, const device::Rect& r, const CheckBox& c) {
    v.fill(r, face(c));
    device::Rect box{0, (r.h - kCheckSize) / 2, kCheckSize, kCheckSize};
    sunkenField(v, box);
    bool grey = !c.enabled() || c.value() == 2;
    v.fill(inset(box, 2), grey ? color::kFace : color::kWindow);
    if (c.value() != 0) {
      std::uint32_t mark = grey ? color::kShadow : color::kWindowText;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
          if (kCheckGlyph[row] & (0x40 >> col)) v.pixel(box.x + 3 + col, box.y + 3 + row, mark);
    }
    caption(v, c);
    CaptionLayout cl = captionLayout(te_, c);
    if (c.hasFocus() && !cl.lines.empty()) {
      int left = cl.at[0].x, right = left;
      for (std::size_t i = 0; i < cl.lines.size(); ++i)
        right = std::max(right, cl.at[i].x + te_.width(cl.style, cl.lines[i]));
      int top = cl.at[0].y, bottom = top + static_cast<int>(cl.lines.size()) * cl.lineHeight;
      v.focusRect(intersect({left - 1, top - 1, right - left + 3, bottom - top + 2}, r));
    }
  }

  void textBox(Painter& v, const device::Rect& r, const TextBox& c) {
    v.fill(r, orDefault(c.backColor, color::kWindow));
    sunkenField(v, r);
    device::Rect inner = inset(r, 2);
    Painter field(v, inner);
    TextStyle s = styleOf(c.font);
    const std::string& t = c.text();
    std::string shown = c.passwordChar != 0 ? std::string(t.size(), c.passwordChar) : t;
    int n = static_cast<int>(shown.size());
    int selA = std::clamp(c.selStart(), 0, n);
    int selB = std::clamp(c.selStart() + c.selLength(), 0, n);
    if (selB < selA) std::swap(selA, selB);
    bool focused = c.hasFocus();
    int caretIndex = c.selLength() > 0 ? selB : selA;
    auto xAt = [&](int i) { return te_.width(s, std::string_view(shown).substr(0, i)); };
    // Scroll left far enough that the caret stays inside the field.
    constexpr int kMargin = 1;
    int scroll = 0;
    if (focused) scroll = std::max(0, xAt(caretIndex) + kMargin + 1 - inner.w);
    int x0 = kMargin - scroll, y0 = 1;
    std::uint32_t colour = c.enabled() ? ink(c) : color::kShadow;
    te_.draw(field, s, x0, y0, shown, colour);
    int lh = te_.lineHeight(s);
    if (focused && selB > selA) {
      int a = xAt(selA), b = xAt(selB);
      field.fill({x0 + a, y0, b - a, lh}, color::kSelection);
      // The selected characters again, in the selection's text colour.
      Painter sel(field, {x0 + a, y0, b - a, lh});
      te_.draw(sel, s, -a, 0, shown, color::kSelectionText);
    }
    if (focused) field.vline(x0 + xAt(caretIndex), y0, lh, color::kWindowText);
  }

  void frame(Painter& v, const device::Rect& r, const Control& c) {
    v.fill(r, face(c));
    TextStyle s = styleOf(c.font);
    int lh = te_.lineHeight(s);
    int top = lh / 2;
    device::Rect box{0, top, r.w, r.h - top};
    // Etched: a white outline one pixel down and right of a grey one.
    v.frame({box.x + 1, box.y + 1, box.w - 1, box.h - 1}, color::kHighlight);
    v.frame({box.x, box.y, box.w - 1, box.h - 1}, color::kShadow);
    if (!c.caption.empty()) {
      CaptionLayout cl = captionLayout(te_, c);
      v.fill({cl.at[0].x, 0, te_.width(s, cl.lines[0]), lh}, face(c));
      caption(v, c);
    }
  }

  void image(Painter& v, const device::Rect& r, const Image& c) {
    int border = c.borderStyle == 1 ? 2 : 0;
    device::Rect inner = inset(r, border);
    if (c.picture) {
      Painter pic(v, inner);
      if (c.stretch)
        pic.pictureStretched(*c.picture, {0, 0, inner.w, inner.h});
      else
        pic.picture(*c.picture, 0, 0);
    }
    if (border != 0) sunkenField(v, r);
  }

  void pictureBox(Painter& v, const device::Rect& r, const PictureBox& c) {
    v.fill(r, face(c));
    sunkenField(v, r);
    if (c.picture) {
      Painter pic(v, inset(r, 2));
      pic.picture(*c.picture, 0, 0);
    }
  }

  void line(Painter& parent, const Line& c) {
    parent.line(px(c.x1), px(c.y1), px(c.x2), px(c.y2), c.borderWidth,
                orDefault(c.foreColor, color::kShadow));
  }

  // A horizontal track bar: sunken channel, a thumb pointing down at the ticks below it.
  void slider(Painter& v, const device::Rect& r, const Slider& c) {
    v.fill(r, face(c));
    constexpr int kInset = 12;  // thumb centre at the ends of the range
    constexpr int kThumbTop = 4;
    constexpr int kBody = 15, kPoint = 5;  // thumb rows: body, then the point
    int span = std::max(0, r.w - 2 * kInset);
    auto xOf = [&](std::int32_t value) {
      if (c.max <= c.min) return kInset;
      double f = static_cast<double>(value - c.min) / static_cast<double>(c.max - c.min);
      return kInset + static_cast<int>(std::lround(span * std::clamp(f, 0.0, 1.0)));
    };
    // The channel, centred on the thumb's body.
    int cy = kThumbTop + kBody / 2 - 1;
    device::Rect channel{kInset - 4, cy, r.w - 2 * (kInset - 4), 4};
    sunkenField(v, channel);
    // Ticks below the thumb, the ends always.
    int tickY = kThumbTop + kBody + kPoint + 2;
    if (c.max > c.min) {
      std::int64_t step = c.tickFrequency > 0 ? c.tickFrequency : (c.max - c.min);
      for (std::int64_t t = c.min; t < c.max; t += step)
        v.vline(xOf(static_cast<std::int32_t>(t)), tickY, 3, color::kDarkShadow);
      v.vline(xOf(c.max), tickY, 3, color::kDarkShadow);
    } else {
      v.vline(kInset, tickY, 3, color::kDarkShadow);
    }
    // The thumb: 11 pixels wide, body then a point narrowing to one pixel.
    int tx = xOf(c.value());
    for (int row = 0; row < kBody + kPoint; ++row) {
      int half = row < kBody ? 5 : 5 - (row - kBody + 1);
      int y = kThumbTop + row;
      int a = tx - half, b = tx + half;
      for (int x = a; x <= b; ++x) {
        std::uint32_t col = color::kFace;
        if (!c.enabled() && ((x + y) & 1)) col = color::kHighlight;
        v.pixel(x, y, col);
      }
      if (row == 0) {
        v.hline(a, y, b - a, color::kHighlight);
        v.pixel(b, y, color::kDarkShadow);
        continue;
      }
      v.pixel(a, y, color::kHighlight);
      v.pixel(b, y, color::kDarkShadow);
      if (b - 1 > a) v.pixel(b - 1, y, color::kShadow);
      if (row == kBody + kPoint - 1) v.pixel(a, y, color::kDarkShadow);
    }
    if (c.hasFocus()) v.focusRect(r);
  }

  const Form& form_;
  TextEngine& te_;
};

Chrome chromeOf(const Form& form) {
  Chrome c;
  c.frame = form.frameX();
  c.captionY = form.captionY();
  c.title = form.caption();
  c.closeBox = form.controlBox && c.captionY > c.frame;
  c.closePressed = c.closeBox && form.closeBoxPressed();
  // Dialog frames and tool windows carry no icon in their title bar.
  bool iconStyle = form.borderStyle == 1 || form.borderStyle == 2;
  if (form.controlBox && iconStyle && form.icon) c.icon = form.icon.get();
  return c;
}

}  // namespace

device::Rect controlRect(const Control& c) {
  int x = px(c.left), y = px(c.top);
  return {x, y, px(c.left + c.width) - x, px(c.top + c.height) - y};
}

CaptionLayout captionLayout(TextEngine& te, const Control& c) {
  CaptionLayout cl;
  cl.style = styleOf(c.font);
  cl.lineHeight = te.lineHeight(cl.style);
  device::Rect r = controlRect(c);
  device::Rect area;
  Align align = Align::Left;
  bool centreBlock = false;
  switch (c.kind()) {
    case ControlKind::Label:  // from the top, wrapped within the width
      area = {0, 0, r.w, r.h};
      align = c.alignment;
      break;
    case ControlKind::CommandButton:  // centred inside the edges
      area = {4, 4, r.w - 8, r.h - 8};
      align = Align::Center;
      centreBlock = true;
      break;
    case ControlKind::CheckBox:  // right of the box, centred on the height
      area = {kCheckTextX, 0, r.w - kCheckTextX, r.h};
      centreBlock = true;
      break;
    case ControlKind::Frame:  // one line breaking into the top edge
      if (!c.caption.empty()) {
        cl.lines.push_back(c.caption);
        cl.at.push_back({8, 0});
      }
      return cl;
    default:
      return cl;
  }
  cl.lines = layoutLines(te, cl.style, c.caption, area.w);
  int blockH = static_cast<int>(cl.lines.size()) * cl.lineHeight;
  int top = area.y + (centreBlock ? (area.h - blockH) / 2 : 0);
  for (std::size_t i = 0; i < cl.lines.size(); ++i) {
    int w = te.width(cl.style, cl.lines[i]);
    int x = align == Align::Center  ? area.x + (area.w - w) / 2
            : align == Align::Right ? area.x + area.w - w
                                    : area.x;
    cl.at.push_back({x, top + static_cast<int>(i) * cl.lineHeight});
  }
  return cl;
}

device::Rect closeBoxRect(const Form& form) {
  return closeBoxRect(px(form.width()), chromeOf(form));
}

void drawForm(const Form& form, Canvas& canvas) {
  TextEngine& te = form.runtime().textEngine();
  int w = px(form.width()), h = px(form.height());
  canvas.resize(w, h, color::kFace);
  Painter p(canvas);
  Chrome chrome = chromeOf(form);
  drawChrome(p, te, w, h, chrome);
  device::Rect client{chrome.frame, chrome.captionY, w - 2 * chrome.frame,
                      h - chrome.captionY - chrome.frame};
  Painter view(p, client);
  view.fill({0, 0, client.w, client.h}, orDefault(form.backColor, color::kFace));
  if (form.drawsItself()) return;
  FormPainter(form, te).children(view, nullptr);
}

}  // namespace rt::render
