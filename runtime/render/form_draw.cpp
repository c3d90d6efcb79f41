// A form and its controls in the classic grey 3-D dialog look.
#include <algorithm>
#include <cmath>

#include "runtime/forms.h"
#include "runtime/render/chrome.h"
#include "runtime/render/control_painter.h"
#include "runtime/render/form_layout.h"
#include "runtime/render/paint.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"
#include "runtime/runtime.h"

namespace rt::render {

// Paints the controls of a form, each through its own paint method.
class FormPainter {
 public:
  FormPainter(const Form& form, TextEngine& te) : form_(form), te_(te) {}

  TextEngine& textEngine() { return te_; }

  void children(Painter& view, const Control* container) {
    for (PaintLayer layer : {PaintLayer::Container, PaintLayer::Window})
      for (const Control* c : form_.controls())
        if (c->container == container && c->visible() && c->paintLayer() == layer) {
          ControlPainter p(*this, view, *c);
          c->paint(p);
        }
  }

 private:
  const Form& form_;
  TextEngine& te_;
};

ControlPainter::ControlPainter(FormPainter& form, Painter& container, const Control& c)
    : form_(form),
      container_(container),
      control_(c),
      bounds_{0, 0, controlRect(c).w, controlRect(c).h},
      view_(container, controlRect(c)) {}

TextEngine& ControlPainter::textEngine() {
  return form_.textEngine();
}

std::uint32_t ControlPainter::ink() const {
  return orDefault(control_.foreColor, color::kWindowText);
}

std::uint32_t ControlPainter::face() const {
  return orDefault(control_.backColor, color::kFace);
}

void ControlPainter::drawText(const TextStyle& s, int x, int y, const std::string& t, bool enabled,
                              std::uint32_t colour) {
  if (enabled)
    textEngine().draw(view_, s, x, y, t, colour);
  else
    drawEmbossed(textEngine(), view_, s, x, y, t);
}

CaptionLayout ControlPainter::captionLayout() {
  return render::captionLayout(textEngine(), control_);
}

void ControlPainter::caption(int shift) {
  CaptionLayout cl = captionLayout();
  for (std::size_t i = 0; i < cl.lines.size(); ++i)
    drawText(cl.style, cl.at[i].x + shift, cl.at[i].y + shift, cl.lines[i], control_.enabled(),
             ink());
}

void ControlPainter::children() {
  form_.children(view_, &control_);
}

namespace {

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

int twipsToPixels(float twips) {
  return static_cast<int>(std::lround(twips / Runtime::kTwipsPerPixel));
}

device::Rect controlRect(const Control& c) {
  int x = twipsToPixels(c.left), y = twipsToPixels(c.top);
  return {x, y, twipsToPixels(c.left + c.width) - x, twipsToPixels(c.top + c.height) - y};
}

CaptionLayout captionLayout(TextEngine& te, const Control& c) {
  CaptionLayout cl;
  cl.style = styleOf(c.font);
  cl.lineHeight = te.lineHeight(cl.style);
  device::Rect r = controlRect(c);
  CaptionPlace place = c.captionPlace(r.w, r.h);
  if (place.kind == CaptionPlace::Kind::None) return cl;
  if (place.kind == CaptionPlace::Kind::OneLine) {
    if (!c.caption.empty()) {
      cl.lines.push_back(c.caption);
      cl.at.push_back({place.x, place.y});
    }
    return cl;
  }
  device::Rect area{place.x, place.y, place.w, place.h};
  Align align = place.align;
  bool centreBlock = place.centredBlock;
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
  return closeBoxRect(twipsToPixels(form.width()), chromeOf(form));
}

device::Rect titleBarRect(const Form& form) {
  return titleBarRect(twipsToPixels(form.width()), chromeOf(form));
}

void drawForm(const Form& form, Canvas& canvas) {
  TextEngine& te = form.runtime().textEngine();
  int w = twipsToPixels(form.width()), h = twipsToPixels(form.height());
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
