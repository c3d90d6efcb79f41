// The scene as the trace of its copies shows it: the runner's path, the dividers, the drawing
// area, the work surfaces, a missing sheet, and lost and busy surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/scenario/scenario.h"

using scenario::Result;
using scenario::Session;
using scenario::TraceLine;

namespace {

// The copies of each pass of the frame loop: the copy to the screen closes a pass.
std::vector<std::vector<TraceLine>> passes(const Result& r) {
  std::vector<std::vector<TraceLine>> out(1);
  for (const auto& t : r.trace) {
    if (t.event == "blt") out.back().push_back(t);
    if (t.event == "present") out.emplace_back();
  }
  out.erase(out.begin());  // the set-up up to the background shown alone
  return out;
}

bool copies(const std::vector<TraceLine>& pass, const std::string& src) {
  for (const auto& t : pass)
    if (t["src"] == src) return true;
  return false;
}

Result saver(Session& s, const std::string& screen, const std::string& limit = "20000") {
  s.env("GRIMSAVER_SCREEN", screen);
  s.env("GRIMSAVER_TRACE_BLT", "1");
  s.env("GRIMSAVER_TIME_LIMIT", limit);
  return s.run({"/s"});
}

// A scene value scaled as the drawing does it: single precision, nearest, halves to even.
int scaled(int n, float scale) {
  return static_cast<int>(std::nearbyint(static_cast<float>(n) * scale));
}

TEST(Scene, RunnerFollowsItsPathAt800x600AndScalesAt1024x768) {
  struct Step {
    int index, x, y;
    float shrink;
    int clip;
  } steps[] = {{0, -22, 434, 1, 22},     {7, 127, 427, 1, 0},  {8, 156, 451, 1, 0},
               {12, 238, 472, 1, 0},     {14, 271, 470, 1, 0}, {15, 287, 463, 1.085f, 0},
               {25, 417, 393, 1.935f, 0}};
  for (auto [screen, scale] : {std::pair{"800x600", 1.0f}, std::pair{"1024x768", 1.28f}}) {
    Session s;
    Result r = saver(s, screen, "60000");
    std::vector<TraceLine> runner;
    for (const auto& t : r.events("blt"))
      if (t["src"] == "runner.BMP") runner.push_back(t);
    ASSERT_GE(runner.size(), 26u) << screen;
    for (const auto& st : steps) {
      const TraceLine& t = runner[st.index];
      int width = st.index == 25 ? 21 : 45 - st.clip;
      EXPECT_EQ(std::stoi(t["dx"]), scaled(st.x + st.clip, scale)) << screen << " " << st.index;
      EXPECT_EQ(std::stoi(t["dy"]), scaled(st.y, scale)) << screen << " " << st.index;
      EXPECT_EQ(t["sw"], std::to_string(width));
      EXPECT_NEAR(std::stoi(t["dw"]), width * scale / st.shrink, 0.6) << screen << st.index;
      EXPECT_NEAR(std::stoi(t["dh"]), 55 * scale / st.shrink, 0.6) << screen << st.index;
      EXPECT_EQ(t["flags"], "16809984");  // wait and source colour key
    }
    // The picture of step 0 shows the right 23 columns, from x 0.
    EXPECT_EQ(runner[0]["dx"], "0");
  }
}

TEST(Scene, DividersOfPortalFlamesAndSouls) {
  Session s;
  Result r = saver(s, "800x600", "3000");
  auto p = passes(r);
  ASSERT_GE(p.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    int pass = static_cast<int>(i) + 1;
    EXPECT_TRUE(copies(p[i], "portal.BMP")) << pass;
    bool flames = pass >= 3 && pass % 2 == 1;
    EXPECT_EQ(copies(p[i], "RFlame.BMP"), flames) << pass;
    EXPECT_EQ(copies(p[i], "LFlame.BMP"), flames) << pass;
    EXPECT_EQ(copies(p[i], "RTorch.BMP"), flames) << pass;
    EXPECT_EQ(copies(p[i], "LTorch.BMP"), flames) << pass;
    bool souls = pass >= 4 && (pass - 4) % 3 == 0;
    EXPECT_EQ(copies(p[i], "lftsouls.BMP"), souls) << pass;
    EXPECT_EQ(copies(p[i], "righsoul.BMP"), souls) << pass;
  }
  // The first portal frame shown is frame 1.
  for (const auto& t : p[0])
    if (t["src"] == "portal.BMP") {
      EXPECT_EQ(t["sx"], "31");
    }
}

// A copy of the installed files without some of them.
std::string filesWithout(Session& s, std::initializer_list<const char*> names) {
  std::string dir = s.dir() + "/files/";
  std::filesystem::copy(GRIM_SHARE_DIR, dir, std::filesystem::copy_options::recursive);
  for (const char* n : names) std::filesystem::remove(dir + n);
  return dir;
}

TEST(Scene, NoLavaOrLightningAt640AndTheirFilesNeverOpened) {
  Session s;
  s.setting("Path", filesWithout(s, {"lava.BMP", "litemask.BMP"}));
  s.env("GRIMSAVER_SCREEN", "640x480");
  s.env("GRIMSAVER_TRACE_BLT", "1");
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.has("msgbox"));
  for (const auto& t : r.events("blt")) {
    EXPECT_NE(t["src"], "lava.BMP");
    EXPECT_NE(t["src"], "litemask.BMP");
    // Back buffer, then the runner's save: no sky copy between them.
    EXPECT_NE(t["dst"], "offscreen#3");
  }
  EXPECT_GT(r.events("present").size(), 100u);

  // One pixel wider needs both files.
  Session wider;
  wider.setting("Path", filesWithout(wider, {"lava.BMP"}));
  wider.env("GRIMSAVER_SCREEN", "641x480");
  Result w = wider.run({"/s"});
  ASSERT_EQ(w.events("msgbox").size(), 1u);
}

TEST(Scene, ForcedPictureIsCentredUnscaled) {
  struct Case {
    const char* screen;
    const char* dx;
    const char* dy;
  } cases[] = {{"1024x768", "112", "84"}, {"720x480", "-40", "-60"}};
  for (const auto& c : cases) {
    Session s;
    s.setting("Force800x600", "1");
    Result r = saver(s, c.screen, "2000");
    std::vector<std::string> primary;
    for (const auto& t : r.events("blt")) {
      if (t["dst"] != "primary") continue;
      EXPECT_EQ(t["dx"], c.dx) << c.screen;
      EXPECT_EQ(t["dy"], c.dy) << c.screen;
      EXPECT_EQ(t["dw"], "800");
      EXPECT_EQ(t["dh"], "600");
      EXPECT_EQ(t["sw"], "800");
    }
    EXPECT_FALSE(r.has("msgbox"));
    // With lava and lightning at 800 wide: the sky copy is taken unscaled.
    EXPECT_EQ(r.events("blt")[1]["dst"], "offscreen#2");
    EXPECT_EQ(r.events("blt")[1]["dw"], "703");
  }
}

TEST(Scene, WorkSurfacesScaleWithTheDrawingArea) {
  Session s;
  Result r = saver(s, "1024x768", "60000");
  auto blts = r.events("blt");
  ASSERT_GE(blts.size(), 2u);
  // The background alone goes to the screen, then the sky copy is taken from it.
  EXPECT_EQ(blts.front()["dst"], "primary");
  blts.erase(blts.begin());
  EXPECT_EQ(blts.front()["dst"], "offscreen#2");
  EXPECT_EQ(blts.front()["src"], "offscreen#1");
  EXPECT_EQ(blts.front()["dw"], "900");
  EXPECT_EQ(blts.front()["dh"], "356");
  bool saved = false;
  for (const auto& t : blts) {
    if (t["dst"] == "offscreen#3" && t["dw"] == "58") {
      EXPECT_EQ(t["dh"], "70");
      saved = true;
    }
    if (t["dst"] == "primary") {
      EXPECT_EQ(t["dw"], "1024");
    }
  }
  EXPECT_TRUE(saved);
}

TEST(Scene, MissingSheetGivesTheBitmapReport) {
  Session s;
  s.setting("Path", filesWithout(s, {"portal.BMP"}));
  s.setting("PWProtected", "1");
  s.setting("Password", "4225");
  s.env("GRIMSAVER_TRACE_BLT", "1");
  Result r = s.run({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"],
            "Could not find a bitmap file. It's possible the files in the screen saver's "
            "directory have been deleted or corrupted. Please re-install this product.");
  EXPECT_EQ(boxes[0]["flags"], "4112");
  EXPECT_EQ(boxes[0]["title"], "The Unofficial Grimvault Screensaver");
  // The background was already on the screen; the running state is cleared; the pointer shows.
  EXPECT_EQ(r.events("present").size(), 1u);
  EXPECT_EQ(r.sequence({"spi"}, {"param"}),
            (std::vector<std::string>{"spi param=1", "spi param=0"}));
  EXPECT_EQ(r.events("cursor").back()["count"], "0");
}

TEST(Scene, LostAndBusySurfacesCostOneCopyWithoutAReport) {
  Session plain;
  Result a = saver(plain, "800x600", "3000");
  auto ta = a.times("present");

  Session lost;
  lost.env("GRIMSAVER_FAULT", "lost@5");
  Result l = saver(lost, "800x600", "3000");
  auto tl = l.times("present");
  EXPECT_FALSE(l.has("msgbox"));
  ASSERT_GT(tl.size(), 10u);
  // Copy 5 never reached the screen; the next pass copies again at its usual time.
  for (std::size_t k = 4; k < 8; ++k) EXPECT_EQ(tl[k], ta[k + 1]) << k;
  // The sheets are whole again: the scene keeps copying from them.
  EXPECT_TRUE(copies(passes(l)[10], "portal.BMP"));

  Session busy;
  busy.env("GRIMSAVER_FAULT", "busy@5");
  Result b = saver(busy, "800x600", "3000");
  auto tb = b.times("present");
  EXPECT_FALSE(b.has("msgbox"));
  ASSERT_GT(tb.size(), 10u);
  // The pause of 50 ms, then the saver goes on.
  for (std::size_t k = 4; k < 8; ++k) EXPECT_EQ(tb[k], ta[k + 1] + 50) << k;
}

}  // namespace
