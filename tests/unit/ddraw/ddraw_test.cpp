/*
 * Drives the DirectDraw layer against a screen held in memory and checks pixels, error numbers and
 * trace lines. Pictures whose pixels encode their own position show which source pixel a copy
 * took. Copies between offscreen surfaces are read back from the surface; copies to the primary go
 * through the fake display, which records the rectangles it is sent. The fixture sets the
 * cooperative level before a test makes surfaces, and windowedPrimary() must set a client area
 * before copies to the primary can show. Faults and the screen's answers are set by the test just
 * before the copy they are meant for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "device/trace.h"
#include "kit/ddraw/ddraw.h"
#include "runtime/error.h"

namespace {

using namespace kit::ddraw;
using Surface = std::shared_ptr<MhDirectDrawSurface>;

// A screen in memory with windows and scripted faults.
class FakeDisplay : public DisplayPort {
 public:
  // The screen starts filled with kUnset, a colour no test draws, so a pixel that was never
  // written can be told from one drawn black.
  FakeDisplay(int w, int h) : w_(w), h_(h), screen(static_cast<std::size_t>(w) * h, kUnset) {}

  static constexpr std::uint32_t kUnset = 0xdeadbe;

  device::Size screenSize() override { return {w_, h_}; }
  std::optional<device::Rect> clientRect(std::int32_t hWnd) override {
    // A handle that is not in the map has no client area; clearing the map is how a test makes a
    // window vanish.
    auto it = windows.find(hWnd);
    if (it == windows.end()) return std::nullopt;
    return it->second;
  }
  device::FaultPlan* faults() override { return &plan; }
  void present(const std::uint32_t* pixels, int w, int h, int pitch,
               const device::Rect& dst) override {
    // Rectangles must arrive already cut to the screen and at the size of the pixels, since
    // nothing is stretched or clipped here. The pitch counts pixels, not bytes.
    EXPECT_EQ(dst.w, w);
    EXPECT_EQ(dst.h, h);
    EXPECT_TRUE(dst.x >= 0 && dst.y >= 0 && dst.x + w <= w_ && dst.y + h <= h_);
    presented.push_back(dst);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(dst.x + x, dst.y + y) = pixels[y * pitch + x];
  }
  // What the screen says of each copy, in turn; Shown when none is left. A copy that does not
  // reach the screen leaves it as it was.
  device::Presented presentParts(const std::uint32_t* pixels, int pitch, const device::Rect& area,
                                 std::span<const device::Rect> parts) override {
    // Each call uses up one answer, and a single Blt can make two calls: after Forgot the surface
    // sends again, and that call takes the next answer.
    const device::Presented said = answers.empty() ? device::Presented::Shown : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    if (said == device::Presented::Not) return said;
    // The base class passes the parts on to present(), which records and draws them.
    DisplayPort::presentParts(pixels, pitch, area, parts);
    return said;
  }
  std::uint32_t& at(int x, int y) { return screen[static_cast<std::size_t>(y) * w_ + x]; }

  std::vector<device::Presented> answers;
  std::map<std::int32_t, device::Rect> windows;
  device::FaultPlan plan;
  std::vector<device::Rect> presented;

 private:
  int w_, h_;

 public:
  std::vector<std::uint32_t> screen;
};

// A picture whose every pixel tells where it came from: 0x00XXYY.
rt::Picture coordinates(std::string name, int w, int h) {
  rt::Picture pic;
  pic.name = std::move(name);
  pic.width = w;
  pic.height = h;
  // Rows go in from the top. Adding 1 to both coordinates keeps every pixel from being 0, the
  // black that keys and blank surfaces use: pixel (2, 1) becomes 0x030002.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic.pixels.push_back(0x010000u * (x + 1) | (y + 1));
  return pic;
}
// Must stay the same formula as in coordinates(), as the tests compare the two.
std::uint32_t from(int x, int y) {
  return 0x010000u * (x + 1) | (y + 1);
}

class DirectDrawTest : public testing::Test {
 protected:
  static constexpr std::int32_t kWindow = 0x1234;

  void SetUp() override {
    tracePath_ = std::filesystem::temp_directory_path() /
                 ("grim_ddraw_trace_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left, so traceLines() sees only this test's lines.
    std::filesystem::remove(tracePath_);
    tracer_.open(tracePath_.string());
    dd_ = global_.DirectDrawCreate();
    // Surfaces cannot be made before this call: they fail with DDERR_NOCOOPERATIVELEVELSET.
    dd_->SetCooperativeLevel(0, DDSCL_ALLOWREBOOT | DDSCL_NORMAL);
  }
  void TearDown() override { std::filesystem::remove(tracePath_); }

  Surface offscreen(int w, int h) {
    MhDDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = w;
    desc.dwHeight = h;
    return dd_->CreateSurface(desc);
  }
  // No size is given, as the primary takes the screen's. It can be made only once per DirectDraw
  // object, so a test calls either this or windowedPrimary(), once.
  Surface primary() {
    MhDDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return dd_->CreateSurface(desc);
  }
  // The primary clipped to a window at (10, 5) of 20 x 15 pixels, as the saver sets it up.
  Surface windowedPrimary() {
    display_.windows[kWindow] = {10, 5, 20, 15};
    Surface p = primary();
    auto clipper = dd_->CreateClipper(0);
    clipper->SetHWnd(0, kWindow);
    p->SetClipper(clipper);
    p->ClipWindow(kWindow);
    return p;
  }
  // Writes the memory directly instead of through Blt, so it leaves no trace line. Returning the
  // surface lets a test create and fill it in one expression.
  Surface fill(Surface s, std::uint32_t colour) {
    std::fill(s->pixels(), s->pixels() + s->width() * s->height(), colour);
    return s;
  }
  std::vector<std::string> traceLines() {
    std::ifstream in(tracePath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Gives the error's number, or 0 when nothing was raised, and checks on the way that the
  // description is the name belonging to that number. Exceptions of other types pass through.
  static std::int32_t errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.description(), errorName(e.number()));
      return e.number();
    }
    return 0;
  }

  // The order matters: global_ is given the addresses of the display and the tracer, so both are
  // declared before it and destroyed after it.
  FakeDisplay display_{64, 48};
  device::Tracer tracer_;
  MhDirectDrawGlobal global_{&display_, &tracer_};
  std::shared_ptr<MhDirectDraw> dd_;
  std::filesystem::path tracePath_;
};

TEST_F(DirectDrawTest, EmptyRectanglesMeanTheWholeSurface) {
  Surface src = dd_->CreateSurfaceFromPicture(coordinates("a.BMP", 4, 3));
  Surface same = offscreen(4, 3);
  same->Blt(0, 0, 0, 0, src, 0, 0, 0, 0, DDBLT_WAIT);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(same->pixel(x, y), from(x, y));

  // At twice the size each source pixel covers a 2 x 2 block, hence the halved coordinates.
  Surface twice = offscreen(8, 6);
  twice->Blt(0, 0, 0, 0, src, 0, 0, 0, 0, DDBLT_WAIT);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(twice->pixel(x, y), from(x / 2, y / 2));
}

// Nearest-pixel stretching samples the source under each destination pixel's centre.
struct StretchCase {
  const char* name;
  int srcLen;
  int destLen;
  std::vector<int> expected;  // source index per destination pixel
};

// Uses WithParamInterface because DirectDrawTest already derives from testing::Test, which
// TestWithParam would bring in a second time.
class Stretch : public DirectDrawTest, public testing::WithParamInterface<StretchCase> {};

TEST_P(Stretch, SamplesExactPixels) {
  const StretchCase& c = GetParam();
  // Source and destination are square, so one list of expected indices serves both axes.
  Surface src = dd_->CreateSurfaceFromPicture(coordinates("s.BMP", c.srcLen, c.srcLen));
  Surface dst = fill(offscreen(c.destLen, c.destLen), 0);
  dst->Blt(0, 0, c.destLen, c.destLen, src, 0, 0, c.srcLen, c.srcLen, DDBLT_WAIT);
  for (int y = 0; y < c.destLen; ++y)
    for (int x = 0; x < c.destLen; ++x)
      ASSERT_EQ(dst->pixel(x, y), from(c.expected[x], c.expected[y])) << x << "," << y;
  // The same call always gives the same pixels.
  std::vector<std::uint32_t> first(dst->pixels(), dst->pixels() + c.destLen * c.destLen);
  dst->Blt(0, 0, c.destLen, c.destLen, src, 0, 0, c.srcLen, c.srcLen, DDBLT_WAIT);
  EXPECT_EQ(first,
            std::vector<std::uint32_t>(dst->pixels(), dst->pixels() + c.destLen * c.destLen));
}

// The expected index is (2 * d + 1) * srcLen / (2 * destLen), rounded down. From 3 to 5 pixels, d
// = 1 gives 9 / 10 = 0, d = 2 gives 15 / 10 = 1 and d = 3 gives 21 / 10 = 2.
INSTANTIATE_TEST_SUITE_P(Sizes, Stretch,
                         testing::Values(StretchCase{"double", 3, 6, {0, 0, 1, 1, 2, 2}},
                                         StretchCase{"half", 8, 4, {1, 3, 5, 7}},
                                         StretchCase{"three_to_five", 3, 5, {0, 0, 1, 2, 2}},
                                         StretchCase{"five_to_three", 5, 3, {0, 2, 4}},
                                         StretchCase{"same", 4, 4, {0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectDrawTest, SourceColourKeyLeavesKeyPixelsOut) {
  rt::Picture pic = coordinates("runner.BMP", 3, 2);
  pic.pixels[1] = 0;           // black
  pic.pixels[3] = 0xff000000;  // black too: only the 24-bit colour counts
  pic.pixels[5] = 0x000001;    // nearly black is drawn
  Surface runner = dd_->CreateSurfaceFromPicture(pic);
  // A key left at its defaults stands for black.
  MhDDCOLORKEY key;
  runner->SetColorKey(DDCKEY_SRCBLT, key);

  Surface back = fill(offscreen(6, 4), 0x777777);
  back->Blt(1, 1, 3, 2, runner, 0, 0, 3, 2, DDBLT_WAIT | DDBLT_KEYSRC);
  // The copy starts at (1, 1), so runner pixel (x, y) lands on (x + 1, y + 1); the two black ones
  // leave the 0x777777 beneath them.
  EXPECT_EQ(back->pixel(1, 1), from(0, 0));
  EXPECT_EQ(back->pixel(2, 1), 0x777777u);
  EXPECT_EQ(back->pixel(3, 1), from(2, 0));
  EXPECT_EQ(back->pixel(1, 2), 0x777777u);
  EXPECT_EQ(back->pixel(3, 2), 0x000001u);

  // Stretched and keyed; without the flag the key is not used.
  Surface big = fill(offscreen(6, 4), 0x777777);
  big->Blt(0, 0, 6, 4, runner, 0, 0, 3, 2, DDBLT_WAIT | DDBLT_KEYSRC);
  // Doubled, the black source pixel (1, 0) covers columns 2 and 3 of rows 0 and 1. The key is
  // tested on the sampled pixel, so the whole block stays out.
  EXPECT_EQ(big->pixel(2, 0), 0x777777u);
  EXPECT_EQ(big->pixel(3, 1), 0x777777u);
  EXPECT_EQ(big->pixel(4, 3), 0x000001u);
  big->Blt(0, 0, 6, 4, runner, 0, 0, 3, 2, DDBLT_WAIT);
  EXPECT_EQ(big->pixel(2, 0), 0u);
}

TEST_F(DirectDrawTest, ColourKeyComparesTheLowValue) {
  rt::Picture pic = coordinates("m.BMP", 2, 1);
  pic.pixels[0] = 0xff00ff;
  Surface src = dd_->CreateSurfaceFromPicture(pic);
  MhDDCOLORKEY key;
  key.dwColorSpaceLowValue = 0xff00ff;
  // The high value is a different colour, yet the pixel equal to the low value is still left out.
  key.dwColorSpaceHighValue = 0xffffff;
  src->SetColorKey(DDCKEY_SRCBLT, key);
  Surface dst = fill(offscreen(2, 1), 0x111111);
  dst->Blt(0, 0, 2, 1, src, 0, 0, 2, 1, DDBLT_WAIT | DDBLT_KEYSRC);
  EXPECT_EQ(dst->pixel(0, 0), 0x111111u);
  EXPECT_EQ(dst->pixel(1, 0), from(1, 0));
}

TEST_F(DirectDrawTest, OffscreenCopiesAreCutToBothSurfaces) {
  Surface src = dd_->CreateSurfaceFromPicture(coordinates("c.BMP", 4, 4));
  Surface dst = fill(offscreen(5, 5), 0);
  // Half off the top-left of the destination and past the source's right edge.
  dst->Blt(-1, -2, 4, 4, src, 1, 0, 4, 4, DDBLT_WAIT);
  // Destination (0, 0) is 1 right and 2 down from the copy's corner, and the source starts at
  // column 1, which gives source pixel (2, 2).
  EXPECT_EQ(dst->pixel(0, 0), from(2, 2));
  EXPECT_EQ(dst->pixel(1, 1), from(3, 3));
  EXPECT_EQ(dst->pixel(2, 0), 0u);  // would be source column 4, outside the source
  // The copy covers rows -2 to 1, so row 2 keeps its fill.
  EXPECT_EQ(dst->pixel(0, 2), 0u);
}

TEST_F(DirectDrawTest, StretchedAndClippedSamplesAsIfUnclipped) {
  Surface src = dd_->CreateSurfaceFromPicture(coordinates("w.BMP", 4, 2));
  Surface dst = fill(offscreen(6, 4), 0);
  dst->Blt(-4, -2, 8, 4, src, 0, 0, 4, 2, DDBLT_WAIT);
  // The scale comes from the full 8 x 4 rectangle, not from the part that is left: (0, 0) lies 4
  // right and 2 down in it, which halves to source (2, 1).
  EXPECT_EQ(dst->pixel(0, 0), from(2, 1));
  EXPECT_EQ(dst->pixel(1, 1), from(2, 1));
  EXPECT_EQ(dst->pixel(2, 0), from(3, 1));
  EXPECT_EQ(dst->pixel(4, 0), 0u);

  // The same on the screen, cut by the window's client area.
  Surface p = windowedPrimary();
  Surface wide = dd_->CreateSurfaceFromPicture(coordinates("v.BMP", 10, 10));
  p->Blt(-6, -4, 20, 20, wide, 0, 0, 10, 10, DDBLT_WAIT);
  ASSERT_EQ(display_.presented.size(), 1u);
  EXPECT_EQ(display_.presented[0].x, 10);
  EXPECT_EQ(display_.presented[0].y, 5);
  // The copy spans client columns -6 to 13, of which 14 are visible; its rows run to 15 and are
  // cut to the window's 15.
  EXPECT_EQ(display_.presented[0].w, 14);
  EXPECT_EQ(display_.presented[0].h, 15);
  // The window's corner lies 6 right and 4 down in the copy, so at half scale it shows source (3,
  // 2).
  EXPECT_EQ(display_.at(10, 5), from(3, 2));
  EXPECT_EQ(display_.at(11, 6), from(3, 2));
  EXPECT_EQ(display_.at(23, 19), from(9, 9));
}

TEST_F(DirectDrawTest, PrimaryCopyIsInClientCoordinatesCutToTheWindow) {
  Surface p = windowedPrimary();
  Surface back = dd_->CreateSurfaceFromPicture(coordinates("b.BMP", 30, 30));
  // Negative offsets, as a forced 800 x 600 picture on a smaller screen gives.
  p->Blt(-3, -2, 30, 30, back, 0, 0, 30, 30, DDBLT_WAIT);
  ASSERT_EQ(display_.presented.size(), 1u);
  const device::Rect r = display_.presented[0];
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 5);
  EXPECT_EQ(r.w, 20);
  EXPECT_EQ(r.h, 15);
  EXPECT_EQ(display_.at(10, 5), from(3, 2));
  // The last visible client pixel is (19, 14); the offsets of 3 and 2 make it source (22, 16).
  EXPECT_EQ(display_.at(29, 19), from(22, 16));
  // The pixels just left of, right of and below the client area must be untouched.
  EXPECT_EQ(display_.at(9, 5), FakeDisplay::kUnset);
  EXPECT_EQ(display_.at(30, 19), FakeDisplay::kUnset);
  EXPECT_EQ(display_.at(10, 20), FakeDisplay::kUnset);

  // A window reaching past the screen's edge is cut by the screen too.
  display_.windows[kWindow] = {50, 40, 30, 30};
  p->Blt(0, 0, 30, 30, back, 0, 0, 30, 30, DDBLT_WAIT);
  ASSERT_EQ(display_.presented.size(), 2u);
  // Of the 30 x 30 window, 64 - 50 = 14 columns and 48 - 40 = 8 rows lie on the screen. The
  // clipper was not set again, so the client area is looked up at the copy.
  EXPECT_EQ(display_.presented[1].w, 14);
  EXPECT_EQ(display_.presented[1].h, 8);
  EXPECT_EQ(display_.at(63, 47), from(13, 7));

  // A window that is gone shows nothing.
  display_.windows.clear();
  // The copy is dropped without an error, which would otherwise end the test here.
  p->Blt(0, 0, 30, 30, back, 0, 0, 30, 30, DDBLT_WAIT);
  EXPECT_EQ(display_.presented.size(), 2u);
}

TEST_F(DirectDrawTest, TraceNamesSurfacesAndCountsPresents) {
  // Without this the trace holds only the present lines, as the later tests rely on.
  tracer_.setBlt(true);
  Surface p = windowedPrimary();
  Surface back = offscreen(8, 6);
  Surface runner = dd_->CreateSurfaceFromPicture(coordinates("runner.BMP", 4, 3));
  Surface save = offscreen(2, 2);
  EXPECT_EQ(p->name(), "primary");
  EXPECT_EQ(back->name(), "offscreen#1");
  EXPECT_EQ(runner->name(), "runner.BMP");
  // Only offscreen surfaces are numbered: the primary and the picture made in between take no
  // number.
  EXPECT_EQ(save->name(), "offscreen#2");
  MhDDCOLORKEY key;
  runner->SetColorKey(DDCKEY_SRCBLT, key);

  back->Blt(2, 1, 4, 3, runner, 0, 0, 4, 3, DDBLT_WAIT | DDBLT_KEYSRC);
  save->Blt(0, 0, 2, 2, back, 2, 1, 2, 2, DDBLT_WAIT);
  p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
  p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
  // The blt lines give the rectangles as the caller passed them, in client coordinates. The flags
  // are decimal: DDBLT_WAIT is 16777216, and DDBLT_KEYSRC adds 32768. The second copy shows
  // nothing new but is still counted.
  EXPECT_EQ(traceLines(),
            (std::vector<std::string>{
                "0 blt dst=offscreen#1 dx=2 dy=1 dw=4 dh=3 src=runner.BMP sx=0 sy=0 sw=4 sh=3 "
                "flags=16809984",
                "0 blt dst=offscreen#2 dx=0 dy=0 dw=2 dh=2 src=offscreen#1 sx=2 sy=1 sw=2 sh=2 "
                "flags=16777216",
                "0 blt dst=primary dx=0 dy=0 dw=8 dh=6 src=offscreen#1 sx=0 sy=0 sw=8 sh=6 "
                "flags=16777216",
                "0 present n=1",
                "0 blt dst=primary dx=0 dy=0 dw=8 dh=6 src=offscreen#1 sx=0 sy=0 sw=8 sh=6 "
                "flags=16777216",
                "0 present n=2",
            }));
}

TEST_F(DirectDrawTest, BusyFaultFailsOnlyThatCopy) {
  Surface p = windowedPrimary();
  Surface back = offscreen(8, 6);
  display_.plan = device::FaultPlan::parse("busy@2");
  for (int i = 1; i <= 3; ++i) {
    fill(back, 0x010101u * static_cast<std::uint32_t>(i));  // something new to show each time
    const std::int32_t hr = errorOf([&] { p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT); });
    EXPECT_EQ(hr, i == 2 ? DDERR_SURFACEBUSY : 0) << "copy " << i;
  }
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_SURFACEBUSY), 0x887601AEu);
  // A busy surface keeps its memory, so the next copy works without a Restore.
  EXPECT_FALSE(back->isLost());
  EXPECT_EQ(display_.presented.size(), 2u);
  // Only the copies that reached the screen are counted as presents.
  EXPECT_EQ(traceLines(), (std::vector<std::string>{"0 present n=1", "0 present n=2"}));
}

TEST_F(DirectDrawTest, ScreenIsSentOnlyWhatChangedSinceItLastShowedTheSurface) {
  Surface p = windowedPrimary();
  Surface back = fill(offscreen(8, 6), 0x202020);
  Surface sprite = fill(offscreen(2, 2), 0xC0FFEE);
  p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
  back->Blt(3, 1, 2, 2, sprite, 0, 0, 2, 2, DDBLT_WAIT);
  p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
  p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);  // nothing changed: nothing to send
  ASSERT_EQ(display_.presented.size(), 2u);
  // The sprite went to (3, 1) in the back surface, which is (13, 6) on the screen with the window
  // at (10, 5).
  EXPECT_EQ(display_.presented[1].x, 13);
  EXPECT_EQ(display_.presented[1].y, 6);
  EXPECT_EQ(display_.presented[1].w, 2);
  EXPECT_EQ(display_.presented[1].h, 2);
  // The small update must leave the whole area equal to the surface, not just the part that was
  // sent.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(display_.at(10 + x, 5 + y), back->pixel(x, y)) << x << "," << y;
  EXPECT_EQ(traceLines().size(), 3u) << "every copy still counts as a present";

  // Shown elsewhere, the whole surface goes again.
  p->Blt(1, 0, 7, 6, back, 0, 0, 7, 6, DDBLT_WAIT);
  ASSERT_EQ(display_.presented.size(), 3u);
  EXPECT_EQ(display_.presented[2].w, 7);
}

// A copy that did not reach the screen is no present, and leaves the next copy to send the whole;
// a screen that lost the rest of the picture gets the whole again in the same copy.
TEST_F(DirectDrawTest, OnlyACopyTheScreenTookIsAPresent) {
  Surface p = windowedPrimary();
  Surface back = fill(offscreen(8, 6), 0x202020);
  Surface sprite = fill(offscreen(2, 2), 0xC0FFEE);
  const device::Rect whole{10, 5, 8, 6};
  const device::Rect moved{13, 6, 2, 2};
  auto same = [](const device::Rect& a, const device::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  struct Step {
    const char* what;
    device::Presented said;
    std::vector<device::Rect> sent;  // by this copy
    bool traced;
  };
  const Step steps[] = {
      {"the first copy", device::Presented::Shown, {whole}, true},
      {"the screen is not there", device::Presented::Not, {}, false},
      {"the next copy sends the whole", device::Presented::Shown, {whole}, true},
      {"a screen that forgot", device::Presented::Forgot, {moved, whole}, true},
  };
  int presents = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The first step shows the plain surface; the later ones draw the sprite first, so that a
    // partial update is possible.
    if (&step != &steps[0]) back->Blt(3, 1, 2, 2, sprite, 0, 0, 2, 2, DDBLT_WAIT);
    // Gives the next step a new sprite colour, so that its copy really changes pixels.
    fill(sprite, sprite->pixel(0, 0) + 1);
    // Only one answer is queued. After Forgot the second send finds the list empty and gets Shown,
    // which ends the copy.
    display_.answers = {step.said};
    const std::size_t before = display_.presented.size();
    p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
    ASSERT_EQ(display_.presented.size() - before, step.sent.size());
    for (std::size_t i = 0; i < step.sent.size(); ++i)
      EXPECT_TRUE(same(display_.presented[before + i], step.sent[i])) << i;
    // A copy that was sent twice after Forgot still counts as one present.
    if (step.traced) ++presents;
    EXPECT_EQ(traceLines().size(), static_cast<std::size_t>(presents));
  }
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(display_.at(10 + x, 5 + y), back->pixel(x, y));
}

TEST_F(DirectDrawTest, LostFaultLosesEverySurfaceUntilRestored) {
  Surface p = windowedPrimary();
  Surface back = fill(offscreen(8, 6), 0x555555);
  const rt::Picture sheet = coordinates("portal.BMP", 4, 3);
  Surface portal = dd_->CreateSurfaceFromPicture(sheet);
  Surface save = offscreen(4, 3);
  display_.plan = device::FaultPlan::parse("lost@1");

  try {
    p->Blt(0, 0, 8, 6, back, 0, 0, 8, 6, DDBLT_WAIT);
    FAIL() << "no fault";
  } catch (const rt::Error& e) {
    // The number is 0x887601C2 read as a signed 32-bit value, the way errors carry these codes.
    EXPECT_EQ(e.number(), -2005532222);
    EXPECT_EQ(e.description(), "DDERR_SURFACELOST");
  }
  EXPECT_TRUE(display_.presented.empty());
  // One failed copy loses all the surfaces, also those that took no part in it.
  for (const Surface& s : {p, back, portal, save}) EXPECT_TRUE(s->isLost()) << s->name();

  // Copies from and to lost surfaces fail; drawing a picture into one does nothing.
  EXPECT_EQ(errorOf([&] { save->Blt(0, 0, 4, 3, portal, 0, 0, 4, 3, DDBLT_WAIT); }),
            DDERR_SURFACELOST);
  back->BltFromPicture(coordinates("bg", 2, 2));
  EXPECT_EQ(back->pixel(0, 0), 0x555555u);
  // A surface made after the loss is not lost.
  Surface fresh = offscreen(2, 2);
  EXPECT_FALSE(fresh->isLost());
  // A sound source does not help: the destination is still lost.
  EXPECT_EQ(errorOf([&] { back->Blt(0, 0, 2, 2, fresh, 0, 0, 2, 2, DDBLT_WAIT); }),
            DDERR_SURFACELOST);

  // Restoring: a sheet draws its picture again, other surfaces get black memory back.
  portal->Restore();
  EXPECT_FALSE(portal->isLost());
  // Restoring the source alone is not enough while the primary is lost.
  EXPECT_EQ(errorOf([&] { p->Blt(0, 0, 4, 3, portal, 0, 0, 4, 3, DDBLT_WAIT); }),
            DDERR_SURFACELOST);
  for (const Surface& s : {p, back, save}) s->Restore();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(portal->pixel(x, y), sheet.at(x, y));
  EXPECT_EQ(back->pixel(0, 0), 0u);

  p->Blt(0, 0, 4, 3, portal, 0, 0, 4, 3, DDBLT_WAIT);
  EXPECT_EQ(display_.presented.size(), 1u);
  EXPECT_EQ(display_.at(10, 5), from(0, 0));
  // The copy that failed used up no number, so this is the first present.
  EXPECT_EQ(traceLines(), (std::vector<std::string>{"0 present n=1"}));
}

TEST_F(DirectDrawTest, RestoreRedrawsAPictureOverWhatWasDrawn) {
  const rt::Picture sheet = coordinates("lava.BMP", 3, 3);
  Surface lava = dd_->CreateSurfaceFromPicture(sheet);
  Surface blank = fill(offscreen(3, 3), 0x222222);
  lava->Blt(0, 0, 3, 3, blank, 0, 0, 3, 3, DDBLT_WAIT);
  ASSERT_EQ(lava->pixel(1, 1), 0x222222u);
  // The surface was never lost: Restore draws the picture again even then, over the copy made into
  // it.
  lava->Restore();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(lava->pixel(x, y), sheet.at(x, y));
}

TEST_F(DirectDrawTest, BltFromPictureStretchesOverTheSurface) {
  Surface back = offscreen(8, 6);
  back->BltFromPicture(coordinates("", 4, 3));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back->pixel(x, y), from(x / 2, y / 2));
  // Not kept: a restore leaves the pixels alone.
  back->Restore();
  // Unlike a surface made from a picture, this one has nothing to redraw, and as it was not lost
  // it keeps its pixels.
  EXPECT_EQ(back->pixel(7, 5), from(3, 2));
}

TEST_F(DirectDrawTest, SetUpCallsCheckTheirArguments) {
  EXPECT_EQ(dd_->GetDisplayMode().dwWidth, 64);
  EXPECT_EQ(dd_->GetDisplayMode().dwHeight, 48);
  Surface p = primary();
  EXPECT_EQ(p->width(), 64);
  EXPECT_EQ(errorOf([&] { primary(); }), DDERR_PRIMARYSURFACEALREADYEXISTS);
  EXPECT_EQ(dd_->CreateSurfaceFromPicture(coordinates("x.BMP", 7, 5))->width(), 7);

  MhDDSURFACEDESC noSize;
  // The size flags are missing, so the surface has no size to be made with.
  noSize.dwFlags = DDSD_CAPS;
  noSize.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  EXPECT_EQ(errorOf([&] { dd_->CreateSurface(noSize); }), DDERR_INVALIDPARAMS);
  EXPECT_EQ(errorOf([&] { offscreen(0, 5); }), DDERR_INVALIDPARAMS);
  // These 10,000,000,000 pixels do not even fit a 32-bit count, and must end in an error rather
  // than an allocation.
  EXPECT_EQ(errorOf([&] { offscreen(100000, 100000); }), DDERR_OUTOFMEMORY);
  EXPECT_EQ(offscreen(1, 1)->name(), "offscreen#1");  // refused ones take no number

  Surface back = offscreen(4, 4);
  // Zero sizes stand for the whole surface, but a negative one is an error.
  EXPECT_EQ(errorOf([&] { back->Blt(0, 0, -1, 4, back, 0, 0, 4, 4, DDBLT_WAIT); }),
            DDERR_INVALIDRECT);
  EXPECT_EQ(errorOf([&] { back->Blt(0, 0, 4, 4, nullptr, 0, 0, 4, 4, DDBLT_WAIT); }),
            DDERR_INVALIDPARAMS);

  MhDirectDrawGlobal noDirectDraw(nullptr, nullptr);
  EXPECT_EQ(errorOf([&] { noDirectDraw.DirectDrawCreate(); }), DDERR_NODIRECTDRAWHW);
  // A second DirectDraw object on which no cooperative level was set; the level set on dd_ does
  // not carry over.
  auto lazy = global_.DirectDrawCreate();
  EXPECT_EQ(errorOf([&] { lazy->CreateSurfaceFromPicture(coordinates("x", 1, 1)); }),
            DDERR_NOCOOPERATIVELEVELSET);
}

TEST_F(DirectDrawTest, CopyWithinOneSurfaceReadsTheOldPixels) {
  Surface s = dd_->CreateSurfaceFromPicture(coordinates("o.BMP", 6, 1));
  // Source columns 0 to 3 overlap destination columns 1 to 4. Copying in place from the left would
  // spread pixel 0 over all four, as each write would change the next read.
  s->Blt(1, 0, 4, 1, s, 0, 0, 4, 1, DDBLT_WAIT);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(s->pixel(x, 0), from(x - 1, 0));
}

}  // namespace
