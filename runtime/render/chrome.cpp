#include "runtime/render/chrome.h"

#include <cmath>
#include <functional>

namespace rt::render {

namespace {

// The close glyph, 8 x 7, bit 7 the leftmost column.
constexpr std::uint8_t kCloseGlyph[7] = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};

int barHeight(const Chrome& c) {
  return c.captionY - c.frame;
}

// A filled shape with a black outline and a grey shadow two pixels down and right.
void shape(Painter& p, int x0, int y0, const std::function<bool(int, int)>& inside,
           std::uint32_t fillColor, std::uint32_t outline) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (inside(x, y)) {
        bool edge =
            !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        p.pixel(x0 + x, y0 + y, edge ? outline : fillColor);
      } else if (inside(x - 2, y - 2)) {
        p.pixel(x0 + x, y0 + y, color::kShadow);
      }
    }
}

bool inCircle(int x, int y, double cx, double cy, double r) {
  double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

device::Rect closeBoxRect(int outerWidth, const Chrome& c) {
  int bar = barHeight(c);
  if (!c.closeBox || bar <= 0) return {0, 0, 0, 0};
  int h = bar - 4, w = h + 2;
  return {outerWidth - c.frame - 2 - w, c.frame + 2, w, h};
}

device::Rect titleBarRect(int outerWidth, const Chrome& c) {
  int bar = barHeight(c);
  if (bar <= 0) return {0, 0, 0, 0};
  return {c.frame, c.frame, outerWidth - 2 * c.frame, bar};
}

std::string ellipsize(TextEngine& te, const TextStyle& s, const std::string& text, int maxWidth) {
  if (te.width(s, text) <= maxWidth) return text;
  std::string cut = text;
  while (!cut.empty() && te.width(s, cut + "...") > maxWidth) cut.pop_back();
  return cut + "...";
}

namespace {

// The small icon, if any, then the caption, cut short with "..." before the close box.
void drawTitle(Painter& p, TextEngine& te, int w, const Chrome& c, const device::Rect& band) {
  int textX = band.x + 2;
  if (c.icon != nullptr && c.icon->width > 0 && c.icon->height > 0) {
    int side = std::min(16, band.h - 1);
    p.pictureStretched(*c.icon, {band.x + 1, band.y + (band.h - side) / 2, side, side});
    textX = band.x + 1 + side + 2;
  }
  device::Rect close = closeBoxRect(w, c);
  int textRight = c.closeBox ? close.x - 2 : band.x + band.w - 2;
  TextStyle cs = captionStyle();
  Painter bandView(p, {band.x, band.y, textRight - band.x, band.h});
  std::string shown = ellipsize(te, cs, c.title, textRight - textX);
  te.draw(bandView, cs, textX - band.x, (band.h - te.lineHeight(cs)) / 2, shown,
          color::kCaptionText);
}

// A raised button with a cross, pushed in while pressed.
void drawCloseBox(Painter& p, const device::Rect& close, bool pressed) {
  p.fill(close, color::kFace);
  int shift = 0;
  if (pressed) {
    p.edge(close, color::kDarkShadow, color::kHighlight);
    p.edge(inset(close, 1), color::kShadow, color::kFace);
    shift = 1;
  } else {
    raisedOuter(p, close);
  }
  int gx = close.x + (close.w - 8) / 2 + shift, gy = close.y + (close.h - 7) / 2 + shift;
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 8; ++col)
      if (kCloseGlyph[row] & (0x80 >> col)) p.pixel(gx + col, gy + row, color::kDarkShadow);
}

}  // namespace

void drawChrome(Painter& p, TextEngine& te, int w, int h, const Chrome& c) {
  if (c.frame >= 2) {
    raisedWindow(p, {0, 0, w, h});
    for (int k = 2; k < c.frame; ++k) p.frame({k, k, w - 2 * k, h - 2 * k}, color::kFace);
  } else if (c.frame == 1) {
    p.frame({0, 0, w, h}, color::kDarkShadow);
  }
  int bar = barHeight(c);
  if (bar <= 0) return;
  // The blue band, and one face-coloured row between it and the client area.
  device::Rect band{c.frame, c.frame, w - 2 * c.frame, bar - 1};
  p.fill(band, color::kActiveCaption);
  p.hline(band.x, band.y + band.h, band.w, color::kFace);
  drawTitle(p, te, w, c, band);
  if (c.closeBox) drawCloseBox(p, closeBoxRect(w, c), c.closePressed);
}

void drawMessageIcon(Painter& p, int kind, int x, int y) {
  switch (kind) {
    case 16: {  // stop: a red disc with a white cross
      shape(
          p, x, y, [](int px, int py) { return inCircle(px, py, 14.5, 14.5, 14.0); }, 0xFF0000,
          0x800000);
      Painter icon(p, {x, y, 32, 32});
      icon.line(10, 10, 19, 19, 3, 0xFFFFFF);
      icon.line(19, 10, 10, 19, 3, 0xFFFFFF);
      break;
    }
    case 48: {  // exclamation: a yellow warning triangle with a black mark
      auto tri = [](int px, int py) {
        if (py < 1 || py > 28) return false;
        double half = (py - 1) * 0.5 + 0.5;
        return std::abs(px - 14) <= half;
      };
      shape(p, x, y, tri, 0xFFFF00, color::kDarkShadow);
      p.fill({x + 13, y + 9, 3, 12}, color::kDarkShadow);
      p.fill({x + 13, y + 23, 3, 3}, color::kDarkShadow);
      break;
    }
    case 64: {  // information: a white speech bubble with a blue "i"
      auto bubble = [](int px, int py) {
        if (inCircle(px, py, 15.0, 13.0, 13.0)) return true;
        // The tail at the lower left.
        return py >= 22 && py <= 30 && px >= 6 + (py - 22) / 3 && px <= 11 - (py - 22) * 5 / 8;
      };
      shape(p, x, y, bubble, 0xFFFFFF, color::kDarkShadow);
      p.fill({x + 13, y + 5, 4, 4}, 0x0000FF);
      p.fill({x + 12, y + 11, 5, 2}, 0x0000FF);
      p.fill({x + 13, y + 13, 4, 8}, 0x0000FF);
      p.fill({x + 11, y + 21, 8, 2}, 0x0000FF);
      break;
    }
    default:
      break;
  }
}

}  // namespace rt::render
