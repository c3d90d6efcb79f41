// Text of the dialog look: Liberation Sans through SDL_ttf, sized like the old dialog face at
// 96 dpi, with a built-in bitmap face when the font files are missing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/forms.h"
#include "runtime/render/paint.h"

typedef struct _TTF_Font TTF_Font;

namespace rt::render {

struct TextStyle {
  int px = 11;  // em size in pixels
  bool bold = true;
  bool italic = false;
  auto operator<=>(const TextStyle&) const = default;
};

// A point size at 96 dpi: 8.25 pt is 11 px, 9.75 pt is 13 px, 12 pt is 16 px.
TextStyle styleOf(const Font& font);

class TextEngine {
 public:
  // Over the system's Liberation fonts.
  TextEngine();
  // fontFolder holds LiberationSans-Regular.ttf, -Bold.ttf, -Italic.ttf, -BoldItalic.ttf.
  explicit TextEngine(std::string fontFolder);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // True when the font files could not be opened and the bitmap face stands in.
  bool usingFallback() const { return fallback_; }

  int lineHeight(const TextStyle& s);
  int width(const TextStyle& s, std::string_view ansi);
  // Draws one line of Windows-1252 text with the top of its line box at (x, y).
  void draw(Painter& p, const TextStyle& s, int x, int y, std::string_view ansi,
            std::uint32_t color);

 private:
  TTF_Font* font(const TextStyle& s);
  void warnOnce(const std::string& what);

  std::string folder_;
  bool ttfReady_ = false;
  bool fallback_ = false;
  bool warned_ = false;
  std::map<TextStyle, TTF_Font*> fonts_;
};

// The lines of a text: hard breaks at CR, LF and CR LF; with maxWidth > 0 each line is also
// broken between words (a word wider than the line is broken between characters) and the
// blanks at a soft break are dropped.
std::vector<std::string> layoutLines(TextEngine& te, const TextStyle& s, std::string_view ansi,
                                     int maxWidth);

// Grey, disabled text: white one pixel down and right, then grey on top.
void drawEmbossed(TextEngine& te, Painter& p, const TextStyle& s, int x, int y,
                  std::string_view ansi);

// The built-in face (for tests and as the stand-in): glyph rows of a printable ASCII character,
// 5 bits each, bit 4 the leftmost column; other characters show as '?'.
const std::uint8_t* fallbackGlyph(unsigned char ch);

}  // namespace rt::render
