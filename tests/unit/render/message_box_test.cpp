#include "runtime/render/message_box.h"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime/render/render.h"

namespace rt::render {
namespace {

constexpr const char* kOldWrong =
    "The Old Password is not correct.\r\rCheck your screen saver password, and try again.";
constexpr const char* kNoMatch =
    "The Password for New Password and Retype New\rPassword do not match.\r\rTry again.";

std::string words(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + " ";
  std::istringstream in(all);
  std::string w, out;
  while (in >> w) out += w + "|";
  return out;
}

struct BoxCase {
  std::string text;
  std::int32_t flags;
  std::string title;
  std::size_t lines;  // 0: more than one, from wrapping
  int icon;
};

class MessageBoxLayoutTest : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxLayoutTest, EverythingFitsAndOkIsCentredBelowTheText) {
  const BoxCase& k = GetParam();
  TextEngine te;
  MessageBoxGeometry g = messageBoxGeometry(te, k.text, k.flags, k.title);
  const MessageBoxLayout& L = g.layout;
  EXPECT_EQ(g.icon, k.icon);
  if (k.lines != 0)
    EXPECT_EQ(g.lines.size(), k.lines);
  else
    EXPECT_GT(g.lines.size(), 1u);
  EXPECT_EQ(words(g.lines), words({k.text}));

  int clientRight = L.w - g.frame;
  int textBottom = g.textY + static_cast<int>(g.lines.size()) * g.lineHeight;
  for (const auto& line : g.lines) {
    EXPECT_GE(g.textX, g.frame + 8);
    EXPECT_LE(g.textX + te.width(g.face, line), clientRight - 8) << line;
    EXPECT_LE(te.width(g.face, line), 500);
  }
  EXPECT_GE(g.textY, g.captionY + 8);
  // The button: 75 x 23, centred, below the text and the icon, inside the box.
  EXPECT_EQ(L.ok.w, 75);
  EXPECT_EQ(L.ok.h, 23);
  EXPECT_LE(std::abs((L.ok.x + L.ok.w / 2) - L.w / 2), 1);
  EXPECT_GT(L.ok.y, textBottom);
  EXPECT_LE(L.ok.y + L.ok.h, L.h - g.frame - 8);
  if (g.icon != 0) {
    EXPECT_GT(L.ok.y, g.iconRect.y + g.iconRect.h);
    EXPECT_LT(g.iconRect.x + g.iconRect.w, g.textX);
  }
  // The title and the close box share the title bar without overlapping.
  EXPECT_GT(L.close.w, 0);
  EXPECT_LE(L.close.x + L.close.w, L.w - g.frame);
  EXPECT_GE(L.close.x, g.frame + 2 + te.width({11, true, false}, k.title));
  EXPECT_EQ(layoutMessageBox(te, k.text, k.flags, k.title).w, L.w);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageBoxLayoutTest,
    testing::Values(
        BoxCase{kOldWrong, 16, "Change Password", 3, 16},
        BoxCase{kNoMatch, 16, "Change Password", 4, 16},
        BoxCase{"Error 53 in InitSurfaces: File not found", 4112,
                "The Unofficial Grimvault Screensaver", 1, 16},
        BoxCase{"Short", 0, "", 1, 0}, BoxCase{"", 0, "", 1, 0},
        BoxCase{"line one\r\nline two", 48, "T", 2, 48},
        BoxCase{"i", 64, "A rather long title for so small a message box", 1, 64},
        BoxCase{std::string("This message is far too long to stay on one line of a message "
                            "box, so the box stops growing at five eighths of the screen and "
                            "the words go on below, each of them kept whole.")
                    .append(" Once more."),
                16, "Long", 0, 16}));

TEST(MessageBoxLayoutLimitTest, AVeryLongTitleDoesNotWidenTheBoxPastTheWidestText) {
  std::string title(300, 'W');
  TextEngine te;
  MessageBoxLayout L = layoutMessageBox(te, "Short", 16, title);
  EXPECT_LE(L.w, 3 + 12 + 32 + 14 + 500 + 12 + 3);
  Canvas c;
  drawMessageBox(te, "Short", 16, title, L, false, c);
  EXPECT_EQ(c.w, L.w);
}

TEST(MessageBoxDrawTest, DrawsTheBoxWithItsIconAndTextAndPressedOk) {
  TextEngine te;
  MessageBoxLayout L = layoutMessageBox(te, kOldWrong, 16, "Change Password");
  Canvas up, down, plain;
  drawMessageBox(te, kOldWrong, 16, "Change Password", L, false, up);
  drawMessageBox(te, kOldWrong, 16, "Change Password", L, true, down);
  ASSERT_EQ(up.w, L.w);
  ASSERT_EQ(up.h, L.h);
  MessageBoxGeometry g = messageBoxGeometry(te, kOldWrong, 16, "Change Password");
  auto count = [](const Canvas& c, device::Rect r, std::uint32_t v) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += c.px[y * c.w + x] == v ? 1 : 0;
    return n;
  };
  // The stop icon is red with a white cross; the title bar is blue.
  EXPECT_GT(count(up, g.iconRect, 0xFF0000), 200);
  EXPECT_GT(count(up, g.iconRect, 0xFFFFFF), 20);
  EXPECT_GT(count(up, {g.frame, g.frame, 20, 10}, 0x000080), 150);
  // The text is black on grey.
  EXPECT_GT(count(up, {g.textX, g.textY, 150, g.lineHeight}, 0x000000), 40);
  // Pressing changes only the button.
  bool onlyButton = true, changed = false;
  for (int y = 0; y < L.h; ++y)
    for (int x = 0; x < L.w; ++x) {
      if (up.px[y * L.w + x] == down.px[y * L.w + x]) continue;
      changed = true;
      if (!L.ok.contains(x, y)) onlyButton = false;
    }
  EXPECT_TRUE(changed);
  EXPECT_TRUE(onlyButton);
  // Without an icon flag there is no red at all.
  MessageBoxLayout P = layoutMessageBox(te, "Plain", 0, "T");
  drawMessageBox(te, "Plain", 0, "T", P, false, plain);
  EXPECT_EQ(count(plain, {0, 0, plain.w, plain.h}, 0xFF0000), 0);
}

}  // namespace
}  // namespace rt::render
