#include "runtime/render/text_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "runtime/render/render.h"
#include "tests/unit/render/words.h"

namespace rt::render {
namespace {

int inkCount(const Canvas& c, std::uint32_t ink) {
  int n = 0;
  for (auto p : c.px) n += p == ink ? 1 : 0;
  return n;
}

using rendertest::words;

TEST(TextStyleTest, PointSizesBecomePixelsAt96Dpi) {
  struct Case {
    float pt;
    bool bold;
    int px;
  } cases[] = {{8.25f, true, 11},
               {8.25f, false, 11},
               {9.75f, true, 13},
               {12.0f, true, 16},
               {13.5f, true, 18}};
  for (const auto& c : cases) {
    Font f;
    f.size = c.pt;
    f.bold = c.bold;
    TextStyle s = styleOf(f);
    EXPECT_EQ(s.px, c.px) << c.pt;
    EXPECT_EQ(s.bold, c.bold);
  }
}

TEST(TextEngineTest, MetricsAreCloseToTheOldDialogFace) {
  TextEngine te;
  ASSERT_FALSE(te.usingFallback()) << "Liberation Sans is not installed";
  TextStyle dialog{11, true, false};
  // The old 8 pt face had a 13-pixel line.
  EXPECT_GE(te.lineHeight(dialog), 12);
  EXPECT_LE(te.lineHeight(dialog), 14);
  EXPECT_GT(te.lineHeight({13, true, false}), te.lineHeight(dialog));
  EXPECT_GT(te.width({11, true, false}, "Background Noises"),
            te.width({11, false, false}, "Background Noises"));
  EXPECT_EQ(te.width(dialog, ""), 0);
}

TEST(TextEngineTest, DrawsWindows1252TextInTheGivenColour) {
  TextEngine te;
  TextStyle s{11, true, false};
  // "Caf" then e-acute, then the euro sign (0x80 in the code page).
  const std::string text = "Caf\xE9 \x80";
  EXPECT_GT(te.width(s, text), te.width(s, "Caf"));
  Canvas c;
  c.resize(80, 20, 0xC0C0C0);
  Painter p(c);
  te.draw(p, s, 2, 2, text, 0x123456);
  EXPECT_GT(inkCount(c, 0x123456), 20);
  // Ink lies right of "Caf ": the two converted characters were drawn.
  int right = te.width(s, "Caf ") + 2;
  int inkRight = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = right; x < c.w; ++x) inkRight += c.px[y * c.w + x] == 0x123456 ? 1 : 0;
  EXPECT_GT(inkRight, 5);
  // Only the two colours: no smoothing.
  for (auto px : c.px) EXPECT_TRUE(px == 0x123456 || px == 0xC0C0C0);
}

TEST(TextEngineTest, MissingFontFilesFallBackToTheBitmapFace) {
  testing::internal::CaptureStderr();
  TextEngine te("/nonexistent/fonts");
  TextStyle s{11, true, false};
  Canvas c;
  c.resize(100, 20, 0xC0C0C0);
  Painter p(c);
  te.draw(p, s, 0, 0, "Hello", 0);
  te.draw(p, {13, false, false}, 0, 0, "World", 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(te.usingFallback());
  EXPECT_GT(inkCount(c, 0), 20);
  EXPECT_GT(te.width(s, "Hello"), 0);
  EXPECT_GT(te.lineHeight(s), 7);
  // Said once, not once per font.
  std::size_t first = err.find("bitmap face");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("bitmap face", first + 1), std::string::npos);
}

// How far the ink of the upper half of a line lies right of that of the lower half.
double lean(TextEngine& te, const TextStyle& s) {
  Canvas c;
  c.resize(120, 24, 0xC0C0C0);
  Painter p(c);
  te.draw(p, s, 4, 2, "HIIIH", 0);
  int mid = 2 + te.lineHeight(s) / 2;
  double sum[2] = {}, n[2] = {};
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.px[y * c.w + x] == 0) {
        sum[y < mid] += x;
        ++n[y < mid];
      }
  return n[0] == 0 || n[1] == 0 ? 0 : sum[1] / n[1] - sum[0] / n[0];
}

TEST(TextEngineTest, ItalicLeansWhereUprightStandsStraight) {
  testing::internal::CaptureStderr();
  TextEngine liberation;
  TextEngine bitmapFace("/nonexistent/fonts");
  Font f;
  f.italic = true;
  EXPECT_TRUE(styleOf(f).italic);
  for (TextEngine* te : {&liberation, &bitmapFace}) {
    for (bool bold : {true, false}) {
      SCOPED_TRACE(std::string(te->usingFallback() ? "bitmap face" : "Liberation Sans") +
                   (bold ? " bold" : " regular"));
      double upright = lean(*te, {11, bold, false}), italic = lean(*te, {11, bold, true});
      EXPECT_LT(std::abs(upright), 0.1);
      EXPECT_GT(italic, 0.4);
    }
  }
  testing::internal::GetCapturedStderr();
}

TEST(FallbackGlyphTest, UnknownCharactersShowAsQuestionMarks) {
  EXPECT_EQ(fallbackGlyph(0xE9), fallbackGlyph('?'));
  EXPECT_EQ(fallbackGlyph(7), fallbackGlyph('?'));
  EXPECT_NE(fallbackGlyph('A'), fallbackGlyph('B'));
  const std::uint8_t* blank = fallbackGlyph(' ');
  for (int r = 0; r < 7; ++r) EXPECT_EQ(blank[r], 0);
}

TEST(LayoutLinesTest, HardBreaks) {
  TextEngine te;
  TextStyle s{11, false, false};
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},     {"", {""}},
      {"a\rb", {"a", "b"}}, {"a\r\nb", {"a", "b"}},      // CR LF counts once
      {"a\nb", {"a", "b"}}, {"a\r\rb", {"a", "", "b"}},  // an empty line between
      {"a\r", {"a", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(layoutLines(te, s, c.text, 0), c.lines) << c.text;
}

TEST(LayoutLinesTest, WrapsBetweenWordsWithinTheWidth) {
  TextEngine te;
  TextStyle s{11, true, false};
  const std::string text =
      "Please enter the correct password to leave the The  Unofficial Grimvault Screensaver "
      "(password is case sensitive).";
  // Every width holds the widest word, so no word is broken.
  for (int width : {90, 120, 181, 300}) {
    auto lines = layoutLines(te, s, text, width);
    for (const auto& l : lines) {
      EXPECT_LE(te.width(s, l), width) << l;
      EXPECT_FALSE(l.empty());
      EXPECT_NE(l.back(), ' ');
    }
    // Nothing lost, nothing broken inside a word.
    EXPECT_EQ(words(lines), words({text}));
  }
  EXPECT_EQ(layoutLines(te, s, text, 2000).size(), 1u);
}

TEST(LayoutLinesTest, AWordWiderThanTheLineBreaksBetweenCharacters) {
  TextEngine te;
  TextStyle s{11, true, false};
  auto lines = layoutLines(te, s, "Incomprehensibilities", 40);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(te.width(s, l), 40);
    joined += l;
  }
  EXPECT_EQ(joined, "Incomprehensibilities");
  // Even a single character wider than the line is placed (and the loop ends).
  EXPECT_EQ(layoutLines(te, s, "WW", 1), (std::vector<std::string>{"W", "W"}));
}

TEST(MeasureTextTest, WidestLineAndLineCount) {
  Font f;
  TextEngine te;
  auto one = measureText(te, f, "The Unofficial Grimvault Screensaver");
  auto two = measureText(te, f, "The Unofficial\rGrimvault Screensaver");
  EXPECT_GT(one.w, two.w);
  EXPECT_EQ(two.h, 2 * one.h);
  EXPECT_EQ(one.w, te.width(styleOf(f), "The Unofficial Grimvault Screensaver"));
}

}  // namespace
}  // namespace rt::render
