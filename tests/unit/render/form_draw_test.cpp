#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "dialogs/frm_order.h"
#include "program_fixture.h"
#include "runtime/render/form_layout.h"
#include "runtime/render/paint.h"
#include "runtime/render/render.h"
#include "tests/unit/render/words.h"

namespace rt::render {
namespace {

constexpr std::uint32_t kBlue = 0x000080, kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0;
constexpr std::uint32_t kFace = 0xC0C0C0;

struct Drawn {
  Canvas c;
  int fx = 0, cy = 0;  // client origin
  std::uint32_t at(int x, int y) const { return c.px[y * c.w + x]; }
  // Pixels of a control, in its own coordinates.
  device::Rect rectOf(const Control& k) const {
    device::Rect r = controlRect(k);
    return {fx + static_cast<int>(std::lround((k.absLeft() - k.left) / 15)) + r.x,
            cy + static_cast<int>(std::lround((k.absTop() - k.top) / 15)) + r.y, r.w, r.h};
  }
  int count(const device::Rect& r, std::uint32_t v) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += at(x, y) == v ? 1 : 0;
    return n;
  }
  int count(const Control& k, std::uint32_t v, int insetBy = 0) const {
    return count(inset(rectOf(k), insetBy), v);
  }
};

Drawn draw(const Form& f) {
  Drawn d;
  drawForm(f, d.c);
  d.fx = f.frameX();
  d.cy = f.captionY();
  return d;
}

using rendertest::words;

class FormDrawTest : public testing::Test {
 protected:
  rendertest::ProgramFixture fx;
};

TEST_F(FormDrawTest, OuterSizeFrameAndTitleBar) {
  auto& f = fx.setup();
  Drawn d = draw(f);
  ASSERT_EQ(d.c.w, 5085 / 15 + 2 * 3);
  ASSERT_EQ(d.c.h, 6390 / 15 + 3 + 18 + 3);
  // Raised frame: light top-left, black bottom-right.
  EXPECT_EQ(d.at(d.c.w / 2, 1), kWhite);
  EXPECT_EQ(d.at(d.c.w / 2, d.c.h - 1), kBlack);
  EXPECT_EQ(d.at(d.c.w - 1, d.c.h / 2), kBlack);
  // The title bar: blue, with white caption text; no close box without a control box.
  EXPECT_EQ(d.at(d.c.w / 2, 3 + 8), kBlue);
  EXPECT_EQ(d.at(d.c.w - 3 - 8, 3 + 8), kBlue);
  EXPECT_GT(d.count({3, 3, 120, 17}, kWhite), 60);
  EXPECT_EQ(closeBoxRect(f).w, 0);
  // The client area is the dialog grey.
  EXPECT_EQ(d.at(d.fx + 200, d.cy + 330), kFace);
}

TEST_F(FormDrawTest, CloseBoxOnlyWithAControlBoxAndNoTitleBarWithoutABorder) {
  auto& f = fx.enterPass();
  Drawn d = draw(f);
  device::Rect close = closeBoxRect(f);
  ASSERT_GT(close.w, 0);
  EXPECT_EQ(close.x + close.w, d.c.w - 3 - 2);
  EXPECT_EQ(d.at(close.x, close.y), kWhite);        // raised face
  EXPECT_GT(d.count(inset(close, 2), kBlack), 10);  // the cross
  // Empty caption: a blue bar without text.
  EXPECT_EQ(d.count({3, 3, close.x - 3, 17}, kWhite), 0);

  // The window icon shows small in the title bar of sizable and single-border windows only.
  f.icon = rendertest::samplePicture(32, 32);
  Drawn dialog = draw(f);
  EXPECT_EQ(dialog.count({3, 3, 18, 17}, kBlue), 18 * 17);
  f.borderStyle = 2;
  Drawn sizable = draw(f);
  EXPECT_LT(sizable.count({4, 4, 18, 17}, kBlue), 18 * 17 - 100);
  EXPECT_EQ(sizable.at(2, sizable.c.h / 2), kFace);  // the wider frame's inner face

  f.borderStyle = 0;
  Drawn bare = draw(f);
  EXPECT_EQ(bare.cy, 0);
  EXPECT_EQ(bare.count({0, 0, bare.c.w, bare.c.h}, kBlue), 0);
}

TEST_F(FormDrawTest, NoCaptionIsClippedOrBrokenInsideAWord) {
  TextEngine te;
  auto& setup = fx.setup();
  auto& pass = fx.password();
  auto& enter = fx.enterPass();
  int checked = 0;
  for (const Form* f : std::initializer_list<const Form*>{&setup, &pass, &enter}) {
    for (const Control* c : f->controls()) {
      CaptionLayout cl = captionLayout(te, *c);
      if (cl.lines.empty() || c->caption.empty()) continue;
      ++checked;
      EXPECT_EQ(words(cl.lines), words({c->caption})) << c->name();
      device::Rect r = controlRect(*c);
      // Draw each line unclipped and require all of its ink inside the control.
      for (std::size_t i = 0; i < cl.lines.size(); ++i) {
        Canvas scratch;
        scratch.resize(r.w + 200, r.h + 100, kFace);
        Painter p(scratch);
        te.draw(p, cl.style, 100 + cl.at[i].x, 50 + cl.at[i].y, cl.lines[i], kBlack);
        for (int y = 0; y < scratch.h; ++y)
          for (int x = 0; x < scratch.w; ++x)
            if (scratch.px[y * scratch.w + x] == kBlack) {
              ASSERT_TRUE(x >= 100 && x < 100 + r.w && y >= 50 && y < 50 + r.h)
                  << f->name() << "." << c->name() << " line \"" << cl.lines[i] << "\" ink at "
                  << x - 100 << "," << y - 50 << " outside " << r.w << "x" << r.h;
            }
      }
    }
  }
  EXPECT_GE(checked, 30);
  // The widest caption of the settings window stays on one line.
  EXPECT_EQ(captionLayout(te, setup.cmdOrder).lines.size(), 1u);
  EXPECT_EQ(captionLayout(te, setup.Label6).lines.size(), 1u);  // "min" in 300 twips
  EXPECT_EQ(captionLayout(te, setup.chkForce800x600).lines.size(), 1u);
}

TEST_F(FormDrawTest, DisabledTextIsEmbossedGrey) {
  auto& f = fx.setup();
  // Inside a button's edges only the caption draws: black when enabled, grey and white not.
  Drawn off = draw(f);
  EXPECT_EQ(off.count(f.cmdPassword, kBlack, 3), 0);
  EXPECT_GT(off.count(f.cmdPassword, kGrey, 3), 30);
  EXPECT_GT(off.count(f.cmdPassword, kWhite, 3), 30);
  f.cmdPassword.setEnabled(true);
  Drawn on = draw(f);
  EXPECT_GT(on.count(f.cmdPassword, kBlack, 3), 30);
  EXPECT_EQ(on.count(f.cmdPassword, kGrey, 3), 0);

  auto& p = fx.password();
  Drawn d = draw(p);
  EXPECT_GT(d.count(p.lblOld, kBlack), 30);
  EXPECT_EQ(d.count(p.lblNew, kBlack), 0);
  EXPECT_GT(d.count(p.lblNew, kGrey), 30);
  EXPECT_GT(d.count(p.lblNew, kWhite), 30);

  // A disabled check box greys its box and its mark.
  f.chkThunder.setEnabled(false);
  Drawn cb = draw(f);
  device::Rect r = cb.rectOf(f.chkThunder);
  device::Rect box{r.x + 2, r.y + (r.h - 13) / 2 + 2, 9, 9};
  EXPECT_EQ(cb.count(box, kWhite), 0);
  EXPECT_EQ(cb.count(box, kBlack), 0);
  EXPECT_GT(cb.count(box, kGrey), 10);
  device::Rect onBox = cb.rectOf(f.chkSoundEffects);
  EXPECT_GT(cb.count({onBox.x + 2, onBox.y + (onBox.h - 13) / 2 + 2, 9, 9}, kBlack), 10);
}

TEST_F(FormDrawTest, PasswordCharactersAndTheCaret) {
  auto& f = fx.password();
  f.txtOld.setText("secret");
  Drawn masked = draw(f);
  f.txtOld.passwordChar = 0;
  f.txtOld.setText("******");
  Drawn stars = draw(f);
  f.txtOld.setText("secret");
  Drawn plain = draw(f);
  EXPECT_EQ(masked.c.px, stars.c.px);
  EXPECT_NE(masked.c.px, plain.c.px);

  // Focused with the caret after the third character: a black column of a line's height.
  f.txtOld.passwordChar = '*';
  f.txtOld.SetFocus();
  f.txtOld.setSelStart(3);
  f.txtOld.setSelLength(0);
  Drawn focused = draw(f);
  TextEngine te;
  TextStyle s = styleOf(f.txtOld.font);
  device::Rect r = focused.rectOf(f.txtOld);
  int caretX = r.x + 2 + 1 + te.width(s, "***");
  int run = 0;
  for (int y = r.y + 2; y < r.y + r.h - 2; ++y) run += focused.at(caretX, y) == kBlack ? 1 : 0;
  EXPECT_EQ(run, te.lineHeight(s));
  run = 0;
  for (int y = r.y + 2; y < r.y + r.h - 2; ++y) run += masked.at(caretX, y) == kBlack ? 1 : 0;
  EXPECT_LT(run, te.lineHeight(s));

  // A selection shows highlighted.
  f.txtOld.setSelStart(0);
  f.txtOld.setSelLength(6);
  Drawn sel = draw(f);
  EXPECT_GT(sel.count(f.txtOld, kBlue, 2), 40);
  EXPECT_EQ(focused.count(f.txtOld, kBlue, 2), 0);
}

TEST_F(FormDrawTest, DefaultFrameFollowsTheFocusedButtonAndFocusIsDotted) {
  auto& f = fx.password();
  // The corner pixel of a button: black for the framed one, white (raised edge) otherwise.
  auto corner = [](const Drawn& d, const Control& c) {
    device::Rect r = d.rectOf(c);
    return d.at(r.x, r.y);
  };
  f.txtOld.SetFocus();
  Drawn a = draw(f);
  EXPECT_EQ(corner(a, f.cmdOK), kBlack);  // the default button
  EXPECT_EQ(corner(a, f.cmdCancel), kWhite);
  f.cmdCancel.SetFocus();
  Drawn b = draw(f);
  EXPECT_EQ(corner(b, f.cmdOK), kWhite);
  EXPECT_EQ(corner(b, f.cmdCancel), kBlack);
  // The focus rectangle four pixels in: alternate inverted face pixels.
  device::Rect fr = inset(b.rectOf(f.cmdCancel), 4);
  EXPECT_EQ(b.at(fr.x, fr.y), kFace ^ 0xFFFFFF);
  EXPECT_EQ(b.at(fr.x + 1, fr.y), kFace);
  EXPECT_EQ(a.at(fr.x, fr.y), kFace);
  // Pressed: pushed in, black then grey frame.
  f.cmdCancel.handleMouseDown(0, 0);
  Drawn c = draw(f);
  device::Rect pr = c.rectOf(f.cmdCancel);
  EXPECT_EQ(c.at(pr.x, pr.y), kBlack);
  EXPECT_EQ(c.at(pr.x + 1, pr.y + 1), kGrey);
  EXPECT_EQ(c.at(pr.x + pr.w - 2, pr.y + pr.h - 2), kGrey);
}

TEST_F(FormDrawTest, CheckMarkFollowsTheValue) {
  auto& f = fx.setup();
  Drawn d = draw(f);
  device::Rect on = d.rectOf(f.chkSoundEnabled), off = d.rectOf(f.chkForce800x600);
  auto inner = [](device::Rect r) { return device::Rect{r.x + 2, r.y + (r.h - 13) / 2 + 2, 9, 9}; };
  EXPECT_GT(d.count(inner(on), kBlack), 10);
  EXPECT_EQ(d.count(inner(off), kWhite), 81);
}

TEST_F(FormDrawTest, SliderThumbSitsAtTheValue) {
  auto& f = fx.setup();
  // The thumb's top row is white from centre-5 to centre+4.
  auto thumbCentre = [&](const Drawn& d) {
    device::Rect r = d.rectOf(f.sliVolume);
    int y = r.y + 4;
    for (int x = r.x; x + 9 < r.x + r.w; ++x) {
      bool run = true;
      for (int k = 0; k < 10; ++k) run = run && d.at(x + k, y) == kWhite;
      if (run) return x + 5 - r.x;
    }
    return -1;
  };
  f.sliVolume.setValue(0);
  EXPECT_EQ(thumbCentre(draw(f)), 12);
  f.sliVolume.setValue(4000);
  device::Rect r = controlRect(f.sliVolume);
  EXPECT_EQ(thumbCentre(draw(f)), r.w - 12);
  f.sliVolume.setValue(2000);
  EXPECT_NEAR(thumbCentre(draw(f)), 12 + (r.w - 24) / 2.0, 0.5);
  // Five ticks, one per 1000, below the thumb.
  Drawn d = draw(f);
  device::Rect a = d.rectOf(f.sliVolume);
  int ticks = 0;
  for (int x = a.x; x < a.x + a.w; ++x) ticks += d.at(x, a.y + 26) == kBlack ? 1 : 0;
  EXPECT_EQ(ticks, 5);
}

TEST_F(FormDrawTest, OrderWindowsJokeLineIsDrawnItalic) {
  auto& f = fx.open<dialogs::OrderForm>("frmOrder");
  ASSERT_TRUE(f.Label8.font.italic);
  Drawn italic = draw(f);
  f.Label8.font.italic = false;
  Drawn upright = draw(f);
  device::Rect r = italic.rectOf(f.Label8);
  int differ = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) differ += italic.at(x, y) != upright.at(x, y) ? 1 : 0;
  EXPECT_GT(differ, 200);
  // Only the label changed.
  EXPECT_EQ(italic.count(f.Label1, kBlack), upright.count(f.Label1, kBlack));
}

TEST_F(FormDrawTest, ImagesLinesAndInvisibleControls) {
  auto& f = fx.setup();
  Drawn d = draw(f);
  device::Rect img = d.rectOf(f.Image1);
  // The picture two pixels inside its sunken border.
  EXPECT_EQ(d.at(img.x + 2, img.y + 2), f.Image1.picture->at(0, 0));
  EXPECT_EQ(d.at(img.x + 2 + 78, img.y + 2 + 114), f.Image1.picture->at(78, 114));
  EXPECT_EQ(d.at(img.x, img.y), kGrey);
  EXPECT_EQ(d.at(img.x + img.w - 1, img.y + img.h - 1), kWhite);
  // The rule at 2820 twips: two grey rows across.
  int y = d.cy + 2820 / 15;
  for (int x = d.fx + 16; x <= d.fx + 320; x += 19) {
    EXPECT_EQ(d.at(x, y), kGrey);
    EXPECT_EQ(d.at(x, y + 1), kGrey);
  }
  EXPECT_EQ(d.at(d.fx + 100, y - 1), kFace);
  // Stretched, the picture fills the control.
  f.Image1.borderStyle = 0;
  f.Image1.stretch = true;
  Drawn s = draw(f);
  device::Rect si = s.rectOf(f.Image1);
  EXPECT_EQ(s.at(si.x, si.y), f.Image1.picture->at(0, 0));
  EXPECT_EQ(s.at(si.x + si.w - 1, si.y + si.h - 1), f.Image1.picture->at(78, 114));
  // A hidden control leaves its container's background.
  f.cmdOrder.setVisible(false);
  Drawn h = draw(f);
  EXPECT_EQ(h.count(f.cmdOrder, kFace), h.rectOf(f.cmdOrder).w * h.rectOf(f.cmdOrder).h);
}

}  // namespace
}  // namespace rt::render
