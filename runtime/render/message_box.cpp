// The run time's message box: icon, text lines, one centred OK button.
#include "runtime/render/message_box.h"
#include <algorithm>

#include "runtime/render/chrome.h"
#include "runtime/render/paint.h"
#include "runtime/render/render.h"
#include "runtime/render/text_draw.h"

namespace rt::render {

namespace {

constexpr int kFrame = 3;               // fixed dialog frame
constexpr int kCaptionY = kFrame + 18;  // frame plus title bar
constexpr int kMargin = 12;             // client edge to icon, text and button
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;  // icon to text
constexpr int kButtonW = 75, kButtonH = 23;
constexpr int kButtonGap = 14;     // text or icon to the button
constexpr int kMinTextArea = 120;  // narrowest box, beside the icon
constexpr int kWrapWidth = 500;    // 5/8 of an 800-pixel screen
constexpr TextStyle kMessageFace{11, false, false};
constexpr TextStyle kButtonFace{11, false, false};

int iconKind(std::int32_t flags) {
  int k = flags & 0x70;
  return (k == 16 || k == 48 || k == 64) ? k : 0;
}

}  // namespace

MessageBoxGeometry messageBoxGeometry(TextEngine& te, const std::string& text, std::int32_t flags,
                                      const std::string& title) {
  MessageBoxGeometry g;
  g.face = kMessageFace;
  g.frame = kFrame;
  g.captionY = kCaptionY;
  g.icon = iconKind(flags);
  g.lines = layoutLines(te, kMessageFace, text, kWrapWidth);
  g.lineHeight = te.lineHeight(kMessageFace);
  int textW = 0;
  for (const auto& l : g.lines) textW = std::max(textW, te.width(kMessageFace, l));
  int textH = static_cast<int>(g.lines.size()) * g.lineHeight;

  // Client coordinates first.
  int textX = g.icon != 0 ? kMargin + kIconSize + kIconGap : kMargin;
  // A text shorter than the icon is centred beside it.
  int textY = kMargin + (g.icon != 0 && textH < kIconSize ? (kIconSize - textH) / 2 : 0);
  int contentBottom = std::max(textY + textH, g.icon != 0 ? kMargin + kIconSize : 0);

  int clientW = textX + std::max(textW, kMinTextArea) + kMargin;
  clientW = std::max(clientW, kButtonW + 2 * kMargin);
  // The title and the close box should fit in the title bar; a title longer than the widest
  // text would make it is cut short with "..." instead.
  int titleW = te.width(captionStyle(), title) + 2 + 2 + 16 + 2 + 8;
  clientW = std::max(clientW, std::min(titleW, textX + kWrapWidth + kMargin));
  int buttonY = contentBottom + kButtonGap;
  int clientH = buttonY + kButtonH + kMargin;

  g.layout.w = clientW + 2 * kFrame;
  g.layout.h = clientH + kCaptionY + kFrame;
  g.layout.ok = {kFrame + (clientW - kButtonW) / 2, kCaptionY + buttonY, kButtonW, kButtonH};
  g.textX = kFrame + textX;
  g.textY = kCaptionY + textY;
  g.iconRect = g.icon != 0
                   ? device::Rect{kFrame + kMargin, kCaptionY + kMargin, kIconSize, kIconSize}
                   : device::Rect{0, 0, 0, 0};
  Chrome c;
  c.frame = kFrame;
  c.captionY = kCaptionY;
  c.closeBox = true;
  g.layout.close = closeBoxRect(g.layout.w, c);
  g.layout.titleBar = titleBarRect(g.layout.w, c);
  return g;
}

MessageBoxLayout layoutMessageBox(TextEngine& te, const std::string& text, std::int32_t flags,
                                  const std::string& title) {
  return messageBoxGeometry(te, text, flags, title).layout;
}

void drawMessageBox(TextEngine& te, const std::string& text, std::int32_t flags,
                    const std::string& title, const MessageBoxLayout& layout, bool okPressed,
                    Canvas& canvas, bool closePressed) {
  MessageBoxGeometry g = messageBoxGeometry(te, text, flags, title);
  canvas.resize(layout.w, layout.h, color::kFace);
  Painter p(canvas);
  Chrome c;
  c.frame = kFrame;
  c.captionY = kCaptionY;
  c.title = title;
  c.closeBox = true;
  c.closePressed = closePressed;
  drawChrome(p, te, layout.w, layout.h, c);

  if (g.icon != 0) drawMessageIcon(p, g.icon, g.iconRect.x, g.iconRect.y);
  Painter client(p, {kFrame, kCaptionY, layout.w - 2 * kFrame, layout.h - kCaptionY - kFrame});
  for (std::size_t i = 0; i < g.lines.size(); ++i)
    te.draw(client, kMessageFace, g.textX - kFrame,
            g.textY - kCaptionY + static_cast<int>(i) * g.lineHeight, g.lines[i],
            color::kWindowText);

  // OK holds the focus: dark frame and focus rectangle; pushed in while pressed.
  const device::Rect& b = layout.ok;
  p.fill(b, color::kFace);
  p.frame(b, color::kDarkShadow);
  int shift = 0;
  if (okPressed) {
    p.frame(inset(b, 1), color::kShadow);
    shift = 1;
  } else {
    raisedOuter(p, inset(b, 1));
  }
  int tw = te.width(kButtonFace, "OK");
  int th = te.lineHeight(kButtonFace);
  te.draw(p, kButtonFace, b.x + (b.w - tw) / 2 + shift, b.y + (b.h - th) / 2 + shift, "OK",
          color::kWindowText);
  p.focusRect(inset(b, 4));
}

}  // namespace rt::render
