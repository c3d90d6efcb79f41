// The copy of the back buffer to the screen, with what the scene changes in it and with all of it
// changed, against a plain memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "kit/ddraw/ddraw.h"

namespace {

using namespace kit::ddraw;

// A screen that takes each present as the device would: one row copy into its own buffer.
class MemoryScreen : public DisplayPort {
 public:
  MemoryScreen(int w, int h) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w) * h) {}
  device::Size screenSize() override { return {w_, h_}; }
  std::optional<device::Rect> clientRect(std::int32_t) override {
    return device::Rect{0, 0, w_, h_};
  }
  void present(const std::uint32_t* pixels, int w, int h, int pitch,
               const device::Rect& dst) override {
    if (pitch == w && w == w_ && dst.x == 0) {  // whole rows: one copy
      std::memcpy(&pixels_[static_cast<std::size_t>(dst.y) * w_], pixels,
                  static_cast<std::size_t>(w) * h * sizeof(std::uint32_t));
      benchmark::DoNotOptimize(pixels_.data());
      return;
    }
    for (int y = 0; y < h; ++y)
      std::memcpy(&pixels_[static_cast<std::size_t>(dst.y + y) * w_ + dst.x],
                  pixels + static_cast<std::size_t>(y) * pitch, w * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(pixels_.data());
  }

 private:
  int w_, h_;
  std::vector<std::uint32_t> pixels_;
};

struct Scene {
  Scene(int width, int height)
      : w(width), h(height), screen(width, height), global(&screen, nullptr) {
    dd = global.DirectDrawCreate();
    dd->SetCooperativeLevel(0, DDSCL_NORMAL);
    MhDDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    primary = dd->CreateSurface(desc);
    auto clipper = dd->CreateClipper(0);
    clipper->SetHWnd(0, 1);
    primary->SetClipper(clipper);
    primary->ClipWindow(1);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = w;
    desc.dwHeight = h;
    back = dd->CreateSurface(desc);
    rt::Picture sheet;
    sheet.name = "sheet.BMP";
    sheet.width = 520;
    sheet.height = 184;  // as tall as the lava cells
    sheet.pixels.assign(520 * 184, 0x336699);
    sprites = dd->CreateSurfaceFromPicture(sheet);
    MhDDCOLORKEY key;
    sprites->SetColorKey(DDCKEY_SRCBLT, key);
  }
  // From the 800 x 600 scene's units to this screen's pixels.
  int px(int n) const { return static_cast<int>(std::lround(n * (w / 800.0f))); }
  int py(int n) const { return static_cast<int>(std::lround(n * (h / 600.0f))); }

  int w, h;
  MemoryScreen screen;
  MhDirectDrawGlobal global;
  std::shared_ptr<MhDirectDraw> dd;
  std::shared_ptr<MhDirectDrawSurface> primary, back, sprites;
};

void BM_PlainMemcpy(benchmark::State& state) {
  const auto w = static_cast<std::size_t>(state.range(0)),
             h = static_cast<std::size_t>(state.range(1));
  std::vector<std::uint32_t> from(w * h, 1), to(w * h);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), w * h * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
}

// Passes of the frame loop: the sprites advance on their dividers (flames and torches every second
// pass, souls every third), then the whole back buffer goes to the screen. Time per pass; the third
// argument 1 has the runner running and the lava erupting in every pass, 0 neither.
struct Sprite {
  int x, y, w, h;  // destination in 800 x 600 scene units; the cell is w x h
  bool keyed;
  int divider;
  bool busy;  // only while the runner runs or the lava erupts
};
constexpr Sprite kSprites[] = {
    {100, 435, 45, 55, true, 1, true},     // runner
    {615, 367, 31, 47, false, 1, false},   // portal
    {748, 354, 52, 133, false, 2, false},  // right flame
    {7, 386, 23, 29, false, 2, false},     // left flame
    {441, 336, 5, 25, false, 2, false},    // right torch
    {273, 349, 7, 18, false, 2, false},    // left torch
    {497, 327, 41, 82, false, 3, false},   // left souls
    {702, 310, 54, 86, false, 3, false},   // right soul
    {566, 298, 64, 184, false, 1, true},   // lava
};

// The copy of the whole back buffer to the screen, timed alone, after the back buffer changed
// as the scene changes it: a pass draws the portal, every second pass the flames and torches,
// every third the souls; the lava erupts in one pass of five, the lightning lights or puts back
// the sky in one of 28 and the runner runs in one of 26. That is what a headless run of the
// saver at 1920 x 1080 draws over 4,000 passes: 3.7 % of the frame a pass on average (median
// 2 %, at most 48 % when the sky changes). The counter "changed" is the share of the frame that
// changed, on average over the passes.
constexpr int kSceneEvery[std::size(kSprites)] = {26, 1, 2, 2, 2, 2, 3, 3, 5};
void BM_UpdatePrimaryAsTheSceneChangesIt(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  auto px = [&](int n) { return scene.px(n); };
  auto py = [&](int n) { return scene.py(n); };
  const int skyW = px(703), skyH = py(278);
  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = skyW;
  desc.dwHeight = skyH;
  auto sky = scene.dd->CreateSurface(desc);
  scene.primary->Blt(0, 0, w, h, scene.back, 0, 0, w, h, DDBLT_WAIT);  // the screen shows it
  double changed = 0;
  std::int64_t pass = 0;
  for (auto _ : state) {
    ++pass;
    for (std::size_t i = 0; i < std::size(kSprites); ++i) {
      const Sprite& s = kSprites[i];
      if (pass % kSceneEvery[i] != 0) continue;
      // The runner puts the background back before it draws itself.
      for (int times = s.keyed ? 2 : 1; times > 0; --times) {
        scene.back->Blt(px(s.x), py(s.y), px(s.w), py(s.h), scene.sprites, 0, 0, s.w, s.h,
                        s.keyed ? DDBLT_WAIT | DDBLT_KEYSRC : DDBLT_WAIT);
        changed += static_cast<double>(px(s.w)) * py(s.h);
      }
    }
    if (pass % 28 == 0) {
      scene.back->Blt(0, 0, skyW, skyH, sky, 0, 0, skyW, skyH, DDBLT_WAIT);
      changed += static_cast<double>(skyW) * skyH;
    }
    const auto start = std::chrono::steady_clock::now();
    scene.primary->Blt(0, 0, w, h, scene.back, 0, 0, w, h, DDBLT_WAIT);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["changed"] = changed / (static_cast<double>(w) * h * static_cast<double>(pass));
}

// The same copy after every pixel of the back buffer changed.
void BM_UpdatePrimaryWholeBufferChanged(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.back->pixels());  // counts as changing all of it
    scene.primary->Blt(0, 0, w, h, scene.back, 0, 0, w, h, DDBLT_WAIT);
  }
  state.counters["changed"] = 1;
}

void BM_FramePass(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  auto px = [&](int n) { return scene.px(n); };
  auto py = [&](int n) { return scene.py(n); };
  MhDDSURFACEDESC desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  desc.dwWidth = px(45);
  desc.dwHeight = py(55);
  auto save = scene.dd->CreateSurface(desc);
  const bool busy = state.range(2) != 0;
  int pass = 0;
  for (auto _ : state) {
    ++pass;
    const Sprite& runner = kSprites[0];
    if (busy) {
      scene.back->Blt(px(runner.x), py(runner.y), px(45), py(55), save, 0, 0, px(45), py(55),
                      DDBLT_WAIT);
      save->Blt(0, 0, px(45), py(55), scene.back, px(runner.x), py(runner.y), px(45), py(55),
                DDBLT_WAIT);
    }
    for (const Sprite& s : kSprites) {
      if (pass % s.divider != 0 || (s.busy && !busy)) continue;
      scene.back->Blt(px(s.x), py(s.y), px(s.w), py(s.h), scene.sprites, 0, 0, s.w, s.h,
                      s.keyed ? DDBLT_WAIT | DDBLT_KEYSRC : DDBLT_WAIT);
    }
    scene.primary->Blt(0, 0, w, h, scene.back, 0, 0, w, h, DDBLT_WAIT);
  }
}

// The lightning: the light mask, keyed, stretched over the sky.
void BM_LightningFlash(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  rt::Picture mask;
  mask.name = "litemask.BMP";
  mask.width = 703;
  mask.height = 278;
  mask.pixels.assign(703 * 278, 0);
  for (std::size_t i = 0; i < mask.pixels.size(); i += 3) mask.pixels[i] = 0x8080ff;
  auto lite = scene.dd->CreateSurfaceFromPicture(mask);
  MhDDCOLORKEY key;
  lite->SetColorKey(DDCKEY_SRCBLT, key);
  const int dw = scene.px(703), dh = scene.py(278);
  for (auto _ : state)
    scene.back->Blt(0, 0, dw, dh, lite, 0, 0, 703, 278, DDBLT_WAIT | DDBLT_KEYSRC);
}

}  // namespace

BENCHMARK(BM_PlainMemcpy)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(BM_UpdatePrimaryAsTheSceneChangesIt)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->UseManualTime();
BENCHMARK(BM_UpdatePrimaryWholeBufferChanged)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(BM_FramePass)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1});
BENCHMARK(BM_LightningFlash)->Args({1920, 1080})->Args({3840, 2160});
