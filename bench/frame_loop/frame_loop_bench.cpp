// One pass of the saver's frame loop, without its sleep, beside a plain copy of a back buffer
// of the same size, at the screen sizes users have: with the back buffer changed as the scene
// changes it, and with all of it changed before each pass. The counter "sent" is the share of
// the frame that reached the screen, on average over the passes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <vector>

#include "tests/support/program_fixture.h"

namespace {

// The headless device, counting the pixels each copy to the screen sends.
class CountingDevice : public device::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  device::Presented presentRegion(device::WindowId id, const std::uint32_t* pixels, int w, int h,
                                  int pitch, int x, int y,
                                  std::span<const device::Rect> parts) override {
    for (const device::Rect& p : parts) sent += static_cast<double>(p.w) * p.h;
    return HeadlessDevice::presentRegion(id, pixels, w, h, pitch, x, y, parts);
  }
  void presentWindow(device::WindowId id, const std::uint32_t* pixels, int w, int h,
                     int pitch) override {
    sent += static_cast<double>(w) * h;
    HeadlessDevice::presentWindow(id, pixels, w, h, pitch);
  }
  double sent = 0;
};

testsupport::ProgramSetup saverRun(int w, int h) {
  testsupport::ProgramSetup setup;
  setup.screen = {w, h};
  setup.command = "/s";
  setup.settings["Path"] = GRIM_SHARE_DIR;
  return setup;
}

// A saver run set up to its frame loop.
struct Saver : testsupport::ProgramOnDevice<CountingDevice> {
  Saver(int w, int h) : ProgramOnDevice(saverRun(w, h)) {
    prog->saverSetUp();
    prog->InitSurfaces();
    prog->scene.ResetRunner();
  }
};

void FramePasses(benchmark::State& state, bool wholeBufferChanged) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Saver saver(w, h);
  saver.dev->sent = 0;
  std::int64_t passes = 0;
  for (auto _ : state) {
    // Writing through the pixels counts as changing all of them.
    if (wholeBufferChanged) benchmark::DoNotOptimize(saver.prog->surfaces.ddsBack->pixels());
    saver.prog->framePass();
    ++passes;
  }
  state.counters["sent"] = saver.dev->sent / (static_cast<double>(w) * h * passes);
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

void FramePass(benchmark::State& state) {
  FramePasses(state, false);
}

void FramePassWholeBufferChanged(benchmark::State& state) {
  FramePasses(state, true);
}

void BackBufferMemcpy(benchmark::State& state) {
  std::size_t n = static_cast<std::size_t>(state.range(0) * state.range(1));
  std::vector<std::uint32_t> from(n, 0x202030), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768},
                      std::pair{1920, 1080}, std::pair{3840, 2160}})
    b->Args({w, h});
  b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(FramePass)->Apply(Sizes);
BENCHMARK(FramePassWholeBufferChanged)->Apply(Sizes);
BENCHMARK(BackBufferMemcpy)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
